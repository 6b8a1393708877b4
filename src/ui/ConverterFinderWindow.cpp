/*
 * A small window-modal dialog with two extension fields and a Search button. Search turns the
 * fields into a search address on the maker's site and hands it to the desktop's OpenUrl; when
 * ConverterSearchAddress refuses, it warns and the dialog stays open. The dialog deletes itself on
 * close and reactivates the main window when it finishes.
 */
#include "ui/ConverterFinderWindow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

#include "ui/FixedDialog.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"
#include "update/MakerPages.h"

namespace tolvane {

ConverterFinderWindow::ConverterFinderWindow(MainWindow& window) : QDialog(&window), window_(window) {
    AppContext& app = window.desktop().app;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(UiText(app, "Custom-Converter", "Title"));
    setWindowModality(Qt::WindowModal);

    // An extension is a few characters: the fields are sized for eight.
    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMM"));
    from_ = new QLineEdit;
    from_->setFixedWidth(std::max(80, fieldWidth));
    to_ = new QLineEdit;
    to_->setFixedWidth(std::max(80, fieldWidth));
    search_ = new QPushButton(UiText(app, "Custom-Converter", "Search"));
    auto* line = new QHBoxLayout(this);
    line->addWidget(new QLabel(UiText(app, "Custom-Converter", "From")));
    line->addWidget(from_);
    line->addSpacing(10);
    line->addWidget(new QLabel(UiText(app, "Custom-Converter", "To")));
    line->addWidget(to_);
    line->addSpacing(10);
    line->addWidget(search_);
    search_->setDefault(true);  // Return searches; Escape rejects, which closes
    connect(search_, &QPushButton::clicked, this, &ConverterFinderWindow::Search);
    connect(this, &QDialog::finished, &window, [&window] { window.activateWindow(); });
    from_->setFocus();

    MakeFixedDialog(*this);
    CentreOn(*this, window.frameGeometry());
}

void ConverterFinderWindow::Search() {
    Desktop& desktop = window_.desktop();
    std::string address;
    if (!ConverterSearchAddress(from_->text().toStdString(), to_->text().toStdString(), address)) {
        ShowWarning(desktop, UiText(desktop.app, "Msg", "Empty extensions"), this);
        return;
    }
    // Hidden before the page is opened, then accept closes the dialog, which deletes itself.
    hide();
    desktop.dialogs.OpenUrl(QUrl(QString::fromStdString(address)));
    accept();
}

ConverterFinderWindow* OpenConverterFinder(MainWindow& window) {
    auto* finder = new ConverterFinderWindow(window);
    finder->open();
    // Focus is set again after open(), now that the dialog is shown.
    finder->fromField()->setFocus();
    return finder;
}

}  // namespace tolvane
