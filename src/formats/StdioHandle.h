#pragma once
// FreeImage reading and writing through a stdio stream of ours, which the
// callers open, check and close themselves.

#include <FreeImage.h>

namespace tolvane {

// The handle to pass along with it is the FILE*.
FreeImageIO StdioHandleIO();

}  // namespace tolvane
