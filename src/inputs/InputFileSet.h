#pragma once
// The files of the next conversion, each with the subfolder it was found in
// below the input folder. Keys are the paths exactly as gathered (two
// spellings of one file are two entries); the set is walked in the order the
// files were added, so numbering by `%n%` follows the gathering.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tolvane {

struct InputFile {
    std::string path;
    std::string subfolder;  // relative to the input folder, ending with '/', or empty
};

class InputFileSet {
public:
    // False when the path is already a member.
    bool Insert(const std::string& path, const std::string& subfolder);
    // False when the path is not a member.
    bool Remove(const std::string& path);
    void Clear();

    bool Contains(const std::string& path) const { return positions_.contains(path); }
    size_t Size() const { return files_.size(); }
    bool Empty() const { return files_.empty(); }

    // In the order of adding.
    std::vector<InputFile>::const_iterator begin() const { return files_.begin(); }
    std::vector<InputFile>::const_iterator end() const { return files_.end(); }
    const InputFile& operator[](size_t n) const { return files_[n]; }

    // Called on the gathering thread for every file added. The desktop uses it
    // to show the file; it must not touch the set.
    std::function<void(const std::string& path)> onFileAdded;
    // Called on the gathering thread for a path the system cannot take
    // because it is too long, and which is therefore left out.
    std::function<void(const std::string& path)> onPathTooLong;

private:
    std::vector<InputFile> files_;
    std::unordered_map<std::string, size_t> positions_;
};

}  // namespace tolvane
