#include "ui/UiText.h"

#include <cstring>

#include "app/AppContext.h"
#include "settings/Placeholders.h"

namespace tolvane {

namespace {

// Interim: the texts the desktop shows, until the message catalogue is part
// of the application context.
struct Entry {
    const char* group;
    const char* key;
    const char* text;
};

constexpr Entry kTexts[] = {
    {"Menu", "File", "File"},
    {"Menu", "New", "New"},
    {"Menu", "Select Input File", "Add Input File..."},
    {"Menu", "Select Input Files", "Add Input Files..."},
    {"Menu", "Select Input Folder", "Add Input Folder..."},
    {"Menu", "Select Output Folder", "Select Output Folder..."},
    {"Menu", "Output Format Options", "Options..."},
    {"Menu", "Import Input Files", "Import Files..."},
    {"Menu", "Export Input Files", "Export Files..."},
    {"Menu", "Exit", "Exit"},
    {"Menu", "Edit", "Edit"},
    {"Menu", "Copy", "Copy"},
    {"Menu", "Delete", "Delete"},
    {"Menu", "Select All", "Select All"},
    {"Menu", "Converter", "Converter"},
    {"Menu", "Convert", "Convert"},
    {"Menu", "Custom Converter", "Find a File Converter..."},
    {"Menu", "Preferences", "Preferences..."},
    {"Menu", "Help", "Help"},
    {"Menu", "Manual", "User Manual..."},
    {"Menu", "Send Feedback", "Send Feedback"},
    {"Menu", "Visit Homepage", "Visit the Program's Homepage"},
    {"Menu", "Check For New Version", "Check For a New Version"},
    {"Menu", "About", "About..."},
    {"General", "Filename", "Filename"},
    {"General", "Output Folder", "Output Folder:"},
    {"General", "Output Format", "Output Format:"},
    {"General", "Ready", "Ready"},
    {"General", "Preparing", "Preparing..."},
    {"General", "Importing", "Importing..."},
    {"General", "Converting", "Converting..."},
    {"Msg", "Warning", "Warning"},
    {"Msg", "Empty input files", "No input file(s) found. Please, add valid file(s) and try again!"},
    {"Msg", "Empty output folder",
     "The output folder's field is empty. Please, select existed output folder and try again!"},
    {"Msg", "Invalid output folder",
     "The following output folder is invalid or doesn't exist:\r\n%s1%\r\n\r\nPlease, correct the output path and "
     "try again!"},
    {"Msg", "Invalid width", "Invalid resize width value!"},
    {"Msg", "Invalid height", "Invalid resize height value!"},
    {"Msg", "Invalid watermark font", "Unable to load selected font for a watermark: %s1%"},
    {"Msg", "Empty watermark image", "Selected watermark image is invalid/empty!"},
    {"Msg", "Invalid watermark image", "Unable to load selected file as a watermark image: %s1%"},
    {"Msg", "Import complete", "Import complete, new files added: %s1%"},
    {"Msg", "Conversion complete", "Conversion complete"},
    {"Msg", "Conversion is not complete", "Conversion stopped"},
    {"Msg", "Progress", "(%s1%/%s2%)"},
    {"Msg", "Files converted", "Files converted: %s1% of %s2%"},
    {"Msg", "Ask break conversion", "Do you want to break the conversion?"},
    {"Dialog", "Select Input Files", "Select Input Files"},
    {"Dialog", "Select Input Folder", "Select Input Folder"},
    {"Dialog", "Select Output Folder", "Select Output Folder"},
    {"Dialog", "All Supported Files", "All Supported Files"},
    {"Dialog", "All Files", "All Files"},
    {"Dialog", "Convert Progress", "Converting"},
    {"Dialog", "Time Remaining", "Time Remaining: %s1%"},
    {"Dialog", "Time Unknown", "Unknown"},
    {"Dialog", "OK", "OK"},
};

bool SameText(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

QString UiText(AppContext&, const char* group, const char* key) {
    for (const Entry& entry : kTexts)
        if (SameText(entry.group, group) && SameText(entry.key, key)) return QString::fromUtf8(entry.text);
    return QStringLiteral("%NO_STRING_ERROR%");
}

QString UiText(AppContext& context, const char* group, const char* key, const QString& s1, const QString& s2) {
    return QString::fromStdString(
        FillPlaceholders(UiText(context, group, key).toStdString(), s1.toStdString(), s2.toStdString()));
}

}  // namespace tolvane
