#pragma once
#include <string>

namespace tolvane {

// The run's working record besides the settings: what is converted, from
// where, to where, and a few interface flags.
struct RunState {
    std::string programFolder;  // ends with '/'
    std::string inputRoot;
    std::string outputFolder;
    std::string conversion;     // output extension of the run
    bool consoleMode = false;
    std::string runMode;        // "", "DEBUG" or "T"
    int conversionThreads = 0;  // files converted at once; 0: one per processor
    int interfaceChanged = 0;   // 0 nothing, 1 theme, 2 icon size
    int preferencesPage = 0;
};

}  // namespace tolvane
