/*
 * Tests the list import and export commands: the line count that sizes an import's progress, the
 * rule for naming an export file, and round trips through ExportListCommand and ImportListCommand
 * driven by scripted dialog answers. The fixture loads the text catalogue at construction, and its
 * helpers turn the fake dialogs' recorded messages and questions, and the status bar, into
 * std::string values. Each test queues its answers in dialogs before calling a command, since they
 * are consumed in order. It then checks what the fake dialogs recorded, the bytes written, and the
 * rows of the list.
 */
#include <QProgressBar>
#include <QTreeWidget>

#include <filesystem>

#include "support/ImageFixtures.h"
#include "ui/DesktopFixture.h"
#include "ui/ListImportExport.h"
#include "ui/ListProgressDialog.h"

using namespace tolvane;
using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// Builds on DesktopTest, whose window, app, dialogs and temp members every test here uses; the
// catalogue is loaded before any command under test looks up its texts.
class ListImportExportTest : public DesktopTest {
protected:
    ListImportExportTest() { app.catalogue.LoadCatalogue(); }

    std::string Status() const { return window->statusText().toStdString(); }
    // Copies the text of each recorded message in recording order, so a whole sequence can be
    // compared in one EXPECT_EQ.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& message : dialogs.messages) texts.push_back(message.text.toStdString());
        return texts;
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const QString& question : dialogs.questions) texts.push_back(question.toStdString());
        return texts;
    }
};

// The question expected when an export targets a file that already has content; it is compared
// verbatim, spelling included.
const char* const kAskOverwrite = "The file already exist. Do you want to overwrite it?";

}  // namespace

// The range is the count of '\n' bytes plus one. "a\nb\nc" has two, giving 3. The CRLF text with a
// trailing line end has three, giving 4. The empty text gives 1, and lone '\r' bytes are not
// counted, so that text also gives 1, as a missing file does.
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

// '.txt' is added only when the last path part has no extension: a dot in a folder name does not
// count, and a name that is only a leading dot plus letters, as '.hidden', gets one; '.lst' and
// '.txt' names stay as they are.
TEST(ExportFileName, TxtOnlyWhenTheNameHasNoExtension) {
    EXPECT_EQ(ExportFileName("/a/list"), "/a/list.txt");
    EXPECT_EQ(ExportFileName("/a.b/list"), "/a.b/list.txt");
    EXPECT_EQ(ExportFileName("/a/.hidden"), "/a/.hidden.txt");
    EXPECT_EQ(ExportFileName("/a/list.lst"), "/a/list.lst");
    EXPECT_EQ(ExportFileName("/a/list.txt"), "/a/list.txt");
}

// With no input files the command stops at a warning: no file picker opens and no progress dialog
// is created.
TEST_F(ListImportExportTest, ExportingAnEmptyListOnlyWarns) {
    ExportListCommand(*window);
    EXPECT_EQ(Messages(), std::vector<std::string>{"No input file(s) found. Please, add valid file(s) and try again!"});
    EXPECT_TRUE(dialogs.pickerTitles.empty());
    EXPECT_EQ(window->findChild<ListProgressDialog*>(), nullptr);
}

TEST_F(ListImportExportTest, NonAsciiListSurvivesExportAndImport) {
    // Three paths, two with non-ASCII bytes and one inside a subfolder, are written out and read
    // back, so the list file must hold exactly the same bytes.
    const std::vector<std::string> files = {MakePng("Fotos \xC3\xA4\xC3\xB6\xC3\xBC/Stra\xC3\x9F" "e.png"),
                                            MakePng("\xE5\x86\x99\xE7\x9C\x9F.png"), MakePng("plain.png")};
    for (const std::string& file : files) ASSERT_TRUE(window->OfferFile(file));

    dialogs.fileNameAnswers.push_back(Q(temp.str() + "saved"));  // no extension: .txt is added
    ExportListCommand(*window);
    EXPECT_EQ(dialogs.pickerTitles, std::vector<QString>{"Export Input Files"});
    EXPECT_EQ(dialogs.lastFilter, "Text Files (*.txt *.lst);;All Files (*)");
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Status(), "Export complete, entries saved: 3");
    // The file starts with a three-byte prefix, then each path in list order, each followed by
    // CRLF, the last one included.
    EXPECT_EQ(ReadFile(temp / "saved.txt"),
              "\xEF\xBB\xBF" + files[0] + "\r\n" + files[1] + "\r\n" + files[2] + "\r\n");

    // NewProject empties the list so that the import's additions are counted from zero.
    window->NewProject();
    ASSERT_TRUE(RowTexts().isEmpty());
    dialogs.fileNameAnswers.push_back(Q(temp.str() + "saved.txt"));
    ImportListCommand(*window);
    EXPECT_EQ(dialogs.pickerTitles.back(), "Import Input Files From A List");
    QStringList expected;
    for (const std::string& file : files) expected << Q(file);
    EXPECT_EQ(RowTexts(), expected);
    EXPECT_EQ(Status(), "Import complete, new files added: 3");
}

// Three exports: a file with content plus a No answer stays unchanged; the same file plus Yes is
// overwritten; an empty existing file is written with no question, so the count stays at two and
// no yes/no answer is queued for it.
TEST_F(ListImportExportTest, OverwriteIsAskedOnlyForANonEmptyFile) {
    const std::string png = MakePng("a.png");
    ASSERT_TRUE(window->OfferFile(png));
    const std::string written = "\xEF\xBB\xBF" + png + "\r\n";

    WriteFile(temp / "old.txt", "keep me");
    dialogs.fileNameAnswers.push_back(Q(temp.str() + "old.txt"));
    dialogs.yesNoAnswers.push_back(false);
    ExportListCommand(*window);
    EXPECT_EQ(Questions(), std::vector<std::string>{kAskOverwrite});
    EXPECT_EQ(ReadFile(temp / "old.txt"), "keep me");

    dialogs.fileNameAnswers.push_back(Q(temp.str() + "old.txt"));
    dialogs.yesNoAnswers.push_back(true);
    ExportListCommand(*window);
    EXPECT_EQ(Questions().size(), 2u);
    EXPECT_EQ(ReadFile(temp / "old.txt"), written);

    WriteFile(temp / "empty.txt", "");
    dialogs.fileNameAnswers.push_back(Q(temp.str() + "empty.txt"));
    ExportListCommand(*window);
    // The third picker opens in the folder of the earlier export with list.txt as the proposed
    // name, not with the name last chosen.
    EXPECT_EQ(dialogs.lastStart, Q(temp.str() + "list.txt"));  // beside the last list
    EXPECT_EQ(Questions().size(), 2u);
    EXPECT_EQ(ReadFile(temp / "empty.txt"), written);
}

// An empty list file ends the import before any progress dialog exists, and the job's input path
// stays unset.
TEST_F(ListImportExportTest, ImportIgnoresAnEmptyListFile) {
    WriteFile(temp / "empty.txt", "");
    dialogs.fileNameAnswers.push_back(Q(temp.str() + "empty.txt"));
    ImportListCommand(*window);
    EXPECT_EQ(window->findChild<ListProgressDialog*>(), nullptr);
    EXPECT_TRUE(app.job.file.inputPath.empty());
}

TEST_F(ListImportExportTest, BreakingAnImportKeepsWhatWasFound) {
    std::string list;
    // Three existing images are listed with bare LF endings; breaking after the first leaves only
    // a.png in the list.
    for (const char* name : {"a.png", "b.png", "c.png"}) list += MakePng(name) + "\n";
    WriteFile(temp / "list.txt", list);

    // Close the dialog while the worker hands its first file to the list:
    // the worker is then between two lines and must take no further one.
    auto show = app.inputs.onFileAdded;
    // The wrapped callback first shows the file as before, then has the dialog closed on the
    // dialog's thread; BlockingQueuedConnection holds the calling thread until the close has run,
    // and the stopped() check keeps later files from closing it again.
    app.inputs.onFileAdded = [&](const std::string& path) {
        show(path);
        if (auto* dialog = window->findChild<ListProgressDialog*>(); dialog && !dialog->stopped())
            QMetaObject::invokeMethod(dialog, [dialog] { dialog->close(); }, Qt::BlockingQueuedConnection);
    };
    // Yes answers the break question that closing the dialog asks.
    dialogs.yesNoAnswers.push_back(true);
    dialogs.fileNameAnswers.push_back(Q(temp.str() + "list.txt"));
    ImportListCommand(*window);
    EXPECT_EQ(Questions(), std::vector<std::string>{"Do you want to break the import?"});
    EXPECT_EQ(RowTexts(), QStringList{Q(temp.str() + "a.png")});
    EXPECT_EQ(Status(), "Import stopped");
}

// Each folder holds two images at two depths plus a text file; FolderImportRange gives 3 for the
// first folder, while only its two images become rows.
TEST_F(ListImportExportTest, FolderImportsAddUpUntilReset) {
    for (const char* folder : {"one", "two"}) {
        MakePng(std::string(folder) + "/x.png");
        MakePng(std::string(folder) + "/deeper/y.png");
        WriteFile(temp / folder / "notes.txt", "n");
    }
    EXPECT_EQ(FolderImportRange(temp.str() + "one/"), 3);

    {
        // The progress counters are shared with the import worker, so they are changed under their
        // lock.
        std::lock_guard guard(app.progress.lock);
        // Resetting resultCount once before both imports makes the second status report the
        // running total, 2 then 4, rather than each folder's own count.
        app.progress.resultCount = 0;  // once for the whole drop
    }
    app.run.inputRoot = temp.str() + "one/";
    RunFolderImport(*window);
    EXPECT_EQ(Status(), "Import complete, new files added: 2");
    app.run.inputRoot = temp.str() + "two/";
    RunFolderImport(*window);
    EXPECT_EQ(Status(), "Import complete, new files added: 4");
    EXPECT_EQ(RowTexts().size(), 4);
}
