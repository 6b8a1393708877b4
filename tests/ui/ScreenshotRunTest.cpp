/*
 * Runs the program's screenshot mode (`-T` with a folder) against a private Xvfb display, twice.
 * The first run names a folder that does not exist and must exit with 0, print nothing and write
 * nothing. The second run comes after the folder is created and must write a picture and its
 * thumbnail. `XDG_CONFIG_HOME` points into the temporary folder, so the test can confirm
 * afterwards that the mode never wrote a settings file.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "support/RunTolvane.h"
#include "support/TempDir.h"
#include "ui/ScreenshotMode.h"
#include "ui/XvfbDisplay.h"

using namespace tolvane;
using namespace tolvane::test;

TEST(ScreenshotRun, CapturesTheWindowOnARealDisplay) {
    XvfbDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb could not be started";
    TempDir dir;
    RunOptions options;
    options.env = {{"DISPLAY", display.name()}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_CONFIG_HOME", dir.str() + "config"}};
    const RunResult result = RunTolvane({"-T", dir.str() + "shots"}, options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "shots" / "tolvane1.jpg"));  // no such folder: nothing written

    std::filesystem::create_directories(dir / "shots");
    EXPECT_EQ(RunTolvane({"-T", dir.str() + "shots"}, options).exitCode, 0);
    const QImage picture(QString::fromStdString(dir.str() + "shots/tolvane1.jpg"));
    const QImage thumbnail(QString::fromStdString(dir.str() + "shots/tolvane1x.jpg"));
    ASSERT_FALSE(picture.isNull());
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_GE(picture.width(), 510);
    EXPECT_GE(picture.height(), 330);
    // The thumbnail's width is fixed at 180, and its height is whatever `ThumbnailHeight` derives
    // from the picture's real width and height.
    EXPECT_EQ(thumbnail.width(), 180);
    EXPECT_EQ(thumbnail.height(), ThumbnailHeight(picture.width(), picture.height()));
    // The settings file is never written by this mode.
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
}
