/*
 * Runs one conversion behind a modal dialog. On first show it resets the shared ProgressState
 * under its lock, marks the list's rows waiting and starts `work` through the WorkerHost, which
 * calls Poll back. Each poll takes the file events into the list and the labels until the worker
 * is done; then the worker is joined and ShowEnded writes the outcome to the dialog and the status
 * bar and enables OK. A close or Escape while the worker runs only asks whether to stop it, so the
 * dialog stays until the end is shown.
 */
#include "ui/ProgressDialog.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

#include "ui/FailedFilesDialog.h"
#include "ui/FixedDialog.h"
#include "ui/MainWindow.h"
#include "ui/TimeText.h"
#include "ui/UiText.h"

namespace tolvane {

namespace {

constexpr int kLabelWidth = 280;  // the narrowest the labels get
// Nine characters typical of a path, to measure an average character.
constexpr const char* kWidthSample = "C:/pic-09";

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

ConversionProgressDialog::ConversionProgressDialog(MainWindow& window, int total, std::function<void()> work)
    : QDialog(&window), window_(window), progress_(window.desktop().app.progress), total_(total),
      work_(std::move(work)), worker_(*this, progress_) {
    AppContext& app = window.desktop().app;
    setWindowTitle(UiText(app, "Dialog", "Convert Progress"));
    setModal(true);

    // The labels hold about forty characters of the desktop font, never
    // less than the classic 280 pixels; long texts are shortened to fit,
    // so the dialog keeps its width while the names change.
    const int sample = QFontMetrics(font()).horizontalAdvance(QString::fromLatin1(kWidthSample));
    // Worked example: a sample 63 pixels wide gives 7 pixels a character, a label of max(280, 280)
    // = 280 pixels and 40 characters; at 81 pixels it gives 9, 360 pixels and still 40. A
    // zero-width sample falls back to 7.
    charWidth_ = sample > 0 ? std::max(1, sample / 9) : 7;
    labelWidth_ = std::max(kLabelWidth, 40 * charWidth_);
    maxChars_ = labelWidth_ / charWidth_;

    auto* column = new QVBoxLayout(this);
    fileLabel_ = new QLabel;
    fileLabel_->setObjectName("fileLabel");
    fileLabel_->setFixedWidth(labelWidth_);
    timeLabel_ = new QLabel(UiText(app, "Dialog", "Time Remaining", UiText(app, "Dialog", "Time Unknown")));
    timeLabel_->setObjectName("timeLabel");
    bar_ = new QProgressBar;
    // One step more than the files: the bar reaches `total_` while files finish, and only
    // ShowEnded sets `total_ + 1`, so a full bar means the end was shown.
    bar_->setRange(0, total_ + 1);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    column->addWidget(fileLabel_);
    column->addWidget(timeLabel_);
    column->addWidget(bar_);

    okButton_ = new QPushButton(UiText(app, "Dialog", "OK"));
    okButton_->setDefault(true);
    okButton_->setEnabled(false);
    // OK stays disabled until ShowEnded; the check keeps a click from accepting a dialog whose
    // worker still runs.
    connect(okButton_, &QPushButton::clicked, this, [this] {
        if (finished_) accept();
    });
    failedButton_ = new QPushButton(UiText(app, "Msg", "Show failed files"));
    failedButton_->setObjectName("failedButton");
    failedButton_->hide();
    connect(failedButton_, &QPushButton::clicked, this, &ConversionProgressDialog::ShowFailedFiles);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(failedButton_);
    buttons->addWidget(okButton_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // With fewer than five files no estimate is shown; ShowProgress checks the same bound before
    // it writes the time.
    if (total_ < 5) timeLabel_->hide();

    MakeFixedDialog(*this);
    CentreOn(*this, window.frameGeometry());
}

// The dialog cannot be dismissed while the worker runs; the worker host only
// guards against a dialog destroyed some other way.
ConversionProgressDialog::~ConversionProgressDialog() = default;

void ConversionProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show event must not reset the counters or start a second worker.
    if (started_) return;
    started_ = true;
    {
        // Reset before the worker starts, so it counts from zero and its events are queued for
        // Refresh.
        std::lock_guard guard(progress_.lock);
        progress_.index = 0;
        progress_.currentFile.clear();
        progress_.lastDuration = 0;
        progress_.resultCount = 0;
        progress_.refusedOutputs = 0;
        progress_.replacedOutputs = 0;
        progress_.finished = 0;
        progress_.failed = 0;
        progress_.fileEvents.clear();
        progress_.recordFileEvents = true;
        progress_.keepRunning = true;
    }
    window_.MarkFilesWaiting();
    clock_.start();
    worker_.Start(work_, [this] { Poll(); });
}

void ConversionProgressDialog::Poll() {
    // While the stop question is open, polling pauses, so the end is not shown underneath it.
    if (!started_ || finished_ || worker_.asking()) return;
    if (!worker_.done()) {
        Refresh();
        return;
    }
    worker_.Join();
    ShowEnded();
}

void ConversionProgressDialog::Refresh() {
    const std::vector<FileEvent> events = progress_.TakeFileEvents();
    const InputFileSet& files = window_.desktop().app.inputs;
    for (const FileEvent& event : events) {
        // A Converting event adds its position and path (if inside the input set); any other
        // outcome removes it. Example: Converting 3 and 5 show two names; a later event for 3
        // leaves only 5.
        if (event.outcome != FileOutcome::Converting) active_.erase(event.position);
        else if (static_cast<size_t>(event.position) < files.Size()) active_[event.position] = files[event.position].path;
    }
    window_.ShowFileEvents(events);
    const ProgressSnapshot now = progress_.Snapshot();
    // Labels are rewritten only when the counts moved or events arrived.
    if (now.finished != shown_ || now.index != shownIndex_ || !events.empty()) ShowProgress(now);
}

void ConversionProgressDialog::ShowProgress(const ProgressSnapshot& now) {
    AppContext& app = window_.desktop().app;
    setWindowTitle(UiText(app, "Dialog", "Convert Progress") + " " +
                   UiText(app, "Msg", "Progress", QString::number(now.finished), QString::number(total_)));
    if (active_.size() > 1) {
        // Several workers: the names of the files they are on.
        QStringList names;
        for (const auto& [position, path] : active_)
            names << FromUtf8(std::filesystem::path(path).filename().string());
        const QString text = UiText(app, "Msg", "Files in progress", names.join(", "));
        fileLabel_->setText(Fitted(text.toStdString()));
    } else {
        // With one file or none in progress, the label shows that file's path, else the snapshot's
        // current file.
        const std::string path = active_.empty() ? now.currentFile : active_.begin()->second;
        fileLabel_->setText(Fitted(path));
    }
    // A negative estimate leaves the last time shown in place.
    const int64_t left = RemainingMilliseconds(clock_.elapsed(), now.finished, total_);
    if (total_ >= 5 && left >= 0)
        timeLabel_->setText(UiText(app, "Dialog", "Time Remaining", QString::fromStdString(FormatDuration(left))));
    bar_->setValue(now.finished);
    shown_ = now.finished;
    shownIndex_ = now.index;
}

// The character count is a first guess from an average character; wide
// characters shorten the text further until the label shows it whole.
QString ConversionProgressDialog::Fitted(const std::string& text) const {
    const QFontMetrics metrics(fileLabel_->font());
    // Example: if 40 characters are still too wide, 39, 38 and so on are tried; at 5 the text is
    // returned even if it overflows.
    for (int m = maxChars_;; --m) {
        const QString shown = FromUtf8(ShortenMiddle(text, m));
        if (m <= 5 || metrics.horizontalAdvance(shown) <= labelWidth_) return shown;
    }
}

void ConversionProgressDialog::ShowFailedFiles() {
    // Built once and kept as the dialog's child, so it reopens with the same list.
    if (!failedFiles_) failedFiles_ = new FailedFilesDialog(this, window_.desktop().app, window_.failedFiles());
    failedFiles_->open();
}

void ConversionProgressDialog::ShowEnded() {
    AppContext& app = window_.desktop().app;
    // A worker quicker than one poll still has its last files counted.
    Refresh();
    const ProgressSnapshot last = progress_.Snapshot();
    // `shown_` was just brought up to date by Refresh, so the count matches the bar.
    const QString count = UiText(app, "Msg", "Progress", QString::number(shown_), QString::number(total_));
    if (worker_.stopped()) {
        const QString text = UiText(app, "Msg", "Conversion is not complete");
        window_.SetStatus(text);
        setWindowTitle(text + " " + count);
        fileLabel_->setText(text);
    } else {
        const QString text = UiText(app, "Msg", "Conversion complete");
        // Files refused to keep an input say so in the status bar, where the
        // user looks after the dialog is gone.
        QString status = text;
        if (last.refusedOutputs > 0)
            status += " - " + UiText(app, "Msg", "Outputs refused", QString::number(last.refusedOutputs));
        if (last.replacedOutputs > 0)
            status += " - " + UiText(app, "Msg", "Outputs replaced", QString::number(last.replacedOutputs));
        if (last.failed > 0) {
            const QString failed = UiText(app, "Msg", "Files failed", QString::number(last.failed), QString::number(total_));
            status += " - " + failed;
        }
        window_.SetStatus(status);
        setWindowTitle(text + " " + count);
        fileLabel_->setText(
            UiText(app, "Msg", "Files converted", QString::number(last.resultCount), QString::number(total_)));
        timeLabel_->setText(UiText(app, "Dialog", "Time Remaining", "00:00:00"));
        // Fills the bar beyond what any poll sets, marking the end.
        bar_->setValue(total_ + 1);
        if (last.failed > 0) {
            // The warning takes the place of the time, which is over.
            timeLabel_->setText(UiText(app, "Msg", "Files failed", QString::number(last.failed), QString::number(total_)));
            timeLabel_->setStyleSheet("color: #d03030; font-weight: bold;");
            timeLabel_->show();
            failedButton_->show();
        }
    }
    {
        std::lock_guard guard(progress_.lock);
        // After the end nothing reads the events, so the worker should stop queuing them.
        progress_.recordFileEvents = false;
    }
    okButton_->setEnabled(true);
    okButton_->setFocus();
    finished_ = true;
}

bool ConversionProgressDialog::HandleCloseRequest() {
    // Before the worker starts or after its end, the dialog may close at once.
    if (finished_ || !started_) return true;
    // A stop question is already open; a second one is not asked.
    if (worker_.asking()) return false;
    // The worker ended between two polls: the end is shown before the dialog goes.
    if (worker_.done()) {
        // Ended between two polls: the status bar still learns the result.
        Poll();
        return true;
    }
    // The dialog stays open; the worker's end is still shown through Poll.
    worker_.AskToStop([this] {
        return window_.desktop().dialogs.AskYesNo(this, UiText(window_.desktop().app, "Msg", "Warning"),
                                                  UiText(window_.desktop().app, "Msg", "Ask break conversion"));
    });
    return false;
}

void ConversionProgressDialog::closeEvent(QCloseEvent* event) {
    if (HandleCloseRequest())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void ConversionProgressDialog::reject() {
    // Escape and the close button both pass through HandleCloseRequest, so neither can drop a
    // running worker.
    if (HandleCloseRequest()) QDialog::reject();
}

void RunProgressDialog(MainWindow& window, int total, std::function<void()> work) {
    ConversionProgressDialog dialog(window, total, std::move(work));
    dialog.exec();
    // The main window takes the focus back once the modal dialog is gone.
    window.activateWindow();
}

}  // namespace tolvane
