/*
 * Test double for `UserDialogs`: every override appends exactly one line to `log`, such as
 * "warning Title: text", "ask text", "question Title: text", "open Title" or "url ...". Both
 * yes/no and question prompts return `answer`. The open and save pickers keep the start folder and
 * filter they were given in `lastStart` and `lastFilter` and return `chosenFile`. The multi-file
 * and folder pickers always return empty.
 */
#pragma once
// Answers the desktop's dialogs from a script and records what was shown or
// opened, in order.

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "ui/UserDialogs.h"

namespace tolvane::test {

class ScriptedDialogs : public UserDialogs {
public:
    void ShowMessage(QWidget*, Icon icon, const QString& title, const QString& text) override {
        // Any icon other than Warning or Error is logged as "info".
        const char* kind = icon == Icon::Warning ? "warning" : icon == Icon::Error ? "error" : "info";
        log.push_back(std::string(kind) + " " + title.toStdString() + ": " + text.toStdString());
    }
    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        log.push_back("ask " + text.toStdString());
        // `onAsk` runs after the entry is logged and before the answer returns, so a test can act
        // while the question is open.
        if (onAsk) onAsk();
        return answer;
    }
    bool AskQuestion(QWidget*, const QString& title, const QString& text) override {
        log.push_back("question " + title.toStdString() + ": " + text.toStdString());
        return answer;
    }
    QStringList PickFiles(QWidget*, const QString&, const QString&, const QString&) override {
        log.push_back("pick files");
        return {};
    }
    QString PickFolder(QWidget*, const QString&, const QString&) override {
        log.push_back("pick folder");
        return {};
    }
    QString PickOpenFile(QWidget*, const QString& title, const QString& start, const QString& filter) override {
        log.push_back("open " + title.toStdString());
        // `lastStart` and `lastFilter` are overwritten by each open or save pick, so they only
        // describe the latest one.
        lastStart = start.toStdString();
        lastFilter = filter.toStdString();
        return QString::fromStdString(chosenFile);
    }
    QString PickSaveFile(QWidget*, const QString& title, const QString& start, const QString& filter) override {
        log.push_back("save " + title.toStdString());
        lastStart = start.toStdString();
        lastFilter = filter.toStdString();
        return QString::fromStdString(chosenFile);
    }
    void OpenUrl(const QUrl& url) override { log.push_back("url " + url.toString().toStdString()); }

    bool answer = true;
    std::string chosenFile;
    std::string lastStart;
    std::string lastFilter;
    std::function<void()> onAsk;
    std::vector<std::string> log;
};

}  // namespace tolvane::test
