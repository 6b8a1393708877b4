#pragma once
// The program's fixed knowledge of image formats. The tables are constant
// data; lookups never fail, they answer 0 or the empty text for an extension
// that is not in the catalogue.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Codes of the formats written through their own libraries or our own
// writers alone; they are 1000 or more and never reach FreeImage.
inline constexpr int32_t kAvifFormatCode = 2000;
inline constexpr int32_t kJxlFormatCode = 2001;
inline constexpr int32_t kDdsFormatCode = 2002;
inline constexpr int32_t kPcxFormatCode = 2003;
inline constexpr int32_t kPsdFormatCode = 2004;

struct OutputFormatInfo {
    std::string_view extension;
    // FreeImage format id or one of the codes above
    int32_t formatCode;
    std::string_view description;
    std::string_view bppList;  // ascending, comma-separated
};

struct InputFormatInfo {
    std::string_view extension;
    std::string_view family;
    std::string_view description;
};

// The 25 output formats in menu order (this order is the output format list):
// the first 23 keep their places, avif and jxl follow.
std::span<const OutputFormatInfo> OutputCatalogue();
// The families this program converts from: just "png".
std::span<const std::string_view> InputFormatList();
// Lower-case extensions of every input row whose family is in the input format list.
std::vector<std::string> BuildAcceptedInputExtensions();

const OutputFormatInfo* FindOutputFormat(std::string_view extension);
const InputFormatInfo* FindInputFormat(std::string_view extension);

// Exact, case-sensitive: "JPG" is not an output format.
bool IsOutputFormat(std::string_view extension);
// 0 ("automatic") is always allowed for a known format.
bool IsBppAllowed(std::string_view extension, int bpp);
// The first allowed depth >= bpp, else the largest; 0 for an unknown format.
int NearestAllowedBpp(std::string_view extension, int bpp);
std::vector<int> AllowedBpps(std::string_view extension);
int32_t OutputFormatCode(std::string_view extension);
std::string OutputDescription(std::string_view extension);
std::string InputDescription(std::string_view extension);
// Whether a file of this extension is gathered as an input: one of the
// selected input formats' extensions, case-insensitive. Until a selection is
// made only "png" is.
bool IsAcceptedInputExtension(std::string_view extension);

// Every family the program can read: png, jpg, tiff, webp, bmp, gif, avif, jxl.
std::span<const std::string_view> ReadableInputFormats();
// Reads a comma-separated list of input extensions ("jpg,tif", ".PNG",
// "all") into the readable families they belong to, each once. False for an
// empty list or an extension the program cannot read.
bool ParseInputFormats(std::string_view text, std::vector<std::string>& families);
// Makes the families of the list the accepted inputs: every extension of
// their rows (jpg brings jpeg, jpe and jif). False, and the selection left as
// it was, for a list ParseInputFormats refuses.
bool SelectInputFormats(std::string_view text);
// The accepted input extensions, lower case.
std::vector<std::string> SelectedInputExtensions();

}  // namespace tolvane
