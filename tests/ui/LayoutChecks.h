#pragma once
// Checks on laid-out windows: text shown whole at the desktop's font, in
// every language, and a desktop font or palette set for one test and put
// back after it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "settings/MessageCatalogue.h"

namespace tolvane::test {

// A language at a desktop font size: English, each shipped translation and
// the pseudo-language, whose texts are 40% longer than the English ones.
struct LanguageAtSize {
    std::string code;
    int points;
};

inline void PrintTo(const LanguageAtSize& language, std::ostream* out) {
    *out << language.code << " at " << language.points << " pt";
}

inline std::vector<LanguageAtSize> EveryLanguageAtSmallAndLargeFonts() {
    std::vector<LanguageAtSize> cases;
    for (const char* code : {"en", "de", "es", "fr", "it", "pl", "pt_BR", "ru", "zh_CN", "pseudo"})
        for (int points : {9, 14}) cases.push_back({code, points});
    return cases;
}

inline std::string LanguageAtSizeName(const ::testing::TestParamInfo<LanguageAtSize>& info) {
    return info.param.code + "_" + std::to_string(info.param.points) + "pt";
}

// Builds `catalogue` in the language; false when its file is missing or refused an entry.
inline bool LoadLanguage(MessageCatalogue& catalogue, const std::string& code) {
    std::string path;
    if (code == "pseudo") path = TOLVANE_PSEUDO_LANGUAGE;
    else if (code != "en") path = std::string(TOLVANE_LANGUAGES_DIR) + "/" + code + ".ini";
    if (!path.empty() && !std::filesystem::is_regular_file(path)) return false;
    catalogue.LoadCatalogue(path);
    return catalogue.LanguageWarnings().empty();
}

// Empty when the label's text is shown whole: the label is at least as wide
// as its text needs, and no widget it sits in cuts it left or right.
inline QString ClippedLabel(const QLabel& label) {
    // A wrapping label is whole when it has the height its lines need.
    if (label.wordWrap()) {
        const int lines = label.heightForWidth(label.width());
        if (label.height() < lines)
            return QStringLiteral("%1: %2 < %3 high").arg(label.text()).arg(label.height()).arg(lines);
        return {};
    }
    const int needed = label.sizeHint().width();
    if (label.width() < needed)
        return QStringLiteral("%1: %2 < %3").arg(label.text()).arg(label.width()).arg(needed);
    QRect shown(0, 0, needed, label.height());
    for (const QWidget* child = &label; child->parentWidget() && !child->isWindow(); child = child->parentWidget()) {
        shown.translate(child->pos());
        if (shown.left() < 0 || shown.right() >= child->parentWidget()->width())
            return QStringLiteral("%1: cut by %2").arg(label.text(), child->parentWidget()->metaObject()->className());
    }
    return {};
}

// The desktop font at `points` while this lives.
class DesktopFontSize {
public:
    explicit DesktopFontSize(int points) : before_(QApplication::font()) {
        QFont font = before_;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~DesktopFontSize() { QApplication::setFont(before_); }

private:
    QFont before_;
};

// A dark desktop palette while this lives.
class DarkPalette {
public:
    DarkPalette() : before_(QApplication::palette()) {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
        dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, Qt::white);
        QApplication::setPalette(dark);
    }
    ~DarkPalette() { QApplication::setPalette(before_); }

private:
    QPalette before_;
};

}  // namespace tolvane::test
