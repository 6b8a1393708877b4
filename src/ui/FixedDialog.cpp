/*
 * Gives small dialogs a caption with only a close box and a size fixed by their layout, then
 * places them centred over an owner rectangle.
 */
#include "ui/FixedDialog.h"

#include <QDialog>
#include <QLayout>

namespace tolvane {

void MakeFixedDialog(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (QLayout* layout = dialog.layout()) layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CentreOn(QDialog& dialog, const QRect& owner) {
    // Sized first, so that the width and height used for centring are the layout's and not a
    // default.
    dialog.adjustSize();
    dialog.move(owner.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

}  // namespace tolvane
