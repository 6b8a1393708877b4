#include "ui/ProgressDialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ui/MainWindow.h"
#include "ui/TimeText.h"
#include "ui/UiText.h"

namespace tolvane {

namespace {

constexpr int kLabelWidth = 280;
// Nine characters typical of a path, to measure an average character.
constexpr const char* kWidthSample = "C:/pic-09";

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

ConversionProgressDialog::ConversionProgressDialog(MainWindow& window, int total, std::function<void()> work)
    : QDialog(&window), window_(window), progress_(window.desktop().app.progress), total_(total),
      work_(std::move(work)), worker_(*this, progress_) {
    AppContext& app = window.desktop().app;
    setWindowTitle(UiText(app, "Dialog", "Convert Progress"));
    setFixedSize(300, 130);
    // A caption with a close box only: these windows are not resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    fileLabel_ = new QLabel(this);
    fileLabel_->setObjectName("fileLabel");
    fileLabel_->setGeometry(10, 13, kLabelWidth, 20);
    timeLabel_ = new QLabel(UiText(app, "Dialog", "Time Remaining", UiText(app, "Dialog", "Time Unknown")), this);
    timeLabel_->setObjectName("timeLabel");
    timeLabel_->setGeometry(10, 33, kLabelWidth, 20);
    bar_ = new QProgressBar(this);
    bar_->setGeometry(10, 60, kLabelWidth, 20);
    bar_->setRange(0, total_ + 1);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    okButton_ = new QPushButton(UiText(app, "Dialog", "OK"), this);
    okButton_->setGeometry(110, 95, 80, 25);
    okButton_->setDefault(true);
    okButton_->setEnabled(false);
    connect(okButton_, &QPushButton::clicked, this, [this] {
        if (finished_) accept();
    });
    if (total_ < 5) {
        timeLabel_->hide();
        bar_->move(10, 50);
    }

    const int sample = QFontMetrics(font()).horizontalAdvance(QString::fromLatin1(kWidthSample));
    charWidth_ = sample > 0 ? sample / 9 : 7;
    if (charWidth_ <= 0) charWidth_ = 7;
    maxChars_ = kLabelWidth / charWidth_;

    const QRect owner = window.frameGeometry();
    move(owner.center() - QPoint(width() / 2, height() / 2));
}

// The dialog cannot be dismissed while the worker runs; the worker host only
// guards against a dialog destroyed some other way.
ConversionProgressDialog::~ConversionProgressDialog() = default;

void ConversionProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    {
        std::lock_guard guard(progress_.lock);
        progress_.index = 0;
        progress_.currentFile.clear();
        progress_.lastDuration = 0;
        progress_.resultCount = 0;
        progress_.refusedOutputs = 0;
        progress_.replacedOutputs = 0;
        progress_.keepRunning = true;
    }
    worker_.Start(work_, [this] { Poll(); });
}

void ConversionProgressDialog::Poll() {
    if (!started_ || finished_ || worker_.asking()) return;
    if (!worker_.done()) {
        const ProgressSnapshot now = progress_.Snapshot();
        if (now.index > shown_) ShowProgress(now.index, now.currentFile, now.lastDuration);
        return;
    }
    worker_.Join();
    ShowEnded();
}

void ConversionProgressDialog::ShowProgress(int index, const std::string& path, int64_t lastDuration) {
    AppContext& app = window_.desktop().app;
    setWindowTitle(UiText(app, "Dialog", "Convert Progress") + " " +
                   UiText(app, "Msg", "Progress", QString::number(index), QString::number(total_)));
    const QString text = FromUtf8(path);
    fileLabel_->setText(text.size() * charWidth_ > kLabelWidth ? FromUtf8(ShortenMiddle(path, maxChars_)) : text);
    if (total_ >= 5 && lastDuration != 0)
        timeLabel_->setText(UiText(app, "Dialog", "Time Remaining",
                                   QString::fromStdString(FormatDuration(lastDuration * (total_ - index + 1)))));
    bar_->setValue(index);
    shown_ = index;
}

void ConversionProgressDialog::ShowEnded() {
    AppContext& app = window_.desktop().app;
    const ProgressSnapshot last = progress_.Snapshot();
    // A worker quicker than one poll still has its last file counted.
    if (last.index > shown_ && !worker_.stopped()) ShowProgress(last.index, last.currentFile, 0);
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
        window_.SetStatus(status);
        setWindowTitle(text + " " + count);
        fileLabel_->setText(
            UiText(app, "Msg", "Files converted", QString::number(last.resultCount), QString::number(total_)));
        timeLabel_->setText(UiText(app, "Dialog", "Time Remaining", "00:00:00"));
        bar_->setValue(total_ + 1);
    }
    okButton_->setEnabled(true);
    okButton_->setFocus();
    finished_ = true;
}

bool ConversionProgressDialog::HandleCloseRequest() {
    if (finished_ || !started_) return true;
    if (worker_.asking()) return false;
    if (worker_.done()) {
        // Ended between two polls: the status bar still learns the result.
        Poll();
        return true;
    }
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
    if (HandleCloseRequest()) QDialog::reject();
}

void RunProgressDialog(MainWindow& window, int total, std::function<void()> work) {
    ConversionProgressDialog dialog(window, total, std::move(work));
    dialog.exec();
    window.activateWindow();
}

}  // namespace tolvane
