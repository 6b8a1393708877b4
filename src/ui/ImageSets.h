#pragma once
// The three named image sets of the interface and the About banner. Every key
// has a built-in picture; a theme may replace any of them in place, so
// menus and toolbars are rebuilt after a reload.

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <span>

namespace tolvane {

struct ImageSets {
    QHash<QString, QPixmap> buttons;       // Convert, InFiles, InFolder
    QHash<QString, QPixmap> smallIcons;    // 16 x 16: menus, boxes, small buttons
    QHash<QString, QPixmap> toolbarIcons;  // the main toolbar, at the UI size
    QPixmap aboutBanner;

    QIcon Icon(const QString& key) const { return QIcon(smallIcons.value(key)); }
    QIcon ToolbarIcon(const QString& key) const { return QIcon(toolbarIcons.value(key)); }
    QIcon Button(const QString& key) const { return QIcon(buttons.value(key)); }
};

std::span<const char* const> ButtonKeys();
// The keys of both icon sets.
std::span<const char* const> IconKeys();

// Puts the built-in picture into every slot. False if a picture failed to
// decode, which only a broken build can cause.
bool LoadBuiltinImages(ImageSets& images);

// The application's icon at the sizes the desktop installs it in, drawn from
// the same artwork: the windows' icon.
inline constexpr int kApplicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
QIcon ApplicationIcon();

}  // namespace tolvane
