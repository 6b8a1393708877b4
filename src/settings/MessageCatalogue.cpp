/*
 * Holds the user-visible texts in one flat entry array, cut into groups by index ranges; slot 0 of
 * both arrays means none. LoadCatalogue fills it from a table in which "_GROUP_" markers start
 * groups, sorts each group by key, indexes it by first character and then lays a language file
 * over the texts. CatalogueText finds the group by name, remembering it, and scans the sorted keys
 * from that index.
 */
#include "settings/MessageCatalogue.h"

#include <algorithm>

#include "platform/Text.h"
#include "settings/IniFile.h"
#include "settings/LanguageFiles.h"
#include "settings/Placeholders.h"

namespace tolvane {

namespace {

constexpr const char* kNoString = "%NO_STRING_ERROR%";
constexpr char16_t kSeparator = u'\x01';  // sorts below every character of a key

}  // namespace

// The atomic member cannot be copied, so both copy operations are written out and copy its current
// value.
MessageCatalogue::MessageCatalogue(const MessageCatalogue& other)
    : groups_(other.groups_), entries_(other.entries_), languageWarnings_(other.languageWarnings_),
      remembered_(other.remembered_.load()) {}

MessageCatalogue& MessageCatalogue::operator=(const MessageCatalogue& other) {
    groups_ = other.groups_;
    entries_ = other.entries_;
    languageWarnings_ = other.languageWarnings_;
    remembered_ = other.remembered_.load();
    return *this;
}

bool MessageCatalogue::LoadCatalogue(const std::string& languageFile) {
    return LoadCatalogue(BuiltInTexts(), languageFile);
}

bool MessageCatalogue::LoadCatalogue(std::span<const TextPair> table, const std::string& languageFile) {
    groups_.assign(1, Group{});
    entries_.assign(1, Entry{});
    languageWarnings_.clear();
    remembered_ = 0;
    for (const TextPair& pair : table) {
        const std::string marker = UpperCaseUtf8(pair.first);
        if (marker == "_END_") break;
        if (marker == "_GROUP_") {
            // Closes the group open so far at the last entry added; entries before the first
            // marker fall to group 0.
            groups_.back().last = static_cast<uint32_t>(entries_.size() - 1);
            Group group;
            group.name = UpperCaseUtf8(pair.second);
            group.first = static_cast<uint32_t>(entries_.size());
            groups_.push_back(std::move(group));
            continue;
        }
        const std::string key = UpperCaseUtf8(pair.first);
        entries_.push_back({Utf16FromUtf8(key), key, std::string(pair.second)});
    }
    groups_.back().last = static_cast<uint32_t>(entries_.size() - 1);
    groups_.front() = Group{};  // entries before the first group belong to none
    for (size_t g = 1; g < groups_.size(); ++g) SortAndIndex(groups_[g]);
    if (!languageFile.empty()) TakeLanguageFile(languageFile);
    return true;
}

void MessageCatalogue::SortAndIndex(Group& group) {
    if (group.first > group.last) return;
    const auto begin = entries_.begin() + group.first;
    const auto end = entries_.begin() + group.last + 1;
    // Ordered as the key, a separator and the text joined into one UTF-16
    // string: a key that is a prefix of another comes first, and equal keys
    // are ordered by their texts.
    std::stable_sort(begin, end, [](const Entry& a, const Entry& b) {
        if (a.key != b.key) return (a.key + kSeparator) < (b.key + kSeparator);
        // Equal keys fall back to their texts, so among duplicates the one with the lowest text is
        // found.
        return Utf16FromUtf8(a.text) < Utf16FromUtf8(b.text);
    });
    char16_t previous = 0;
    for (uint32_t i = group.first; i <= group.last; ++i) {
        const std::u16string& key = entries_[i].key;
        // The index records where each first code unit starts; keys starting above 255 are not
        // indexed and cannot be found.
        const char16_t code = key.empty() ? 0 : key.front();
        if (code != previous) {
            if (code < group.firstByCharacter.size()) group.firstByCharacter[code] = i;
            previous = code;
        }
    }
}

void MessageCatalogue::TakeLanguageFile(const std::string& languageFile) {
    IniDocument ini;
    if (!IniDocument::Load(languageFile, ini)) return;
    for (size_t g = 1; g < groups_.size(); ++g) {
        for (uint32_t i = groups_[g].first; i <= groups_[g].last; ++i) {
            // Only keys of the built-in table are looked up, so keys the file adds are ignored;
            // Find matches group and key without regard to case.
            const std::string* value = ini.Find(groups_[g].name, entries_[i].keyText);
            if (!value) continue;
            std::string text = LanguageFileText(*value);
            // Placeholder counts must be equal: an English "%s1% of %s2%" refuses a translation
            // that uses only %s1%.
            if (PlaceholderCounts(text) != PlaceholderCounts(entries_[i].text)) {
                languageWarnings_.push_back(languageFile + ": [" + groups_[g].name + "] " + entries_[i].keyText +
                                            ": refused, its placeholders differ from the English text's");
                continue;
            }
            entries_[i].text = std::move(text);
        }
    }
}

std::string MessageCatalogue::CatalogueText(std::string_view groupName, std::string_view keyName) const {
    const std::string name = UpperCaseUtf8(groupName);
    const std::u16string key = Utf16FromUtf8(UpperCaseUtf8(keyName));

    // Relaxed order is enough because the remembered index is only a hint, checked against the
    // group name before use.
    uint32_t g = remembered_.load(std::memory_order_relaxed);
    if (g >= groups_.size() || groups_[g].name != name) {
        g = 0;
        for (uint32_t candidate = 1; candidate < groups_.size(); ++candidate) {
            if (groups_[candidate].name == name) {
                g = candidate;
                break;
            }
        }
        remembered_.store(g, std::memory_order_relaxed);
    }
    if (g == 0) return kNoString;

    const Group& group = groups_[g];
    const char16_t code = key.empty() ? 0 : key.front();
    if (code >= group.firstByCharacter.size()) return kNoString;
    // The scan starts at the first key with the same first character and stops at a larger key; an
    // index of 0 means no key starts with it. "OPEN" among "OK", "OPEN" passes "OK", then matches.
    for (uint32_t i = group.firstByCharacter[code]; i != 0 && i <= group.last; ++i) {
        const std::u16string& entryKey = entries_[i].key;
        if (key == entryKey) return entries_[i].text;
        if (key < entryKey) break;
    }
    return kNoString;
}

}  // namespace tolvane
