#pragma once
// The controls of one row of the preferences window: a label and the widgets
// of the row's form, loading from and storing into the row's setting. Each
// form is built from its RowSpec (PreferencePages.h) at the row's position.

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/preferences/PreferencesHost.h"
#include "ui/preferences/PreferencePages.h"

class QLabel;
class QWidget;

namespace tolvane {

class RowControl;

struct RowContext {
    PreferencesHost& host;
    QWidget* window;  // parent of the pickers
    // Another row in the same container, found by its label key.
    std::function<RowControl*(const RowControl& from, std::string_view label)> findSibling;
    QString Text(std::string_view key) const;  // group Preferences
};

class RowControl {
public:
    RowControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);
    virtual ~RowControl() = default;

    virtual void Load(const ConversionSettings& settings) = 0;
    virtual void Store(ConversionSettings& settings) const = 0;
    // 1 or 0 for a check box, the selected index of a choice (-1: none).
    virtual int Value() const { return 0; }

    void SetEnabled(bool enabled);
    void SetVisible(bool visible);

    const RowSpec& rowSpec() const { return spec_; }
    QLabel* label() const { return label_; }
    // The row's widgets left to right: the main control first.
    const std::vector<QWidget*>& widgets() const { return widgets_; }

    // Set by the window on rows that govern others.
    std::function<void()> onValueChanged;

protected:
    template <typename W>
    W* Add(W* widget, int x, int yOffset, int width, int height) {
        Place(widget, x, yOffset, width, height);
        return widget;
    }
    void NotifyChanged() const {
        if (onValueChanged) onValueChanged();
    }

    const RowSpec spec_;
    RowContext& context_;
    QWidget* parent_;
    int y_;  // top of the control

private:
    void Place(QWidget* widget, int x, int yOffset, int width, int height);
    QLabel* label_;
    std::vector<QWidget*> widgets_;
};

std::unique_ptr<RowControl> MakeRowControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);

// The builders of each family of forms.
std::unique_ptr<RowControl> MakeChoiceRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);
std::unique_ptr<RowControl> MakeFieldRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);
std::unique_ptr<RowControl> MakeSliderRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);
std::unique_ptr<RowControl> MakeColourRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);
std::unique_ptr<RowControl> MakeFontRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);

// Sets a label's font smaller until its text fits its width.
void FitLabel(QLabel& label);

// Plain access to a setting whatever its width.
int32_t NumberIn(const ConversionSettings& settings, const SettingField& field);
std::string TextIn(const ConversionSettings& settings, const SettingField& field);
QString ToQString(std::string_view text);

}  // namespace tolvane
