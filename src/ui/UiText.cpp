/*
 * Looks up catalogue texts by group and key and returns them as QString, optionally with the two
 * placeholders filled in before the conversion.
 */
#include "ui/UiText.h"

#include "context/AppContext.h"
#include "settings/Placeholders.h"

namespace tolvane {

QString UiText(AppContext& context, const char* group, const char* key) {
    return QString::fromStdString(context.catalogue.CatalogueText(group, key));
}

QString UiText(AppContext& context, const char* group, const char* key, const QString& s1, const QString& s2) {
    return QString::fromStdString(FillPlaceholders(context.catalogue.CatalogueText(group, key), s1.toStdString(),
                                                   s2.toStdString()));
}

}  // namespace tolvane
