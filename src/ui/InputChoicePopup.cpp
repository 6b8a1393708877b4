#include "ui/InputChoicePopup.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "ui/MainWindow.h"
#include "ui/UiText.h"

namespace tolvane {

namespace {

QToolButton* PictureButton(QWidget* parent, const QIcon& icon, int x) {
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(48, 48));
    button->setGeometry(x, 30, 80, 80);
    button->setAutoRaise(false);
    return button;
}

QLabel* CentredLabel(QWidget* parent, const QString& text, int x) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setGeometry(x, 120, 120, 30);
    return label;
}

}  // namespace

InputChoicePopup::InputChoicePopup(MainWindow& window) : QDialog(&window) {
    AppContext& app = window.desktop().app;
    const ImageSets& images = window.desktop().images;
    setWindowTitle(UiText(app, "Menu", "Select Input Files"));
    setFixedSize(270, 160);
    // A caption with a close box only: these windows are not resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    fileButton_ = PictureButton(this, images.Button("InFiles"), 30);
    fileButton_->setObjectName("fileButton");
    CentredLabel(this, UiText(app, "Menu", "Select Input File"), 10);
    folderButton_ = PictureButton(this, images.Button("InFolder"), 160);
    folderButton_->setObjectName("folderButton");
    CentredLabel(this, UiText(app, "Menu", "Select Input Folder"), 140);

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
    fileButton_->setFocus();

    const QRect owner = window.frameGeometry();
    move(owner.center() - QPoint(width() / 2, height() / 2));
}

void InputChoicePopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        (folderButton_->hasFocus() ? folderButton_ : fileButton_)->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tolvane
