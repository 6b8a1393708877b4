/*
 * ShowWarning routes a warning box through the dialogs seam, titled from the catalogue and owned
 * by the given parent or, failing that, the active window.
 */
#include "ui/Desktop.h"

#include <QApplication>

#include "ui/UiText.h"

namespace tolvane {

namespace {
QWidget* OwnerOr(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }
}  // namespace

void ShowWarning(Desktop& desktop, const QString& text, QWidget* parent) {
    desktop.dialogs.ShowMessage(OwnerOr(parent), UserDialogs::Icon::Warning, UiText(desktop.app, "Msg", "Warning"),
                                text);
}

}  // namespace tolvane
