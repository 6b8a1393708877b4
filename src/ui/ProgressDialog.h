#pragma once
// The modal dialog that watches a conversion worker: current file, count,
// time remaining, a bar, and the question whether to stop when it is closed.

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <map>
#include <string>

#include "ui/WorkerHost.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tolvane {

class MainWindow;
struct ProgressState;
struct ProgressSnapshot;
class FailedFilesDialog;

class ConversionProgressDialog : public QDialog {
    Q_OBJECT

public:
    // `work` runs on a worker thread and reports through the context's
    // ProgressState; `total` is the number of files it takes.
    ConversionProgressDialog(MainWindow& window, int total, std::function<void()> work);
    ~ConversionProgressDialog() override;

    QLabel* fileLabel() const { return fileLabel_; }
    QLabel* timeLabel() const { return timeLabel_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* okButton() const { return okButton_; }
    // Shown at the end when files failed; opens the list of them.
    QPushButton* failedButton() const { return failedButton_; }
    FailedFilesDialog* failedFilesDialog() const { return failedFiles_; }
    bool finished() const { return finished_; }
    // Characters the file label holds.
    int maxFileChars() const { return maxChars_; }

public slots:
    void reject() override;  // Escape is a close request

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Poll();
    // Takes the files started and ended since the last poll into the list
    // and the files in progress, and shows the counts when they moved.
    void Refresh();
    void ShowProgress(const ProgressSnapshot& now);
    // `text` shortened in the middle to what the file label shows whole.
    QString Fitted(const std::string& text) const;
    void ShowFailedFiles();
    void ShowEnded();
    // True when the dialog may go; otherwise asks whether to stop the worker.
    bool HandleCloseRequest();

    MainWindow& window_;
    ProgressState& progress_;
    int total_;
    std::function<void()> work_;
    WorkerHost worker_;
    bool started_ = false;
    bool finished_ = false;
    int shown_ = 0;         // files finished, as shown
    int shownIndex_ = 0;    // files started, as shown
    QElapsedTimer clock_;   // since the worker started
    std::map<int32_t, std::string> active_;  // files in progress by their place in the set
    int charWidth_ = 7;
    int labelWidth_ = 280;
    int maxChars_ = 40;
    QLabel* fileLabel_;
    QLabel* timeLabel_;
    QProgressBar* bar_;
    QPushButton* okButton_;
    QPushButton* failedButton_;
    FailedFilesDialog* failedFiles_ = nullptr;
};

// Opens the dialog, runs `work` behind it and returns when the user dismisses it.
void RunProgressDialog(MainWindow& window, int total, std::function<void()> work);

}  // namespace tolvane
