// The watermark font: a list of font names that the font picker extends.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <string>

#include "ui/preferences/PreferenceValues.h"
#include "ui/preferences/RowControls.h"

namespace tolvane {

namespace {

// The combo lists the names in the font-list setting (spec_.second), and Store writes the shown
// name to the font setting. The picker can add names to that list.
class FontControl : public RowControl {
public:
    FontControl(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context)
        : RowControl(rowSpec, parent, row, context) {
        box_ = Add(new QComboBox);
        auto* pick = AddBrowseButton();
        ConversionSettings& settings = context.host.settings;
        // An empty font list is seeded in the shared host settings with the current font name, so
        // that font can be listed and selected.
        if (TextIn(settings, rowSpec.second).empty()) rowSpec.second.SetText(settings, TextIn(settings, rowSpec.field));
        for (const std::string& entry : ListEntries(TextIn(settings, rowSpec.second))) box_->addItem(ToQString(entry));
        QObject::connect(pick, &QPushButton::clicked, pick, [this] { PickFont(); });
    }
    void Load(const ConversionSettings& settings) override {
        // A font name that is not in the list gives index -1, and Store then writes the combo's
        // empty text.
        box_->setCurrentIndex(box_->findText(ToQString(TextIn(settings, spec_.field)), Qt::MatchExactly));
    }
    void Store(ConversionSettings& settings) const override {
        spec_.field.SetText(settings, box_->currentText().toStdString());
    }

private:
    // A chosen font joins the font list at once, so it stays even when the
    // window is cancelled.
    void PickFont() {
        // The picker starts from the Font Size row's value, or from 0 when that row is missing or
        // its text is not a number.
        auto* sizeField = Sibling<QLineEdit>("Font Size");
        const int size = sizeField ? sizeField->text().toInt() : 0;
        const std::optional<FontChoice> chosen =
            context_.host.pickers.PickFont(context_.window, box_->currentText(), size);
        if (!chosen) return;
        std::string name = chosen->family.toStdString();
        // Commas separate the list entries, so they are stripped from the name; 'A, B' is stored
        // as 'A B'.
        std::erase(name, ',');
        const std::string list = TextIn(context_.host.settings, spec_.second);
        const std::vector<std::string> entries = ListEntries(list);
        if (std::find(entries.begin(), entries.end(), name) == entries.end()) {
            box_->addItem(ToQString(name));
            spec_.second.SetText(context_.host.settings, list.empty() ? name : list + "," + name);
        }
        box_->setCurrentIndex(box_->findText(ToQString(name), Qt::MatchExactly));
        if (sizeField) sizeField->setText(QString::number(chosen->pointSize));
        auto* style = Sibling<QComboBox>("Font Style");
        // The style index is bold 1 plus italic 2, so bold italic selects 3. A font with underline
        // or strike-out leaves the style row as it was.
        if (style && !chosen->underline && !chosen->strikeOut) {
            style->setCurrentIndex((chosen->bold ? 1 : 0) + (chosen->italic ? 2 : 0));
        }
    }

    template <typename W>
    W* Sibling(std::string_view label) const {
        // Returns null when no finder is set, no row has the label, the row has no widgets, or the
        // row's first widget is not a W.
        RowControl* row = context_.findSibling ? context_.findSibling(*this, label) : nullptr;
        return row && !row->widgets().empty() ? qobject_cast<W*>(row->widgets().front()) : nullptr;
    }

    QComboBox* box_;
};

}  // namespace

std::unique_ptr<RowControl> MakeFontRow(const RowSpec& rowSpec, QWidget* parent, int row, RowContext& context) {
    return std::make_unique<FontControl>(rowSpec, parent, row, context);
}

}  // namespace tolvane
