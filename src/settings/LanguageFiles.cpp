/*
 * Chooses the language file that the message catalogue lays over its English texts, and lists the
 * languages that have one. LocaleLanguages turns the environment into codes, best first;
 * ChosenLanguageFile tries them through FindLanguageFile over the folders LanguageFolders gives,
 * and AvailableLanguages scans the same folders. LanguageFileValue and LanguageFileText convert
 * texts to and from their escaped form in files.
 */
#include "settings/LanguageFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/Paths.h"
#include "settings/IniFile.h"

namespace tolvane {

namespace {

// Letters, digits and underscores, starting with a letter: nothing that
// could lead a path elsewhere.
bool IsLanguageCode(std::string_view code) {
    // At most 16 characters; "pt_BR" passes, while "../x" and "1de" fail.
    if (code.empty() || code.size() > 16 || !std::isalpha(static_cast<unsigned char>(code.front()))) return false;
    return std::all_of(code.begin(), code.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// "de_AT.UTF-8@euro" -> "de_AT".
std::string_view WithoutCodeset(std::string_view locale) { return locale.substr(0, locale.find_first_of(".@")); }

bool IsEnglish(std::string_view code) { return code == "en"; }

}  // namespace

std::string LanguageFileValue(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Each backslash is doubled; CR LF and a lone LF both become "\n", while a lone CR is
        // kept.
        if (text[i] == '\\') value += "\\\\";
        else if (text.substr(i, 2) == "\r\n") value += "\\n", ++i;
        else if (text[i] == '\n') value += "\\n";
        else value += text[i];
    }
    return value;
}

std::string LanguageFileText(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // Only "\n" and "\\" are escapes, and "\n" comes back as CR LF, so a lone LF in a text
        // returns as CR LF.
        if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == '\\')) {
            text += value[++i] == 'n' ? "\r\n" : "\\";
            continue;
        }
        text += value[i];
    }
    return text;
}

std::vector<std::string> LocaleLanguages(const EnvironmentLookup& environment) {
    std::string_view locale;
    // The first variable set to a non-empty value wins, so LC_ALL="" falls through to LC_MESSAGES.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment(variable);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    const std::string_view base = WithoutCodeset(locale);
    // LANGUAGE is ignored under C, POSIX or no locale, so LANGUAGE=de with LANG=C gives English.
    if (base.empty() || base == "C" || base == "POSIX") return {};
    std::vector<std::string> codes;
    if (const char* list = environment("LANGUAGE"); list && *list) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            const std::string_view code = WithoutCodeset(rest.substr(0, colon));
            if (!code.empty()) codes.emplace_back(code);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // The locale comes last: LANGUAGE="fr:de" with LANG=it_IT gives fr, de, it_IT.
    codes.emplace_back(base);
    return codes;
}

std::vector<std::string> LanguageFolders() {
    std::vector<std::string> folders;
    if (const std::string user = UserDataFolder(); !user.empty()) folders.push_back(user + "tolvane/languages/");
    folders.push_back(ProgramDataFolder() + "languages/");
    return folders;
}

std::string FindLanguageFile(std::string_view code, const std::vector<std::string>& folders) {
    if (!IsLanguageCode(code)) return {};
    for (const std::string& folder : folders) {
        const std::string path = folder + std::string(code) + ".ini";
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return {};
}

std::string ChosenLanguageFile(std::string_view setting, const EnvironmentLookup& environment,
                               const std::vector<std::string>& folders) {
    // A set language is never looked up through the environment: "en" is English without a file
    // lookup, and any other code needs its own file.
    if (setting != kSystemLanguage) return IsEnglish(setting) ? std::string() : FindLanguageFile(setting, folders);
    for (const std::string& code : LocaleLanguages(environment)) {
        const std::string_view language = std::string_view(code).substr(0, code.find('_'));
        // de_AT is tried as de_AT, then as de; reaching "en" stops the search, so LANGUAGE="fr:en"
        // with no French file ends in English even if a German file exists.
        for (const std::string_view candidate : {std::string_view(code), language}) {
            if (IsEnglish(candidate)) return {};
            if (std::string path = FindLanguageFile(candidate, folders); !path.empty()) return path;
        }
    }
    return {};
}

std::string ChosenLanguageFile(std::string_view setting) {
    return ChosenLanguageFile(setting, [](const char* name) { return std::getenv(name); }, LanguageFolders());
}

std::vector<LanguageFile> AvailableLanguages(const std::vector<std::string>& folders) {
    std::map<std::string, LanguageFile> byCode;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            const std::filesystem::path& path = item.path();
            const std::string code = path.stem().string();
            // A code already taken from an earlier folder is skipped, so the user's folder wins.
            if (path.extension() != ".ini" || IsEnglish(code) || !IsLanguageCode(code) || byCode.contains(code))
                continue;
            IniDocument file;
            if (!item.is_regular_file(error) || !IniDocument::Load(path.string(), file)) continue;
            const std::string* name = file.Find("Language", "Name");
            // The file's [Language] Name is shown when present and non-empty; otherwise the code
            // stands in.
            byCode[code] = {code, name && !name->empty() ? *name : code, path.string()};
        }
    }
    std::vector<LanguageFile> languages;
    for (auto& [code, language] : byCode) languages.push_back(std::move(language));
    return languages;
}

}  // namespace tolvane
