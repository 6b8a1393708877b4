// The translator's converter: the English template, a translation's language
// file, a language file back to a translation, and the pseudo-language.
//
//   tolvane_language_tool template OUT.pot
//   tolvane_language_tool language IN.po OUT.ini
//   tolvane_language_tool po IN.ini OUT.po [LANGUAGE]
//   tolvane_language_tool pseudo OUT.ini

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "languages/Translations.h"

using namespace tolvane;
using namespace tolvane::languages;

namespace {

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return static_cast<bool>(in) || in.eof();
}

// Written beside the target and renamed, so a build never sees half a file.
bool WriteFile(const std::string& path, const std::string& bytes) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!(out << bytes) || !out.flush()) return false;
    }
    return std::rename(part.c_str(), path.c_str()) == 0;
}

int Fail(const std::string& message) {
    std::cerr << "tolvane_language_tool: " << message << "\n";
    return 1;
}

int Usage() {
    return Fail("usage: template OUT.pot | language IN.po OUT.ini | po IN.ini OUT.po [LANGUAGE] | pseudo OUT.ini");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (command == "template" && argc == 3) {
        if (!WriteFile(argv[2], PoText(TemplateFile()))) return Fail(std::string("cannot write ") + argv[2]);
        return 0;
    }
    if (command == "pseudo" && argc == 3) {
        if (!WriteFile(argv[2], PseudoLanguageFile())) return Fail(std::string("cannot write ") + argv[2]);
        return 0;
    }
    if (command == "language" && argc == 4) {
        std::string bytes, error;
        PoFile po;
        if (!ReadFile(argv[2], bytes)) return Fail(std::string("cannot read ") + argv[2]);
        if (!ParsePo(bytes, po, error)) return Fail(std::string(argv[2]) + ": " + error);
        // Missing entries stay English; the tests list them for the translator.
        for (const std::string& problem : TranslationProblems(po))
            if (!problem.ends_with(": missing")) std::cerr << argv[2] << ": " << problem << " (left English)\n";
        if (!WriteFile(argv[3], LanguageFileFromPo(po))) return Fail(std::string("cannot write ") + argv[3]);
        return 0;
    }
    if (command == "po" && (argc == 4 || argc == 5)) {
        IniDocument file;
        if (!IniDocument::Load(argv[2], file)) return Fail(std::string("cannot read ") + argv[2]);
        const std::string language = argc == 5 ? argv[4] : "";
        const std::string header = "Project-Id-Version: Tolvane\nLanguage: " + language +
                                   "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
                                   "Content-Transfer-Encoding: 8bit\n";
        if (!WriteFile(argv[3], PoText(PoFromLanguageFile(file, header)))) return Fail(std::string("cannot write ") + argv[3]);
        return 0;
    }
    return Usage();
}
