#pragma once
// Loading an input PNG: checked first (see PngPrecheck.h), then decoded, with
// the file opened once. A file refused by the checks loads as nothing.

#include <string>

#include "engine/Bitmap.h"
#include "engine/ImageMetadata.h"

namespace tolvane {

// The bitmap carries none of the decoder's own metadata: `metadata`, when
// given, receives what the file holds, and the writers take it from there.
// Metadata chunks over the checks' budget are left out, and the picture
// loads without them. `failure`, when given, receives why nothing loaded.
Bitmap LoadCheckedPng(const std::string& path, ImageMetadata* metadata = nullptr, std::string* failure = nullptr);

}  // namespace tolvane
