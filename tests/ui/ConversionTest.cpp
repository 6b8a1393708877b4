/*
 * Tests the desktop conversion from the Convert command to the end of the progress dialog. It
 * covers the checks that refuse a run, with the warning and status text each one gives, and their
 * agreement with the console's setting checks. It runs real conversions that write files, and
 * drives the dialog's title, labels, bar and stop question with workers written in the tests.
 * Timers poll for the modal ConversionProgressDialog, because Run and exec block until it closes,
 * and they click OK only once it reports finished. One test saves a profile and runs the built
 * console program with it to compare the output bytes.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "cli/RunCheck.h"
#include "ui/Conversion.h"
#include "ui/DesktopRun.h"
#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "ui/DesktopFixture.h"
#include "ui/FailedFilesDialog.h"
#include "ui/ProgressDialog.h"

namespace tolvane::test {
namespace {

using ConversionTest = DesktopTest;

void ChooseOutputFolder(MainWindow& window, const std::string& folder) {
    // The folder is appended to the combo box and selected, so the run reads it as the output
    // folder.
    window.folderBox()->addItem(QString::fromStdString(folder));
    window.folderBox()->setCurrentIndex(window.folderBox()->count() - 1);
}

// Runs Convert and clicks OK once the progress dialog has finished, after
// `atEnd` has looked at it.
void ConvertAndDismiss(MainWindow& window, const std::function<void(ConversionProgressDialog&)>& atEnd = {}) {
    QTimer poll;
    // The timer fires inside the dialog's event loop, the only place the test can act while Run
    // blocks.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ConversionProgressDialog*>(QApplication::activeModalWidget());
        // Ticks before the dialog exists, or before it has finished, do nothing.
        if (!dialog || !dialog->finished()) return;
        if (atEnd) atEnd(*dialog);
        dialog->okButton()->click();
    });
    // The timer lives on this stack frame, so it stops when Run returns and this function ends.
    poll.start(10);
    window.Run(Command::Convert);
}

// Starts a conversion the pre-run check should refuse. A check that wrongly
// passes opens the dialog; it is ended rather than left to hang, and the timer
// ends with the call, so it cannot close a later test's dialog.
void StartRefusedConversion(MainWindow& window) {
    QTimer rescue;
    rescue.setSingleShot(true);
    // done(0) ends the dialog's exec, so StartConversion returns even if a check wrongly lets the
    // run start.
    QObject::connect(&rescue, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<ConversionProgressDialog*>(QApplication::activeModalWidget()))
            dialog->done(0);
    });
    rescue.start(2000);
    StartConversion(window);
}

// One refusal scenario: arrange sets up the list and settings, text is the expected warning, and
// status is the status bar text afterwards; the watermark cases leave it at Preparing..., the
// others at Conversion stopped.
struct RefusalCase {
    const char* name;
    std::function<void(ConversionTest&, AppContext&)> arrange;
    std::string text;
    const char* status;
};

TEST_F(ConversionTest, EveryRefusalShowsItsWarningAndStatus) {
    const std::string emptyFile = (temp / "empty.png").string();
    WriteFile(emptyFile, "");
    const RefusalCase cases[] = {
        {"empty list", [](ConversionTest&, AppContext&) {},
         "No input file(s) found. Please, add valid file(s) and try again!", "Conversion stopped"},
        {"no output folder",
         [](ConversionTest& t, AppContext&) {
             t.window->OfferFile(t.MakePng("a.png"));
             // Index -1 leaves the folder box with nothing selected, which reads as an empty
             // field.
             t.window->folderBox()->setCurrentIndex(-1);
         },
         "The output folder's field is empty. Please, select existed output folder and try again!",
         "Conversion stopped"},
        {"missing output folder",
         [](ConversionTest& t, AppContext&) {
             t.window->OfferFile(t.MakePng("a.png"));
             // The surrounding spaces are trimmed and a '/' is added, so the warning names the
             // folder as temp + "nowhere/".
             ChooseOutputFolder(*t.window, "  " + t.temp.str() + "nowhere  ");
         },
         "The following output folder is invalid or doesn't exist:\r\n" + temp.str() +
             "nowhere/\r\n\r\nPlease, correct the output path and try again!",
         "Conversion stopped"},
        {"mask leading out of the output folder",
         [](ConversionTest& t, AppContext& app) {
             t.window->OfferFile(t.MakePng("a.png"));
             // A mask beginning with ../ would place outputs above the output folder.
             app.settings.advanced.filenameMask = "../%filename%.%ext%";
         },
         "The filename mask leads out of the output folder:\r\n../%filename%.%ext%\r\n\r\nPlease, correct the mask "
         "and try again!",
         "Conversion stopped"},
        {"resize width 0",
         [](ConversionTest& t, AppContext& app) {
             t.window->OfferFile(t.MakePng("a.png"));
             // Resizing is on with only the height set, so the width stays 0 and the width is what
             // gets reported.
             app.settings.transform.doImageResize = 1;
             app.settings.transform.imageHeight = 50;
         },
         "Invalid resize width value!", "Conversion stopped"},
        {"resize height 0",
         [](ConversionTest& t, AppContext& app) {
             t.window->OfferFile(t.MakePng("a.png"));
             app.settings.transform.doImageResize = 1;
             app.settings.transform.imageWidth = 100;
         },
         "Invalid resize height value!", "Conversion stopped"},
        {"font without a size",
         [](ConversionTest& t, AppContext& app) {
             t.window->OfferFile(t.MakePng("a.png"));
             app.settings.watermark.doWatermark = 1;
             // A font size of 0 makes the font fail to load, and the warning names the family,
             // Arial.
             app.settings.watermark.fontSize = 0;
         },
         "Unable to load selected font for a watermark: Arial", "Preparing..."},
        {"no watermark picture",
         [](ConversionTest& t, AppContext& app) {
             t.window->OfferFile(t.MakePng("a.png"));
             app.settings.watermark.doWatermark = 2;
         },
         "Selected watermark image is invalid/empty!", "Preparing..."},
        {"empty watermark picture",
         [emptyFile](ConversionTest& t, AppContext& app) {
             t.window->OfferFile(t.MakePng("a.png"));
             app.settings.watermark.doWatermark = 2;
             app.settings.watermark.image = emptyFile;
         },
         "Unable to load selected file as a watermark image: " + emptyFile, "Preparing..."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new project and the desktop defaults, so nothing carries over
        // from the case before; SCOPED_TRACE labels any failure with the case name.
        window->NewProject();
        app.settings.SetDefaults(DefaultsVariant::Desktop, 1280, 1024);
        dialogs.messages.clear();
        c.arrange(*this, app);
        StartRefusedConversion(*window);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, UserDialogs::Icon::Warning);
        EXPECT_EQ(dialogs.messages[0].title, "Warning");
        EXPECT_EQ(dialogs.messages[0].text.toStdString(), c.text);
        EXPECT_EQ(window->statusText(), c.status);
    }
}

// Settings a hand-edited config.ini can hold are refused by the desktop as
// the console refuses them as options: the same check, the console's words
// inside the desktop's message.
TEST_F(ConversionTest, RefusesWhatTheConsoleRefuses) {
    struct Case {
        const char* format;
        std::function<void(ConversionSettings&)> edit;
        const char* consoleLine;
    };
    // Each case pairs an output format with one value the checks refuse; the TIFF case breaks the
    // pairing of compression and bits per pixel rather than either value alone.
    const Case cases[] = {
        {"JPG", [](ConversionSettings& s) { s.output.jpgQuality = 0; }, "Invalid jpg-quality value"},
        {"PNG", [](ConversionSettings& s) { s.output.pngBpp = 7; }, "Invalid png-bpp value"},
        {"TIFF", [](ConversionSettings& s) { s.output.tiffCompression = 2; s.output.tiffBpp = 24; },
         "--tiff-compression=CCITTFAX4 needs --tiff-bpp=1"},
        {"PNG", [](ConversionSettings& s) { s.adjustment.doImageColorCorrection = 1; s.adjustment.imageBrightness = 101; },
         "Invalid brightness value"},
        {"PNG", [](ConversionSettings& s) { s.adjustment.doImageColorCorrection = 1; s.adjustment.imageGamma = 0; },
         "Invalid gamma value"},
    };
    const std::string out = temp.str() + "out/";
    std::filesystem::create_directories(out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.consoleLine);
        window->NewProject();
        app.settings.SetDefaults(DefaultsVariant::Desktop, 1280, 1024);
        dialogs.messages.clear();
        c.edit(app.settings);
        window->OfferFile(MakePng("a.png"));
        ChooseOutputFolder(*window, out);
        // MatchStartsWith picks the format entry whose text begins with the short name, for
        // example "JPG".
        window->formatBox()->setCurrentIndex(window->formatBox()->findText(c.format, Qt::MatchStartsWith));

        // An empty optional, since none of these cases turns on a watermark.
        std::optional<WatermarkResources> none;
        // The console's check runs first on the same settings, to show that it refuses them with
        // the very line the desktop's message must contain.
        const std::optional<Refusal> console = CheckSettingValues(app.settings, LowerAscii(c.format), none);
        ASSERT_TRUE(console.has_value());
        EXPECT_EQ(ConsoleRefusalText(*console), c.consoleLine);

        StartRefusedConversion(*window);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text.toStdString(),
                  std::string("The settings hold a value the conversion cannot use:\r\n") + c.consoleLine +
                      "\r\n\r\nPlease, correct it in the preferences and try again!");
        EXPECT_EQ(window->statusText(), "Conversion stopped");
        // The folder stays empty because the refusal comes before any file is written.
        EXPECT_TRUE(std::filesystem::is_empty(out));
    }
}

TEST_F(ConversionTest, ListedFilesAreConvertedBehindTheDialog) {
    std::vector<std::string> inputs;
    for (const char* name : {"a.png", "b.png", "c.png"}) window->OfferFile(MakePng(std::string("in/") + name, 20, 12));
    const std::string out = temp.str() + "out/";
    std::filesystem::create_directories(out);
    ChooseOutputFolder(*window, out);
    const int jpg = window->formatBox()->findText("JPG", Qt::MatchStartsWith);
    window->formatBox()->setCurrentIndex(jpg);

    QString title, fileText, status;
    QTimer poll;
    // The texts are read on the tick when the dialog has finished, before OK closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ConversionProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->finished()) return;
        title = dialog->windowTitle();
        fileText = dialog->fileLabel()->text();
        status = window->statusText();
        dialog->okButton()->click();
    });
    poll.start(10);
    window->Run(Command::Convert);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(title, "Conversion complete (3/3)");
    EXPECT_EQ(fileText, "Files converted: 3 of 3");
    EXPECT_EQ(status, "Conversion complete");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_TRUE(std::filesystem::exists(out + name)) << name;
    // The run puts the output folder at the front of the recent output folders setting.
    EXPECT_EQ(app.settings.file.recentOutFolders.substr(0, out.size()), out);
    EXPECT_EQ(app.inputs.Size(), 3u);  // the list stays as it was
}

// In place as %n%: the first output would land on the input 00001.png
// before its turn, so that file is refused, and the status bar says so.
TEST_F(ConversionTest, AnOutputThatWouldReplaceALaterInputIsRefusedInTheStatus) {
    for (const char* name : {"in/00000.png", "in/00001.png"}) window->OfferFile(MakePng(name, 20, 12));
    const std::string in = temp.str() + "in/";
    const std::string kept = ReadFile(in + "00000.png");
    ChooseOutputFolder(*window, in);
    window->formatBox()->setCurrentIndex(window->formatBox()->findText("PNG", Qt::MatchStartsWith));
    app.settings.advanced.filenameMask = "%n%.%ext%";

    QString status;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ConversionProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->finished()) return;
        status = window->statusText();
        dialog->okButton()->click();
    });
    poll.start(10);
    window->Run(Command::Convert);
    EXPECT_EQ(status.toStdString(),
              "Conversion complete - Files not written because their output would replace an input not yet "
              "converted: 1 - Files failed: 1 of 2");
    // The first input's bytes are unchanged, so no output replaced it.
    EXPECT_TRUE(ReadFile(in + "00000.png") == kept);
}

TEST_F(ConversionTest, ArialLoadsThroughItsMetricAlias) {
    window->OfferFile(MakePng("a.png"));
    app.settings.watermark.doWatermark = 1;
    app.settings.watermark.font = "Arial";
    // A zero-delay single shot fires once the dialog's event loop starts and ends the dialog at
    // once, so no conversion is waited for.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<ConversionProgressDialog*>(QApplication::activeModalWidget())) dialog->done(0);
    });
    // Passing every check means the dialog opens instead of a warning.
    dialogs.messages.clear();
    StartConversion(*window);
    EXPECT_TRUE(dialogs.messages.empty());
}

// A worker that takes `total` items, each only once the test permits it,
// honouring the pause gate and the stop flag like the conversion worker.
std::function<void()> SteppedWorker(ProgressState& progress, int total, std::atomic<int>& permitted) {
    // Items count from 1. Each one waits until permitted reaches its number and then at the pause
    // gate, so a held gate keeps index where it is.
    return [&progress, total, &permitted] {
        int done = 0;
        for (int i = 1; i <= total; ++i) {
            while (permitted < i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            progress.pauseGate.WaitWhileHeld();
            // A cleared keepRunning ends the loop before the item is taken, so done counts only
            // the items taken.
            if (!progress.keepRunning) break;
            std::lock_guard guard(progress.lock);
            progress.index = i;
            progress.currentFile = "/pictures/file" + std::to_string(i) + ".png";
            // Every item after the first reports a last duration of 61000, so the time-remaining
            // estimate has a figure to use.
            progress.lastDuration = i > 1 ? 61000 : 0;
            progress.finished = i;
            ++done;
        }
        // Results are added once, with the number of items taken, after the loop ends.
        progress.AddResults(done);
    };
}

// Runs the dialog until it ends; with `closeAtFirstFile` the user closes it
// once the first file shows.
void RunDialog(ConversionProgressDialog& dialog, bool closeAtFirstFile) {
    // closed starts true when no close is wanted, so the close branch never fires.
    bool closed = !closeAtFirstFile;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&dialog, &closed] {
        // A bar value of at least 1 means the first file shows; closing the dialog then brings up
        // the stop question.
        if (!closed && dialog.bar()->value() >= 1) {
            closed = true;
            dialog.close();
        }
        // OK is clicked only once the dialog reports finished, and that click ends exec.
        if (dialog.finished()) dialog.okButton()->click();
    });
    poll.start(5);
    dialog.exec();
}

TEST_F(ConversionTest, DialogLayoutDependsOnTheNumberOfFiles) {
    // The bar's maximum is the file count plus one (4 files give 5); below 5 files the time label
    // stays hidden.
    ConversionProgressDialog four(*window, 4, [] {});
    EXPECT_FALSE(four.timeLabel()->isVisibleTo(&four));
    EXPECT_GE(four.bar()->width(), 280);
    EXPECT_EQ(four.bar()->maximum(), 5);
    ConversionProgressDialog five(*window, 5, [] {});
    // From 5 files the time label appears above the bar, and the dialog grows taller to make room
    // for it.
    EXPECT_TRUE(five.timeLabel()->isVisibleTo(&five));
    EXPECT_EQ(five.timeLabel()->text(), "Time Remaining: Unknown");
    EXPECT_GT(five.bar()->y(), five.timeLabel()->y());
    EXPECT_GT(five.height(), four.height());
    EXPECT_EQ(five.windowTitle(), "Converting");
    EXPECT_FALSE(five.okButton()->isEnabled());
}

TEST_F(ConversionTest, StopQuestionAnsweredNoLetsTheRunCompleteAndHoldsTheWorkerMeanwhile) {
    // Only item 1 is permitted, so the run halts after the first file until the question is being
    // asked.
    std::atomic<int> permitted{1};
    dialogs.yesNoAnswers.push_back(false);
    bool stoodStill = false;
    QString timeText;
    // Runs while the question is open: it permits every item, then checks over 100 ms that index
    // does not move, which shows the worker is held at the pause gate.
    dialogs.whileAsking = [&] {
        permitted = 100;
        const int before = app.progress.Snapshot().index;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stoodStill = app.progress.Snapshot().index == before;
    };
    ConversionProgressDialog dialog(*window, 6, SteppedWorker(app.progress, 6, permitted));
    RunDialog(dialog, true);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0], "Do you want to break the conversion?");
    EXPECT_TRUE(stoodStill);
    EXPECT_EQ(dialog.windowTitle(), "Conversion complete (6/6)");
    EXPECT_EQ(dialog.fileLabel()->text(), "Files converted: 6 of 6");
    EXPECT_EQ(dialog.timeLabel()->text(), "Time Remaining: 00:00:00");
    // Six finished files put the bar at 7, its maximum of files plus one.
    EXPECT_EQ(dialog.bar()->value(), 7);
    EXPECT_EQ(window->statusText(), "Conversion complete");
}

TEST_F(ConversionTest, StopQuestionAnsweredYesEndsAfterTheCurrentFile) {
    std::atomic<int> permitted{1};
    dialogs.yesNoAnswers.push_back(true);
    // Every item is permitted while the question is asked, yet the answer yes stops the worker
    // after item 1, so index and resultCount stay at 1.
    dialogs.whileAsking = [&] { permitted = 100; };
    ConversionProgressDialog dialog(*window, 4, SteppedWorker(app.progress, 4, permitted));
    RunDialog(dialog, true);
    EXPECT_EQ(app.progress.Snapshot().index, 1);
    EXPECT_EQ(app.progress.Snapshot().resultCount, 1);
    EXPECT_EQ(dialog.windowTitle(), "Conversion stopped (1/4)");
    EXPECT_EQ(dialog.fileLabel()->text(), "Conversion stopped");
    EXPECT_EQ(window->statusText(), "Conversion stopped");
}

// Logout during a run (the desktop's SIGTERM, SIGINT and SIGHUP): no
// question, no new file, the files in progress finish, every event loop ends
// (the dialog's too) and no temporary file is left.
TEST_F(ConversionTest, AnEndRequestStopsTheRunWithoutAQuestion) {
    // Sixty 400 by 300 PNGs, converted to TIFF on two threads, so the run is still going when the
    // end request arrives.
    for (int i = 0; i < 60; ++i) window->OfferFile(MakePng("in/f" + std::to_string(i) + ".png", 400, 300));
    const std::string out = temp.str() + "out/";
    std::filesystem::create_directories(out);
    ChooseOutputFolder(*window, out);
    window->formatBox()->setCurrentIndex(window->formatBox()->findText("TIFF", Qt::MatchStartsWith));
    app.run.conversionThreads = 2;

    QTimer request;
    // Fires every millisecond but acts only once the dialog is up and at least one file has
    // finished; it then stops itself and calls EndDesktopRun once.
    QObject::connect(&request, &QTimer::timeout, [&] {
        if (!qobject_cast<ConversionProgressDialog*>(QApplication::activeModalWidget())) return;
        if (app.progress.Snapshot().finished < 1) return;
        request.stop();
        EndDesktopRun(app.progress);
    });
    request.start(1);
    window->Run(Command::Convert);  // returns once the loops ended and the workers stopped

    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        // Every entry having the .tiff extension shows that no partly written temporary file
        // remained.
        EXPECT_EQ(entry.path().extension(), ".tiff") << entry.path();
        ++written;
    }
    EXPECT_GE(written, 1u);
    // At least the first finished file was written, and fewer than all 60, because the run ended
    // early.
    EXPECT_LT(written, 60u);

    // The event loops may run again for the tests that follow.
    QTimer leave;
    leave.setSingleShot(true);
    // A loop that exits at once shows that exec can start and end again after EndDesktopRun.
    QObject::connect(&leave, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    leave.start(0);
    QCoreApplication::exec();
    leave.stop();
}

TEST_F(ConversionTest, LongPathsAreShortenedInTheMiddle) {
    // A path of 150 'a' characters plus /end.png, far longer than the label can show.
    const std::string path = "/" + std::string(150, 'a') + "/end.png";
    std::atomic<bool> seen{false};
    // The worker publishes the path as file 1 and waits until the label has been read, so the read
    // happens while the run is still going.
    std::function<void()> work = [this, path, &seen] {
        {
            std::lock_guard guard(app.progress.lock);
            app.progress.index = 1;
            app.progress.currentFile = path;
        }
        while (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    ConversionProgressDialog dialog(*window, 2, work);
    // maxFileChars is the dialog's limit on the path's length; the shown text must also fit the
    // label's pixel width.
    const int m = dialog.maxFileChars();
    QString label, title;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen || dialog.fileLabel()->text().isEmpty()) return;
        label = dialog.fileLabel()->text();
        title = dialog.windowTitle();
        seen = true;
    });
    watch.start(5);
    RunDialog(dialog, false);
    EXPECT_LE(label.size(), m);
    EXPECT_TRUE(label.contains("..."));
    EXPECT_LE(dialog.fileLabel()->fontMetrics().horizontalAdvance(label), dialog.fileLabel()->width());
    // Shortened in the middle: the path's beginning and its file name survive on either side of
    // the "...".
    EXPECT_TRUE(label.startsWith("/aaa"));
    EXPECT_TRUE(label.endsWith("a/end.png"));
    // The title counts finished files, and none has finished while file 1 is running.
    EXPECT_EQ(title, "Converting (0/2)");  // started, not finished
}

// Each failure shows in the status column with its reason, the end of the
// run warns with the count, and the failed files open with their reasons.
TEST_F(ConversionTest, FailedFilesShowTheirReasonInTheListAndTheSummary) {
    const std::string good = MakePng("in/good.png");
    const std::string cut = temp.str() + "in/cut.png";
    // A PNG signature followed by text, so the data ends too early.
    WriteFile(cut, "\x89PNG\r\n\x1A\n but nothing more");
    const std::string text = temp.str() + "in/text.png";
    WriteFile(text, "plain text");
    const std::string huge = temp.str() + "in/huge.png";
    // A PNG of 20000 by 20000 pixels, over the pixel limit.
    WriteFile(huge, PngBytes(20000, 20000, 8, 2, "x"));
    for (const std::string& path : {good, cut, text, huge}) window->OfferFile(path);
    const std::string out = temp.str() + "out/";
    std::filesystem::create_directories(out);
    ChooseOutputFolder(*window, out);
    window->formatBox()->setCurrentIndex(window->formatBox()->findText("JPG", Qt::MatchStartsWith));

    QString title, failedText;
    bool buttonShown = false;
    QStringList dialogRows;
    // Runs on the finished tick: it opens the failed-files dialog with its button and reads the
    // rows before closing it, all before OK is clicked.
    ConvertAndDismiss(*window, [&](ConversionProgressDialog& dialog) {
        title = dialog.windowTitle();
        failedText = dialog.timeLabel()->text();
        buttonShown = dialog.failedButton()->isVisible();
        dialog.failedButton()->click();
        QTreeWidget* list = dialog.failedFilesDialog()->list();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            dialogRows << list->topLevelItem(i)->text(0) + " | " + list->topLevelItem(i)->text(1);
        dialog.failedFilesDialog()->close();
    });

    EXPECT_EQ(title, "Conversion complete (4/4)");
    EXPECT_EQ(failedText, "Files failed: 3 of 4");
    EXPECT_TRUE(buttonShown);
    EXPECT_EQ(window->statusText(), "Conversion complete - Files failed: 3 of 4");
    // Rows follow the order the files were offered: good, cut, text, huge.
    const QStringList statuses = {"Converted", "Failed: damaged file: the data ends too early",
                                  "Failed: damaged file: the content is not of the kind its extension says",
                                  "Failed: refused as too large: more pixels than the limit"};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(window->fileList()->topLevelItem(row)->text(1), statuses[row]) << row;
    EXPECT_EQ(dialogRows, QStringList({Q(cut) + " | damaged file: the data ends too early",
                                       Q(text) + " | damaged file: the content is not of the kind its extension says",
                                       Q(huge) + " | refused as too large: more pixels than the limit"}));
}

// An output folder that takes no file fails every file, and says why,
// instead of reporting a complete run.
TEST_F(ConversionTest, AnUnwritableOutputFolderFailsEveryFileVisibly) {
    for (const char* name : {"in/a.png", "in/b.png"}) window->OfferFile(MakePng(name));
    const std::string out = temp.str() + "out/";
    std::filesystem::create_directories(out);
    // Folder permissions do not stop root, so as root the run writes to /sys/, where new files
    // cannot be made.
    const bool root = geteuid() == 0;
    // Read and enter only: the folder can be listed, but no file can be created in it.
    if (!root) std::filesystem::permissions(out, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ChooseOutputFolder(*window, root ? "/sys/" : out);
    ConvertAndDismiss(*window);
    // Write permission comes back before the checks, so TempDir can still remove the folder if an
    // assertion ends the test.
    std::filesystem::permissions(out, std::filesystem::perms::owner_all);
    EXPECT_EQ(window->statusText(), "Conversion complete - Files failed: 2 of 2");
    ASSERT_EQ(window->failedFiles().size(), 2u);
    EXPECT_TRUE(window->failedFiles()[0].reason.startsWith("cannot write to the output folder: "))
        << window->failedFiles()[0].reason.toStdString();
    EXPECT_TRUE(window->fileList()->topLevelItem(1)->text(1).startsWith("Failed: cannot write to the output folder"));
}

// Eight files, three workers, one slow file: the count is of finished
// files, the files in progress are named, and the time left shows as soon
// as a file has finished.
TEST_F(ConversionTest, ProgressCountsFinishedFilesOfParallelWorkers) {
    for (int i = 0; i < 8; ++i) window->OfferFile(MakePng("in/f" + std::to_string(i) + ".png"));
    std::atomic<bool> seen{false};
    ProgressState& progress = app.progress;
    // Converting sets index to position + 1; any other outcome counts one more finished file.
    const auto event = [&](int position, FileOutcome outcome) {
        std::lock_guard guard(progress.lock);
        progress.fileEvents.push_back({position, outcome, {}});
        if (outcome == FileOutcome::Converting) progress.index = position + 1;
        else ++progress.finished;
    };
    std::function<void()> work = [&] {
        // f0 to f2 start, then f1 and f2 finish while f3 and f4 start; that leaves f0, f3 and f4
        // in progress with 2 finished, the state the watch captures.
        for (int i = 0; i < 3; ++i) event(i, FileOutcome::Converting);  // f0 is the slow one
        event(1, FileOutcome::Converted);
        event(3, FileOutcome::Converting);
        event(2, FileOutcome::Converted);
        event(4, FileOutcome::Converting);
        while (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (int i = 5; i < 8; ++i) event(i, FileOutcome::Converting);
        for (int i : {0, 3, 4, 5, 6, 7}) event(i, FileOutcome::Converted);
    };
    ConversionProgressDialog dialog(*window, 8, work);
    QString title, label, time, statusOfSlow;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Acts once the bar shows two finished files.
        if (seen || dialog.bar()->value() < 2) return;
        title = dialog.windowTitle();
        label = dialog.fileLabel()->text();
        time = dialog.timeLabel()->text();
        statusOfSlow = window->fileList()->topLevelItem(0)->text(1);
        seen = true;
    });
    watch.start(2);
    RunDialog(dialog, false);
    EXPECT_EQ(title, "Converting (2/8)");
    EXPECT_EQ(label, "In progress: f0.png, f3.png, f4.png");
    // Only the leading hours are fixed; the minutes and seconds depend on timing.
    EXPECT_TRUE(time.startsWith("Time Remaining: 00:")) << time.toStdString();
    EXPECT_EQ(statusOfSlow, "Converting");
    EXPECT_EQ(window->fileList()->topLevelItem(7)->text(1), "Converted");
    EXPECT_EQ(dialog.windowTitle(), "Conversion complete (8/8)");
}

// The desktop's settings saved as a profile make the console write, byte for
// byte, what the desktop's own conversion wrote; the profile is found by its
// bare name, and loading it back into the desktop gives the same settings.
TEST_F(ConversionTest, ASavedProfileMakesTheConsoleWriteWhatTheDesktopWrote) {
    const std::string config = temp.str() + "config";
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = previous ? previous : "";
    // Points the config home into the temporary folder, so the saved profile and the console's
    // lookup use the same place; the old value is put back at the end.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    for (const char* name : {"in/a.png", "in/b.png"}) window->OfferFile(MakePng(name, 40, 30));
    ConversionSettings& s = app.settings;
    s.output.jpgQuality = 63;
    s.transform.doImageResize = 1;
    s.transform.imageWidth = 25;
    s.transform.imageHeight = 19;
    s.transform.keepAspectRatio = 0;
    s.transform.doImageFlipVertical = 1;
    s.adjustment.doImageColorCorrection = 1;
    s.adjustment.imageBrightness = 20;
    s.adjustment.imageGamma = 1.4f;
    s.advanced.filenameMask = "%filename%_web.%ext%";
    const std::string desktopOut = temp.str() + "desktop/";
    const std::string consoleOut = temp.str() + "console/";
    std::filesystem::create_directories(desktopOut);
    std::filesystem::create_directories(consoleOut);
    ChooseOutputFolder(*window, desktopOut);
    window->formatBox()->setCurrentIndex(window->formatBox()->findText("JPG", Qt::MatchStartsWith));
    ConvertAndDismiss(*window);

    const std::string profile = config + "/Tolvane/tolvane/profiles/web";
    // The queued file-name answer is the profile path without .ini; the check below expects the
    // save to add the extension.
    dialogs.fileNameAnswers.push_back(Q(profile));
    window->Run(Command::SaveProfile);
    // The save dialog starts in the profiles folder under the config home.
    EXPECT_EQ(dialogs.lastStart, Q(config + "/Tolvane/tolvane/profiles/"));
    ASSERT_TRUE(std::filesystem::exists(profile + ".ini"));

    RunOptions options;
    options.env = {{"XDG_CONFIG_HOME", config}};
    // The console finds the profile by its bare name, web, through the same XDG_CONFIG_HOME passed
    // in its environment.
    const RunResult run =
        RunTolvane({"-i", temp.str() + "in/", "-o", consoleOut, "-c", "jpg", "--profile=web"}, options);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* name : {"a_web.jpg", "b_web.jpg"}) {
        const std::string desktopBytes = ReadFile(desktopOut + name);
        EXPECT_FALSE(desktopBytes.empty()) << name;
        // Equal bytes for each output show that both conversions used the same settings.
        EXPECT_TRUE(desktopBytes == ReadFile(consoleOut + name)) << name;
    }

    // Back into the desktop over other settings.
    const ConversionSettings saved = s;
    // These changes must be overwritten by loading the profile back, with no warning shown.
    s.output.jpgQuality = 95;
    s.transform.doImageResize = 0;
    dialogs.fileNameAnswers.push_back(Q(profile + ".ini"));
    window->Run(Command::LoadProfile);
    EXPECT_EQ(s.output.jpgQuality, saved.output.jpgQuality);
    EXPECT_EQ(s.transform.doImageResize, 1);
    EXPECT_EQ(s.transform.imageWidth, 25);
    EXPECT_TRUE(dialogs.messages.empty());

    if (previous) setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace tolvane::test
