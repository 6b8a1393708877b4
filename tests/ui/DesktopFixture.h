/*
 * Supplies a test fixture that builds a main window over an AppContext and a Desktop, with
 * ScriptedDialogs taking the place of every user dialog. The dialogs record each message,
 * question, picker title, filter and opened link, and answer from queues that tests fill
 * beforehand. Each answer is taken from the front of its queue, and an empty queue gives a false
 * or empty answer. Members are declared so the temporary folder, context and dialogs exist before
 * the Desktop built from them, and the window comes last.
 */
#pragma once
// A main window on the offscreen window system, with scripted answers in
// place of the user's dialogs.

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "context/AppContext.h"
#include "support/TempDir.h"
#include "ui/Desktop.h"
#include "ui/MainWindow.h"

#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tolvane::test {

class ScriptedDialogs : public UserDialogs {
public:
    struct Message {
        Icon icon;
        QString title;
        QString text;
    };

    // These records are filled in call order, and tests read them after the action under test.
    std::vector<Message> messages;
    std::deque<QStringList> fileAnswers;
    std::deque<QString> folderAnswers;
    std::deque<bool> yesNoAnswers;
    std::vector<QString> questions;
    std::vector<QString> pickerTitles;
    std::vector<QUrl> opened;
    // Runs while a yes/no question is open (the worker must stand still then).
    std::function<void()> whileAsking;

    void ShowMessage(QWidget*, Icon icon, const QString& title, const QString& text) override {
        messages.push_back({icon, title, text});
    }
    // whileAsking runs after the question is recorded but before an answer is taken, so it already
    // sees the question listed.
    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        questions.push_back(text);
        if (whileAsking) whileAsking();
        if (yesNoAnswers.empty()) return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    // lastFilter is overwritten by every file picker; after PickFiles and then PickOpenFile, it
    // holds the second filter.
    QStringList PickFiles(QWidget*, const QString& title, const QString&, const QString& filter) override {
        pickerTitles.push_back(title);
        lastFilter = filter;
        if (fileAnswers.empty()) return {};
        QStringList answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    QString PickFolder(QWidget*, const QString& title, const QString&) override {
        pickerTitles.push_back(title);
        if (folderAnswers.empty()) return {};
        QString answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }
    // Open and save share the fileNameAnswers queue, so a test that expects an open and then a
    // save queues both answers in that order.
    QString PickOpenFile(QWidget*, const QString& title, const QString& start, const QString& filter) override {
        return PickFileName(title, start, filter);
    }
    QString PickSaveFile(QWidget*, const QString& title, const QString& start, const QString& filter) override {
        return PickFileName(title, start, filter);
    }
    // This shares AskYesNo's record and its yesNoAnswers queue.
    bool AskQuestion(QWidget* parent, const QString& title, const QString& text) override {
        return AskYesNo(parent, title, text);
    }
    void OpenUrl(const QUrl& url) override { opened.push_back(url); }

    // Answers of the one-file open and save pickers, and where they started.
    std::deque<QString> fileNameAnswers;
    // Each open or save picker overwrites this, so it holds only the latest start folder.
    QString lastStart;

    QString lastFilter;

private:
    QString PickFileName(const QString& title, const QString& start, const QString& filter) {
        pickerTitles.push_back(title);
        lastStart = start;
        lastFilter = filter;
        if (fileNameAnswers.empty()) return {};
        QString answer = fileNameAnswers.front();
        fileNameAnswers.pop_front();
        return answer;
    }
};

class DesktopTest : public ::testing::Test {
public:
    DesktopTest();
    ~DesktopTest() override;

    // Writes a small PNG under the temporary folder and answers its path.
    std::string MakePng(const std::string& relative, int width = 8, int height = 6);
    QStringList RowTexts() const;
    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int>& rows);
    static QString Q(const std::string& text) { return QString::fromStdString(text); }

    TempDir temp;
    AppContext app;
    ScriptedDialogs dialogs;
    // Declared after app and dialogs, so both are constructed before desktop receives them; the
    // two empty braces are its remaining constructor arguments.
    Desktop desktop{app, dialogs, {}, {}};
    std::unique_ptr<MainWindow> window;
};

}  // namespace tolvane::test
