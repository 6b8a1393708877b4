#pragma once
// A quick look at how much picture data an input names, before the real
// gathering: a folder (with its subfolders), a list file (its lines, files or
// folders) or one file. Counts only files of at least `fileAtLeast` bytes and
// stops once the sum reaches `enough` or after 512 entries (a folder's in the
// order the system keeps them), so it stays a millisecond or two at most.
// Unreadable entries count as nothing.

#include <cstdint>
#include <string>

namespace tolvane {

uint64_t LargeInputBytes(const std::string& input, uint64_t fileAtLeast, uint64_t enough);

}  // namespace tolvane
