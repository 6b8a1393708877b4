#pragma once

namespace tolvane {

// Whether a window can be shown: a display or Wayland socket is named, or
// Qt is asked for a platform that needs none (offscreen, minimal, vnc).
bool DisplayAvailable();

}  // namespace tolvane
