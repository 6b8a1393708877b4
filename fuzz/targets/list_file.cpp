// Any bytes as a list file. The lines are made to stay inside a private
// folder (no '/' and no "..": a line naming "/" would otherwise walk the
// whole machine), which leaves line splitting, the byte-order mark, trimming
// and the lookups themselves to the fuzzer.
#include <unistd.h>

#include <climits>

#include "FuzzSupport.h"
#include "inputs/InputGathering.h"

namespace tolvane::fuzz {

int FuzzListFile(const uint8_t* data, size_t size) {
    std::string lines(reinterpret_cast<const char*>(data), size);
    for (size_t n = 0; n < lines.size(); ++n) {
        if (lines[n] == '/') lines[n] = '_';
        if (n > 0 && lines[n] == '.' && lines[n - 1] == '.') lines[n] = '_';
    }

    ScratchFolder scratch;
    scratch.Write("a.png", "not really a picture");
    scratch.Write("b.PNG", "x");
    scratch.Write("sub.png/c.png", "x");
    scratch.Write("empty.png", "");
    scratch.Write("d.txt", "x");
    const std::string list = scratch.Write("list.txt", lines);

    char previous[PATH_MAX];
    FUZZ_CHECK(getcwd(previous, sizeof previous) != nullptr);
    FUZZ_CHECK(chdir(scratch.path().c_str()) == 0);
    InputFileSet files;
    ProgressState progress;
    ImportListFile(files, list, "", progress);
    FUZZ_CHECK(chdir(previous) == 0);

    FUZZ_CHECK(progress.resultCount == static_cast<int32_t>(files.Size()));
    for (const InputFile& file : files)
        FUZZ_CHECK(file.path.ends_with(".png") || file.path.ends_with(".PNG"));
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzListFile)
