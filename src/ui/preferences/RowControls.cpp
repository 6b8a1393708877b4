#include "ui/preferences/RowControls.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <cmath>
#include <type_traits>
#include <variant>

namespace tolvane {

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString RowContext::Text(std::string_view key) const {
    return ToQString(host.catalogue.CatalogueText("Preferences", key));
}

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

std::string TextIn(const ConversionSettings& settings, const SettingField& field) {
    const ConstFieldPointer pointer = field.In(settings);
    const auto* text = std::get_if<const std::string*>(&pointer);
    return text ? **text : std::string();
}

RowControl::RowControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
    : spec_(rowSpec), context_(context), parent_(parent), y_(10 + 30 * row) {
    label_ = new QLabel(context.Text(rowSpec.label), parent);
    label_->setGeometry(10, 13 + 30 * row, 160, 20);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FitLabel(*label_);
}

// Row labels have a fixed width; with a wide or large desktop font a long
// one is set smaller until it fits rather than cut off.
void FitLabel(QLabel& label) {
    QFont font = label.font();
    const QString text = label.text();
    while (QFontMetrics(font).horizontalAdvance(text) > label.width() - 2 && font.pointSizeF() > 6.0) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    if (font != label.font()) {
        label.setFont(font);
        label.setToolTip(text);
    }
}

void RowControl::Place(QWidget* widget, int x, int yOffset, int width, int height) {
    widget->setParent(parent_);
    widget->setGeometry(x, y_ + yOffset, width, height);
    widgets_.push_back(widget);
}

void RowControl::SetEnabled(bool enabled) {
    label_->setEnabled(enabled);
    for (QWidget* widget : widgets_) widget->setEnabled(enabled);
}

void RowControl::SetVisible(bool visible) {
    label_->setVisible(visible);
    for (QWidget* widget : widgets_) widget->setVisible(visible);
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
    return nullptr;
}

}  // namespace tolvane
