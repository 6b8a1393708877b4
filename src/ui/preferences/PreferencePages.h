#pragma once
// What the preferences window shows, as data: its pages, the areas below a
// page's first row, and one description per row naming the label, the form
// of the control, the setting it edits and the rows it governs. The window
// builds every control from these tables; nothing about a single setting is
// written twice.

#include <span>
#include <string_view>
#include <vector>

#include "settings/SettingField.h"
#include "settings/SettingValues.h"

namespace tolvane {

enum class RowForm {
    Choice,         // drop-down list of catalogue texts; stores the index
    PictureChoice,  // drop-down list of format names with a picture each
    Check,
    Text,
    Number,  // digits only, with one unit word or a stored list of units
    Slider,  // track bar and spin box over one range
    Colour,
    Palette,  // colour out of a list of colours that the user can extend
    Font,
    File,
    Date,
};

// Where a choice takes its items from.
enum class ChoiceItems {
    Keys,           // the catalogue texts of `items`
    Language,       // "System", "English" and each language file; stores "system", "en" or its code
    Themes,         // the installed themes; stores the theme's key
    InputFormats,   // stores the extension
    OutputFormats,  // stores the extension
    BitsPerPixel,   // "Auto" and the depths the format allows
};


// How a governing row acts on the rows after it.
enum class Governs { Enable, Show };

struct RowSpec {
    std::string_view label;  // catalogue key, group Preferences
    RowForm form = RowForm::Text;
    SettingField field;  // empty: shown, never stored
    ChoiceItems source = ChoiceItems::Keys;
    std::span<const std::string_view> items = {};  // choice or unit keys
    // Number: the stored unit choice. Palette: the colour list. Font: the font list.
    SettingField second = {};
    int minimum = 0;
    int maximum = 0;
    SliderScale scale = SliderScale::Plain;
    std::string_view extension = {};  // BitsPerPixel: the output format
    bool cleaned = false;             // Text and File: stored trimmed and without line breaks
    // The next `governed` rows are enabled (or shown) while this row's value
    // (checked = 1, else the selected index) equals `whenValue`.
    int governed = 0;
    int whenValue = 1;
    Governs governs = Governs::Enable;
};

// Rows in a container below a page's first row, shown while that row's value
// equals `shownWhen`.
struct AreaSpec {
    std::vector<RowSpec> rows;
    int shownWhen = 0;
    bool scrolling = false;
};

struct PageSpec {
    std::string_view key;  // catalogue key of the list item and the title
    std::vector<RowSpec> rows;
    std::vector<AreaSpec> areas;
    bool scrolling = false;  // the whole page
};

// The nine pages in list order.
// Without the update check (a distribution's build) its row only says that
// the package manager brings updates, and stores nothing.
std::vector<PageSpec> PreferencePages(bool updateCheck = true);

// The page of the output formats' own options.
inline constexpr int kOutputPage = 3;

}  // namespace tolvane
