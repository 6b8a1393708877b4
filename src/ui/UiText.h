#pragma once
#include <QString>

namespace tolvane {

struct AppContext;

// A text of the message catalogue by group and key, as a QString.
QString UiText(AppContext& context, const char* group, const char* key);

// UiText with %s1% and %s2% filled.
QString UiText(AppContext& context, const char* group, const char* key, const QString& s1,
               const QString& s2 = {});

}  // namespace tolvane
