#pragma once
// What the manual says of the desktop window: one note per area of the main
// window and one per page of the Preferences, short. The page keys are those
// of the Preferences (ui/preferences/PreferencePages.cpp); a desktop test
// checks that every page has its note.

#include <span>
#include <string_view>

namespace tolvane::manpage {

struct DesktopNote {
    std::string_view key;      // a Preferences page key; empty for a main window area
    std::string_view heading;  // as the window names it
    std::string_view text;
};

std::span<const DesktopNote> MainWindowNotes();
std::span<const DesktopNote> PreferencePageNotes();

}  // namespace tolvane::manpage
