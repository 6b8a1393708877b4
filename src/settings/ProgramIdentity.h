#pragma once
#include <string>

namespace tolvane {

inline constexpr const char* kDisplayName = "Tolvane";
inline constexpr const char* kShortName = "tolvane";
inline constexpr int kVersionNumber = 280;
inline constexpr int kSettingsFileVersion = 20;
inline constexpr const char* kCopyrightNotice = "\u00A9 2024-2026 Tolvane developers";
inline constexpr const char* kMakerWebAddress = "https://tolvane.example.org/";
inline constexpr const char* kMakerSupportAddress = "support@tolvane.example.org";
// Read by the program's own plain HTTP client, hence http.
inline constexpr const char* kUpdateDataAddress = "http://tolvane.example.org/files/tolvane.dat";
inline constexpr const char* kProductPageAddress = "https://tolvane.example.org/tolvane/";
inline constexpr const char* kUninstallPageAddress = "https://tolvane.example.org/tolvane/uninstall.html";
inline constexpr const char* kConverterSearchAddress = "https://tolvane.example.org/find/";

// major.minor.patch from the hundreds, tens and units: 280 -> "2.8",
// 281 -> "2.8.1", 300 -> "3.0"; the patch is left out when it is 0. Longer
// numbers keep every leading digit in the major part (1000 -> "10.0"),
// shorter ones read as 0.x (28 -> "0.2.8"), negative ones as 0.
std::string VersionText(int versionNumber);
std::string ProductTitle();
// The first word of the display name; names the settings folder.
std::string VendorWord();

}  // namespace tolvane
