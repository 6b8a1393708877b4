/*
 * Builds the preferences window from the page tables and runs it. Each page gets a list item, a
 * panel in the stack and containers of row controls. A value change in any row re-applies every
 * enable, show and area rule across all pages. A 150 ms single-shot timer gathers edits and hands
 * the settings the controls would store to the host. OK and Defaults write the host's settings,
 * note interface changes, save, refresh the main window and close.
 */
#include "ui/preferences/PreferencesDialog.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace tolvane {

namespace {

// Rows that scroll: as wide as the rows need, so that no label or control is
// cut, and as high as the window makes it.
class RowScrollArea : public QScrollArea {
public:
    // Horizontal scrolling is off, so the width must come from the size hints below.
    explicit RowScrollArea(QWidget* rows) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        verticalScrollBar()->setSingleStep(10);
        setWidget(rows);
    }
    QSize minimumSizeHint() const override {
        // Adds room for the vertical bar and the frame to the rows' own minimum width, so that the
        // rows are not cut when the bar appears.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        return {widget()->minimumSizeHint().width() + bar + 2 * frameWidth(), QScrollArea::minimumSizeHint().height()};
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
};

}  // namespace

// findSibling is set before any row is built so that rows can reach their siblings. BuildFrame
// must come first because BuildPage adds to stack_ and pageList_. FitPageList needs every list
// item, and ShowPage(0) comes after LoadAll so that the first page opens with loaded values.
PreferencesDialog::PreferencesDialog(PreferencesHost& host, QWidget* parent)
    : QDialog(parent), host_(host), context_{host, this, {}} {
    context_.findSibling = [this](const RowControl& from, std::string_view label) { return SiblingOf(from, label); };
    setWindowTitle(ToQString(host.catalogue.CatalogueText("Preferences", "Title")));
    setWindowModality(Qt::WindowModal);
    edited_ = new QTimer(this);
    edited_->setSingleShot(true);
    // Each edit restarts the timer, so a burst of edits gives one ReportEdits 150 ms after the
    // last one.
    edited_->setInterval(150);
    connect(edited_, &QTimer::timeout, this, &PreferencesDialog::ReportEdits);
    BuildFrame();
    for (PageSpec& rowSpec : PreferencePages(host.updateCheck)) BuildPage(std::move(rowSpec));
    FitPageList();
    LoadAll();
    ShowPage(0);
    // The classic size where the desktop font lets it fit, larger where not.
    resize(QSize(600, 350).expandedTo(minimumSizeHint()));
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::BuildFrame() {
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    pageList_ = new QTreeWidget;
    pageList_->setHeaderHidden(true);
    pageList_->setRootIsDecorated(false);
    pageList_->setSelectionMode(QAbstractItemView::SingleSelection);
    body->addWidget(pageList_);

    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);
    // The title strip takes the palette's field colours, so that its text
    // reads on light and dark desktops alike.
    auto* header = new QFrame;
    header->setObjectName("pageHeader");
    header->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Base);
    header->setForegroundRole(QPalette::Text);
    title_ = new QLabel;
    title_->setForegroundRole(QPalette::Text);
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(10, 4, 10, 4);
    headerLine->addWidget(title_);
    right->addWidget(header);
    stack_ = new QStackedWidget;
    right->addWidget(stack_, 1);

    const auto button = [this](const char* key) {
        auto* b = new QPushButton(ToQString(host_.catalogue.CatalogueText("Dialog", key)));
        // Enter in a field must not close the window through a default button.
        b->setAutoDefault(false);
        return b;
    };
    defaults_ = button("Defaults");
    ok_ = button("OK");
    cancel_ = button("Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    outer->addLayout(buttons);
    connect(defaults_, &QPushButton::clicked, this, &PreferencesDialog::ResetPreferences);
    connect(ok_, &QPushButton::clicked, this, &PreferencesDialog::ApplyPreferences);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // A null item, such as when the list is cleared, changes no page.
    connect(pageList_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) ShowPage(pageList_->indexOfTopLevelItem(item));
    });
}

void PreferencesDialog::FitPageList() {
    int widest = 0;
    for (int i = 0; i < pageList_->topLevelItemCount(); ++i)
        widest = std::max(widest, pageList_->fontMetrics().horizontalAdvance(pageList_->topLevelItem(i)->text(0)));
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pageList_);
    // The list is as wide as the longest page name plus scroll bar, frame and 12 pixels of
    // padding, and never narrower than 120.
    pageList_->setFixedWidth(std::max(120, widest + bar + 2 * pageList_->frameWidth() + 12));
}

QWidget* PreferencesDialog::RowHolder(bool scrolling, QWidget*& rows) {
    rows = MakeRowContainer();
    if (!scrolling) return rows;
    // The scroll area takes the rows as its widget; `rows` still gets the inner container, because
    // that is where controls go.
    return new RowScrollArea(rows);
}

void PreferencesDialog::BuildPage(PageSpec rowSpec) {
    Page page;
    page.panel = new QWidget;
    auto* column = new QVBoxLayout(page.panel);
    column->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(page.panel);
    // List items and stack panels are appended in the same order, so a list index is also a stack
    // index and a pages_ index.
    new QTreeWidgetItem(pageList_, QStringList(context_.Text(rowSpec.key)));

    bool scrolls = rowSpec.scrolling;
    Container own;
    own.host = page.panel;
    QWidget* rows = nullptr;
    // Scrolling holders get stretch 1 so they take the page's free height.
    column->addWidget(RowHolder(scrolls, rows), scrolls ? 1 : 0);
    BuildRows(own, rowSpec.rows, rows);
    // The page's own container keeps shownWhen -1, so ApplyDependentStates never hides it.
    page.containers.push_back(std::move(own));
    for (const AreaSpec& area : rowSpec.areas) {
        Container below;
        below.host = RowHolder(area.scrolling, rows);
        below.shownWhen = area.shownWhen;
        column->addWidget(below.host, area.scrolling ? 1 : 0);
        scrolls = scrolls || area.scrolling;
        BuildRows(below, area.rows, rows);
        page.containers.push_back(std::move(below));
    }
    // Rows that do not scroll stay at the top of the page.
    if (!scrolls) column->addStretch(1);
    AlignLabelColumns(page);
    page.rowSpec = std::move(rowSpec);
    pages_.push_back(std::move(page));
}

// The first row and the areas below it are separate grids; one label width
// for all of them keeps their controls in one column.
void PreferencesDialog::AlignLabelColumns(Page& page) {
    int widest = 0;
    for (const Container& container : page.containers)
        for (const auto& row : container.rows) widest = std::max(widest, row->label()->sizeHint().width());
    for (const Container& container : page.containers) {
        if (container.rows.empty()) continue;
        // The grid is reached through the first label's parent, the container MakeRowContainer
        // made; empty containers are skipped because front() needs a row.
        auto* grid = static_cast<QGridLayout*>(container.rows.front()->label()->parentWidget()->layout());
        grid->setColumnMinimumWidth(0, widest);
    }
}

void PreferencesDialog::BuildRows(Container& container, const std::vector<RowSpec>& rows, QWidget* parent) {
    for (size_t i = 0; i < rows.size(); ++i) {
        std::unique_ptr<RowControl> row = MakeRowControl(rows[i], parent, static_cast<int>(i), context_);
        // Every row re-runs the dependency pass over all pages, since a governing row or an area's
        // first row may change.
        row->onValueChanged = [this] { ApplyDependentStates(); };
        WatchEdits(*row);
        container.rows.push_back(std::move(row));
    }
    auto* grid = static_cast<QGridLayout*>(parent->layout());
    // An empty stretching row after the last one keeps the rows packed at the top of the grid.
    grid->setRowStretch(grid->rowCount(), 1);
}

void PreferencesDialog::LoadAll() {
    for (Page& page : pages_) {
        for (Container& container : page.containers) {
            for (auto& row : container.rows) row->Load(host_.settings);
        }
    }
    ApplyDependentStates();
    // Loading fires the controls' change signals and starts the timer, so it is stopped here; the
    // dependency pass runs once after every row holds its value.
    edited_->stop();  // loading is no edit
}

void PreferencesDialog::WatchEdits(const RowControl& row) {
    const auto edited = [this] { edited_->start(); };
    for (QWidget* widget : row.widgets()) {
        // QDateTimeEdit derives from QAbstractSpinBox, so it is tested before the spin box branch.
        // Spin boxes report only on editingFinished, not on each key.
        if (auto* box = qobject_cast<QComboBox*>(widget)) connect(box, &QComboBox::currentIndexChanged, this, edited);
        else if (auto* field = qobject_cast<QLineEdit*>(widget)) connect(field, &QLineEdit::textChanged, this, edited);
        else if (auto* check = qobject_cast<QAbstractButton*>(widget)) connect(check, &QAbstractButton::toggled, this, edited);
        else if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
            connect(slider, &QAbstractSlider::valueChanged, this, edited);
        else if (auto* date = qobject_cast<QDateTimeEdit*>(widget))
            connect(date, &QDateTimeEdit::dateTimeChanged, this, edited);
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
            connect(spin, &QAbstractSpinBox::editingFinished, this, edited);
    }
}

void PreferencesDialog::ReportEdits() {
    if (!host_.settingsEdited) return;
    // Starts from the host's settings, so fields without a row keep their current values while
    // host_.settings stays untouched.
    ConversionSettings edited = host_.settings;
    StoreAll(edited);
    host_.settingsEdited(edited);
}

void PreferencesDialog::StoreAll(ConversionSettings& settings) const {
    for (const Page& page : pages_) {
        for (const Container& container : page.containers) {
            for (const auto& row : container.rows) row->Store(settings);
        }
    }
    // Runs after the rows because they write these fields. Brightness 0, contrast 0, gamma 1.0 and
    // invert 0 give 0; any one differing gives 1.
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
                // A row governs only the next `governed` rows of its own container. A later
                // governing row can override an earlier one for the same row. For example, a
                // checked Check with governed 2 and whenValue 1 enables rows i+1 and i+2.
                for (size_t j = i + 1; j <= i + rowSpec.governed && j < rows.size(); ++j) {
                    if (rowSpec.governs == Governs::Show) rows[j]->SetVisible(active);
                    else rows[j]->SetEnabled(active);
                }
            }
            if (container.shownWhen >= 0) {
                // Each area follows the value of the page's first row, so a page with areas needs
                // at least one own row.
                const int choice = page.containers.front().rows.front()->Value();
                container.host->setVisible(choice == container.shownWhen);
            }
        }
    }
}

void PreferencesDialog::ShowPage(int index) {
    // An out-of-range index, such as a stale preferencesPage, opens the first page.
    if (index < 0 || index >= static_cast<int>(pages_.size())) index = 0;
    currentPage_ = index;
    stack_->setCurrentIndex(index);
    title_->setText(context_.Text(pages_[index].rowSpec.key));
    QTreeWidgetItem* item = pageList_->topLevelItem(index);
    // setCurrentItem emits currentItemChanged, which calls ShowPage again; this check ends that
    // second call.
    if (pageList_->currentItem() != item) pageList_->setCurrentItem(item);
}

RowControl* PreferencesDialog::FindRow(std::string_view page, std::string_view label, int area) const {
    for (const Page& candidate : pages_) {
        if (candidate.rowSpec.key != page) continue;
        // area -1 maps to the page's own container and area 0 to the first area. An out-of-range
        // area ends the search with nullptr at the first page with a matching key.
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
            // Only the container that holds `from` is searched, so a label in another area of the
            // same page is not found.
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
    // -1 when the page has no such row.
    return row ? row->Value() : -1;
}

void PreferencesDialog::NoteInterfaceChange(const ConversionSettings& reference) {
    ConversionSettings chosen = host_.settings;
    StoreAll(chosen);
    InterfaceChange change = InterfaceChange::None;
    if (chosen.interface.uiSize != reference.interface.uiSize) change = InterfaceChange::IconSize;
    // Theme is tested after icon size, so when both changed, Theme is reported.
    if (chosen.interface.uiTheme != reference.interface.uiTheme) change = InterfaceChange::Theme;
    host_.run.interfaceChanged = change;
}

void PreferencesDialog::ApplyPreferences() {
    // Must run before StoreAll overwrites host_.settings; afterwards the comparison would always
    // find them equal.
    NoteInterfaceChange(host_.settings);
    StoreAll(host_.settings);
    Finish();
}

void PreferencesDialog::ResetPreferences() {
    const auto text = [this](const char* key) { return ToQString(host_.catalogue.CatalogueText("Msg", key)); };
    // Declining leaves the window open and the settings unchanged.
    if (!host_.pickers.AskQuestion(this, text("Reset to Defaults"), text("Ask reset to defaults"))) return;
    ConversionSettings defaults;
    defaults.SetDefaults(DefaultsVariant::Desktop, host_.desktopWidth, host_.desktopHeight);
    // Compares what the controls hold against the defaults; the controls are not reloaded before
    // the window closes.
    NoteInterfaceChange(defaults);
    host_.settings = defaults;
    Finish();
}

void PreferencesDialog::Finish() {
    // Stopping the timer keeps a pending ReportEdits from firing once the window is done.
    edited_->stop();
    if (host_.saveSettings) host_.saveSettings(host_.settings);
    if (host_.refreshInterface) host_.refreshInterface(SelectedFormatIndex());
    accept();
}

void OpenPreferencesWindow(PreferencesHost& host, QWidget* parent) {
    PreferencesDialog dialog(host, parent);
    // The page is shown before the window opens; exec then blocks until OK, Defaults or Cancel
    // closes it.
    dialog.ShowPage(host.run.preferencesPage);
    host.run.preferencesPage = 0;
    dialog.show();
    dialog.activateWindow();
    // Focus in the list lets the arrow keys move between pages at once.
    dialog.pageList()->setFocus();
    dialog.exec();
}

}  // namespace tolvane
