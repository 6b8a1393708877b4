/*
 * Holds the manual's text about the desktop window as two constant tables, one for the areas of
 * the main window and one for the pages of the Preferences. Both are handed out as spans over
 * static arrays, so callers read the text in place without copying it. The manual writer prints
 * each entry as a tagged paragraph, showing heading and text and never the key. Main-window rows
 * leave the key empty. The Preferences rows carry the page keys that a desktop test matches
 * against the Preferences, so renaming a page there means renaming its key here.
 */
#include "manpage/DesktopNotes.h"

namespace tolvane::manpage {

namespace {

// The order of these rows is the order in which the manual prints them; every key is empty because
// these areas are not Preferences pages.
constexpr DesktopNote kMainWindow[] = {
    {"", "File list",
     "The files to convert, one row each, in the order they were added, with a Status column: Waiting, "
     "Converting, Converted, Failed with the reason (also as the row's tooltip) or Skipped. Add files with "
     "the toolbar, the File menu, a double click on the list or by dropping files and folders onto the window; "
     "a folder adds every file of the chosen input formats in it and its subfolders. Delete removes the "
     "selected rows, Ctrl+A selects all, Ctrl+C copies their paths. File > Import and Export read and write "
     "the list as a text file, one path a line. Started as tolvane --add FILE_OR_FOLDER..., the window opens "
     "with those in the list; when a window is open already, they are added to its list."},
    {"", "Output folder",
     "Where the outputs go; the folder of the first file added until another is chosen with the button beside "
     "it. The list holds the recent folders (Preferences, Advanced). Subfolders of an added folder are kept "
     "below it unless switched off."},
    {"", "Output format",
     "The format to write, with Options... (Preferences, Output) for its bit depth, quality and compression."},
    {"", "Convert",
     "The big button, or F5, converts the list behind a progress dialog: files finished of the total, the "
     "files in progress and the time left. Its close box asks whether to stop; the files in progress finish. "
     "At the end it says how many files failed, and Show Failed Files lists each with its reason."},
    {"", "Menus, toolbar and status bar",
     "File: new list, add files or a folder, import and export the list, save the conversion settings as a "
     "console profile (in $XDG_CONFIG_HOME/Tolvane/tolvane/profiles/, for tolvane --profile=NAME) and load "
     "one. Edit: copy, delete and select rows. Converter: convert, find a converter for other formats, and "
     "Preferences. Help: this manual (F1), feedback, the web "
     "site, the update check and About. Alt with the underlined letter opens a menu. The status bar reports "
     "the last import and conversion."},
};

// In every row the key and the heading are the same word. Only the key is compared with the
// Preferences page keys, and only the heading reaches the page, so the two may differ if a page's
// title ever changes.
constexpr DesktopNote kPreferencePages[] = {
    {"General", "General", "The language, how often to look for a new version, and whether the window's size "
                           "and place are kept."},
    {"Interface", "Interface", "The theme of the buttons and icons (themes sharing a name show their file "
                               "name; a damaged one is reported) and the toolbar's icon size."},
    {"Input", "Input", "Which input formats a folder or a drop adds, as --input-formats does."},
    {"Output", "Output", "The output format and, for each format, its bit depth and its own settings: "
                         "quality, effort, compression, chroma subsampling, as the output options of the "
                         "console."},
    {"Transform", "Transform", "Rotation, resizing (in pixels or percent, keeping the aspect ratio, all "
                               "pictures or only larger ones, with a filter) and flips."},
    {"Adjustment", "Adjustment", "Brightness, contrast, gamma, invert, greyscale, threshold and dithering."},
    {"Frame", "Frame", "A solid frame: its four widths, colours and opacity."},
    {"Watermark", "Watermark", "A text watermark (text, font, size, colours, opacity, alignment, padding) or a "
                               "picture watermark, placed within the picture or the frame, offset, rotated and "
                               "scaled."},
    {"Advanced", "Advanced", "The filename mask, the outputs' file times, how many recent output folders are "
                             "kept, whether subfolders are kept, whether existing outputs are skipped, which "
                             "metadata is kept and conversion to sRGB."},
};

}  // namespace

// The span views a constexpr array with static storage duration, so it stays valid for as long as
// the program runs.
std::span<const DesktopNote> MainWindowNotes() { return kMainWindow; }
// Same as MainWindowNotes, over the Preferences table; its length is the number of documented
// pages.
std::span<const DesktopNote> PreferencePageNotes() { return kPreferencePages; }

}  // namespace tolvane::manpage
