#pragma once
// The parameters as the program sees them, and the option name and value of
// one parameter.

#include <string>
#include <vector>

namespace tolvane {

using Parameters = std::vector<std::string>;

// The process arguments after the program's name, with every double-quote
// character removed.
Parameters ParametersFromArguments(int argc, char** argv);

// Upper-cased; empty unless the parameter begins with '-'; "--" options are cut
// at their first '='. A number beyond the last parameter reads as empty.
std::string OptionName(const Parameters& params, size_t n);
// After the first '=' of a "--" option that has one; otherwise the whole parameter.
std::string OptionValue(const Parameters& params, size_t n);

}  // namespace tolvane
