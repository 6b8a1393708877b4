#pragma once
// The controls of one row of the preferences window: a label and the widgets
// of the row's form, loading from and storing into the row's setting. Each
// form is built from its RowSpec (PreferencePages.h) into its row of the
// container's grid: the label in the first column, the widgets in the second.

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/preferences/PreferencesHost.h"
#include "ui/preferences/PreferencePages.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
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
    // Wide widgets share the width the row has; narrow ones keep their own.
    enum class Share { Wide, Narrow };
    template <typename W>
    W* Add(W* widget, Share share = Share::Wide) {
        Place(widget, share);
        return widget;
    }
    // The "..." button that opens a picker.
    QPushButton* AddBrowseButton();
    void NotifyChanged() const {
        if (onValueChanged) onValueChanged();
    }

    const RowSpec spec_;
    RowContext& context_;
    QWidget* parent_;

private:
    void Place(QWidget* widget, Share share);
    QLabel* label_;
    QWidget* holder_;
    QHBoxLayout* line_;
    std::vector<QWidget*> widgets_;
};

std::unique_ptr<RowControl> MakeRowControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);

// The builders of each family of forms.
std::unique_ptr<RowControl> MakeChoiceRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);
std::unique_ptr<RowControl> MakeFieldRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);
std::unique_ptr<RowControl> MakeSliderRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);
std::unique_ptr<RowControl> MakeColourRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);
std::unique_ptr<RowControl> MakeFontRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context);

// A container of rows: its grid, label column first.
QWidget* MakeRowContainer(QWidget* parent = nullptr);

// Plain access to a setting whatever its width.
int32_t NumberIn(const ConversionSettings& settings, const SettingField& field);
std::string TextIn(const ConversionSettings& settings, const SettingField& field);
QString ToQString(std::string_view text);

}  // namespace tolvane
