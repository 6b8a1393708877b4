#pragma once
// The small modal dialog with one bar that watches a folder import, a list
// import or a list export on its worker thread. Closing it asks whether to
// stop; the result goes to the main window's status bar.

#include <QDialog>

#include <functional>

#include "ui/WorkerHost.h"

class QEventLoop;
class QProgressBar;

namespace tolvane {

class MainWindow;
struct ProgressState;

enum class ListOperation { FolderImport, ListImport, Export };

class ListProgressDialog : public QDialog {
    Q_OBJECT

public:
    // `work` runs on a worker thread and reports through the context's
    // ProgressState; the bar runs from 0 to `range`.
    ListProgressDialog(MainWindow& window, ListOperation operation, int range, std::function<void()> work);
    ~ListProgressDialog() override;

    // Shows the dialog, runs the worker, reports the result, keeps the
    // finished dialog on screen for a moment and closes it.
    void Run();

    QProgressBar* bar() const { return bar_; }
    bool stopped() const { return worker_.stopped(); }

public slots:
    void reject() override;  // Escape is a close request

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Poll();
    void Finish();
    void HandleCloseRequest();

    MainWindow& window_;
    ProgressState& progress_;
    ListOperation operation_;
    std::function<void()> work_;
    WorkerHost worker_;
    bool running_ = false;
    int shown_ = 0;
    QProgressBar* bar_;
    QEventLoop* loop_ = nullptr;
};

}  // namespace tolvane
