#pragma once
// Controls inside a scrolling page that must not change their value when the
// wheel only meant to scroll the page past them.

class QWidget;

namespace tolvane {

// The control takes the keyboard focus by click or Tab only, and takes the
// wheel only while it has the focus; otherwise the wheel goes on to the
// widgets under it (the scroll area).
void PassWheelUnlessFocused(QWidget& control);

}  // namespace tolvane
