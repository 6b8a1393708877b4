/*
 * Turns the filename mask into output names by replacing each %…% token, in any letter case, with
 * a value read from the job or the file at the moment of expansion. Tokens are replaced in kTokens
 * order, one full pass each, so text an earlier token inserts, such as an input name, is expanded
 * again by the later ones; TextReadsTokens accounts for that. Output paths join the output folder,
 * the optional subfolder and the expanded mask, and temporary paths sit in the same folder.
 * Subfolder creation and file times reach paths relative to the run's opened output folder
 * descriptor.
 */
#include "engine/OutputNaming.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/CaseMapping.h"
#include "platform/RunTemporaries.h"
#include "platform/Text.h"
#include "platform/FileTimes.h"
#include "settings/SettingValues.h"

namespace tolvane {

namespace {

constexpr std::string_view kDefaultMask = "%filename%.%ext%";

// The %filename% variants come first, so tokens inside an input name are still expanded by the
// passes after them.
constexpr std::array<std::string_view, 18> kTokens = {
    "%filename%", "%filename[u]%", "%filename[l]%", "%filename[t]%", "%ext%", "%ext[u]%",
    "%ext[t]%",   "%yyyy%",        "%mm%",          "%dd%",          "%hh%",  "%ii%",
    "%ss%",       "%bpp%",         "%width%",       "%height%",      "%rnd%", "%n%"};

// Only A–Z fold, so any other letter matches only as written.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Position of `token` (lower case ASCII) in `text` from `from`, ignoring case.
size_t FindIgnoringCase(std::string_view text, std::string_view token, size_t from) {
    if (token.empty() || text.size() < token.size()) return std::string_view::npos;
    // Tries each start position in turn; a `from` beyond the text returns npos.
    for (size_t at = from; at + token.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < token.size() && FoldAscii(text[at + i]) == token[i]) ++i;
        if (i == token.size()) return at;
    }
    return std::string_view::npos;
}

// The input name without its folder and its last extension.
std::string InputStem(const std::string& inputPath) {
    // Example: "in/b.tar.gz" gives "b.tar", and ".hidden" gives an empty stem.
    const size_t slash = inputPath.find_last_of('/');
    std::string name = slash == std::string::npos ? inputPath : inputPath.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string TwoDigits(int value) {
    char text[16];
    // Example: 5 gives "05"; values with more digits keep all of them.
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Padded on the left with zeros to five digits; longer numbers keep their
// first five digits.
std::string FiveDigits(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", value);
    // Example: 42 gives "00042" and 1234567 gives "12345".
    return std::string(text).substr(0, 5);
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct. Each date or time token reads the clock on its own
    // call.
    localtime_r(&now, &local);
    return local;
}

std::string TokenValue(std::string_view token, const ConversionJob& job, const ConversionFile& file) {
    if (token == "%filename%") return InputStem(file.inputPath);
    if (token == "%filename[u]%") return UpperCaseUtf8(InputStem(file.inputPath));
    if (token == "%filename[l]%") return LowerCaseUtf8(InputStem(file.inputPath));
    if (token == "%filename[t]%") return TitleCaseUtf8(InputStem(file.inputPath));
    if (token == "%ext%") return job.choices.conversion;
    if (token == "%ext[u]%") return UpperCaseUtf8(job.choices.conversion);
    if (token == "%ext[t]%") return TitleCaseUtf8(job.choices.conversion);
    if (token == "%yyyy%") return std::to_string(LocalNow().tm_year + 1900);
    if (token == "%mm%") return TwoDigits(LocalNow().tm_mon + 1);
    if (token == "%dd%") return TwoDigits(LocalNow().tm_mday);
    if (token == "%hh%") return TwoDigits(LocalNow().tm_hour);
    if (token == "%ii%") return TwoDigits(LocalNow().tm_min);
    if (token == "%ss%") return TwoDigits(LocalNow().tm_sec);
    if (token == "%bpp%") return std::to_string(file.outputBpp);
    if (token == "%width%") return std::to_string(file.finalWidth);
    if (token == "%height%") return std::to_string(file.finalHeight);
    if (token == "%rnd%") return FiveDigits(job.counters.randomNumber);
    // A file's own number wins; without one, the job's sequence counter is used.
    if (token == "%n%") return FiveDigits(file.number.value_or(job.counters.sequenceNumber));
    // Text that is not a known token comes back as it is.
    return std::string(token);
}

// Hidden, and saying what it is: a file left by a run that was killed
// outright is easy to recognise and remove.
std::string TemporaryName() {
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once a thread: the device costs more than the rest of the name,
    // and a name that is taken is only drawn again.
    thread_local std::mt19937 source{std::random_device{}()};
    std::uniform_int_distribution<size_t> draw(0, kLetters.size() - 1);
    // Whose it is, so that a later run can tell one left by a killed run.
    std::string name = TemporaryPrefix();
    // Ten characters from 36 give 36^10 possible names; a taken name is drawn again.
    for (int i = 0; i < 10; ++i) name += kLetters[draw(source)];
    return name;
}

bool IsFolder(const OpenedFolder& below, const std::string& path) {
    struct stat info{};
    // A flag of 0 follows symbolic links, so a link to a folder counts as a folder.
    return ::fstatat(below.fd, below.Below(path).c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const std::string_view> NamingTokens() { return kTokens; }

bool TextReadsTokens(const InputFileSet& files, std::string_view text, std::span<const std::string_view> tokens) {
    const auto direct = [&](std::string_view text) {
        return std::any_of(tokens.begin(), tokens.end(),
                           [&](std::string_view token) { return FindIgnoringCase(text, token, 0) != std::string::npos; });
    };
    if (direct(text)) return true;
    // Without a %filename token no input name enters the text, so tokens in names cannot be read.
    // The prefix "%filename" matches all four variants.
    if (FindIgnoringCase(text, "%filename", 0) == std::string::npos) return false;
    return std::any_of(files.begin(), files.end(), [&](const InputFile& file) {
        const std::string_view path = file.path;
        // With no '/', npos + 1 wraps to 0 and the whole path is checked. The last component is
        // checked with its extension, more than the stem that gets inserted.
        return direct(path.substr(path.find_last_of('/') + 1));
    });
}

std::string ExpandToken(const std::string& text, std::string_view token, const ConversionJob& job,
                        const ConversionFile& file) {
    // The value is computed only when the token occurs, so the clock and counters are read only
    // when needed.
    size_t at = FindIgnoringCase(text, token, 0);
    if (at == std::string::npos) return text;
    const std::string value = TokenValue(token, job, file);
    std::string out;
    size_t from = 0;
    // The search resumes in the original text, so the inserted value is not scanned again.
    // Example: "%n%-%N%" with value "00007" gives "00007-00007".
    for (; at != std::string::npos; at = FindIgnoringCase(text, token, from)) {
        out.append(text, from, at - from);
        out += value;
        from = at + token.size();
    }
    out.append(text, from);
    return out;
}

std::string ExpandTokens(const std::string& text, const ConversionJob& job, const ConversionFile& file) {
    std::string out = text;
    // Each pass works on the previous pass's result.
    for (std::string_view token : kTokens) out = ExpandToken(out, token, job, file);
    return out;
}

TokenExpander MakeTokenExpander(const ConversionJob& job, const ConversionFile& file) {
    return [&job, &file](const std::string& text) { return ExpandTokens(text, job, file); };
}

std::string ExpandMask(const AdvancedSettings& advanced, const ConversionJob& job, const ConversionFile& file) {
    // Literal letters are lowered too: "Photo_%N%" gives "photo_00001".
    std::string mask = LowerCaseUtf8(advanced.filenameMask);
    if (mask.empty()) mask = kDefaultMask;
    return ExpandTokens(mask, job, file);
}

bool NameLeavesFolder(std::string_view name) {
    if (name.starts_with('/')) return true;
    size_t from = 0;
    for (;;) {
        const size_t slash = name.find('/', from);
        // Only a component that is exactly ".." counts. "a/../b" is true; "..a" and "a.." are not.
        if (name.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from) == "..")
            return true;
        if (slash == std::string_view::npos) return false;
        from = slash + 1;
    }
}

std::string OutputFolderOf(const AdvancedSettings& advanced, const ConversionJob& job, const ConversionFile& file) {
    // Folder and subfolder are joined with no separator added.
    return advanced.keepSubfolders == 1 ? job.choices.outputFolder + file.subfolder : job.choices.outputFolder;
}

std::string BuildOutputPath(const AdvancedSettings& advanced, const ConversionJob& job, const ConversionFile& file) {
    return OutputFolderOf(advanced, job, file) + ExpandMask(advanced, job, file);
}

std::string BuildTempPath(const AdvancedSettings& advanced, const ConversionJob& job, const ConversionFile& file) {
    // Example: the prefix, ten drawn characters, then ".png.part" for a png conversion.
    return OutputFolderOf(advanced, job, file) + TemporaryName() + "." + job.choices.conversion + ".part";
}

void EnsureOutputSubfolder(const AdvancedSettings& advanced, const ConversionJob& job, const ConversionFile& file) {
    // The output folder itself was opened for the run.
    if (advanced.keepSubfolders != 1 || file.subfolder.empty()) return;
    const OpenedFolder below = job.choices.OpenedOutputFolder();
    std::string folder = job.choices.outputFolder;
    // When the whole subfolder exists, the part-by-part walk is skipped.
    if (IsFolder(below, folder + file.subfolder)) return;
    size_t from = 0;
    while (from < file.subfolder.size()) {
        // Example: subfolder "a/b" creates "a/" and then "a/b/" under the output folder.
        size_t slash = file.subfolder.find('/', from);
        if (slash == std::string::npos) slash = file.subfolder.size();
        folder.append(file.subfolder, from, slash - from);
        folder += '/';
        // An empty part between two slashes is skipped. The mkdirat result is ignored, and the
        // umask trims its 0777 mode.
        if (slash > from && !IsFolder(below, folder)) ::mkdirat(below.fd, below.Below(folder).c_str(), 0777);
        from = slash + 1;
    }
}

void ApplyFileTimestamp(const AdvancedSettings& advanced, const ConversionFile& file, const OpenedFolder& folder) {
    timespec time{};
    if (Is(advanced.fileTimestamp, FileTimestamp::Original)) {
        // If the input's time cannot be read, the output keeps its own.
        if (!ReadModificationTime(file.inputPath, time)) return;
    } else if (Is(advanced.fileTimestamp, FileTimestamp::Custom)) {
        // The custom date becomes whole seconds, with nanoseconds 0.
        time = {DateValueToTime(advanced.customTimestamp), 0};
    } else {
        return;
    }
    // The path is made relative to `folder`, and the result is ignored.
    SetModificationTimeAt(folder.fd, folder.Below(file.outputPath), time);
}

}  // namespace tolvane
