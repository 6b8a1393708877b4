/*
 * Reads and writes the INI dialect set out in the header. Load reads a whole regular file and
 * hands it to Parse, which converts it to UTF-8, splits it into lines and records each group's key
 * lines. Maps from upper-cased names to the first group and the first key line serve Find and
 * Entries. IniWriter builds a whole file in memory, one CR LF line at a time.
 */
#include "settings/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/Text.h"

namespace tolvane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole of a regular file; FIFOs, devices and folders are refused so that
// reading can neither block nor run forever.
bool ReadRegularFile(const std::string& path, std::string& bytes) {
    if (path.empty()) return false;
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; fstat then checks this
    // descriptor, not the path.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info{};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        try {
            bytes.clear();
            // The size only sets the first allocation; a size too large to allocate ends in
            // bad_alloc, which is taken as a failed read.
            bytes.reserve(static_cast<size_t>(info.st_size));
            char buffer[65536];
            for (;;) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n == 0) break;
                if (n < 0) {
                    // A read cut short by a signal is retried.
                    if (errno == EINTR) continue;
                    ok = false;
                    break;
                }
                bytes.append(buffer, static_cast<size_t>(n));
            }
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    close(fd);
    return ok;
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
    std::string converted;
    // Only a file with the mark is read as UTF-8; any other file has each byte converted from
    // Latin-1, UTF-8 text included.
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    } else {
        converted = Utf8FromLatin1(bytes);
        bytes = converted;
    }

    IniDocument document;
    Group* current = nullptr;  // key lines before the first group belong to none
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = Trim(bytes.substr(at, end - at));
        at = end;
        // Takes CR LF as one break: "a\r\nb" is two lines, while "a\n\rb" has an empty line
        // between them.
        if (at < bytes.size() && bytes[at++] == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;

        // A ';' counts only as a line's first non-blank character; later in a line it stays part
        // of the value.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            // The name runs to the first ']' or the line's end and is then trimmed: "[ Main ] x"
            // names "Main".
            name = Trim(name.substr(0, name.find(']')));
            const auto [slot, added] = document.firstByName_.emplace(UpperCaseUtf8(name), document.groups_.size());
            if (added) {
                document.groups_.emplace_back();
                current = &document.groups_.back();
            } else {
                current = nullptr;  // a repeated group: its lines are never looked at
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || current == nullptr) continue;
        IniEntry entry{std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1)))};
        // emplace keeps the earliest index of a repeated key, so Find answers the first line while
        // Entries lists them all.
        current->firstByKey.emplace(UpperCaseUtf8(entry.key), current->entries.size());
        current->entries.push_back(std::move(entry));
    }
    return document;
}

bool IniDocument::Load(const std::string& path, IniDocument& document) {
    std::string bytes;
    if (!ReadRegularFile(path, bytes)) return false;
    try {
        document = Parse(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const IniDocument::Group* IniDocument::FindGroup(std::string_view name) const {
    const auto found = firstByName_.find(UpperCaseUtf8(name));
    return found == firstByName_.end() ? nullptr : &groups_[found->second];
}

const std::string* IniDocument::Find(std::string_view group, std::string_view key) const {
    const Group* found = FindGroup(group);
    if (found == nullptr) return nullptr;
    const auto entry = found->firstByKey.find(UpperCaseUtf8(key));
    return entry == found->firstByKey.end() ? nullptr : &found->entries[entry->second].value;
}

std::span<const IniEntry> IniDocument::Entries(std::string_view group) const {
    const Group* found = FindGroup(group);
    return found == nullptr ? std::span<const IniEntry>() : std::span<const IniEntry>(found->entries);
}

IniWriter::IniWriter() {
    bytes_ = kByteOrderMark;
    Line({});
}

void IniWriter::Group(std::string_view name) { Line({"[", name, "]"}); }

void IniWriter::Key(std::string_view key, std::string_view value) {
    const size_t start = bytes_.size();
    Line({key, " = ", value});
    // The bound i + 2 spares this line's own CR LF; each earlier CR or LF, in key or value,
    // becomes a blank: value "a\nb" is written "k = a b".
    for (size_t i = start; i + 2 < bytes_.size(); ++i)
        if (bytes_[i] == '\r' || bytes_[i] == '\n') bytes_[i] = ' ';
}

void IniWriter::Comment(std::string_view text) { Line({"; ", text}); }

void IniWriter::Line(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) bytes_ += piece;
    bytes_ += "\r\n";
}

}  // namespace tolvane
