/*
 * Runs outside programs on a file and collects what they print: ImageMagick's identify and
 * convert, GraphicsMagick's gm, and the system Python with PIL. Each goes through RunTolvane with
 * RunOptions::binary set to the tool found on PATH. A missing tool therefore leaves the binary
 * empty, the start fails with exit status 127, and the answer is empty or not ok. The readers hand
 * pixels back as raw 8-bit RGBA read from the program's standard output.
 */
#include "support/Magick.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "support/RunTolvane.h"

namespace tolvane::test {

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry stands for the current folder, and the first executable candidate
        // wins.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

Identified Identify(const std::string& path, const std::string& format) {
    RunOptions options;
    options.binary = FindProgram("identify");
    const RunResult result = RunTolvane({"-format", format, path}, options);
    // Needs both a zero exit and no "identify:" message on standard error, so a message printed
    // alongside a zero exit still counts as a refusal.
    return {result.exitCode == 0 && result.err.find("identify:") == std::string::npos, result.out, result.err};
}

std::vector<uint8_t> MagickRgba(const std::string& path, const std::vector<std::string>& options) {
    std::vector<std::string> args = {path};
    args.insert(args.end(), options.begin(), options.end());
    // The caller's options sit between the file and these arguments, and "rgba:-" sends raw RGBA
    // bytes to standard output.
    args.insert(args.end(), {"-colorspace", "sRGB", "-depth", "8", "rgba:-"});
    RunOptions run;
    run.binary = FindProgram("convert");
    const RunResult result = RunTolvane(args, run);
    if (result.exitCode != 0) return {};
    return std::vector<uint8_t>(result.out.begin(), result.out.end());
}

namespace {

// The system's Python, which has PIL as a Debian package (another python3
// earlier on PATH may not).
constexpr const char* kSystemPython = "/usr/bin/python3";

std::string RunPython(const std::string& program, const std::string& path, bool& ok) {
    RunOptions run;
    run.binary = kSystemPython;
    // The program is passed with -c, and `path` reaches it as sys.argv[1].
    const RunResult result = RunTolvane({"-c", program, path}, run);
    ok = result.exitCode == 0;
    return result.out;
}

}  // namespace

const char* ReaderName(Reader reader) {
    switch (reader) {
        case Reader::ImageMagick: return "ImageMagick";
        case Reader::GraphicsMagick: return "GraphicsMagick";
        case Reader::Pil: return "PIL";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::string ReaderMissing(Reader reader) {
    switch (reader) {
        case Reader::ImageMagick:
            return FindProgram("convert").empty() ? "ImageMagick (package imagemagick) is not installed" : "";
        case Reader::GraphicsMagick:
            return FindProgram("gm").empty() ? "GraphicsMagick (package graphicsmagick) is not installed" : "";
        case Reader::Pil: {
            bool ok = false;
            // Only the import is tried, so the empty path goes unused.
            RunPython("import PIL", "", ok);
            return ok ? "" : "PIL (package python3-pil) is not installed";
        }
    }
    return "unknown reader";
}

std::vector<uint8_t> ReadRgba(Reader reader, const std::string& path) {
    if (reader == Reader::ImageMagick) return MagickRgba(path);
    std::string out;
    bool ok = false;
    if (reader == Reader::GraphicsMagick) {
        RunOptions run;
        run.binary = FindProgram("gm");
        // The same raw RGBA request as MagickRgba, but without the colour space conversion.
        const RunResult result = RunTolvane({"convert", path, "-depth", "8", "rgba:-"}, run);
        ok = result.exitCode == 0;
        out = result.out;
    } else {
        out = RunPython(
            "import sys\nfrom PIL import Image\n"
            "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())",
            path, ok);
    }
    if (!ok) return {};
    return std::vector<uint8_t>(out.begin(), out.end());
}

std::string PilIccProfile(const std::string& path) {
    bool ok = false;
    const std::string out = RunPython(
        "import sys\nfrom PIL import Image\n"
        "sys.stdout.buffer.write(Image.open(sys.argv[1]).info.get('icc_profile') or b'')",
        path, ok);
    return ok ? out : std::string();
}

}  // namespace tolvane::test
