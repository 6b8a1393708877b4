#include <QTreeWidget>

#include <cstdio>
#include <filesystem>

#include "ui/DesktopFixture.h"

namespace tolvane::test {
namespace {

using FolderImportTest = DesktopTest;

// The rows come from the worker in batches; every file arrives once, in the
// order of the set, before the command returns.
TEST_F(FolderImportTest, ABigFolderIsListedWholeAndInOrder) {
    constexpr int kFiles = 5000;
    const std::string first = MakePng("big/f00000.png");
    for (int i = 1; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "big/f%05d.png", i);
        std::filesystem::create_hard_link(first, temp / name);
    }
    app.run.inputRoot = temp.str() + "big/";
    window->RunFolderImport();

    const QStringList rows = RowTexts();
    ASSERT_EQ(rows.size(), kFiles);
    ASSERT_EQ(app.inputs.Size(), static_cast<size_t>(kFiles));
    for (int i = 0; i < kFiles; ++i) ASSERT_EQ(rows[i], Q(app.inputs[static_cast<size_t>(i)].path)) << i;
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_FALSE(window->rowsPending());
    EXPECT_EQ(window->statusText(), "Import complete, new files added: 5000");
    EXPECT_EQ(app.run.outputFolder, temp.str() + "big/");
}

}  // namespace
}  // namespace tolvane::test
