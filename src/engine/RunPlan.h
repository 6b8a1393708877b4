#pragma once
// What a conversion run would do, worked out without writing anything: the
// output each file would get, in set order, with the names the mask and the
// counters would give, and what each output would replace. A dry run prints
// it; other ways of splitting or checking a batch can read it too.

#include <string>
#include <vector>

#include "engine/ConversionRun.h"

namespace tolvane {

struct PlannedFile {
    std::string input;
    // Empty when the file cannot be named: its picture, which the mask
    // reads, does not load.
    std::string output;
    bool skipped = false;  // `Skip Existing` leaves it alone
    // What the output would do besides being written, in plain words:
    // "replaces an existing file", "collides with the output of <input>", ...
    std::vector<std::string> notes;
};

// The plan for `work`, as RunConversion would carry it out if every file
// converted; for a shard of a run, its own files. Only a mask that reads the picture (%width%, %height%, %bpp%)
// makes the files be rendered; nothing is written.
std::vector<PlannedFile> PlanConversion(const ConversionWork& work);

}  // namespace tolvane
