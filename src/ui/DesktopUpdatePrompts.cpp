/*
 * Implements the update check's UpdatePrompts on top of the desktop's UserDialogs. Each message
 * key pair becomes text through UiText. Each dialog opens over the parent widget given at
 * construction.
 */
#include "ui/DesktopUpdatePrompts.h"

#include <QUrl>

#include "ui/Desktop.h"
#include "ui/UiText.h"

namespace tolvane {

// Only Error gets the error icon; every other kind is shown with the information icon.
void DesktopUpdatePrompts::ShowMessage(MessageBoxKind kind, MessageKey title, MessageKey text) {
    desktop_.dialogs.ShowMessage(parent_,
                                 kind == MessageBoxKind::Error ? UserDialogs::Icon::Error : UserDialogs::Icon::Information,
                                 UiText(desktop_.app, title.group, title.key), UiText(desktop_.app, text.group, text.key));
}

bool DesktopUpdatePrompts::Ask(MessageKey title, MessageKey text) {
    return desktop_.dialogs.AskQuestion(parent_, UiText(desktop_.app, title.group, title.key),
                                        UiText(desktop_.app, text.group, text.key));
}

void DesktopUpdatePrompts::OpenWebPage(const std::string& address) {
    desktop_.dialogs.OpenUrl(QUrl(QString::fromStdString(address)));
}

}  // namespace tolvane
