/*
 * Builds the About dialog from top to bottom: a banner picture, a framed panel with the product
 * title, the notice and two link lines, and an OK button. The links do not open themselves; each
 * passes its target to the desktop's dialogs seam, the same route other windows use. The dialog
 * deletes itself on close, is window-modal over the main window, and reactivates that window when
 * it finishes.
 */
#include "ui/AboutWindow.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

#include "settings/ProgramIdentity.h"
#include "ui/FixedDialog.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"
#include "update/MakerPages.h"

namespace tolvane {

namespace {

QLabel* CentredLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

// A link in the palette's link colour that hands its target to the desktop
// when clicked.
QLabel* Link(const QString& text, const QString& target, Desktop& desktop) {
    // Both the target and the text are HTML-escaped, so an address containing & or < still forms
    // one well-formed anchor.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
    link->setTextFormat(Qt::RichText);
    // With this off, Qt does not open the link itself, and linkActivated carries it to OpenUrl
    // instead.
    link->setOpenExternalLinks(false);
    link->setCursor(Qt::PointingHandCursor);
    // The label is the connection's context, so the connection ends with the label; the desktop is
    // captured by reference and must outlive it.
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
    setWindowModality(Qt::WindowModal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    auto* banner = new QLabel;
    banner->setPixmap(desktop.images.aboutBanner);
    banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Wider than the picture (a large desktop font), the strip goes on in
    // the colour of the picture's right edge.
    if (!desktop.images.aboutBanner.isNull()) {
        const QImage picture = desktop.images.aboutBanner.toImage();
        QPalette strip = banner->palette();
        // Samples the right-most column at half the height; for a 400×80 banner that is pixel
        // (399, 40).
        strip.setColor(QPalette::Window, picture.pixelColor(picture.width() - 1, picture.height() / 2));
        banner->setPalette(strip);
        // Without auto-fill, the palette's Window colour would not be painted behind the label.
        banner->setAutoFillBackground(true);
    }
    column->addWidget(banner);

    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(20, 10, 20, 20);
    inside->addWidget(CentredLabel(QString::fromStdString(ProductTitle())));
    inside->addWidget(CentredLabel(QString::fromUtf8(kCopyrightNotice)));
    inside->addSpacing(10);
    auto* contacts = new QGridLayout;
    webLink_ = Link(QString::fromUtf8(kMakerWebAddress), QString::fromUtf8(kMakerWebAddress), desktop);
    mailLink_ = Link(QString::fromUtf8(kMakerSupportAddress), QString::fromStdString(SupportMailLink()), desktop);
    contacts->addWidget(new QLabel(UiText(app, "About", "Website")), 0, 0);
    contacts->addWidget(webLink_, 0, 1);
    contacts->addWidget(new QLabel(UiText(app, "About", "Email")), 1, 0);
    contacts->addWidget(mailLink_, 1, 1);
    // The two lines stand centred as a block.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(contacts);
    centred->addStretch(1);
    inside->addLayout(centred);
    inside->addStretch(1);
    frame->setMinimumHeight(150);
    column->addWidget(frame, 1);

    okButton_ = new QPushButton(UiText(app, "Dialog", "OK"));
    okButton_->setDefault(true);  // Return; Escape rejects
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    // Whether the dialog is accepted or rejected, focus returns to the main window, which is also
    // the connection's context.
    connect(this, &QDialog::finished, &window, [&window] { window.activateWindow(); });
    column->addWidget(okButton_, 0, Qt::AlignHCenter);
    // The strut keeps the column at least 360 pixels wide, or as wide as the banner when that is
    // larger; a 480-pixel banner gives 480.
    column->addStrut(std::max(360, desktop.images.aboutBanner.width()));

    // Fixing the size and centring come last, once every widget is in the layout.
    MakeFixedDialog(*this);
    CentreOn(*this, window.frameGeometry());
}

AboutWindow* OpenAbout(MainWindow& window) {
    auto* about = new AboutWindow(window);
    // open() shows the dialog without blocking; the caller gets the pointer but does not own it,
    // since the dialog deletes itself.
    about->open();
    return about;
}

}  // namespace tolvane
