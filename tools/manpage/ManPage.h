#pragma once
// The manual page tolvane(1), written in roff from the option table, the
// keyword tables, the format catalogue and the naming tokens the program
// itself uses.

#include <string>

namespace tolvane::manpage {

struct ManPageFacts {
    std::string programFolder;  // where the program is installed, for FILES
    std::string dataFolder;     // where its themes and samples are installed
    std::string docFolder;      // where its documents (the HTML manual) are installed
    std::string date;           // of the release, YYYY-MM-DD
};

// False, with `problem` set, when the tables and the notes disagree (an
// option without a note, a note or section naming no option).
bool BuildManPage(const ManPageFacts& facts, std::string& page, std::string& problem);

// Text made safe for roff: backslashes, hyphens of option names, leading dots.
std::string RoffEscape(std::string_view text);
// "--JPG-QUALITY" as the page shows it: "\-\-jpg\-quality".
std::string RoffOptionName(std::string_view upperName);

}  // namespace tolvane::manpage
