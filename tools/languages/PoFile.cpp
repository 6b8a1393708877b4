/*
 * Reads and writes the PO subset the header describes. ParsePo walks the text line by line,
 * keeping one open entry and a pointer to the string that quoted continuation lines extend. A
 * blank line, a flag line after a msgid, or a new msgctxt or msgid closes the open entry. The
 * first entry with an empty msgid and context becomes the header, and plain comments above it
 * become the header comment. PoText writes the same shape back: header comment, header, then each
 * entry after a blank line.
 */
#include "languages/PoFile.h"

namespace tolvane::languages {

namespace {

// Appends the decoded text rather than assigning it, so that continuation lines can build one
// string. Returns false unless the view starts and ends with a double quote, so a lone quote fails
// too. Only n, t and r after a backslash become control characters, and a backslash at the very
// end is kept as it is.
bool Unquote(std::string_view quoted, std::string& text) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
    quoted = quoted.substr(1, quoted.size() - 2);
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != '\\' || i + 1 == quoted.size()) {
            text += quoted[i];
            continue;
        }
        switch (const char c = quoted[++i]) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case 'r': text += '\r'; break;
            default: text += c;  // \" and \\ and any other character
        }
    }
    return true;
}

// Escapes quotes, backslashes, line breaks and tabs; every other byte, CR included, is copied
// unchanged.
std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\', quoted += c;
        else if (c == '\n') quoted += "\\n";
        else if (c == '\t') quoted += "\\t";
        else quoted += c;
    }
    return quoted + '"';
}

// One keyword's string: on one line, or as "" and one line per line break.
void WriteString(std::string& out, std::string_view keyword, std::string_view text) {
    out += keyword;
    out += ' ';
    const size_t lineBreak = text.find('\n');
    // Only the first line break is looked at. "a\n" stays on one line, while "a\nb" becomes msgid
    // "" followed by "a\n" and "b", each break ending its own line.
    if (lineBreak == std::string_view::npos || lineBreak + 1 == text.size()) {
        out += Quote(text) + "\n";
        return;
    }
    out += "\"\"\n";
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const size_t length = end == std::string_view::npos ? text.size() : end + 1;
        out += Quote(text.substr(0, length)) + "\n";
        text.remove_prefix(length);
    }
}

// A trailing CR is cut as well, so files with CR LF line ends parse like LF ones.
std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

bool ParsePo(std::string_view bytes, PoFile& file, std::string& error) {
    // Cleared first, so after a failure `file` holds what was read up to the bad line.
    file = {};
    PoEntry entry;
    bool started = false;   // the entry has a msgid
    bool headerDone = false;
    std::string* target = nullptr;  // the string continuation lines extend
    std::string flags;
    int number = 0;
    // Closes the open entry only if it has a msgid. The first such entry, if its msgid and context
    // are empty, is the header and any later one goes to entries. A msgctxt with no msgid after it
    // is dropped here.
    const auto finish = [&] {
        if (started) {
            if (!headerDone && entry.id.empty() && entry.context.empty()) file.header = entry.text;
            else file.entries.push_back(entry);
            headerDone = true;
        }
        entry = {};
        started = false;
        target = nullptr;
        flags.clear();
    };
    const auto fail = [&](std::string_view what) {
        error = "line " + std::to_string(number) + ": " + std::string(what);
        return false;
    };
    while (!bytes.empty()) {
        ++number;
        const size_t end = bytes.find('\n');
        const std::string_view line = Trimmed(bytes.substr(0, end));
        // Without a final line break, the last line is the rest of the text.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.empty()) {
            finish();
            continue;
        }
        if (line.starts_with("#~")) continue;
        if (line.starts_with("#,")) {
            // Flags belong to the entry that follows, so a flag line met after a msgid closes the
            // entry before it.
            if (started) finish();
            entry.fuzzy = entry.fuzzy || line.find("fuzzy") != std::string_view::npos;
            continue;
        }
        if (line.front() == '#') {
            // Only "# " comments and bare "#" lines before the header are kept; "#.", "#:" and the
            // like are skipped.
            if (!headerDone && !started && (line.starts_with("# ") || line == "#"))
                file.headerComment += std::string(line.substr(line.size() > 1 ? 2 : 1)) + "\n";
            continue;
        }
        if (line.front() == '"') {
            // Fails when no keyword's string is open, as after a blank line or a plural keyword.
            if (!target || !Unquote(line, *target)) return fail("a string where none continues");
            continue;
        }
        // A keyword needs a space or tab and its quoted string on the same line.
        const size_t blank = line.find_first_of(" \t");
        if (blank == std::string_view::npos) return fail("a keyword without its string");
        const std::string_view keyword = line.substr(0, blank);
        const std::string_view value = Trimmed(line.substr(blank));
        if (keyword == "msgctxt") {
            if (started) finish();
            target = &entry.context;
        } else if (keyword == "msgid") {
            if (started) finish();
            started = true;
            entry.line = number;
            target = &entry.id;
        } else if (keyword == "msgstr" || keyword == "msgstr[0]") {
            // msgstr[0] is read as the singular msgstr.
            if (!started) return fail("msgstr without msgid");
            target = &entry.text;
        } else if (keyword == "msgid_plural" || keyword.starts_with("msgstr[")) {
            target = nullptr;  // other plural forms: not used by the catalogue
            continue;
        } else {
            return fail("unknown keyword " + std::string(keyword));
        }
        // Cleared because Unquote appends, so a repeated keyword replaces its earlier string.
        target->clear();
        if (!Unquote(value, *target)) return fail("a string not in double quotes");
    }
    // The last entry needs no blank line after it.
    finish();
    return true;
}

// The header goes out as msgid "" with the header as its msgstr. Every entry's msgctxt is written
// even when it is empty, and entry line numbers are not written.
std::string PoText(const PoFile& file) {
    std::string out;
    std::string_view comment = file.headerComment;
    while (!comment.empty()) {
        const size_t end = comment.find('\n');
        const std::string_view line = comment.substr(0, end);
        // Empty comment lines become a bare "#", which ParsePo reads back as an empty line.
        out += line.empty() ? "#\n" : "# " + std::string(line) + "\n";
        comment.remove_prefix(end == std::string_view::npos ? comment.size() : end + 1);
    }
    WriteString(out, "msgid", "");
    WriteString(out, "msgstr", file.header);
    for (const PoEntry& entry : file.entries) {
        out += "\n";
        if (entry.fuzzy) out += "#, fuzzy\n";
        WriteString(out, "msgctxt", entry.context);
        WriteString(out, "msgid", entry.id);
        WriteString(out, "msgstr", entry.text);
    }
    return out;
}

}  // namespace tolvane::languages
