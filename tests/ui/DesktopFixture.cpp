/*
 * Builds a shown main window over default desktop settings, the loaded message catalogue, a reset
 * project and the built-in images, and gives tests helpers that write PNG files and read or set
 * the file list's selection.
 */
#include "ui/DesktopFixture.h"

#include <QTreeWidget>

#include <filesystem>

#include "support/ImageFixtures.h"

namespace tolvane::test {

// Settings, catalogue, project and images are all filled in before the MainWindow is made from
// desktop, and the layout runs only after show.
DesktopTest::DesktopTest() {
    app.settings.SetDefaults(DefaultsVariant::Desktop, 1280, 1024);
    app.catalogue.LoadCatalogue();
    ResetProject(app);
    LoadBuiltinImages(desktop.images);
    window = std::make_unique<MainWindow>(desktop);
    window->show();
    window->MainLayout();
}

// The window is destroyed in the destructor body, before any member such as desktop, app or temp
// is torn down.
DesktopTest::~DesktopTest() { window.reset(); }

std::string DesktopTest::MakePng(const std::string& relative, int width, int height) {
    const std::filesystem::path path = temp / relative;
    std::filesystem::create_directories(path.parent_path());
    // A failed write counts as a test failure, but the path is still returned.
    EXPECT_TRUE(WriteImage(path, width, height));
    return path.string();
}

QStringList DesktopTest::RowTexts() const {
    QStringList rows;
    QTreeWidget* list = window->fileList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(0);
    return rows;
}

std::vector<int> DesktopTest::SelectedRows() const {
    std::vector<int> rows;
    QTreeWidget* list = window->fileList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
}

void DesktopTest::SelectRows(const std::vector<int>& rows) {
    QTreeWidget* list = window->fileList();
    list->clearSelection();
    // Each index must be an existing top-level row, counted from 0.
    for (int row : rows) list->topLevelItem(row)->setSelected(true);
}

}  // namespace tolvane::test
