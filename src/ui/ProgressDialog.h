#pragma once
// The modal dialog that watches a conversion worker: current file, count,
// time remaining, a bar, and the question whether to stop when it is closed.

#include <QDialog>

#include <functional>

#include "ui/WorkerHost.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tolvane {

class MainWindow;
struct ProgressState;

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
    void ShowProgress(int index, const std::string& path, int64_t lastDuration);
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
    int shown_ = 0;
    int charWidth_ = 7;
    int maxChars_ = 40;
    QLabel* fileLabel_;
    QLabel* timeLabel_;
    QProgressBar* bar_;
    QPushButton* okButton_;
};

// Opens the dialog, runs `work` behind it and returns when the user dismisses it.
void RunProgressDialog(MainWindow& window, int total, std::function<void()> work);

}  // namespace tolvane
