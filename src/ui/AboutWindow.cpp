#include "ui/AboutWindow.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "settings/ProgramIdentity.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"
#include "update/MakerPages.h"

namespace tolvane {

namespace {

QLabel* AddLabel(QWidget* parent, const QString& text, QRect geometry, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// A blue link that hands its target to the desktop when clicked.
QLabel* AddLink(QWidget* parent, const QString& text, const QString& target, QRect geometry, Desktop& desktop) {
    QLabel* link = AddLabel(parent, QStringLiteral("<a href=\"%1\" style=\"color: rgb(0, 0, 255);\">%2</a>")
                                        .arg(target.toHtmlEscaped(), text.toHtmlEscaped()),
                            geometry);
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(false);
    link->setCursor(Qt::PointingHandCursor);
    QObject::connect(link, &QLabel::linkActivated, link,
                     [&desktop](const QString& href) { desktop.dialogs.OpenUrl(QUrl(href)); });
    return link;
}

}  // namespace

AboutWindow::AboutWindow(MainWindow& window) : QDialog(&window), window_(window) {
    Desktop& desktop = window.desktop();
    AppContext& app = desktop.app;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(UiText(app, "About", "Title"));
    setFixedSize(360, 240);
    setWindowModality(Qt::WindowModal);
    // A caption with a close box only: the window is not resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* banner = new QLabel(this);
    banner->setGeometry(0, 0, 360, 40);
    banner->setPixmap(desktop.images.aboutBanner);
    auto* frame = new QFrame(this);
    frame->setGeometry(0, 40, 360, 150);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);

    AddLabel(this, QString::fromStdString(ProductTitle()), {20, 50, 320, 20}, Qt::AlignHCenter);
    AddLabel(this, QString::fromUtf8(kCopyrightNotice), {20, 70, 320, 20}, Qt::AlignHCenter);
    AddLabel(this, UiText(app, "About", "Website"), {80, 100, 60, 20});
    AddLabel(this, UiText(app, "About", "Email"), {80, 120, 50, 20});
    webLink_ = AddLink(this, QString::fromUtf8(kMakerWebAddress), QString::fromUtf8(kMakerWebAddress),
                       {140, 100, 215, 20}, desktop);
    mailLink_ = AddLink(this, QString::fromUtf8(kMakerSupportAddress), QString::fromStdString(SupportMailLink()),
                        {140, 120, 215, 20}, desktop);

    okButton_ = new QPushButton(UiText(app, "Dialog", "OK"), this);
    okButton_->setGeometry(140, 200, 80, 25);
    okButton_->setDefault(true);  // Return; Escape rejects
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, &window, [&window] { window.activateWindow(); });

    const QRect owner = window.frameGeometry();
    move(owner.center() - QPoint(width() / 2, height() / 2));
}

AboutWindow* OpenAbout(MainWindow& window) {
    auto* about = new AboutWindow(window);
    about->open();
    return about;
}

}  // namespace tolvane
