/*
 * Fills the interface's image sets from PNG pictures compiled into Qt resources, and builds the
 * window icon from the same resources. Two constant tables pair each set key with a resource file
 * name; ButtonKeys and IconKeys expose only the keys, computed at compile time. LoadBuiltinImages
 * registers the picture resources before reading any of them, decodes each picture into its slot
 * and copies every small icon into the toolbar set.
 */
#include "ui/ImageSets.h"

#include <QFile>

#include <array>

// Qt resources of a static library have to be registered by hand.
static void RegisterPictureResources() { Q_INIT_RESOURCE(pictures); }
static void RegisterIconResources() { Q_INIT_RESOURCE(icons); }

namespace tolvane {

namespace {

struct Picture {
    const char* key;
    const char* file;
};

constexpr std::array<Picture, 3> kButtons = {{
    {"Convert", "button_convert"}, {"InFiles", "button_in_files"}, {"InFolder", "button_in_folder"}}};

constexpr std::array<Picture, 22> kIcons = {{
    {"New", "new"},
    {"Add", "add"},
    {"InFiles", "in_files"},
    {"InFolder", "in_folder"},
    {"OutFolder", "out_folder"},
    {"OutFormat", "out_format"},
    {"FavFolder", "fav_folder"},
    {"ImportFiles", "import_files"},
    {"ExportFiles", "export_files"},
    {"Exit", "exit"},
    {"Copy", "copy"},
    {"Delete", "delete"},
    {"SelectAll", "select_all"},
    {"Convert", "convert"},
    {"Error", "error"},
    {"Preferences", "preferences"},
    {"CustomConverter", "custom_converter"},
    {"Help", "help"},
    {"Email", "email"},
    {"Web", "web"},
    {"Updates", "updates"},
    {"About", "about"},
}};

// Copies the key column of a picture table into a constexpr array, so the key spans need no setup
// at run time and always match the tables.
template <size_t N>
constexpr std::array<const char*, N> Keys(const std::array<Picture, N>& pictures) {
    std::array<const char*, N> keys{};
    for (size_t i = 0; i < N; ++i) keys[i] = pictures[i].key;
    return keys;
}

constexpr auto kButtonKeys = Keys(kButtons);
constexpr auto kIconKeys = Keys(kIcons);

bool LoadPicture(const char* file, QPixmap& pixmap) {
    QFile resource(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(file)));
    if (!resource.open(QIODevice::ReadOnly)) return false;
    return pixmap.loadFromData(resource.readAll(), "PNG");
}

}  // namespace

std::span<const char* const> ButtonKeys() { return kButtonKeys; }
std::span<const char* const> IconKeys() { return kIconKeys; }

bool LoadBuiltinImages(ImageSets& images) {
    RegisterPictureResources();
    bool ok = true;
    // `&=` keeps going after a failure, so every slot still gets its try, and the result is false
    // if any one of them failed.
    for (const Picture& picture : kButtons) ok &= LoadPicture(picture.file, images.buttons[picture.key]);
    for (const Picture& picture : kIcons) {
        ok &= LoadPicture(picture.file, images.smallIcons[picture.key]);
        // The toolbar set starts as a copy of the small icons, key for key.
        images.toolbarIcons[picture.key] = images.smallIcons[picture.key];
    }
    ok &= LoadPicture("about_banner", images.aboutBanner);
    return ok;
}

QIcon ApplicationIcon() {
    RegisterIconResources();
    QIcon icon;
    // A size whose resource is missing or does not decode is skipped, so the icon may hold fewer
    // pixmaps than listed, or none.
    for (int pixels : kApplicationIconSizes) {
        QPixmap picture;
        QFile resource(QStringLiteral(":/icons/tolvane-%1.png").arg(pixels));
        if (resource.open(QIODevice::ReadOnly) && picture.loadFromData(resource.readAll(), "PNG")) icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace tolvane
