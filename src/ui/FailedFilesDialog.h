#pragma once
// The files a run could not convert, each with its reason, to read and copy.

#include <QDialog>

#include "ui/MainWindow.h"

class QTreeWidget;

namespace tolvane {

class FailedFilesDialog : public QDialog {
    Q_OBJECT

public:
    FailedFilesDialog(QWidget* parent, AppContext& app, const std::vector<MainWindow::FailedFile>& files);

    QTreeWidget* list() const { return list_; }

private:
    QTreeWidget* list_;
};

}  // namespace tolvane
