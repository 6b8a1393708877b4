#pragma once
// The files of the next conversion, each with the subfolder it was found in
// below the input folder. Keys are the paths exactly as gathered (two
// spellings of one file are two entries); the set is walked in the order the
// files were added, so numbering by `%n%` follows the gathering.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/Failure.h"

namespace tolvane {

struct InputFile {
    std::string path;
    std::string subfolder;  // relative to the input folder, ending with '/', or empty
};

class InputFileSet {
public:
    InputFileSet() = default;
    // The index refers to the set's own list.
    InputFileSet(const InputFileSet&) = delete;
    InputFileSet& operator=(const InputFileSet&) = delete;

    // False when the path is already a member.
    bool Insert(const std::string& path, const std::string& subfolder);
    // False when the path is not a member.
    bool Remove(const std::string& path);
    void Clear();

    bool Contains(const std::string& path) const { return positions_.contains(std::string_view(path)); }
    size_t Size() const { return files_.size(); }
    bool Empty() const { return files_.empty(); }

    // In the order of adding.
    std::vector<InputFile>::const_iterator begin() const { return files_.begin(); }
    std::vector<InputFile>::const_iterator end() const { return files_.end(); }
    const InputFile& operator[](size_t n) const { return files_[n]; }

    // Called on the gathering thread for every file added. The desktop uses it
    // to show the file; it must not touch the set.
    std::function<void(const std::string& path)> onFileAdded;
    // Called on the gathering thread for a path left out that was named (an
    // input given as a file, a line of a list, `where` then "list.txt:3")
    // and for any path the system cannot take because it is too long. A
    // file named twice is no refusal.
    std::function<void(const std::string& path, const Failure& why, const std::string& where)> onRefused;

private:
    // Positions in `files_`, hashed and compared by their paths, so that a
    // path is held once however large the set grows.
    struct ByPath {
        using is_transparent = void;
        const std::vector<InputFile>* files;
        std::string_view Path(size_t n) const { return (*files)[n].path; }
        static std::string_view Path(std::string_view path) { return path; }
        size_t operator()(auto key) const { return std::hash<std::string_view>{}(Path(key)); }
        bool operator()(auto a, auto b) const { return Path(a) == Path(b); }
    };

    std::vector<InputFile> files_;
    std::unordered_set<size_t, ByPath, ByPath> positions_{0, ByPath{&files_}, ByPath{&files_}};
};

}  // namespace tolvane
