#pragma once
// Finding a converter between two file types on the maker's web site.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tolvane {

class MainWindow;

class ConverterFinderWindow : public QDialog {
    Q_OBJECT

public:
    explicit ConverterFinderWindow(MainWindow& window);

    QLineEdit* fromField() const { return from_; }
    QLineEdit* toField() const { return to_; }
    QPushButton* searchButton() const { return search_; }

    // Opens the search page for the two fields and closes; with a field that
    // gives no search term, warns and stays open.
    void Search();

private:
    MainWindow& window_;
    QLineEdit* from_;
    QLineEdit* to_;
    QPushButton* search_;
};

// Opens the finder, empty, over the main window, which stays disabled until
// it closes; answers the window, which deletes itself when closed.
ConverterFinderWindow* OpenConverterFinder(MainWindow& window);

}  // namespace tolvane
