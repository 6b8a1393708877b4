// Colour rows (a swatch button and the six digits) and palette rows (a
// colour chosen from a list that the user can extend).

#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

#include "ui/preferences/PreferenceValues.h"
#include "ui/preferences/RowControls.h"

namespace tolvane {

namespace {

// Prefixes '#' to the ColourDigits form of the text, so QColor parses it as a hex colour name.
QColor ColourOf(const std::string& digits) {
    return QColor(QLatin1Char('#') + ToQString(ColourDigits(digits)));
}

// The reverse of ColourOf, built from the red, green and blue channels only; any alpha is dropped.
std::string DigitsOf(const QColor& colour) {
    return ColourDigits(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                        static_cast<uint8_t>(colour.blue()));
}

// A solid block of the colour used as an icon; the colour button uses 34 by 12 and palette entries
// use 16 by 16.
QIcon Swatch(const std::string& digits, int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(ColourOf(digits));
    return QIcon(pixmap);
}

// The read-only line edit holds the digits that Store writes back, while the button only shows
// their swatch and opens the picker, so Show must keep the two in step.
class ColourControl : public RowControl {
public:
    ColourControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
        : RowControl(rowSpec, parent, row, context) {
        button_ = Add(new QPushButton, Share::Narrow);
        // Stops the swatch button from acting as an auto-default button, so pressing Enter in a
        // dialog does not open the colour picker.
        button_->setAutoDefault(false);
        button_->setIconSize(QSize(34, 12));
        digits_ = Add(new QLineEdit);
        digits_->setReadOnly(true);
        QObject::connect(button_, &QPushButton::clicked, button_, [this] { PickColour(); });
    }
    // Passes the stored text through ColourDigits before showing it, so the text and the swatch
    // use the same form.
    void Load(const ConversionSettings& settings) override { Show(ColourDigits(TextIn(settings, spec_.field))); }
    void Store(ConversionSettings& settings) const override {
        spec_.field.SetText(settings, ColourDigits(digits_->text().toStdString()));
    }

private:
    void Show(const std::string& digits) {
        digits_->setText(ToQString(digits));
        button_->setIcon(Swatch(digits, 34, 12));
    }
    // Seeds the picker with the shown colour. A cancelled pick (no value) or the same colour
    // leaves the row as it was.
    void PickColour() {
        const std::string shown = ColourDigits(digits_->text().toStdString());
        const std::optional<QColor> chosen = context_.host.pickers.PickColour(context_.window, ColourOf(shown));
        if (chosen && DigitsOf(*chosen) != shown) Show(DigitsOf(*chosen));
    }

    QPushButton* button_;
    QLineEdit* digits_;
};

// The combo lists the palette setting (spec_.second) once, when the row is built. Each item
// carries the digits as its data and a readable name as its text, and Store writes the data, not
// the name.
class PaletteControl : public RowControl {
public:
    PaletteControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
        : RowControl(rowSpec, parent, row, context) {
        box_ = Add(new QComboBox);
        box_->setIconSize(QSize(16, 16));
        auto* add = AddBrowseButton();
        for (const std::string& entry : ListEntries(TextIn(context.host.settings, rowSpec.second))) {
            AddItem(ColourDigits(entry));
        }
        QObject::connect(add, &QPushButton::clicked, add, [this] { AddPaletteColour(); });
    }
    void Load(const ConversionSettings& settings) override {
        // Starts from the first entry, then Select moves to the stored colour if it is listed. An
        // unlisted stored colour leaves the first entry chosen; an empty list leaves index -1, so
        // Store writes nothing.
        box_->setCurrentIndex(box_->count() > 0 ? 0 : -1);
        Select(ColourDigits(TextIn(settings, spec_.field)));
    }
    void Store(ConversionSettings& settings) const override {
        if (box_->currentIndex() >= 0) spec_.field.SetText(settings, box_->currentData().toString().toStdString());
    }

private:
    void AddItem(const std::string& digits) {
        // A colour with a catalogue name key shows that translated name. Any other colour shows
        // the translated word for Color plus ' #' and its digits.
        const std::string_view key = ColourNameKey(digits);
        const QString name =
            key.empty() ? context_.Text("Color") + QStringLiteral(" #") + ToQString(digits) : context_.Text(key);
        box_->addItem(Swatch(digits, 16, 16), name, ToQString(digits));
    }
    void Select(const std::string& digits) {
        const int index = box_->findData(ToQString(digits));
        if (index >= 0) box_->setCurrentIndex(index);
    }
    // The colour joins the palette setting at once, so it stays even when the
    // window is cancelled.
    void AddPaletteColour() {
        // When nothing is selected, the picker starts from 000000.
        const std::string current =
            box_->currentIndex() >= 0 ? box_->currentData().toString().toStdString() : std::string("000000");
        const std::optional<QColor> chosen = context_.host.pickers.PickColour(context_.window, ColourOf(current));
        if (!chosen) return;
        const std::string digits = DigitsOf(*chosen);
        const std::string palette = TextIn(context_.host.settings, spec_.second);
        const std::vector<std::string> entries = ListEntries(palette);
        // Entries are compared after ColourDigits, so a palette entry stored in another form still
        // counts as this colour and is not added twice.
        const bool known = std::any_of(entries.begin(), entries.end(),
                                       [&](const std::string& entry) { return ColourDigits(entry) == digits; });
        if (!known) {
            AddItem(digits);
            // The palette is a comma-separated list, and the first entry goes in without a leading
            // comma.
            spec_.second.SetText(context_.host.settings, palette.empty() ? digits : palette + "," + digits);
        }
        Select(digits);
    }

    QComboBox* box_;
};

}  // namespace

std::unique_ptr<RowControl> MakeColourRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context) {
    // Palette rows get the list control; every other form that reaches this factory gets a plain
    // colour row.
    if (rowSpec.form == RowForm::Palette) return std::make_unique<PaletteControl>(rowSpec, parent, row, context);
    return std::make_unique<ColourControl>(rowSpec, parent, row, context);
}

}  // namespace tolvane
