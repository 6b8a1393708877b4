// Fuzzed argument lists through the option parser, with a fuzzed profile
// at hand for "--profile=p.ini".
#include <unistd.h>

#include <climits>

#include "FuzzSupport.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineParser.h"

namespace tolvane::fuzz {

int FuzzCommandLine(const uint8_t* data, size_t size) {
    Input input(data, size);
    ScratchFolder scratch;
    scratch.Write("p.ini", input.Text(255));

    // Arguments are separated by NUL, as the system hands them over.
    Parameters params;
    std::string_view rest = input.Rest();
    while (!rest.empty() && params.size() < 64) {
        const size_t end = rest.find('\0');
        params.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    for (size_t n = 0; n <= params.size(); ++n) {
        OptionName(params, n);
        OptionValue(params, n);
    }

    char previous[PATH_MAX];
    FUZZ_CHECK(getcwd(previous, sizeof previous) != nullptr);
    FUZZ_CHECK(chdir(scratch.path().c_str()) == 0);
    ConversionSettings settings;
    settings.SetDefaults(DefaultsVariant::Console);
    RunState run;
    run.programFolder = scratch.path();
    const ParseResult result = ParseCommandLine(settings, run, params);
    FUZZ_CHECK(chdir(previous) == 0);
    const std::string& error = result.error;
    FUZZ_CHECK(error.empty() || error == kIncorrectParameters || error == kInvalidProfile ||
               error.starts_with("Profile not found: ") ||
               error.starts_with("Unknown option ") || error.starts_with("Unexpected parameter ") ||
               (error.starts_with("Invalid ") && error.ends_with(" value")) ||
               // A shard value's error says what is expected after it.
               error.starts_with("Invalid shard value "));
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzCommandLine)
