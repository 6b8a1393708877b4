/*
 * Builds a fixed, centred dialog with a checkbox and a Next button. Next opens the maker's
 * uninstall page when the box is ticked, then accepts the dialog, which ends RunUninstallPage's
 * modal exec.
 */
#include "ui/UninstallPage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "settings/ProgramIdentity.h"
#include "ui/FixedDialog.h"
#include "ui/UiText.h"
#include "ui/UserDialogs.h"

namespace tolvane {

UninstallPage::UninstallPage(AppContext& app, UserDialogs& dialogs) : dialogs_(dialogs) {
    setWindowTitle(UiText(app, "Uninstall", "Title"));
    visit_ = new QCheckBox(UiText(app, "Uninstall", "Uninstall Text"));
    // Ticked by default, so Next opens the page unless the user unticks it.
    visit_->setChecked(true);
    next_ = new QPushButton(UiText(app, "Uninstall", "Next"));
    next_->setDefault(true);
    connect(next_, &QPushButton::clicked, this, &UninstallPage::Next);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 20, 20, 15);
    column->addWidget(visit_);
    column->addSpacing(15);
    column->addWidget(next_, 0, Qt::AlignRight);
    // Keeps the column at least 300 pixels wide, however short the texts are.
    column->addStrut(300);

    MakeFixedDialog(*this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) CentreOn(*this, screen->geometry());
}

void UninstallPage::Next() {
    if (visit_->isChecked()) dialogs_.OpenUrl(QUrl(QString::fromUtf8(kUninstallPageAddress)));
    // accept ends exec whether or not a page was opened.
    accept();
}

void RunUninstallPage(AppContext& app, UserDialogs& dialogs) {
    UninstallPage page(app, dialogs);
    page.exec();
}

}  // namespace tolvane
