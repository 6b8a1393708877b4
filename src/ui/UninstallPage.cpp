#include "ui/UninstallPage.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "settings/ProgramIdentity.h"
#include "ui/UiText.h"
#include "ui/UserDialogs.h"

namespace tolvane {

UninstallPage::UninstallPage(AppContext& app, UserDialogs& dialogs) : dialogs_(dialogs) {
    setWindowTitle(UiText(app, "Uninstall", "Title"));
    setFixedSize(300, 100);
    // A caption with a close box only: the window is not resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    visit_ = new QCheckBox(UiText(app, "Uninstall", "Uninstall Text"), this);
    visit_->setGeometry(30, 20, 250, 20);
    visit_->setChecked(true);
    next_ = new QPushButton(UiText(app, "Uninstall", "Next"), this);
    next_->setGeometry(200, 60, 80, 25);
    next_->setDefault(true);
    connect(next_, &QPushButton::clicked, this, &UninstallPage::Next);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}

void UninstallPage::Next() {
    if (visit_->isChecked()) dialogs_.OpenUrl(QUrl(QString::fromUtf8(kUninstallPageAddress)));
    accept();
}

void RunUninstallPage(AppContext& app, UserDialogs& dialogs) {
    UninstallPage page(app, dialogs);
    page.exec();
}

}  // namespace tolvane
