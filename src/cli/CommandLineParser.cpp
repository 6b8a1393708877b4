#include "cli/CommandLineParser.h"

namespace tolvane {

ParseResult ParseCommandLine(AppContext&, const Parameters&) { return {}; }

}  // namespace tolvane
