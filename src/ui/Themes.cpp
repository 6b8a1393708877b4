#include "ui/Themes.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include <QBuffer>
#include <QImageReader>

#include "formats/PictureGuard.h"
#include "themes/ThemeArchive.h"
#include "themes/ThemeConfig.h"

namespace tolvane {

namespace {

// Theme pictures are icons and buttons of at most 64 pixels. Each one stays
// in memory for the life of the window, so a few kilobytes of PNG must not
// unpack to a hundred megabytes apiece.
constexpr int kMaxThemePictureSide = 1024;

bool FitsThemeLimit(const QSize& size) {
    return size.width() <= kMaxThemePictureSide && size.height() <= kMaxThemePictureSide;
}

bool DecodeThemePicture(const std::string& bytes, QPixmap& picture) {
    // The header is checked before any decoder sees the bytes: Qt's readers
    // do not all tell the size first.
    PictureLimits limits;
    limits.maxSide = kMaxThemePictureSide;
    limits.maxFileBytes = kMaxThemeEntryBytes;
    if (CheckPictureBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr, limits) !=
        PictureVerdict::Accepted)
        return false;
    QBuffer buffer;
    buffer.setData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header tells the size before anything is unpacked.
    if (const QSize declared = reader.size(); declared.isValid() && !FitsThemeLimit(declared)) return false;
    const QImage image = reader.read();
    if (image.isNull() || !FitsThemeLimit(image.size())) return false;
    picture = QPixmap::fromImage(image);
    return true;
}

struct PictureCount {
    int named = 0;
    int read = 0;
};

void ReplaceFromArchive(const ThemeArchiveContents& theme, const char* section, int pixels,
                        std::span<const char* const> keys, QHash<QString, QPixmap>& pictures, PictureCount& count) {
    for (const char* key : keys) {
        if (ThemeConfigValue(theme.config, section, key).empty()) continue;
        ++count.named;
        std::string bytes;
        QPixmap picture;
        if (ReadThemePicture(theme, section, key, pixels, bytes) && DecodeThemePicture(bytes, picture)) {
            pictures[QString::fromLatin1(key)] = picture;
            ++count.read;
        }
    }
}

}  // namespace

bool LoadThemeImages(InterfaceSettings& interface, const std::vector<ThemeInfo>& themes, ImageSets& images,
                     ImageSetFlags flags) {
    auto chosen = std::find_if(themes.begin(), themes.end(),
                               [&](const ThemeInfo& theme) { return theme.key == interface.uiTheme; });
    struct stat info{};
    if ((chosen == themes.end() || stat(chosen->path.c_str(), &info) != 0) && !themes.empty()) {
        chosen = std::prev(themes.end());
        interface.uiTheme = chosen->key;
    }
    if (chosen == themes.end()) return true;
    ThemeArchiveContents theme;
    if (!OpenThemeArchive(chosen->path, theme) || theme.config.empty()) return false;
    PictureCount count;
    if (flags.buttons) ReplaceFromArchive(theme, "Buttons", 16, ButtonKeys(), images.buttons, count);
    if (flags.smallIcons) ReplaceFromArchive(theme, "Icons", 16, IconKeys(), images.smallIcons, count);
    if (flags.toolbarIcons)
        ReplaceFromArchive(theme, "Icons", ToolbarIconSize(interface.uiSize), IconKeys(), images.toolbarIcons, count);
    return count.named == 0 || count.read > 0;
}

}  // namespace tolvane
