#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

// One task's part of a run split over several processes or machines: the
// files whose position in the gathered set, modulo `count`, is `index`. Every
// task gathers and orders the same set, so the tasks together convert each
// file once.
struct ShardChoice {
    int32_t index = 0;
    int32_t count = 0;  // 0: the run is not split

    bool On() const { return count > 0; }
    // Files of a set of `total` that fall to this task.
    size_t FilesOf(size_t total) const {
        if (!On()) return total;
        const auto k = static_cast<size_t>(index), n = static_cast<size_t>(count);
        return total > k ? (total - k + n - 1) / n : 0;
    }
    // The position in the whole set of this task's `n`-th file.
    size_t Position(size_t n) const { return On() ? static_cast<size_t>(index) + n * static_cast<size_t>(count) : n; }
    bool Takes(size_t position) const { return !On() || position % static_cast<size_t>(count) == static_cast<size_t>(index); }
};

// How the program was started, besides console or desktop.
enum class RunMode : uint8_t {
    Normal,
    Debug,        // the console prints its debug lines
    Screenshots,  // the desktop takes the documentation's screenshots: no update check
};

// What the preferences changed that the main window must rebuild.
enum class InterfaceChange : uint8_t {
    None,
    Theme,     // pictures, menus and toolbars
    IconSize,  // the toolbar's pictures
};

// The run's working record besides the settings: what is converted, from
// where, to where, and a few interface flags.
struct RunState {
    std::string programFolder;  // ends with '/'
    std::string inputRoot;
    // Every input named (-i, operands), in order; "-" is a list on standard
    // input. The console turns them into the input set.
    std::vector<std::string> inputs;
    std::string outputFolder;
    std::string conversion;     // output extension of the run
    bool consoleMode = false;
    bool dryRun = false;        // list what would be written, write nothing
    RunMode runMode = RunMode::Normal;
    int conversionThreads = 0;  // files converted at once; 0: one per usable processor
    ShardChoice shard;          // console only
    uint64_t memoryLimit = 0;   // bytes the files in progress may take; 0: half the memory at hand
    std::string reportFile;     // --report: a JSON line per input; console only
    InterfaceChange interfaceChanged = InterfaceChange::None;
    int preferencesPage = 0;
};

}  // namespace tolvane
