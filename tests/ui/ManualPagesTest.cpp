#include <gtest/gtest.h>

#include <set>
#include <string>

#include "manpage/DesktopNotes.h"
#include "ui/preferences/PreferencePages.h"

namespace tolvane {
namespace {

// The manual describes each page of the Preferences, and no page that is gone.
TEST(ManualPages, EveryPreferencesPageHasItsNote) {
    std::set<std::string> pages, notes;
    for (const PageSpec& page : PreferencePages()) pages.insert(std::string(page.key));
    for (const manpage::DesktopNote& note : manpage::PreferencePageNotes()) notes.insert(std::string(note.key));
    EXPECT_EQ(pages, notes);
}

}  // namespace
}  // namespace tolvane
