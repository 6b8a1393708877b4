#pragma once
// The catalogue's texts as gettext sees them, and the program's language
// files made from translations.
//
// Each entry of the built-in table is one PO message: its context is
// "Group|Key", its msgid the English text, with the CR LF of the built-in
// texts written as a plain line break (gettext refuses CR in messages). A
// translation counts when it is not empty, not fuzzy, made for the English
// text the program has now (a changed English text waits for its translator)
// and has the English text's placeholders.

#include <string>
#include <string_view>
#include <vector>

#include "languages/PoFile.h"
#include "settings/IniFile.h"

namespace tolvane::languages {

struct CatalogueEntry {
    std::string group;
    std::string key;
    std::string english;  // as the catalogue holds it (CR LF line breaks)
    std::string Context() const { return group + "|" + key; }
};

// Every entry of the built-in table once (the first of equal keys in a group).
std::vector<CatalogueEntry> CatalogueEntries();

// The template: every entry with an empty translation.
PoFile TemplateFile();

// What keeps a translation from the language file, one line per entry:
// "Msg|Files converted: missing". Empty for a complete translation.
std::vector<std::string> TranslationProblems(const PoFile& po);

// The language file of a translation: every entry that counts.
std::string LanguageFileFromPo(const PoFile& po);
// A translation made from a language file, with `header` as its header.
PoFile PoFromLanguageFile(const IniDocument& file, std::string_view header);

// Every text 40% longer than the English, accented and bracketed, so that a
// window shows what a longer language would cut.
std::string PseudoLanguageFile();

}  // namespace tolvane::languages
