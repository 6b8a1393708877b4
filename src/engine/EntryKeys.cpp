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
    const std::filesystem::path given(path);
    const std::string parent = given.parent_path().string();
    auto found = folders_.find(parent);
    if (found == folders_.end()) found = folders_.emplace(parent, Resolve(given.parent_path())).first;
    return (found->second / given.filename()).string();
}

}  // namespace tolvane
