#pragma once
#include <filesystem>
#include <string>
#include <unordered_map>

namespace tolvane {

// The directory entry a path names: its folder resolved, its name as given.
// Renaming onto a path replaces exactly this entry, so two paths are the
// same output (or an output and an input are the same file) when their
// entries are equal. Folders are resolved once: most files share a few, and
// resolving walks every component.
class EntryKeys {
public:
    std::string Of(const std::string& path);

private:
    const std::string& Prefix(const std::string& folder);

    // By the folder as given: the resolved folder, with the separator a name
    // is appended after.
    std::unordered_map<std::string, std::string> folders_;
};

}  // namespace tolvane
