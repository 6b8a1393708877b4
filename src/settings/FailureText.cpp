/*
 * Words a failure from a message catalogue: the text under the failure id's name, with its
 * argument, second argument and the error number's system text filled in.
 */
#include "settings/FailureText.h"

#include <cstring>

#include "settings/Placeholders.h"

namespace tolvane {

std::string WordFailure(const MessageCatalogue& catalogue, const Failure& failure) {
    const Failure& shown = failure ? failure : MakeFailure(FailureId::Unknown);
    const std::string key(FailureName(shown.id));
    return FillPlaceholders(catalogue.CatalogueText(kFailureGroup, key), shown.argument, shown.second,
                            shown.error ? std::strerror(shown.error) : std::string());
}

std::string FailureText(const Failure& failure) {
    // Built once, on the first call, without a language file.
    static const MessageCatalogue english = [] {
        MessageCatalogue catalogue;
        catalogue.LoadCatalogue();
        return catalogue;
    }();
    return WordFailure(english, failure);
}

}  // namespace tolvane
