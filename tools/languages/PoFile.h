#pragma once
// The part of the gettext PO format that translators' tools write: comments,
// flags, msgctxt, msgid, msgstr, strings continued over several lines, and
// obsolete entries (#~), which are skipped. Plural entries are read with
// their first form only; the catalogue has none.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::languages {

struct PoEntry {
    std::string context;
    std::string id;
    std::string text;
    bool fuzzy = false;
    int line = 0;  // of its msgid, for messages
};

struct PoFile {
    std::string headerComment;  // the "# ..." lines above the header, without "# "
    std::string header;         // the header entry's msgstr
    std::vector<PoEntry> entries;
};

// False with `error` ("line N: ...") when the text is not a PO file.
bool ParsePo(std::string_view bytes, PoFile& file, std::string& error);
std::string PoText(const PoFile& file);

}  // namespace tolvane::languages
