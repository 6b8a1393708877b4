#include "engine/EntryKeys.h"

namespace tolvane {

namespace {
std::filesystem::path Resolve(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    return error ? folder.lexically_normal() : resolved;
}
}  // namespace

std::string EntryKeys::Of(const std::string& path) {
    // A plain "folder/name" is split by hand: a run may ask for a million of
    // them. Anything else (no folder, the root, doubled separators, dot
    // names) takes the library's rules.
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos ? std::string_view() : std::string_view(path).substr(slash + 1);
    if (slash == std::string::npos || slash == 0 || path[slash - 1] == '/' || name.empty() || name == "." ||
        name == "..") {
        const std::filesystem::path given(path);
        return (std::filesystem::path(Prefix(given.parent_path().string())) / given.filename()).string();
    }
    std::string entry = Prefix(path.substr(0, slash));
    entry += name;
    return entry;
}

const std::string& EntryKeys::Prefix(const std::string& folder) {
    auto found = folders_.find(folder);
    if (found == folders_.end()) found = folders_.emplace(folder, (Resolve(folder) / "").string()).first;
    return found->second;
}

}  // namespace tolvane
