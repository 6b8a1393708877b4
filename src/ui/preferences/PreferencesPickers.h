#pragma once
// The standard dialogs the preferences window opens. Tests answer through
// their own implementation instead of a person.

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace tolvane {

struct FontChoice {
    QString family;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

class PreferencesPickers {
public:
    virtual ~PreferencesPickers() = default;
    virtual std::optional<QColor> PickColour(QWidget* parent, const QColor& start) = 0;
    virtual std::optional<FontChoice> PickFont(QWidget* parent, const QString& family, int pointSize) = 0;
    // One existing file; empty when cancelled. `filter` in Qt's "Name (*.a *.b);;..." form.
    virtual QString PickFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskQuestion(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The platform's own dialogs.
class QtPreferencesPickers : public PreferencesPickers {
public:
    std::optional<QColor> PickColour(QWidget* parent, const QColor& start) override;
    std::optional<FontChoice> PickFont(QWidget* parent, const QString& family, int pointSize) override;
    QString PickFile(QWidget* parent, const QString& title, const QString& start, const QString& filter) override;
    bool AskQuestion(QWidget* parent, const QString& title, const QString& text) override;
};

}  // namespace tolvane
