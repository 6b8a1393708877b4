#pragma once
// Loading an input PNG: checked first (see PngPrecheck.h), then decoded, with
// the file opened once. A file refused by the checks loads as nothing.

#include <string>

#include "engine/Bitmap.h"

namespace tolvane {

Bitmap LoadCheckedPng(const std::string& path);

}  // namespace tolvane
