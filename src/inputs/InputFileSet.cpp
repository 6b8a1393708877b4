#include "inputs/InputFileSet.h"

namespace tolvane {

bool InputFileSet::Insert(const std::string& path, const std::string& subfolder) {
    if (!positions_.try_emplace(path, files_.size()).second) return false;
    files_.push_back({path, subfolder});
    return true;
}

bool InputFileSet::Remove(const std::string& path) {
    const auto found = positions_.find(path);
    if (found == positions_.end()) return false;
    const size_t at = found->second;
    positions_.erase(found);
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t n = at; n < files_.size(); ++n) positions_[files_[n].path] = n;
    return true;
}

void InputFileSet::Clear() {
    files_.clear();
    positions_.clear();
}

}  // namespace tolvane
