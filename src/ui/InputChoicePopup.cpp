/*
 * Builds the modal popup that offers either picking input files or picking an input folder, as two
 * picture buttons side by side with captions below. Each button hides the popup, runs the matching
 * MainWindow picker and only then accepts, so the caller's exec returns after the picking is done.
 * The popup is sized to its layout and centred on the main window's frame.
 */
#include "ui/InputChoicePopup.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "ui/FixedDialog.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"

namespace tolvane {

namespace {

// A picture button with its caption centred below it.
QToolButton* AddChoice(QGridLayout& grid, int column, const QIcon& icon, const QString& caption) {
    auto* button = new QToolButton;
    button->setIcon(icon);
    button->setIconSize(QSize(48, 48));
    button->setFixedSize(80, 80);
    button->setAutoRaise(false);
    auto* label = new QLabel(caption);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setMinimumWidth(120);
    grid.addWidget(button, 0, column, Qt::AlignHCenter);
    grid.addWidget(label, 1, column);
    return button;
}

}  // namespace

InputChoicePopup::InputChoicePopup(MainWindow& window) : QDialog(&window) {
    AppContext& app = window.desktop().app;
    const ImageSets& images = window.desktop().images;
    setWindowTitle(UiText(app, "Menu", "Select Input Files"));
    setModal(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 30, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setRowMinimumHeight(1, 30);  // room for a caption of two lines
    fileButton_ = AddChoice(*grid, 0, images.Button("InFiles"), UiText(app, "Menu", "Select Input File"));
    fileButton_->setObjectName("fileButton");
    folderButton_ = AddChoice(*grid, 1, images.Button("InFolder"), UiText(app, "Menu", "Select Input Folder"));
    folderButton_->setObjectName("folderButton");

    // Hidden first so the popup does not stay on screen behind the picker; accept comes after the
    // pick, so exec returns only once the files or folder have been handled.
    connect(fileButton_, &QToolButton::clicked, this, [this, &window] {
        hide();
        window.AddFilesDialog();
        accept();
    });
    connect(folderButton_, &QToolButton::clicked, this, [this, &window] {
        hide();
        window.PickInputFolder();
        accept();
    });
    // The file button starts with the focus, which makes Return pick files until the user moves it
    // (see keyPressEvent).
    fileButton_->setFocus();

    MakeFixedDialog(*this);
    CentreOn(*this, window.frameGeometry());
}

// Return and Enter are handled here; every other key, Escape among them, goes on to QDialog, which
// rejects on Escape.
void InputChoicePopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        (folderButton_->hasFocus() ? folderButton_ : fileButton_)->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tolvane
