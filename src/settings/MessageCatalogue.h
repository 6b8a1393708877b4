#pragma once
// The texts the user sees, in named groups, each reached by group and key
// without regard to letter case. Built once from the built-in English texts;
// a language file can replace texts on top of them.
//
// A language file is an INI file (see IniFile.h) with a section per group and
// the keys of the built-in table; "\n" in a value stands for a line break and
// "\\" for a backslash. What the file lacks stays English, and a text whose
// placeholders (%s1% to %s4%) differ from the English text's is refused, so
// that no caller fills a text that has lost or gained a value. The catalogue
// has no plural forms: every text that shows a count reads "label: count"
// (or puts the count where one form fits every number), so one text serves
// every number in every language.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/BuiltInTexts.h"

namespace tolvane {

class MessageCatalogue {
public:
    MessageCatalogue() = default;
    MessageCatalogue(const MessageCatalogue& other);
    MessageCatalogue& operator=(const MessageCatalogue& other);

    // Builds from the built-in texts, then, when `languageFile` is given and
    // opens, takes the texts it has for known keys. Always true.
    bool LoadCatalogue(const std::string& languageFile = {});
    bool LoadCatalogue(std::span<const TextPair> table, const std::string& languageFile);

    // The text, or "%NO_STRING_ERROR%" when the group or key is unknown.
    std::string CatalogueText(std::string_view group, std::string_view key) const;

    // What the last load refused of its language file, one line each.
    const std::vector<std::string>& LanguageWarnings() const { return languageWarnings_; }

private:
    struct Group {
        std::string name;  // upper-cased
        uint32_t first = 1;
        uint32_t last = 0;  // below `first` when the group has no entries
        // Per character code 0..255: the first entry whose key starts with it.
        std::array<uint32_t, 256> firstByCharacter{};
    };
    struct Entry {
        std::u16string key;  // upper-cased; ordered by UTF-16 code units
        std::string keyText;
        std::string text;
    };
    void SortAndIndex(Group& group);
    void TakeLanguageFile(const std::string& languageFile);

    std::vector<Group> groups_;    // 0: no group
    std::vector<Entry> entries_;   // 0: no entry
    std::vector<std::string> languageWarnings_;
    // The group of the last lookup: consecutive lookups in one group skip the
    // group scan. Atomic so that any thread may look texts up.
    mutable std::atomic<uint32_t> remembered_{0};
};

}  // namespace tolvane
