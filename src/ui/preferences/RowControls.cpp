/*
 * Builds the shared part of every preferences row: a label and a horizontal holder placed side by
 * side in a grid, plus helpers that read a setting of any width. The row constructor puts the
 * label in column 0 and the holder in column 1 of the parent's grid, so the parent must come from
 * MakeRowContainer, or have a QGridLayout of its own, before any row is made. Subclasses then call
 * Add, which goes through Place to append each widget to the holder's line and record it in
 * widgets_. MakeRowControl picks the builder for the row's form.
 */
#include "ui/preferences/RowControls.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cmath>
#include <type_traits>
#include <variant>

#include "ui/WheelFocus.h"

namespace tolvane {

// The explicit length means the view need not end in a NUL.
QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString RowContext::Text(std::string_view key) const {
    return ToQString(host.catalogue.CatalogueText("Preferences", key));
}

// Text fields read as 0, floats are rounded to the nearest whole number (2.5 gives 3, -2.5 gives
// -3), and other integer widths are converted to int32_t.
int32_t NumberIn(const ConversionSettings& settings, const SettingField& field) {
    return std::visit(
        [](auto* value) -> int32_t {
            using T = std::remove_cvref_t<decltype(*value)>;
            if constexpr (std::is_same_v<T, std::string>) return 0;
            else if constexpr (std::is_same_v<T, float>) return static_cast<int32_t>(std::lround(*value));
            else return *value;
        },
        field.In(settings));
}

// A field that does not hold text reads as an empty string rather than failing.
std::string TextIn(const ConversionSettings& settings, const SettingField& field) {
    const ConstFieldPointer pointer = field.In(settings);
    const auto* text = std::get_if<const std::string*>(&pointer);
    return text ? **text : std::string();
}

// Requires the parent's layout to be a QGridLayout; the row index decides which grid line the
// label and holder take.
RowControl::RowControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
    : spec_(rowSpec), context_(context), parent_(parent) {
    label_ = new QLabel(context.Text(rowSpec.label), parent);
    holder_ = new QWidget(parent);
    line_ = new QHBoxLayout(holder_);
    // Zero margins keep the holder's widgets level with the label instead of inset within their
    // cell.
    line_->setContentsMargins(0, 0, 0, 0);
    auto* grid = qobject_cast<QGridLayout*>(parent->layout());
    grid->addWidget(label_, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(holder_, row, 1);
}

QWidget* MakeRowContainer(QWidget* parent) {
    auto* container = new QWidget(parent);
    auto* grid = new QGridLayout(container);
    // Only the widget column takes spare width; the label column stays as wide as its longest
    // label.
    grid->setColumnStretch(1, 1);
    // Keeps the rows packed at the top when the container is taller than they need.
    grid->setAlignment(Qt::AlignTop);
    return container;
}

void RowControl::Place(QWidget* widget, Share share) {
    line_->addWidget(widget, share == Share::Wide ? 1 : 0);
    // Inside a scrolling page the wheel belongs to the page until the
    // control has been clicked or tabbed into.
    if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QAbstractSlider*>(widget))
        PassWheelUnlessFocused(*widget);
    // Recorded in the order added, so the widget a subclass adds first stays first in widgets().
    widgets_.push_back(widget);
}

QPushButton* RowControl::AddBrowseButton() {
    auto* button = Add(new QPushButton(QStringLiteral("...")), Share::Narrow);
    button->setAutoDefault(false);
    // As narrow as its text allows, not the width of a dialog button.
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance(button->text()) * 2 + 12);
    return button;
}

void RowControl::SetEnabled(bool enabled) {
    label_->setEnabled(enabled);
    // Disabling the holder disables every widget inside it as well.
    holder_->setEnabled(enabled);
}

void RowControl::SetVisible(bool visible) {
    label_->setVisible(visible);
    holder_->setVisible(visible);
}

std::unique_ptr<RowControl> MakeRowControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context) {
    switch (rowSpec.form) {
        case RowForm::Choice:
        case RowForm::PictureChoice:
            return MakeChoiceRow(rowSpec, parent, row, context);
        case RowForm::Slider:
            return MakeSliderRow(rowSpec, parent, row, context);
        case RowForm::Colour:
        case RowForm::Palette:
            return MakeColourRow(rowSpec, parent, row, context);
        case RowForm::Font:
            return MakeFontRow(rowSpec, parent, row, context);
        case RowForm::Check:
        case RowForm::Text:
        case RowForm::Number:
        case RowForm::File:
        case RowForm::Date:
            return MakeFieldRow(rowSpec, parent, row, context);
    }
    // Reached only for a form value outside the cases listed above.
    return nullptr;
}

}  // namespace tolvane
