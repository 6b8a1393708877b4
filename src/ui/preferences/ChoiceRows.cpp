// Drop-down lists: catalogue choices, the language, the themes, the input and
// output formats and the bits per pixel of one output format.

#include <QComboBox>

#include <algorithm>

#include "formats/FormatCatalogue.h"
#include "settings/LanguageFiles.h"
#include "platform/Text.h"
#include "ui/preferences/RowControls.h"

namespace tolvane {

namespace {

// A combo box row whose items and stored value depend on spec_.source. FillItems builds the list
// once, and Load and Store map between the settings and the current index.
class ChoiceControl : public RowControl {
public:
    ChoiceControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
        : RowControl(rowSpec, parent, row, context) {
        box_ = Add(new QComboBox);
        box_->setEditable(false);
        FillItems();
        QObject::connect(box_, &QComboBox::currentIndexChanged, box_, [this] { NotifyChanged(); });
    }

    // The raw index; -1 when nothing is selected.
    int Value() const override { return box_->currentIndex(); }

    void Load(const ConversionSettings& settings) override {
        switch (spec_.source) {
            case ChoiceItems::Keys:
                // Without a field, the first item is shown; a stored number outside the list shows
                // no selection.
                box_->setCurrentIndex(spec_.field ? IndexOrNone(NumberIn(settings, spec_.field)) : 0);
                break;
            case ChoiceItems::Language: {
                // A language whose file is gone shows no selection and is kept.
                const auto found = std::find(languages_.begin(), languages_.end(), TextIn(settings, spec_.field));
                box_->setCurrentIndex(found == languages_.end() ? -1 : static_cast<int>(found - languages_.begin()));
                break;
            }
            case ChoiceItems::Themes: {
                const std::string current = TextIn(settings, spec_.field);
                int position = 0;
                for (size_t i = 0; i < context_.host.themes.size(); ++i) {
                    // An unknown theme selects the first item; if two themes share a key, the last
                    // one wins.
                    if (context_.host.themes[i].key == current) position = static_cast<int>(i);
                }
                box_->setCurrentIndex(position);
                break;
            }
            case ChoiceItems::InputFormats:
            case ChoiceItems::OutputFormats: {
                const QString current = ToQString(TextIn(settings, spec_.field));
                // Matches the upper-case item text without regard to case; an unknown format
                // selects the first format.
                const int index = box_->findText(current, Qt::MatchFixedString);
                box_->setCurrentIndex(index < 0 ? 0 : index);
                break;
            }
            case ChoiceItems::BitsPerPixel: {
                const int32_t bpp = *settings.output.BppField(spec_.extension);
                // 0 selects "Auto"; a depth that is not listed gives -1, which shows no selection.
                box_->setCurrentIndex(bpp == 0 ? 0 : box_->findText(QString::number(bpp)));
                break;
            }
        }
    }

    void Store(ConversionSettings& settings) const override {
        const int index = box_->currentIndex();
        switch (spec_.source) {
            case ChoiceItems::Keys:
                // Nothing selected: the value was outside the list; keep it.
                if (spec_.field && index >= 0) spec_.field.SetNumber(settings, index);
                break;
            case ChoiceItems::Language:
                if (index >= 0) spec_.field.SetText(settings, languages_[index]);
                break;
            case ChoiceItems::Themes:
                // With no themes, the only item is "None", so an empty key is stored.
                if (context_.host.themes.empty()) spec_.field.SetText(settings, "");
                else if (index >= 0) spec_.field.SetText(settings, context_.host.themes[index].key);
                break;
            case ChoiceItems::InputFormats:
            case ChoiceItems::OutputFormats:
                // The items show upper-case extensions; the setting is stored in lower case.
                if (index >= 0) spec_.field.SetText(settings, LowerCaseUtf8(box_->itemText(index).toStdString()));
                break;
            case ChoiceItems::BitsPerPixel:
                *settings.output.BppField(spec_.extension) = index <= 0 ? 0 : box_->itemText(index).toInt();
                break;
        }
    }

private:
    int IndexOrNone(int32_t value) const { return value >= 0 && value < box_->count() ? value : -1; }

    void FillItems() {
        switch (spec_.source) {
            case ChoiceItems::Keys:
                // The item's position is the number Load reads and Store writes.
                for (std::string_view key : spec_.items) box_->addItem(context_.Text(key));
                break;
            case ChoiceItems::Language:
                // Each language by its own name; the catalogue cannot switch
                // while running, so a change waits for the next start.
                languages_ = {std::string(kSystemLanguage), "en"};
                box_->addItem(context_.Text("Language System"));
                box_->addItem(QStringLiteral("English"));
                for (const LanguageFile& language : AvailableLanguages(LanguageFolders())) {
                    languages_.push_back(language.code);
                    box_->addItem(ToQString(language.name));
                }
                box_->setToolTip(context_.Text("Language Next Start"));
                break;
            case ChoiceItems::Themes:
                for (const std::string& label : ThemeListLabels(context_.host.themes)) box_->addItem(ToQString(label));
                if (context_.host.themes.empty()) box_->addItem(context_.Text("None"));
                break;
            case ChoiceItems::InputFormats: {
                int index = 0;
                for (std::string_view extension : InputFormatList()) {
                    // Each item also carries its position in the format list as its data.
                    box_->addItem(context_.host.formatPicture, ToQString(UpperCaseUtf8(extension)), index++);
                }
                break;
            }
            case ChoiceItems::OutputFormats: {
                int index = 0;
                for (const OutputFormatInfo& format : OutputCatalogue()) {
                    box_->addItem(context_.host.formatPicture, ToQString(UpperCaseUtf8(format.extension)), index++);
                }
                break;
            }
            case ChoiceItems::BitsPerPixel:
                box_->addItem(context_.Text("Auto"));
                for (int bpp : AllowedBpps(spec_.extension)) box_->addItem(QString::number(bpp));
                break;
        }
    }

    QComboBox* box_;
    std::vector<std::string> languages_;  // Language: the code of each item
};

}  // namespace

// Builds the choice row for a RowSpec; each row owns its combo box through RowControl::Add.
std::unique_ptr<RowControl> MakeChoiceRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context) {
    return std::make_unique<ChoiceControl>(rowSpec, parent, row, context);
}

}  // namespace tolvane
