#pragma once
// Which language file the message catalogue lays over its English texts.
//
// A language is named by a code: "de", "pt_BR", "zh_CN". Its file is
// <code>.ini in a languages folder: the user's ($XDG_DATA_HOME/tolvane/
// languages/) first, so a user can add or correct a language, then the
// installed one. The setting "system" follows the environment as gettext
// does: the LANGUAGE list, then the locale of messages (LC_ALL, LC_MESSAGES,
// LANG, first one set); LANGUAGE counts only when that locale is not C or
// POSIX. Each code is tried whole, then as its language alone (de_AT, then
// de); English, which is built in, ends the search, as does the end of the
// list. "en" (or any code without a file) is English.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

inline constexpr std::string_view kSystemLanguage = "system";

struct LanguageFile {
    std::string code;
    std::string name;  // in its own language, as its file names it
    std::string path;
};

// A language file's value holds a text with its line breaks (CR LF, as the
// built-in texts have them) written "\n" and its backslashes "\\"; any
// other backslash stands for itself.
std::string LanguageFileValue(std::string_view text);
std::string LanguageFileText(std::string_view value);

// Reads one environment variable; null when unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The codes the environment asks for, best first, each as written without
// codeset and modifier ("de_AT.UTF-8@euro" -> "de_AT"). Empty for C, POSIX
// or nothing set.
std::vector<std::string> LocaleLanguages(const EnvironmentLookup& environment);

// The user's languages folder, then the installed one.
std::vector<std::string> LanguageFolders();

// The file of `code` in the first folder that has it; empty when none has
// it or the code is not one a file can be named by.
std::string FindLanguageFile(std::string_view code, const std::vector<std::string>& folders);

// The file the catalogue takes for the Language setting; empty: English.
std::string ChosenLanguageFile(std::string_view setting, const EnvironmentLookup& environment,
                               const std::vector<std::string>& folders);
std::string ChosenLanguageFile(std::string_view setting);

// Every language with a file, one per code (the user's file first), by code.
std::vector<LanguageFile> AvailableLanguages(const std::vector<std::string>& folders);

}  // namespace tolvane
