/*
 * Builds the console help as a list of lines: the usage block, the example command lines and the
 * option list, in that order. Example lines carry %s1% and %s2% placeholders filled through
 * FillPlaceholders, %s1% with the program name and %s2% with a format extension. Each input
 * example draws its own extension at random from InputFormatList, so two calls can give different
 * examples. The output example always shows the extension of the first output catalogue entry.
 */
#include "cli/HelpText.h"

#include <random>

#include "formats/FormatCatalogue.h"
#include "settings/Placeholders.h"

namespace tolvane {

namespace {
constexpr const char* kUsage[] = {
    " ",
    "Usage: %s1% -i <filename> [options]",
    " ",
};
constexpr const char* kInputExamples[] = {
    "  %s1% -i example.%s2%",
    "  %s1% -i /tmp/example.%s2%",
    "  %s1% -i /tmp/example.%s2% -o ~/converted",
};
constexpr const char* kOtherExamples[] = {
    "  %s1% -i /tmp/filelist.txt",
    "  %s1% -i /tmp/ -o ~/converted --jpg-quality=95",
};
constexpr const char* kOutputExample = "  %s1% -i /tmp/ -o ~/converted -c %s2% --jpg-quality=95";
constexpr const char* kOptions[] = {
    " ",
    "Options:",
    " ",
    "  -h, -?, --help            Display this help and exit",
    "  -i FILE, --input=FILE     Set input file/list/folder",
    "  -o PATH, --output=PATH    Set output folder",
    "  -c STR, --conversion=STR  Set output extension, STR = (jpg | bmp | ...)",
    " ",
    "Advanced options:",
    " ",
    "  --width=NUM               Set output image width",
    "  --height=NUM              Set output image height",
    "  --filename-mask=STR       Define output filename format",
    "  --flip-horizontal         Flip output image horizontally",
    "  --flip-vertical           Flip output image vertically",
    "  --brightness=NUM          Set output image brightness, NUM = -100..100",
    "  --contrast=NUM            Set output image contrast, NUM = -100..100",
    "  --gamma=NUM               Set output image gamma, NUM = 0.01..9.99",
    "  --invert                  Invert output image",
    "  --greyscale               Greyscale output image",
    "  --profile=FILE            Set configuration file with required settings",
    "    ...                     Refer documentation for all available options",
    " ",
    "Other options:",
    " ",
    "  -q, --quiet               Don't print status messages to stdout",
    "  -d, --debug               Print debug information to stdout",
    "  -p, --pause               Pause at exit",
    "  -v, --version             Display version information and exit",
};

// Draws a uniform index into the input format list. The generator is a function static, seeded
// once from std::random_device on first use and reused by later calls, so the picks of one help
// listing come from one sequence.
std::string RandomInputFormat() {
    auto formats = InputFormatList();
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, formats.size() - 1);
    return std::string(formats[pick(random)]);
}
}  // namespace

std::vector<std::string> HelpLines(const std::string& programName) {
    std::vector<std::string> lines;
    for (const char* line : kUsage) lines.push_back(FillPlaceholders(line, programName));
    // RandomInputFormat runs once per line here, so the three input examples may each show a
    // different extension.
    for (const char* line : kInputExamples) lines.push_back(FillPlaceholders(line, programName, RandomInputFormat()));
    for (const char* line : kOtherExamples) lines.push_back(FillPlaceholders(line, programName));
    // The -c example names the first output catalogue entry, so it is the same on every run.
    lines.push_back(FillPlaceholders(kOutputExample, programName, std::string(OutputCatalogue()[0].extension)));
    // Option lines hold no placeholders and are copied as written.
    for (const char* line : kOptions) lines.push_back(line);
    return lines;
}

}  // namespace tolvane
