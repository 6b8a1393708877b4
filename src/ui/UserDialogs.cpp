#include "ui/UserDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace tolvane {

void QtUserDialogs::ShowMessage(QWidget* parent, Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
                    QMessageBox::Ok, parent);
    box.exec();
}

bool QtUserDialogs::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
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

void QtUserDialogs::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace tolvane
