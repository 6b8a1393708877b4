#include "ui/FailedFilesDialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/UiText.h"

namespace tolvane {

FailedFilesDialog::FailedFilesDialog(QWidget* parent, AppContext& app, const std::vector<MainWindow::FailedFile>& files)
    : QDialog(parent) {
    setWindowTitle(UiText(app, "Msg", "Failed files"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName("failedList");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({UiText(app, "General", "Filename"), UiText(app, "General", "Status")});
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const MainWindow::FailedFile& file : files)
        list_->addTopLevelItem(new QTreeWidgetItem(QStringList{file.path, file.reason}));
    list_->resizeColumnToContents(0);
    list_->header()->setStretchLastSection(true);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Wide enough for a path and a reason side by side at the desktop's font,
    // but within the screen, so that Close stays in reach at a large font or
    // scale.
    const int em = fontMetrics().averageCharWidth();
    QSize size(90 * em, 24 * fontMetrics().height());
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
}

}  // namespace tolvane
