#include "ui/preferences/PreferencesDialog.h"

#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace tolvane {

namespace {

constexpr int kPageX = 140;
constexpr int kPageY = 50;
constexpr int kPageWidth = 450;
constexpr int kPageHeight = 255;
constexpr int kAreaY = 40;
constexpr int kAreaHeight = 215;
constexpr int kInnerWidth = 420;

}  // namespace

PreferencesDialog::PreferencesDialog(PreferencesHost& host, QWidget* parent)
    : QDialog(parent), host_(host), context_{host, this, {}} {
    context_.findSibling = [this](const RowControl& from, std::string_view label) { return SiblingOf(from, label); };
    setWindowTitle(ToQString(host.catalogue.CatalogueText("Preferences", "Title")));
    setFixedSize(600, 350);
    setWindowModality(Qt::WindowModal);
    BuildFrame();
    for (PageSpec& rowSpec : PreferencePages()) BuildPage(std::move(rowSpec));
    LoadAll();
    ShowPage(0);
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::BuildFrame() {
    pageList_ = new QTreeWidget(this);
    pageList_->setGeometry(10, 10, 120, 295);
    pageList_->setHeaderHidden(true);
    pageList_->setRootIsDecorated(false);
    pageList_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* header = new QFrame(this);
    header->setGeometry(140, 10, 450, 30);
    header->setFrameShape(QFrame::Box);
    header->setStyleSheet(QStringLiteral("QFrame { background: white; border: 1px solid palette(mid); }"));
    title_ = new QLabel(this);
    title_->setGeometry(150, 17, 330, 20);
    title_->setStyleSheet(QStringLiteral("background: white;"));
    QFont titleFont = font();
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    title_->setFont(titleFont);

    const auto button = [this](const char* key, int x) {
        auto* b = new QPushButton(ToQString(host_.catalogue.CatalogueText("Dialog", key)), this);
        b->setGeometry(x, 315, 80, 25);
        // Enter in a field must not close the window through a default button.
        b->setAutoDefault(false);
        return b;
    };
    defaults_ = button("Defaults", 10);
    ok_ = button("OK", 420);
    cancel_ = button("Cancel", 510);
    connect(defaults_, &QPushButton::clicked, this, &PreferencesDialog::ResetPreferences);
    connect(ok_, &QPushButton::clicked, this, &PreferencesDialog::ApplyPreferences);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(pageList_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) ShowPage(pageList_->indexOfTopLevelItem(item));
    });
}

QWidget* PreferencesDialog::RowParent(QWidget* holder, int innerHeight) {
    if (innerHeight == 0) return holder;
    auto* scroll = new QScrollArea(holder);
    scroll->setGeometry(0, 0, holder->width(), holder->height());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setSingleStep(10);
    auto* inner = new QWidget;
    inner->setFixedSize(kInnerWidth, innerHeight);
    scroll->setWidget(inner);
    return inner;
}

void PreferencesDialog::BuildPage(PageSpec rowSpec) {
    Page page;
    page.panel = new QWidget(this);
    page.panel->setGeometry(kPageX, kPageY, kPageWidth, kPageHeight);
    page.panel->hide();
    new QTreeWidgetItem(pageList_, QStringList(context_.Text(rowSpec.key)));

    Container own;
    own.host = page.panel;
    BuildRows(own, rowSpec.rows, RowParent(page.panel, rowSpec.innerHeight));
    page.containers.push_back(std::move(own));
    for (const AreaSpec& area : rowSpec.areas) {
        Container below;
        below.host = new QWidget(page.panel);
        below.host->setGeometry(0, kAreaY, kPageWidth, kAreaHeight);
        below.shownWhen = area.shownWhen;
        BuildRows(below, area.rows, RowParent(below.host, area.innerHeight));
        page.containers.push_back(std::move(below));
    }
    page.rowSpec = std::move(rowSpec);
    pages_.push_back(std::move(page));
}

void PreferencesDialog::BuildRows(Container& container, const std::vector<RowSpec>& rows, QWidget* parent) {
    for (size_t i = 0; i < rows.size(); ++i) {
        std::unique_ptr<RowControl> row = MakeRowControl(rows[i], parent, static_cast<int>(i), context_);
        row->onValueChanged = [this] { ApplyDependentStates(); };
        container.rows.push_back(std::move(row));
    }
}

void PreferencesDialog::LoadAll() {
    for (Page& page : pages_) {
        for (Container& container : page.containers) {
            for (auto& row : container.rows) row->Load(host_.settings);
        }
    }
    ApplyDependentStates();
}

void PreferencesDialog::StoreAll(ConversionSettings& settings) const {
    for (const Page& page : pages_) {
        for (const Container& container : page.containers) {
            for (const auto& row : container.rows) row->Store(settings);
        }
    }
    AdjustmentSettings& adjustment = settings.adjustment;
    const bool correcting = adjustment.imageBrightness != 0 || adjustment.imageContrast != 0 ||
                            adjustment.imageGamma != 1.0f || adjustment.imageInvert != 0;
    adjustment.doImageColorCorrection = correcting ? 1 : 0;
}

void PreferencesDialog::ApplyDependentStates() {
    for (Page& page : pages_) {
        for (Container& container : page.containers) {
            auto& rows = container.rows;
            for (size_t i = 0; i < rows.size(); ++i) {
                const RowSpec& rowSpec = rows[i]->rowSpec();
                const bool active = rows[i]->Value() == rowSpec.whenValue;
                for (size_t j = i + 1; j <= i + rowSpec.governed && j < rows.size(); ++j) {
                    if (rowSpec.governs == Governs::Show) rows[j]->SetVisible(active);
                    else rows[j]->SetEnabled(active);
                }
            }
            if (container.shownWhen >= 0) {
                const int choice = page.containers.front().rows.front()->Value();
                container.host->setVisible(choice == container.shownWhen);
            }
        }
    }
}

void PreferencesDialog::ShowPage(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size())) index = 0;
    currentPage_ = index;
    for (size_t i = 0; i < pages_.size(); ++i) pages_[i].panel->setVisible(static_cast<int>(i) == index);
    title_->setText(context_.Text(pages_[index].rowSpec.key));
    QTreeWidgetItem* item = pageList_->topLevelItem(index);
    if (pageList_->currentItem() != item) pageList_->setCurrentItem(item);
}

RowControl* PreferencesDialog::FindRow(std::string_view page, std::string_view label, int area) const {
    for (const Page& candidate : pages_) {
        if (candidate.rowSpec.key != page) continue;
        const size_t at = static_cast<size_t>(area + 1);
        if (at >= candidate.containers.size()) return nullptr;
        for (const auto& row : candidate.containers[at].rows) {
            if (row->rowSpec().label == label) return row.get();
        }
    }
    return nullptr;
}

RowControl* PreferencesDialog::SiblingOf(const RowControl& from, std::string_view label) const {
    for (const Page& page : pages_) {
        for (const Container& container : page.containers) {
            const bool here = std::any_of(container.rows.begin(), container.rows.end(),
                                          [&](const auto& row) { return row.get() == &from; });
            if (!here) continue;
            for (const auto& row : container.rows) {
                if (row->rowSpec().label == label) return row.get();
            }
            return nullptr;
        }
    }
    return nullptr;
}

int PreferencesDialog::SelectedFormatIndex() const {
    const RowControl* row = FindRow("Output", "Output Format");
    return row ? row->Value() : -1;
}

void PreferencesDialog::NoteInterfaceChange(const ConversionSettings& reference) {
    ConversionSettings chosen = host_.settings;
    StoreAll(chosen);
    InterfaceChange change = InterfaceChange::None;
    if (chosen.interface.uiSize != reference.interface.uiSize) change = InterfaceChange::IconSize;
    if (chosen.interface.uiTheme != reference.interface.uiTheme) change = InterfaceChange::Theme;
    host_.run.interfaceChanged = change;
}

void PreferencesDialog::ApplyPreferences() {
    NoteInterfaceChange(host_.settings);
    StoreAll(host_.settings);
    Finish();
}

void PreferencesDialog::ResetPreferences() {
    const auto text = [this](const char* key) { return ToQString(host_.catalogue.CatalogueText("Msg", key)); };
    if (!host_.pickers.AskQuestion(this, text("Reset to Defaults"), text("Ask reset to defaults"))) return;
    ConversionSettings defaults;
    defaults.SetDefaults(DefaultsVariant::Desktop, host_.desktopWidth, host_.desktopHeight);
    NoteInterfaceChange(defaults);
    host_.settings = defaults;
    Finish();
}

void PreferencesDialog::Finish() {
    if (host_.saveSettings) host_.saveSettings(host_.settings);
    if (host_.refreshInterface) host_.refreshInterface(SelectedFormatIndex());
    accept();
}

void OpenPreferencesWindow(PreferencesHost& host, QWidget* parent) {
    PreferencesDialog dialog(host, parent);
    dialog.ShowPage(host.run.preferencesPage);
    host.run.preferencesPage = 0;
    dialog.show();
    dialog.activateWindow();
    dialog.pageList()->setFocus();
    dialog.exec();
}

}  // namespace tolvane
