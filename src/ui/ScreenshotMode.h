#pragma once
// Pictures of the main window for the web site: the window laid out with
// sample rows, saved as tolvane1.jpg, and a thumbnail 180 pixels wide,
// tolvane1x.jpg.

#include <string>

namespace tolvane {

struct Desktop;

inline constexpr int kThumbnailWidth = 180;

// The thumbnail's height for a capture of width x height: the same
// proportions, rounded to the nearest pixel, halves up.
int ThumbnailHeight(int width, int height);

// Lays out the main window, captures it and writes both pictures into
// `folder` (the program's folder when empty). False, with nothing written,
// when the folder does not exist or a picture cannot be saved.
bool RunScreenshotMode(Desktop& desktop, const std::string& folder);

}  // namespace tolvane
