#include "ui/ConverterFinderWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "ui/MainWindow.h"
#include "ui/UiText.h"
#include "update/MakerPages.h"

namespace tolvane {

ConverterFinderWindow::ConverterFinderWindow(MainWindow& window) : QDialog(&window), window_(window) {
    AppContext& app = window.desktop().app;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(UiText(app, "Custom-Converter", "Title"));
    setFixedSize(370, 60);
    setWindowModality(Qt::WindowModal);
    // A caption with a close box only: the window is not resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* fromLabel = new QLabel(UiText(app, "Custom-Converter", "From"), this);
    fromLabel->setGeometry(10, 23, 40, 20);
    from_ = new QLineEdit(this);
    from_->setGeometry(50, 20, 80, 20);
    auto* toLabel = new QLabel(UiText(app, "Custom-Converter", "To"), this);
    toLabel->setGeometry(150, 23, 30, 20);
    to_ = new QLineEdit(this);
    to_->setGeometry(180, 20, 80, 20);
    search_ = new QPushButton(UiText(app, "Custom-Converter", "Search"), this);
    search_->setGeometry(280, 18, 80, 25);
    search_->setDefault(true);  // Return searches; Escape rejects, which closes
    connect(search_, &QPushButton::clicked, this, &ConverterFinderWindow::Search);
    connect(this, &QDialog::finished, &window, [&window] { window.activateWindow(); });
    from_->setFocus();

    const QRect owner = window.frameGeometry();
    move(owner.center() - QPoint(width() / 2, height() / 2));
}

void ConverterFinderWindow::Search() {
    Desktop& desktop = window_.desktop();
    std::string address;
    if (!ConverterSearchAddress(from_->text().toStdString(), to_->text().toStdString(), address)) {
        ShowWarning(desktop, UiText(desktop.app, "Msg", "Empty extensions"), this);
        return;
    }
    hide();
    desktop.dialogs.OpenUrl(QUrl(QString::fromStdString(address)));
    accept();
}

ConverterFinderWindow* OpenConverterFinder(MainWindow& window) {
    auto* finder = new ConverterFinderWindow(window);
    finder->open();
    finder->fromField()->setFocus();
    return finder;
}

}  // namespace tolvane
