/*
 * Shows a one-bar modal dialog while a task runs on a WorkerHost, and moves the bar from the
 * shared ProgressState. Run starts a nested event loop; the worker's callback calls Poll, which
 * advances the bar until the worker is done and the main window has no rows pending. Finish then
 * joins the worker, writes the result to the status bar and quits the loop. The close box and
 * Escape both turn into a stop question that WorkerHost asks.
 */
#include "ui/ListProgressDialog.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

#include "ui/FixedDialog.h"
#include "ui/MainWindow.h"
#include "ui/UiText.h"

namespace tolvane {

namespace {
// The finished dialog stays this long so a quick run is still seen.
constexpr int kLingerMilliseconds = 700;
}  // namespace

ListProgressDialog::ListProgressDialog(MainWindow& window, ListOperation operation, int range,
                                       std::function<void()> work)
    : QDialog(&window), window_(window), progress_(window.desktop().app.progress), operation_(operation),
      work_(std::move(work)), worker_(*this, progress_) {
    AppContext& app = window.desktop().app;
    setWindowTitle(UiText(app, "Dialog", operation == ListOperation::Export ? "Export Progress" : "Import Progress"));
    setWindowModality(Qt::ApplicationModal);

    bar_ = new QProgressBar;
    bar_->setMinimumWidth(280);
    // A range of zero or less gives 0..0, which QProgressBar shows as a busy indicator instead of
    // a fill.
    bar_->setRange(0, range > 0 ? range : 0);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    (new QVBoxLayout(this))->addWidget(bar_);

    MakeFixedDialog(*this);
    CentreOn(*this, window.frameGeometry());
}

ListProgressDialog::~ListProgressDialog() = default;

void ListProgressDialog::Run() {
    show();
    activateWindow();
    {
        // The caller has set resultCount: several imports may add up.
        std::lock_guard guard(progress_.lock);
        // Index and current file start fresh for each run, and keepRunning lets the worker take
        // files; resultCount is left as the caller set it.
        progress_.index = 0;
        progress_.currentFile.clear();
        progress_.keepRunning = true;
    }
    running_ = true;
    QEventLoop loop;
    // Finish quits the loop through loop_; it is cleared after exec, so a Finish that comes later
    // quits nothing.
    loop_ = &loop;
    worker_.Start(work_, [this] { Poll(); });
    loop.exec();
    loop_ = nullptr;

    // Linger: input is swallowed (the dialog is modal and ignores closing)
    // until the pause is over.
    QEventLoop linger;
    QTimer::singleShot(kLingerMilliseconds, &linger, &QEventLoop::quit);
    linger.exec();

    hide();
    window_.activateWindow();
}

void ListProgressDialog::Poll() {
    // No updates while the stop question is open, or after Finish has run.
    if (!running_ || worker_.asking()) return;
    // The end waits for the last rows the worker gathered to reach the list.
    if (!worker_.done() || window_.rowsPending()) {
        const int index = progress_.Snapshot().index;
        // The bar only moves forward and never past its maximum: an index of 120 on a range of 100
        // shows 100.
        if (index > shown_) {
            bar_->setValue(std::min(index, bar_->maximum()));
            shown_ = index;
        }
        return;
    }
    Finish();
}

void ListProgressDialog::Finish() {
    worker_.Join();
    running_ = false;
    AppContext& app = window_.desktop().app;
    const bool exporting = operation_ == ListOperation::Export;
    const int result = progress_.Snapshot().resultCount;
    // A stopped run reports that it is incomplete and leaves the bar where it was; a full run
    // reports the result count and fills the bar.
    if (worker_.stopped()) {
        window_.SetStatus(UiText(app, "Msg", exporting ? "Export is not complete" : "Import is not complete"));
    } else {
        window_.SetStatus(
            UiText(app, "Msg", exporting ? "Export complete" : "Import complete", QString::number(result)));
        bar_->setValue(bar_->maximum());
    }
    if (loop_) loop_->quit();
}

void ListProgressDialog::HandleCloseRequest() {
    // Ignored once finished, while a question is already open or after the worker is done, so at
    // most one question is open at a time.
    if (!running_ || worker_.asking() || worker_.done()) return;
    AppContext& app = window_.desktop().app;
    worker_.AskToStop([&] {
        return window_.desktop().dialogs.AskYesNo(
            this, UiText(app, "Msg", "Warning"),
            UiText(app, "Msg", operation_ == ListOperation::Export ? "Ask break export" : "Ask break import"));
    });
}

void ListProgressDialog::closeEvent(QCloseEvent* event) {
    // The close is always refused; Run hides the dialog itself once it has lingered.
    event->ignore();
    HandleCloseRequest();
}

void ListProgressDialog::reject() { HandleCloseRequest(); }

}  // namespace tolvane
