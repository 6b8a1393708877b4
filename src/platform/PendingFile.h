#pragma once
// A file written under a unique temporary name beside its target, or without
// a name at all (CreateUnnamed), and moved over the target only once it is
// complete. Until then an existing target (even the file being converted)
// stays untouched, and a file that is never committed is removed again.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace tolvane {

// When a pending file reaches the disk.
enum class Durability {
    // Before it replaces a file: a new name then costs no sync, and a power
    // cut can only lose the new file, never the old one (the outputs).
    BeforeReplacing,
    // Always, the file and then its folder's entry, before CommitTo answers:
    // the file holds what the user saved (settings, lists).
    FileAndFolder,
};

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates a new file (never an existing one) at a path from `makePath`,
    // asking again for another path while the one given is taken. Paths in
    // `folder`, here and in CommitTo, are reached through its descriptor,
    // which must stay open until the file is committed or discarded.
    bool Create(const std::function<std::string()>& makePath, const OpenedFolder& folder = {},
                Durability durability = Durability::BeforeReplacing);
    // Creates the file without a name in the folder of `spareName`, where
    // the file system allows it: a new target is then made in one step, and
    // nothing of a file never committed outlives the process. The file keeps
    // a descriptor open until it is committed or discarded, and takes
    // `spareName` (or a variant of it) only where it has to wait under a
    // name: to replace a file, or after CommitToNew found one. False,
    // creating nothing, where no such file can be made; Create then.
    bool CreateUnnamed(const std::string& spareName, const OpenedFolder& folder);
    // Creates the file hidden beside `target`, under a name made from it.
    bool CreateBeside(const std::string& target, Durability durability);
    // Open for reading and writing while the file is being written.
    FILE* stream() const { return stream_; }
    // Empty while the file has no name.
    const std::string& path() const { return path_; }

    // Writes all bytes; false on any failure.
    bool Write(std::string_view bytes);
    // Flushes and closes the file; false when anything written was lost.
    bool Close();
    // Closes the file if still open and renames it over `target`, which keeps
    // its permissions; the file reaches the disk before it replaces one
    // (not every file system orders the data before the rename, and a power
    // cut between them would leave an empty file where the old one was), and
    // as its durability asks. On failure the temporary file is removed and
    // `target` is left as it was.
    bool CommitTo(const std::string& target);
    // Closes the file and renames it to `target` only when nothing is there
    // yet. False, keeping the file for CommitTo or Discard, otherwise; a file
    // without a name then takes its spare one, so that no descriptor stays
    // open while it waits.
    bool CommitToNew(const std::string& target);
    // Puts what was written on the disk, once. CommitTo does it before it
    // replaces a file; a caller that expects a replacement may do it earlier,
    // off the path that commits.
    bool Sync();
    // Removes the temporary file.
    void Discard();

private:
    bool TakeSpareName();

    FILE* stream_ = nullptr;
    // The stream of a file without a name, from Close until it is named or
    // discarded: its descriptor is all there is of the file.
    FILE* held_ = nullptr;
    bool unnamed_ = false;
    OpenedFolder folder_;
    std::string path_;
    std::string spareName_;
    bool failed_ = false;
    bool synced_ = false;
    Durability durability_ = Durability::BeforeReplacing;
};

// Removes every temporary file of the process that is not committed yet,
// and makes every later Create fail: the last step before the process ends
// at once on a stop request.
void RemovePendingFiles();

}  // namespace tolvane
