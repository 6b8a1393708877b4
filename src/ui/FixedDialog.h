#pragma once
// The small dialogs that are not resized: their layout decides their size,
// from the desktop's font, and they open centred on the window they belong to.

class QDialog;
class QRect;

namespace tolvane {

// A caption with a close box only, and the size the dialog's layout needs.
void MakeFixedDialog(QDialog& dialog);
// Sized to its layout and centred on `owner` (a frame geometry).
void CentreOn(QDialog& dialog, const QRect& owner);

}  // namespace tolvane
