#pragma once
// The parameters as the program sees them, and the option name and value of
// one parameter.

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

using Parameters = std::vector<std::string>;

// The process arguments after the program's name, with every double-quote
// character removed; the paths after a leading `--add` are kept as given.
Parameters ParametersFromArguments(int argc, char** argv);

// `--add PATH...` (or `--add=PATH PATH...`) as the first parameter: the
// desktop opens with these files and folders in its list, as file managers
// start the program for "Open with". Every later parameter is a path, even
// one that looks like an option. Nothing when the first parameter is another.
std::optional<std::vector<std::string>> PathsToAdd(const Parameters& params);

// Upper-cased; empty unless the parameter begins with '-'; "--" options are cut
// at their first '='. A number beyond the last parameter reads as empty.
std::string OptionName(const Parameters& params, size_t n);
// Parameter n without leading and trailing blanks; empty beyond the last.
std::string TrimmedParameter(const Parameters& params, size_t n);
// After the first '=' of a "--" option that has one; otherwise the whole parameter.
std::string OptionValue(const Parameters& params, size_t n);

}  // namespace tolvane
