/*
 * Makes the pictures of the main window for publishing. RunScreenshotMode checks the target
 * folder, opens a MainWindow at a fixed place and size, fills it with sample rows and an output
 * folder, and runs its events briefly so it is fully drawn. It then captures the window, writes
 * the maker's web address in the lower right, and saves the picture and a thumbnail as JPEG. The
 * helpers must run in that order, because a capture taken before the window has settled can miss
 * parts of it.
 */
#include "ui/ScreenshotMode.h"

#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <random>

#include "formats/FormatCatalogue.h"
#include "platform/FileSystem.h"
#include "settings/ProgramIdentity.h"
#include "ui/MainWindow.h"

namespace tolvane {

namespace {

// Sample rows and output folder are shown exactly like this on the site.
constexpr const char* kSampleFolder = "c:\\images\\";
// Each name gets the sample folder in front and a random accepted input extension behind it, so
// the rows show varied formats.
constexpr const char* kSampleNames[] = {"pic0102", "picture_a", "picture_b", "harbour",
                                        "layout-haus", "summer", "winter"};
constexpr const char* kSampleOutputFolder = "d:\\converted\\";
constexpr int kSettleMilliseconds = 500;
// Passed to QImage::save, which takes quality on a scale of 0 to 100.
constexpr int kJpegQuality = 90;  // 9 on a scale of 0 to 10

std::string RandomInputExtension() {
    const std::vector<std::string> extensions = BuildAcceptedInputExtensions();
    // An empty list falls back to "png", which also keeps pick(0, size - 1) from wrapping around
    // to the largest size_t.
    if (extensions.empty()) return "png";
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, extensions.size() - 1);
    return extensions[pick(random)];
}

void FillSamples(MainWindow& window) {
    QTreeWidget& list = *window.fileList();
    for (const char* name : kSampleNames)
        list.addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromStdString(std::string(kSampleFolder) + name + "." + RandomInputExtension())}));
    // Brings the sixth row, "summer", into view; there are seven sample rows, so index 5 exists.
    list.scrollToItem(list.topLevelItem(5));
    QComboBox& folders = *window.folderBox();
    folders.addItem(window.desktop().images.Icon("FavFolder"), QString::fromLatin1(kSampleOutputFolder));
    folders.setCurrentIndex(folders.count() - 1);
    window.formatBox()->setFocus();
    folders.setFocus();
    // Only the last setFocus holds, so the convert button ends up with the focus.
    window.convertButton()->setFocus();
}

// Runs the window's events for a moment so it is fully drawn; closing the
// window ends the wait early.
void LetWindowSettle() {
    QEventLoop loop;
    QTimer::singleShot(kSettleMilliseconds, &loop, &QEventLoop::quit);
    // A timer quits the loop after kSettleMilliseconds, and so does closing the last window,
    // whichever comes first.
    QObject::connect(qGuiApp, &QGuiApplication::lastWindowClosed, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window with its frame as it is on screen where the window system lets
// us read the screen; otherwise what the window itself draws.
QImage CaptureWindow(MainWindow& window) {
    const QRect frame = window.frameGeometry();
    // The offscreen platform has no screen to read, so only the window's own drawing can be used
    // there.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        if (QScreen* screen = window.screen()) {
            const QImage shot =
                screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
            // A failed grab, or one whose size differs from the frame, falls back to window.grab,
            // which has no window frame.
            if (!shot.isNull() && shot.size() == frame.size()) return shot.convertToFormat(QImage::Format_RGB32);
        }
    }
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void DrawWebAddress(QImage& picture) {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);  // 8 points at 96 dots per inch
    font.setStyleStrategy(QFont::PreferAntialias);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString text = QString::fromUtf8(kMakerWebAddress);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    // The box's right edge lies 34 pixels inside the picture, and its top lies 26 pixels above the
    // bottom; with 100-pixel text on a 510-pixel picture, the box starts at x = 375.
    const QRect box(picture.width() - textWidth - 35, picture.height() - 26, textWidth + 1, metrics.height());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

int ThumbnailHeight(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // Halves round up because width is added before dividing by 2 * width. For 516 x 356, (128160
    // + 516) / 1032 = 124. For 8 x 1, 368 / 16 = 23, where the exact value is 22.5. The 64-bit
    // product keeps tall captures from overflowing int.
    const long long scaled = 2LL * kThumbnailWidth * height + width;  // rounds halves up
    return static_cast<int>(scaled / (2LL * width));
}

bool RunScreenshotMode(Desktop& desktop, const std::string& folder) {
    // The trailing slash lets the file names be appended to the folder directly when saving.
    const std::string target = WithTrailingSlash(folder.empty() ? desktop.app.run.programFolder : folder);
    // Checked before any window is made, so nothing is shown or written for a missing folder.
    if (StatPath(target).kind != PathKind::Folder) return false;

    MainWindow window(desktop);
    window.move(400, 400);
    window.resize(510, 330);
    window.show();
    window.activateWindow();
    window.PostLayout();
    FillSamples(window);
    LetWindowSettle();

    QImage picture = CaptureWindow(window);
    if (picture.isNull()) return false;
    DrawWebAddress(picture);
    const QString base = QString::fromStdString(target);
    // The full picture is saved first; if that fails, no thumbnail is written.
    if (!picture.save(base + "tolvane1.jpg", "JPG", kJpegQuality)) return false;
    // The height is already in proportion, so ignoring the aspect ratio only makes Qt use exactly
    // these numbers.
    const QImage thumbnail = picture.scaled(kThumbnailWidth, ThumbnailHeight(picture.width(), picture.height()),
                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return thumbnail.save(base + "tolvane1x.jpg", "JPG", kJpegQuality);
}

}  // namespace tolvane
