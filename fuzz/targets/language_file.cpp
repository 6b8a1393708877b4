// Any bytes as a language file on top of the built-in texts.
#include "FuzzSupport.h"
#include "settings/MessageCatalogue.h"

namespace tolvane::fuzz {

int FuzzLanguageFile(const uint8_t* data, size_t size) {
    ScratchFolder scratch;
    const std::string path =
        scratch.Write("language.ini", std::string_view(reinterpret_cast<const char*>(data), size));
    MessageCatalogue catalogue;
    FUZZ_CHECK(catalogue.LoadCatalogue(path));
    FUZZ_CHECK(!catalogue.CatalogueText("Msg", "Empty input files").empty());
    catalogue.CatalogueText("", "");
    catalogue.CatalogueText("Msg", "");
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzLanguageFile)
