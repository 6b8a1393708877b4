// Check boxes, text fields, numbers with their unit, the picture file and the
// date field.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStringList>

#include "settings/NumberText.h"
#include "ui/preferences/PreferenceValues.h"
#include "ui/preferences/RowControls.h"

namespace tolvane {

namespace {

// Stores 1 when checked and 0 otherwise. Load checks the box only for exactly 1, so a stored 2 or
// -1 shows unchecked.
class CheckControl : public RowControl {
public:
    CheckControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
        : RowControl(rowSpec, parent, row, context) {
        box_ = Add(new QCheckBox);
        // setChecked in Load also fires toggled when the state changes, so loading can call
        // NotifyChanged as well.
        QObject::connect(box_, &QCheckBox::toggled, box_, [this] { NotifyChanged(); });
    }
    // Reports the box state as the same 1 or 0 that Store writes.
    int Value() const override { return box_->isChecked() ? 1 : 0; }
    void Load(const ConversionSettings& settings) override { box_->setChecked(NumberIn(settings, spec_.field) == 1); }
    void Store(ConversionSettings& settings) const override { spec_.field.SetNumber(settings, Value()); }

private:
    QCheckBox* box_;
};

// Text and file rows share the field and the cleaning.
class TextControl : public RowControl {
public:
    // Store passes the text through CleanedText only for rows marked cleaned; other rows store the
    // text as typed.
    TextControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
        : RowControl(rowSpec, parent, row, context) {
        field_ = Add(new QLineEdit);
    }
    void Load(const ConversionSettings& settings) override { field_->setText(ToQString(TextIn(settings, spec_.field))); }
    void Store(ConversionSettings& settings) const override {
        const std::string text = field_->text().toStdString();
        spec_.field.SetText(settings, spec_.cleaned ? CleanedText(text) : text);
    }

protected:
    QLineEdit* field_;
};

// Adds a browse button that fills the text field with a chosen image path; loading and storing are
// inherited from TextControl.
class FileControl : public TextControl {
public:
    FileControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
        : TextControl(rowSpec, parent, row, context) {
        auto* browse = AddBrowseButton();
        QObject::connect(browse, &QPushButton::clicked, browse, [this] { PickWatermarkImage(); });
    }

private:
    QString DialogText(std::string_view key) const {
        return ToQString(context_.host.catalogue.CatalogueText("Dialog", key));
    }

    void PickWatermarkImage() {
        struct Entry {
            const char* description;
            const char* patterns;
        };
        constexpr Entry kEntries[] = {{"Portable Network Graphics", "*.png"},
                                      {"Windows or OS/2 Bitmap", "*.bmp *.rle *.dib"},
                                      {"JPEG File", "*.jpg *.jpeg *.jpe *.jif"}};
        QStringList all;
        QStringList filters;
        for (const Entry& entry : kEntries) {
            all << QString::fromLatin1(entry.patterns);
            filters << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(entry.description),
                                                     QString::fromLatin1(entry.patterns));
        }
        // The first filter joins every pattern, giving 'All Supported Files (*.png *.bmp *.rle
        // *.dib *.jpg *.jpeg *.jpe *.jif)', and All Files comes last. The filters are joined with
        // ';;', the separator Qt file dialogs expect.
        filters.prepend(QStringLiteral("%1 (%2)").arg(DialogText("All Supported Files"), all.join(' ')));
        filters << DialogText("All Files") + QStringLiteral(" (*)");
        // The dialog starts from the path as Store would clean it.
        const QString start = ToQString(CleanedText(field_->text().toStdString()));
        const QString chosen = context_.host.pickers.PickFile(context_.window, DialogText("Select Watermark Image"),
                                                              start, filters.join(QStringLiteral(";;")));
        // An empty result means the dialog was cancelled, so the field keeps its text.
        if (chosen.isEmpty()) return;
        field_->setText(chosen);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
};

// Pairs a digits-only field with a unit list taken from rowSpec.items. The unit is loaded and
// stored only when the row names a second field.
class NumberControl : public RowControl {
public:
    NumberControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
        : RowControl(rowSpec, parent, row, context) {
        field_ = Add(new QLineEdit);
        // Accepts up to ten digits and nothing else, so no sign or decimal point can be typed; an
        // empty field is allowed.
        field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), field_));
        units_ = Add(new QComboBox, Share::Narrow);
        for (std::string_view key : rowSpec.items) units_->addItem(context.Text(key));
    }
    void Load(const ConversionSettings& settings) override {
        field_->setText(QString::number(NumberIn(settings, spec_.field)));
        // Without a second field, the unit is fixed at the first item, such as Pixels or Points,
        // and is never stored.
        if (!spec_.second) {
            units_->setCurrentIndex(0);
            return;
        }
        const int unit = NumberIn(settings, spec_.second);
        // A stored unit outside the list, for example 3 with two items, blanks the combo at -1.
        // Store then leaves the unit setting as it was.
        units_->setCurrentIndex(unit >= 0 && unit < units_->count() ? unit : -1);
    }
    void Store(ConversionSettings& settings) const override {
        spec_.field.SetNumber(settings, ReadDecimalNumber(field_->text().toStdString()));
        if (spec_.second && units_->currentIndex() >= 0) spec_.second.SetNumber(settings, units_->currentIndex());
    }

private:
    QLineEdit* field_;
    QComboBox* units_;
};

// Date values count seconds since 1970 in local time, so they are shown and
// read back as UTC to keep the clock time as stored.
class DateControl : public RowControl {
public:
    DateControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
        : RowControl(rowSpec, parent, row, context) {
        edit_ = Add(new QDateTimeEdit);
        edit_->setTimeSpec(Qt::UTC);
        edit_->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
    }
    void Load(const ConversionSettings& settings) override {
        // The seconds are read as UTC here and written back as UTC in Store, so an unedited value
        // goes back as the same count.
        edit_->setDateTime(QDateTime::fromSecsSinceEpoch(NumberIn(settings, spec_.field), Qt::UTC));
    }
    void Store(ConversionSettings& settings) const override {
        spec_.field.SetNumber(settings, static_cast<int32_t>(edit_->dateTime().toSecsSinceEpoch()));
    }

private:
    QDateTimeEdit* edit_;
};

}  // namespace

// Check, Number, File and Date forms get their own controls; any other form, Text included, gets a
// plain TextControl.
std::unique_ptr<RowControl> MakeFieldRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context) {
    switch (rowSpec.form) {
        case RowForm::Check:
            return std::make_unique<CheckControl>(rowSpec, parent, row, context);
        case RowForm::Number:
            return std::make_unique<NumberControl>(rowSpec, parent, row, context);
        case RowForm::File:
            return std::make_unique<FileControl>(rowSpec, parent, row, context);
        case RowForm::Date:
            return std::make_unique<DateControl>(rowSpec, parent, row, context);
        default:
            return std::make_unique<TextControl>(rowSpec, parent, row, context);
    }
}

}  // namespace tolvane
