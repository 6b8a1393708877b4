#pragma once
// Reads output files back with ImageMagick, a reader independent of the
// libraries that wrote them. Tests skip when its tools are not installed.

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane::test {

// The full path of a program found on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// `identify -format <format> <path>`; `ok` false when identify refused the file.
struct Identified {
    bool ok = false;
    std::string text;
    std::string err;
};
Identified Identify(const std::string& path, const std::string& format);

// The pixels as 8-bit sRGB with alpha, rows from the top; empty when the file
// is refused. `options` come after the file (a profile to convert to, say).
std::vector<uint8_t> MagickRgba(const std::string& path, const std::vector<std::string>& options = {});

}  // namespace tolvane::test

// Skips the running test when ImageMagick's tools are missing.
#define SKIP_WITHOUT_IMAGEMAGICK()                                                                  \
    do {                                                                                            \
        if (::tolvane::test::FindProgram("identify").empty() || ::tolvane::test::FindProgram("convert").empty()) \
            GTEST_SKIP() << "ImageMagick is not installed";                                        \
    } while (0)
