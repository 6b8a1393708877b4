#include "inputs/InputFileSet.h"

namespace tolvane {

bool InputFileSet::Insert(const std::string& path, const std::string& subfolder) {
    if (positions_.contains(std::string_view(path))) return false;
    files_.push_back({path, subfolder});
    positions_.insert(files_.size() - 1);
    return true;
}

bool InputFileSet::Remove(const std::string& path) {
    const auto found = positions_.find(std::string_view(path));
    if (found == positions_.end()) return false;
    const size_t at = *found;
    // The files after it move down by one place: they are taken out while
    // their places still hold their paths, and put back at the new ones.
    for (size_t n = at; n < files_.size(); ++n) positions_.erase(n);
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t n = at; n < files_.size(); ++n) positions_.insert(n);
    return true;
}

void InputFileSet::Clear() {
    files_.clear();
    positions_.clear();
}

}  // namespace tolvane
