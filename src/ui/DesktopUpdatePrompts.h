#pragma once
// The update check's messages and questions as the desktop shows them.

#include "update/UpdateCheck.h"

class QWidget;

namespace tolvane {

struct Desktop;

class DesktopUpdatePrompts : public UpdatePrompts {
public:
    DesktopUpdatePrompts(Desktop& desktop, QWidget* parent) : desktop_(desktop), parent_(parent) {}
    void ShowMessage(MessageBoxKind kind, MessageKey title, MessageKey text) override;
    bool Ask(MessageKey title, MessageKey text) override;
    void OpenWebPage(const std::string& address) override;

private:
    Desktop& desktop_;
    QWidget* parent_;
};

}  // namespace tolvane
