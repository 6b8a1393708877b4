#pragma once
// The prose of the manual page for each option. Kinds, values, defaults,
// checks and profile keys come from the option table itself; only what the
// table cannot say is written here. The generator refuses to run when an
// option has no note or a note names no option, so the two cannot drift.

#include <span>
#include <string_view>

namespace tolvane::manpage {

struct OptionNote {
    std::string_view name;         // as in the option table: "--JPG-QUALITY"
    std::string_view placeholder;  // the value's name in the synopsis; empty: by kind
    std::string_view text;         // what the option does, one or two sentences
    std::string_view checks;       // checks the table does not hold (paths), "; " between them
    std::string_view defaultText;  // replaces the default read from the settings
};

std::span<const OptionNote> OptionNotes();
const OptionNote* FindOptionNote(std::string_view name);

// Subsections of OPTIONS: each starts at the option it names.
struct OptionSection {
    std::string_view firstOption;
    std::string_view title;
    std::string_view intro;  // may be empty
};

std::span<const OptionSection> OptionSections();

}  // namespace tolvane::manpage
