#pragma once
// Runs the program's desktop briefly, offscreen, and asks it to end the way a
// closing session does; it saves its settings on the way out.

#include <string>

#include "support/TempDir.h"

namespace tolvane::test {

// Exit status of `binary` started without parameters, with `config` as
// XDG_CONFIG_HOME and XDG_DATA_HOME (user themes go to its tolvane/gfx/) and
// `runtime` as XDG_RUNTIME_DIR; -1 when it did not exit.
int RunDesktopBriefly(const TempDir& config, const TempDir& runtime, const std::string& binary = TOLVANE_BINARY);

}  // namespace tolvane::test
