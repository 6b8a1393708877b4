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
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

Identified Identify(const std::string& path, const std::string& format) {
    RunOptions options;
    options.binary = FindProgram("identify");
    const RunResult result = RunTolvane({"-format", format, path}, options);
    return {result.exitCode == 0 && result.err.find("identify:") == std::string::npos, result.out, result.err};
}

std::vector<uint8_t> MagickRgba(const std::string& path, const std::vector<std::string>& options) {
    std::vector<std::string> args = {path};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-colorspace", "sRGB", "-depth", "8", "rgba:-"});
    RunOptions run;
    run.binary = FindProgram("convert");
    const RunResult result = RunTolvane(args, run);
    if (result.exitCode != 0) return {};
    return std::vector<uint8_t>(result.out.begin(), result.out.end());
}

}  // namespace tolvane::test
