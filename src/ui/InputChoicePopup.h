#pragma once
// The small modal choice between adding files and adding a folder.

#include <QDialog>

class QKeyEvent;
class QToolButton;

namespace tolvane {

class MainWindow;

class InputChoicePopup : public QDialog {
    Q_OBJECT

public:
    explicit InputChoicePopup(MainWindow& window);

    QToolButton* fileButton() const { return fileButton_; }
    QToolButton* folderButton() const { return folderButton_; }

protected:
    // Return and Enter press the button with the focus, the file button
    // when neither has it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* fileButton_;
    QToolButton* folderButton_;
};

}  // namespace tolvane
