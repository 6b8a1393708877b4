/*
 * Opens the standard Qt dialogs the preferences window uses for colours, fonts, files and yes/no
 * questions. Each picker returns nothing, or an empty text for files, when the user cancels.
 */
#include "ui/preferences/PreferencesPickers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

namespace tolvane {

std::optional<QColor> QtPreferencesPickers::PickColour(QWidget* parent, const QColor& start) {
    const QColor chosen = QColorDialog::getColor(start, parent);
    // QColorDialog returns an invalid colour on cancel, which becomes nullopt.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

std::optional<FontChoice> QtPreferencesPickers::PickFont(QWidget* parent, const QString& family, int pointSize) {
    QFont initial(family);
    // A size of zero or less keeps the QFont default size.
    if (pointSize > 0) initial.setPointSize(pointSize);
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, initial, parent);
    if (!chosen) return std::nullopt;
    // Only the family, size and four style flags are carried back; other font properties are
    // dropped.
    return FontChoice{font.family(), font.pointSize(), font.bold(),    font.italic(),
                      font.underline(), font.strikeOut()};
}

QString QtPreferencesPickers::PickFile(QWidget* parent, const QString& title, const QString& start,
                                       const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}

bool QtPreferencesPickers::AskQuestion(QWidget* parent, const QString& title, const QString& text) {
    // No is the default button, so Enter declines.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

}  // namespace tolvane
