#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QTreeWidget>

#include <filesystem>

#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "ui/ListImportExport.h"
#include "ui/ListProgressDialog.h"
#include "ui/MainWindow.h"
#include "ui/ScriptedDialogs.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

class ListImportExportTest : public ::testing::Test {
protected:
    ListImportExportTest() {
        app.settings.SetDefaults(DefaultsVariant::Desktop);
        app.catalogue.LoadCatalogue();
        ResetProject(app);
        window.show();
    }

    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < window.fileList()->topLevelItemCount(); ++i)
            rows.push_back(window.fileList()->topLevelItem(i)->text(0).toStdString());
        return rows;
    }

    AppContext app;
    ScriptedDialogs dialogs;
    Desktop desktop{app, dialogs, {}, {}};
    MainWindow window{desktop};
    TempDir dir;
};

}  // namespace

TEST(ListImportRange, LineFeedsPlusOne) {
    TempDir dir;
    struct Case { const char* text; int range; };
    const Case cases[] = {{"a\nb\nc", 3}, {"a\r\nb\r\nc\r\n", 4}, {"", 1}, {"a\rb\rc", 1}};
    for (const Case& c : cases) {
        WriteFile(dir / "list.txt", c.text);
        EXPECT_EQ(ListImportRange(dir.str() + "list.txt"), c.range) << c.text;
    }
    EXPECT_EQ(ListImportRange(dir.str() + "missing.txt"), 1);
}

TEST(ExportFileName, TxtOnlyWhenTheNameHasNoExtension) {
    EXPECT_EQ(ExportFileName("/a/list"), "/a/list.txt");
    EXPECT_EQ(ExportFileName("/a.b/list"), "/a.b/list.txt");
    EXPECT_EQ(ExportFileName("/a/.hidden"), "/a/.hidden.txt");
    EXPECT_EQ(ExportFileName("/a/list.lst"), "/a/list.lst");
    EXPECT_EQ(ExportFileName("/a/list.txt"), "/a/list.txt");
}

TEST_F(ListImportExportTest, ExportingAnEmptyListOnlyWarns) {
    ExportListCommand(window);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{
                               "warning Warning: No input file(s) found. Please, add valid file(s) and try again!"});
    EXPECT_EQ(window.findChild<ListProgressDialog*>(), nullptr);
}

TEST_F(ListImportExportTest, NonAsciiListSurvivesExportAndImport) {
    fs::create_directories(dir / "Fotos \xC3\xA4\xC3\xB6\xC3\xBC");
    const std::vector<std::string> files = {dir.str() + "Fotos \xC3\xA4\xC3\xB6\xC3\xBC/Stra\xC3\x9F" "e.png",
                                            dir.str() + "\xE5\x86\x99\xE7\x9C\x9F.png", dir.str() + "plain.png"};
    for (const std::string& file : files) {
        ASSERT_TRUE(WriteImage(file));
        ASSERT_TRUE(window.OfferFile(file));
    }

    dialogs.chosenFile = dir.str() + "saved";  // no extension: .txt is added
    ExportListCommand(window);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{"save Export Input Files"});
    EXPECT_EQ(dialogs.lastFilter, "Text Files (*.txt *.lst);;All Files (*)");
    EXPECT_EQ(window.statusText().toStdString(), "Export complete, entries saved: 3");
    EXPECT_EQ(ReadFile(dir / "saved.txt"),
              "\xEF\xBB\xBF" + files[0] + "\r\n" + files[1] + "\r\n" + files[2] + "\r\n");
    EXPECT_EQ(app.job.file.inputPath, dir.str() + "saved.txt");

    window.NewProject();
    ASSERT_TRUE(Rows().empty());
    dialogs.log.clear();
    dialogs.chosenFile = dir.str() + "saved.txt";
    ImportListCommand(window);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{"open Import Input Files From A List"});
    EXPECT_EQ(Rows(), files);
    EXPECT_EQ(window.statusText().toStdString(), "Import complete, new files added: 3");
}

TEST_F(ListImportExportTest, OverwriteIsAskedOnlyForANonEmptyFile) {
    ASSERT_TRUE(WriteImage(dir / "a.png"));
    ASSERT_TRUE(window.OfferFile(dir.str() + "a.png"));
    const std::string ask = "ask The file already exist. Do you want to overwrite it?";

    WriteFile(dir / "old.txt", "keep me");
    dialogs.chosenFile = dir.str() + "old.txt";
    dialogs.answer = false;
    ExportListCommand(window);
    EXPECT_EQ(dialogs.log, (std::vector<std::string>{"save Export Input Files", ask}));
    EXPECT_EQ(ReadFile(dir / "old.txt"), "keep me");

    dialogs.log.clear();
    dialogs.answer = true;
    ExportListCommand(window);
    EXPECT_EQ(dialogs.log, (std::vector<std::string>{"save Export Input Files", ask}));
    EXPECT_EQ(ReadFile(dir / "old.txt"), "\xEF\xBB\xBF" + dir.str() + "a.png\r\n");

    dialogs.log.clear();
    WriteFile(dir / "empty.txt", "");
    dialogs.chosenFile = dir.str() + "empty.txt";
    ExportListCommand(window);
    EXPECT_EQ(dialogs.lastStart, dir.str() + "list.txt");  // beside the last list
    EXPECT_EQ(dialogs.log, std::vector<std::string>{"save Export Input Files"});
    EXPECT_EQ(ReadFile(dir / "empty.txt"), "\xEF\xBB\xBF" + dir.str() + "a.png\r\n");
}

TEST_F(ListImportExportTest, ImportIgnoresAnEmptyListFile) {
    WriteFile(dir / "empty.txt", "");
    dialogs.chosenFile = dir.str() + "empty.txt";
    ImportListCommand(window);
    EXPECT_EQ(window.findChild<ListProgressDialog*>(), nullptr);
    EXPECT_TRUE(app.job.file.inputPath.empty());
}

TEST_F(ListImportExportTest, BreakingAnImportKeepsWhatWasFound) {
    std::string list;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        ASSERT_TRUE(WriteImage(dir / name));
        list += dir.str() + name + "\n";
    }
    WriteFile(dir / "list.txt", list);

    // Close the dialog while the worker hands its first file to the list:
    // the worker is then between two lines and must take no further one.
    auto show = app.inputs.onFileAdded;
    app.inputs.onFileAdded = [&](const std::string& path) {
        show(path);
        if (auto* dialog = window.findChild<ListProgressDialog*>(); dialog && !dialog->stopped())
            QMetaObject::invokeMethod(dialog, [dialog] { dialog->close(); }, Qt::BlockingQueuedConnection);
    };
    dialogs.chosenFile = dir.str() + "list.txt";
    ImportListCommand(window);
    EXPECT_EQ(dialogs.log, (std::vector<std::string>{"open Import Input Files From A List",
                                                     "ask Do you want to break the import?"}));
    EXPECT_EQ(Rows(), std::vector<std::string>{dir.str() + "a.png"});
    EXPECT_EQ(window.statusText().toStdString(), "Import stopped");
}

TEST_F(ListImportExportTest, FolderImportsAddUpUntilReset) {
    for (const char* folder : {"one", "two"}) {
        fs::create_directories(dir / folder / "deeper");
        ASSERT_TRUE(WriteImage(dir / folder / "x.png"));
        ASSERT_TRUE(WriteImage(dir / folder / "deeper" / "y.png"));
        WriteFile(dir / folder / "notes.txt", "n");
    }
    EXPECT_EQ(FolderImportRange(dir.str() + "one/"), 3);

    {
        std::lock_guard guard(app.progress.lock);
        app.progress.resultCount = 0;  // once for the whole drop
    }
    app.run.inputRoot = dir.str() + "one/";
    RunFolderImport(window);
    EXPECT_EQ(window.statusText().toStdString(), "Import complete, new files added: 2");
    app.run.inputRoot = dir.str() + "two/";
    RunFolderImport(window);
    EXPECT_EQ(window.statusText().toStdString(), "Import complete, new files added: 4");
    EXPECT_EQ(Rows().size(), 4u);
}
