#pragma once
// Everything the desktop asks the user through a standard dialog, or hands to
// the desktop shell, goes through this interface, so tests can answer instead
// of a person.

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace tolvane {

class UserDialogs {
public:
    enum class Icon { Information, Warning, Error };

    virtual ~UserDialogs() = default;
    virtual void ShowMessage(QWidget* parent, Icon icon, const QString& title, const QString& text) = 0;
    // A warning with Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
    // Qt filter syntax ("Name (*.a *.b);;..."); empty when cancelled.
    virtual QStringList PickFiles(QWidget* parent, const QString& title, const QString& startFolder,
                                  const QString& filter) = 0;
    virtual QString PickFolder(QWidget* parent, const QString& title, const QString& startFolder) = 0;
    // One existing file to open, or a name to save under (the caller asks
    // about overwriting); empty when cancelled.
    virtual QString PickOpenFile(QWidget* parent, const QString& title, const QString& startPath,
                                 const QString& filter) = 0;
    virtual QString PickSaveFile(QWidget* parent, const QString& title, const QString& startPath,
                                 const QString& filter) = 0;
    // A question (not a warning) with Yes and No; true for Yes.
    virtual bool AskQuestion(QWidget* parent, const QString& title, const QString& text) = 0;
    // A document, web page or mail link for the desktop to open; failures are silent.
    virtual void OpenUrl(const QUrl& url) = 0;
};

// The real dialogs of the platform.
class QtUserDialogs : public UserDialogs {
public:
    void ShowMessage(QWidget* parent, Icon icon, const QString& title, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& title, const QString& text) override;
    QStringList PickFiles(QWidget* parent, const QString& title, const QString& startFolder,
                          const QString& filter) override;
    QString PickFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
    QString PickOpenFile(QWidget* parent, const QString& title, const QString& startPath,
                         const QString& filter) override;
    QString PickSaveFile(QWidget* parent, const QString& title, const QString& startPath,
                         const QString& filter) override;
    bool AskQuestion(QWidget* parent, const QString& title, const QString& text) override;
    void OpenUrl(const QUrl& url) override;
};

// For windows driven by a program rather than a person (screenshots,
// benchmarks): shows nothing, answers every question no, picks nothing.
class NoUserDialogs : public UserDialogs {
public:
    void ShowMessage(QWidget*, Icon, const QString&, const QString&) override {}
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
    QStringList PickFiles(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString PickFolder(QWidget*, const QString&, const QString&) override { return {}; }
    QString PickOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString PickSaveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    bool AskQuestion(QWidget*, const QString&, const QString&) override { return false; }
    void OpenUrl(const QUrl&) override {}
};

}  // namespace tolvane
