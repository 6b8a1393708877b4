#pragma once
// Reads output files back with ImageMagick, GraphicsMagick and PIL, readers
// independent of the code and libraries that wrote them. Most tests skip when
// ImageMagick's tools are not installed; the read-back tests of our own
// writers fail instead.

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

// The three independent readers.
enum class Reader { ImageMagick, GraphicsMagick, Pil };
inline constexpr Reader kReaders[] = {Reader::ImageMagick, Reader::GraphicsMagick, Reader::Pil};
const char* ReaderName(Reader reader);
// Empty when the reader is installed, else what is missing.
std::string ReaderMissing(Reader reader);
// The pixels as 8-bit RGBA, rows from the top, as `reader` decodes the file
// (its first picture); empty when it refuses the file.
std::vector<uint8_t> ReadRgba(Reader reader, const std::string& path);
// The file's ICC profile as PIL reads it; empty for none.
std::string PilIccProfile(const std::string& path);

}  // namespace tolvane::test

// Skips the running test when ImageMagick's tools are missing.
#define SKIP_WITHOUT_IMAGEMAGICK()                                                                  \
    do {                                                                                            \
        if (::tolvane::test::FindProgram("identify").empty() || ::tolvane::test::FindProgram("convert").empty()) \
            GTEST_SKIP() << "ImageMagick is not installed";                                        \
    } while (0)
