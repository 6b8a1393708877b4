#pragma once
// The About window: banner, product title, notice, and links to the maker's
// web site and support address.

#include <QDialog>

class QLabel;
class QPushButton;

namespace tolvane {

class MainWindow;

class AboutWindow : public QDialog {
    Q_OBJECT

public:
    explicit AboutWindow(MainWindow& window);

    QLabel* webLink() const { return webLink_; }
    QLabel* mailLink() const { return mailLink_; }
    QPushButton* okButton() const { return okButton_; }

private:
    MainWindow& window_;
    QLabel* webLink_;
    QLabel* mailLink_;
    QPushButton* okButton_;
};

// Opens the window over the main window, which stays disabled until it
// closes; answers the window, which deletes itself when closed.
AboutWindow* OpenAbout(MainWindow& window);

}  // namespace tolvane
