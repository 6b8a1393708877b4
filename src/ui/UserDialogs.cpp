/*
 * Implements UserDialogs with Qt's standard message boxes, file dialogs and QDesktopServices. Each
 * message method runs a modal QMessageBox and returns only after the user answers; the pickers
 * return what the Qt dialogs return.
 */
#include "ui/UserDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace tolvane {

void QtUserDialogs::ShowMessage(QWidget* parent, Icon icon, const QString& title, const QString& text) {
    // Any icon other than Warning or Error shows as Information.
    const QMessageBox::Icon shown = icon == Icon::Warning ? QMessageBox::Warning
                                    : icon == Icon::Error ? QMessageBox::Critical
                                                          : QMessageBox::Information;
    QMessageBox box(shown, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtUserDialogs::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
    // Same buttons as AskQuestion; only the warning icon differs.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

QStringList QtUserDialogs::PickFiles(QWidget* parent, const QString& title, const QString& startFolder,
                                     const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, startFolder, filter);
}

QString QtUserDialogs::PickFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

QString QtUserDialogs::PickOpenFile(QWidget* parent, const QString& title, const QString& startPath,
                                   const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, startPath, filter);
}

QString QtUserDialogs::PickSaveFile(QWidget* parent, const QString& title, const QString& startPath,
                                   const QString& filter) {
    // Qt's own overwrite prompt is turned off so that asking stays with the caller.
    return QFileDialog::getSaveFileName(parent, title, startPath, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

bool QtUserDialogs::AskQuestion(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

// openUrl's result is dropped, which is why failures go unreported.
void QtUserDialogs::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace tolvane
