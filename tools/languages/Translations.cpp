/*
 * Builds the PO side of the catalogue from the built-in English table and turns PO translations
 * back into language files. CatalogueEntries sets the keys and order: the template, the problem
 * list, the language file and the pseudo-language all walk it. So output follows table order, and
 * PO messages whose context the table lacks are ignored. PO strings use LF line breaks and
 * catalogue values use CR LF, converted by PoString and CatalogueString. A translation reaches a
 * language file only when Problem finds nothing against it.
 */
#include "languages/Translations.h"

#include <cmath>
#include <map>
#include <set>

#include "platform/Text.h"
#include "settings/BuiltInTexts.h"
#include "settings/LanguageFiles.h"
#include "settings/Placeholders.h"

namespace tolvane::languages {

namespace {

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    // Replaces every occurrence, resuming the search after the inserted text so that a replacement
    // containing `from` is not replaced again. For example, "a\nb" with \n to \r\n gives "a\r\nb",
    // and the next search starts at 3.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string PoString(std::string_view text) { return Replaced(std::string(text), "\r\n", "\n"); }
// Reduces to LF first, so a text that already holds CR LF does not end up with CR CR LF.
std::string CatalogueString(std::string_view text) { return Replaced(PoString(text), "\n", "\r\n"); }

// The translations of a PO file by context.
std::map<std::string, const PoEntry*> ByContext(const PoFile& po) {
    std::map<std::string, const PoEntry*> entries;
    // emplace keeps the first of equal contexts. The pointers point into po.entries and hold only
    // while `po` lives unchanged.
    for (const PoEntry& entry : po.entries) entries.emplace(entry.context, &entry);
    return entries;
}

// Why the translation of `entry` does not count; empty when it does.
std::string Problem(const CatalogueEntry& entry, const PoEntry* translated) {
    // The checks run in this order, so each entry reports a single reason: the first that applies.
    if (!translated || translated->text.empty()) return "missing";
    if (translated->fuzzy) return "fuzzy";
    // Compared in the LF form, so line breaks alone never make a mismatch.
    if (translated->id != PoString(entry.english)) return "made for another English text";
    if (PlaceholderCounts(translated->text) != PlaceholderCounts(entry.english))
        return "its placeholders differ from the English text's";
    return {};
}

// Latin letters with marks, so that the pseudo-language reads and shows
// that a window takes texts beyond ASCII.
constexpr std::string_view kAccented[26] = {"à", "ƀ", "ç", "ð", "é", "ƒ", "ĝ", "ĥ", "î", "ĵ", "ķ", "ļ", "ɱ",
                                            "ñ", "ö", "þ", "ǫ", "ŕ", "š", "ţ", "û", "ṽ", "ŵ", "ẋ", "ý", "ž"};

}  // namespace

std::vector<CatalogueEntry> CatalogueEntries() {
    std::vector<CatalogueEntry> entries;
    std::set<std::string> seen;
    std::string group;
    for (const TextPair& pair : BuiltInTexts()) {
        // Markers match in any case. _END_ stops the table, and a _GROUP_ row names the group of
        // the rows after it; rows before the first one have an empty group.
        const std::string marker = UpperCaseUtf8(pair.first);
        if (marker == "_END_") break;
        if (marker == "_GROUP_") {
            group = pair.second;
            continue;
        }
        // Duplicates are found on group and key together, in any case, and the first is kept.
        if (seen.insert(UpperCaseUtf8(group) + "|" + marker).second)
            entries.push_back({group, std::string(pair.first), std::string(pair.second)});
    }
    return entries;
}

PoFile TemplateFile() {
    PoFile po;
    po.headerComment = "The texts of Tolvane, made from the program's built-in English texts.\n"
                       "Each message's context is the catalogue's group and key.\n";
    po.header = "Project-Id-Version: Tolvane\n"
                "Report-Msgid-Bugs-To: \n"
                "Language: \n"
                "MIME-Version: 1.0\n"
                "Content-Type: text/plain; charset=UTF-8\n"
                "Content-Transfer-Encoding: 8bit\n";
    for (const CatalogueEntry& entry : CatalogueEntries())
        po.entries.push_back({entry.Context(), PoString(entry.english), "", false, 0});
    return po;
}

std::vector<std::string> TranslationProblems(const PoFile& po) {
    const auto translated = ByContext(po);
    std::vector<std::string> problems;
    for (const CatalogueEntry& entry : CatalogueEntries()) {
        const auto found = translated.find(entry.Context());
        const std::string problem = Problem(entry, found == translated.end() ? nullptr : found->second);
        // Each problem is prefixed with its context, in catalogue order.
        if (!problem.empty()) problems.push_back(entry.Context() + ": " + problem);
    }
    return problems;
}

std::string LanguageFileFromPo(const PoFile& po) {
    const auto translated = ByContext(po);
    IniWriter writer;
    writer.Comment("Made from a translation (.po) by the program's language tool; edit the translation instead.");
    std::string group;
    for (const CatalogueEntry& entry : CatalogueEntries()) {
        const auto found = translated.find(entry.Context());
        // Entries that are missing or have a problem are left out of the file.
        if (found == translated.end() || !Problem(entry, found->second).empty()) continue;
        // A group heading is written each time the group differs from the previous entry's.
        if (entry.group != group) writer.Group(group = entry.group);
        // Turned back to CR LF before LanguageFileValue encodes it.
        writer.Key(entry.key, LanguageFileValue(CatalogueString(found->second->text)));
    }
    return writer.Bytes();
}

PoFile PoFromLanguageFile(const IniDocument& file, std::string_view header) {
    PoFile po = TemplateFile();
    po.header = header;
    for (PoEntry& entry : po.entries) {
        const size_t bar = entry.context.find('|');
        // The context is split at its first bar into group and key. Entries the file lacks keep
        // their empty translation.
        if (const std::string* value = file.Find(entry.context.substr(0, bar), entry.context.substr(bar + 1)))
            entry.text = PoString(LanguageFileText(*value));
    }
    return po;
}

std::string PseudoLanguageFile() {
    IniWriter writer;
    writer.Comment("Every text 40% longer than the English one, to show what a window would cut.");
    std::string group;
    for (const CatalogueEntry& entry : CatalogueEntries()) {
        if (entry.group != group) writer.Group(group = entry.group);
        const std::string& english = entry.english;
        std::string text = "[";
        size_t letters = 0;
        for (size_t i = 0; i < english.size(); ++i) {
            const char c = english[i];
            // A run of "%s", any byte and "%" is copied whole and counts as one letter. Every
            // other byte counts as one, so a multi-byte UTF-8 character counts once per byte.
            if (english.compare(i, 2, "%s") == 0 && i + 3 < english.size() && english[i + 3] == '%') {
                text += english.substr(i, 4);  // a placeholder stays as it is
                i += 3;
            } else if (c >= 'a' && c <= 'z') {
                text += kAccented[c - 'a'];
            } else if (c >= 'A' && c <= 'Z') {
                text += UpperCaseUtf8(kAccented[c - 'A']);
            } else {
                text += c;
            }
            ++letters;
        }
        const size_t wanted = static_cast<size_t>(std::ceil(letters * 1.4));
        // Pads until the letters plus both brackets reach ceil(1.4 × letters), alternating "·" on
        // even n and "~" on odd n. For "Cancel", 6 letters give 9, so one "·" at n = 8 makes
        // "[Çàñçéļ·]". "Open" gets ceil(5.6) = 6 and no padding.
        for (size_t n = letters + 2; n < wanted; ++n) text += n % 2 ? "~" : "·";
        text += "]";
        // In the Language group, Name becomes "Pseudo" and every other key ",".
        if (entry.group == "Language") text = entry.key == "Name" ? "Pseudo" : ",";
        writer.Key(entry.key, LanguageFileValue(text));
    }
    return writer.Bytes();
}

}  // namespace tolvane::languages
