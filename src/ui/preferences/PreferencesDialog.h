#pragma once
// The preferences window: a list of pages on the left, the selected page's
// rows on the right, Defaults, OK and Cancel below. It edits a copy of the
// settings held in its controls; OK stores them, Cancel forgets them.

#include <QDialog>

#include <memory>
#include <string_view>
#include <vector>

#include "ui/preferences/PreferencePages.h"
#include "ui/preferences/PreferencesHost.h"
#include "ui/preferences/RowControls.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;

namespace tolvane {

class PreferencesDialog : public QDialog {
    Q_OBJECT

public:
    // Builds every page and loads the settings into the controls; the window
    // is not shown yet.
    PreferencesDialog(PreferencesHost& host, QWidget* parent = nullptr);
    ~PreferencesDialog() override;

    void ShowPage(int index);
    int CurrentPage() const { return currentPage_; }
    QWidget* PagePanel(int index) const { return pages_[index].panel; }
    // The area below a page's first row (the output format panels, the frame
    // and the two watermark areas).
    QWidget* Area(int page, int area) const { return pages_[page].containers[area + 1].host; }

    // A row by page key and label key; `area` -1 for the page's own rows.
    RowControl* FindRow(std::string_view page, std::string_view label, int area = -1) const;
    // The index selected in the output format row.
    int SelectedFormatIndex() const;

    QPushButton* defaultsButton() const { return defaults_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QTreeWidget* pageList() const { return pageList_; }
    QLabel* pageTitle() const { return title_; }

    // OK: stores every control, saves, refreshes the main window and closes.
    void ApplyPreferences();
    // Defaults: after the user agrees, every setting takes its desktop default.
    void ResetPreferences();

private:
    struct Container {
        QWidget* host = nullptr;  // the area itself; the panel for the page's own rows
        int shownWhen = -1;       // -1: always
        std::vector<std::unique_ptr<RowControl>> rows;
    };
    struct Page {
        PageSpec rowSpec;
        QWidget* panel = nullptr;
        std::vector<Container> containers;  // the page's own rows first, then its areas
    };

    void BuildFrame();
    void BuildPage(PageSpec rowSpec);
    void BuildRows(Container& container, const std::vector<RowSpec>& rows, QWidget* parent);
    // A container for rows, inside a scroll area when `scrolling`; returns
    // what goes into the page.
    QWidget* RowHolder(bool scrolling, QWidget*& rows);
    void FitPageList();
    void AlignLabelColumns(Page& page);
    void LoadAll();
    void StoreAll(ConversionSettings& settings) const;
    void ApplyDependentStates();
    // Sets `interfaceChanged` for what the controls hold against `reference`.
    void NoteInterfaceChange(const ConversionSettings& reference);
    void Finish();
    // Follows every control, so that what depends on the settings (the
    // preview) can show the edited ones before OK.
    void WatchEdits(const RowControl& row);
    void ReportEdits();
    RowControl* SiblingOf(const RowControl& from, std::string_view label) const;

    PreferencesHost& host_;
    RowContext context_;
    std::vector<Page> pages_;
    int currentPage_ = 0;
    QTreeWidget* pageList_ = nullptr;
    QLabel* title_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QTimer* edited_ = nullptr;
    QPushButton* defaults_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the window at the page `preferencesPage` names and runs it until it
// closes; the next opening starts at the first page again.
void OpenPreferencesWindow(PreferencesHost& host, QWidget* parent);

}  // namespace tolvane
