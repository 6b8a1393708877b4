#pragma once
// The page shown when the program is started to be uninstalled: it offers
// the maker's uninstall page and ends.

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace tolvane {

struct AppContext;
class UserDialogs;

class UninstallPage : public QDialog {
    Q_OBJECT

public:
    UninstallPage(AppContext& app, UserDialogs& dialogs);

    QCheckBox* visitBox() const { return visit_; }
    QPushButton* nextButton() const { return next_; }

private:
    void Next();

    UserDialogs& dialogs_;
    QCheckBox* visit_;
    QPushButton* next_;
};

// Shows the page and returns once Next or the close box ended it.
void RunUninstallPage(AppContext& app, UserDialogs& dialogs);

}  // namespace tolvane
