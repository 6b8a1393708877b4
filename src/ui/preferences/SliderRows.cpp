// Track bar and spin box over one range, kept in step with each other. The
// spin boxes accept any number typed and bring it into the range at once when
// further digits could not bring it back.

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <variant>

#include "settings/NumberText.h"
#include "ui/preferences/PreferenceValues.h"
#include "ui/preferences/RowControls.h"

namespace tolvane {

namespace {

// Integer spin box whose typed text is settled as soon as more digits could no longer bring it
// into range.
class WholeSpinBox : public QSpinBox {
public:
    WholeSpinBox() {
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
            const int32_t typed = LeadingWholeNumber(text.toStdString());
            // Positive beyond the top, or negative below the bottom, can only move further away as
            // digits are added. With a range of 10 to 20, typing "5" stays, because "15" can still
            // follow, while "25" is clamped to 20 at once.
            const bool beyondTop = typed > maximum() && typed > 0;
            const bool beyondBottom = typed < minimum() && typed < 0;
            if (beyondTop || beyondBottom) {
                setValue(std::clamp<int32_t>(typed, minimum(), maximum()));
                // Rewrites the shown text so it matches the clamped value.
                lineEdit()->setText(QString::number(value()));
            }
        });
    }

protected:
    // Only an optional minus sign followed by digits may be typed at all. An in-range number is
    // Acceptable. Empty text, a lone "-", or an out-of-range number is Intermediate: typing may go
    // on, and fixup settles it on correction.
    QValidator::State validate(QString& text, int&) const override {
        static const QRegularExpression kWhole(QStringLiteral("^-?[0-9]*$"));
        if (!kWhole.match(text).hasMatch()) return QValidator::Invalid;
        bool ok = false;
        const int value = text.toInt(&ok);
        return ok && value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    void fixup(QString& text) const override {
        // Clamps whatever number LeadingWholeNumber reads into the spin box's range.
        text = QString::number(std::clamp<int32_t>(LeadingWholeNumber(text.toStdString()), minimum(), maximum()));
    }
};

// Decimal spin box for values held in hundredths, from 0.01 to 9.99.
class GammaSpinBox : public QDoubleSpinBox {
public:
    GammaSpinBox() {
        // The C locale makes the decimal separator '.' whatever the user's locale is.
        setLocale(QLocale::c());
        setDecimals(2);
        setRange(0.01, 9.99);
        setSingleStep(0.01);
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }

protected:
    void fixup(QString& text) const override {
        // Reformats the text with exactly two decimals; for example, a result of 150 hundredths
        // shows as "1.50".
        text = QString::number(GammaHundredths(ReadFraction(text.toStdString())) / 100.0, 'f', 2);
    }
};

// Couples a horizontal slider with a spin box so that moving either one moves the other.
class SliderControl : public RowControl {
public:
    SliderControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
        : RowControl(rowSpec, parent, row, context) {
        track_ = Add(new QSlider(Qt::Horizontal));
        // A Centred scale shifts the slider's range by 100. A spec of -100 to 100 gives a track of
        // 0 to 200, and the spin box converts back by subtracting 100.
        const int offset = rowSpec.scale == SliderScale::Centred ? 100 : 0;
        track_->setRange(rowSpec.minimum + offset, rowSpec.maximum + offset);
        // On the Hundredths scale the track counts hundredths, and the spin box shows the track
        // value divided by 100.
        if (rowSpec.scale == SliderScale::Hundredths) {
            auto* spin = Add(new GammaSpinBox, Share::Narrow);
            QObject::connect(track_, &QSlider::valueChanged, spin, [spin](int v) {
                // Setting the value rewrites the text, so only follow a track
                // that really moved, not the echo of typing.
                if (GammaHundredths(spin->value()) != v) spin->setValue(v / 100.0);
            });
            // QSlider emits valueChanged only on a real change, so the echo back from the track
            // ends here.
            QObject::connect(spin, &QDoubleSpinBox::valueChanged, track_,
                             [this](double v) { track_->setValue(GammaHundredths(v)); });
            spin_ = spin;
        } else {
            auto* spin = Add(new WholeSpinBox, Share::Narrow);
            spin->setRange(rowSpec.minimum, rowSpec.maximum);
            QObject::connect(track_, &QSlider::valueChanged, spin, [spin, offset](int v) {
                // The guard leaves the spin box alone when it already shows the value, so its text
                // is not rewritten mid-typing.
                if (spin->value() != v - offset) spin->setValue(v - offset);
            });
            QObject::connect(spin, &QSpinBox::valueChanged, track_,
                             [this, offset](int v) { track_->setValue(v + offset); });
            spin_ = spin;
        }
    }

    void Load(const ConversionSettings& settings) override {
        // Which spin box the constructor built decides how the setting is read.
        if (auto* gamma = std::get_if<GammaSpinBox*>(&spin_)) {
            const ConstFieldPointer pointer = spec_.field.In(settings);
            const auto* value = std::get_if<const float*>(&pointer);
            // A field that does not hold a float loads as 1.0.
            const int hundredths = GammaHundredths(value ? **value : 1.0f);
            (*gamma)->setValue(hundredths / 100.0);
            track_->setValue(hundredths);
        } else {
            auto* spin = std::get<WholeSpinBox*>(spin_);
            spin->setValue(NumberIn(settings, spec_.field));
            // The spin box is read back after setValue, so a stored value outside the range has
            // already been clamped before the track is placed.
            track_->setValue(spin->value() + (spec_.scale == SliderScale::Centred ? 100 : 0));
        }
    }

    void Store(ConversionSettings& settings) const override {
        if (auto* gamma = std::get_if<GammaSpinBox*>(&spin_)) {
            // Rounded to whole hundredths, so what is stored matches what the spin box shows.
            spec_.field.SetFraction(settings, static_cast<float>(GammaHundredths((*gamma)->value()) / 100.0));
        } else {
            spec_.field.SetNumber(settings, std::get<WholeSpinBox*>(spin_)->value());
        }
    }

private:
    QSlider* track_;
    // Records which kind of spin box this row built; Load and Store branch on it.
    std::variant<WholeSpinBox*, GammaSpinBox*> spin_;
};

}  // namespace

std::unique_ptr<RowControl> MakeSliderRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context) {
    return std::make_unique<SliderControl>(rowSpec, parent, row, context);
}

}  // namespace tolvane
