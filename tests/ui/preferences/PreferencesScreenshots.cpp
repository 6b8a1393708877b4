// Pictures of every page for looking at the layout with the fonts of the
// machine: run with TOLVANE_SCREENSHOT_DIR set (under Xvfb for the real
// window system); skipped otherwise.

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "ui/preferences/PreferencesFixture.h"

namespace tolvane::test {
namespace {

TEST_F(PreferencesTest, Screenshots) {
    const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "TOLVANE_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);

    struct Shot {
        const char* name;
        int page;
        int frame;
        int watermark;
        const char* format;
    };
    const Shot shots[] = {
        {"general", 0, 0, 0, "bmp"},        {"interface", 1, 0, 0, "bmp"},     {"input", 2, 0, 0, "bmp"},
        {"output-jpg", 3, 0, 0, "jpg"},     {"output-tiff", 3, 0, 0, "tiff"},  {"output-png", 3, 0, 0, "png"},
        {"transform", 4, 0, 0, "bmp"},      {"adjustment", 5, 0, 0, "bmp"},    {"frame", 6, 1, 0, "bmp"},
        {"watermark-text", 7, 0, 1, "bmp"}, {"watermark-image", 7, 0, 2, "bmp"}, {"advanced", 8, 0, 0, "bmp"},
    };
    for (const Shot& shot : shots) {
        settings.frame.doFrame = static_cast<int8_t>(shot.frame);
        settings.watermark.doWatermark = static_cast<int8_t>(shot.watermark);
        settings.output.format = shot.format;
        settings.transform.doImageResize = 1;
        Open();
        dialog->ShowPage(shot.page);
        dialog->show();
        QApplication::processEvents();
        const QString path = folder + QStringLiteral("/preferences-%1.png").arg(QString::fromLatin1(shot.name));
        EXPECT_TRUE(dialog->grab().save(path)) << path.toStdString();
        dialog->close();
    }
}

}  // namespace
}  // namespace tolvane::test
