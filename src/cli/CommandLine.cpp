/*
 * Turns process arguments into parameters and reads one parameter by index as an upper-cased
 * option name or its value, with an index past the end reading as empty. A leading --add makes
 * every later word a path.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <string_view>

namespace tolvane {

namespace {
constexpr const char* kAddOption = "--ADD";

std::string TrimSpaces(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    // Text of blanks only, or empty text, trims to empty.
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string TrimmedParameter(const Parameters& params, size_t n) {
    return n < params.size() ? TrimSpaces(params[n]) : std::string();
}

Parameters ParametersFromArguments(int argc, char** argv) {
    Parameters params;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // A file name may hold a double quote; only the console's words lose theirs.
        if (!(i > 1 && OptionName(params, 0) == kAddOption))
            word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
        params.push_back(std::move(word));
    }
    return params;
}

std::optional<std::vector<std::string>> PathsToAdd(const Parameters& params) {
    if (OptionName(params, 0) != kAddOption) return std::nullopt;
    std::vector<std::string> paths;
    // "--add=a.jpg b.jpg" gives a.jpg then b.jpg; a plain --add gives only the later words.
    if (params[0].find('=') != std::string::npos) paths.push_back(OptionValue(params, 0));
    paths.insert(paths.end(), params.begin() + 1, params.end());
    // Empty arguments name no path and are dropped.
    std::erase(paths, std::string());
    return paths;
}

std::string OptionName(const Parameters& params, size_t n) {
    std::string param = TrimmedParameter(params, n);
    if (!param.starts_with('-')) return {};
    // "--jpg-quality=5" gives "--JPG-QUALITY"; a one-hyphen word keeps its '=' part.
    if (param.starts_with("--")) param = param.substr(0, param.find('='));
    for (char& c : param)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return param;
}

std::string OptionValue(const Parameters& params, size_t n) {
    std::string param = TrimmedParameter(params, n);
    if (param.starts_with("--")) {
        size_t equals = param.find('=', 2);
        if (equals != std::string::npos) return param.substr(equals + 1);
    }
    return param;
}

}  // namespace tolvane
