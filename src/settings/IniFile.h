#pragma once
// The INI dialect shared by config.ini, profiles and language files.
//
// Reading: a file that starts with the UTF-8 byte-order mark is UTF-8, any
// other file is Latin-1. Lines end with CR, LF or CR LF. A line whose first
// non-blank character is '[' starts a group named by the text up to ']' (or
// to the end of the line); ';' starts a comment; any other line with an '='
// is a key line: the key before the first '=', the value after it, both
// without blanks and tabs at their ends. Group and key names match without
// regard to letter case; within a group the first matching key line counts,
// and of several groups with one name the first counts.
//
// Writing: UTF-8 with the byte-order mark and an empty line first, CR LF after
// every line, keys as "key = value", comments as "; text".

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvane {

struct IniEntry {
    std::string key;    // as written
    std::string value;  // trimmed
};

class IniDocument {
public:
    // Parses file contents; any bytes are accepted.
    static IniDocument Parse(std::string_view bytes);
    // False when `path` is not a regular file that can be read.
    static bool Load(const std::string& path, IniDocument& document);

    // Null when the group or the key is missing.
    const std::string* Find(std::string_view group, std::string_view key) const;
    // The key lines of a group in file order; empty when the group is missing.
    std::span<const IniEntry> Entries(std::string_view group) const;

private:
    struct Group {
        std::vector<IniEntry> entries;
        std::unordered_map<std::string, size_t> firstByKey;  // upper-cased key -> entry
    };
    const Group* FindGroup(std::string_view name) const;

    std::vector<Group> groups_;
    std::unordered_map<std::string, size_t> firstByName_;  // upper-cased name -> group
};

class IniWriter {
public:
    IniWriter();
    void Group(std::string_view name);
    // Line breaks inside a value are written as blanks, so that no value can
    // start a line of its own.
    void Key(std::string_view key, std::string_view value);
    void Comment(std::string_view text);
    const std::string& Bytes() const { return bytes_; }

private:
    void Line(std::initializer_list<std::string_view> pieces);
    std::string bytes_;
};

}  // namespace tolvane
