// The folders of src/ are layers: a folder includes only folders below it in
// this order, never one above it, so that the tree shows what depends on what
// and a module never pulls in the code that loads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

// Bottom up.
constexpr std::array<std::string_view, 13> kLayers = {
    "platform", "formats", "settings", "inputs", "engine", "codecs", "overlays",
    "context",  "cli",     "update",   "themes", "ui",     "app",
};

int LayerOf(std::string_view folder) {
    const auto found = std::find(kLayers.begin(), kLayers.end(), folder);
    return found == kLayers.end() ? -1 : static_cast<int>(found - kLayers.begin());
}

// Every breach under `sources` as "file:line: what", plus every folder that
// has no place in the order.
std::vector<std::string> LayerBreaches(const fs::path& sources) {
    const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/)");
    std::vector<std::string> breaches;
    for (const fs::directory_entry& folder : fs::directory_iterator(sources)) {
        if (!folder.is_directory()) continue;
        const std::string name = folder.path().filename().string();
        const int layer = LayerOf(name);
        if (layer < 0) {
            breaches.push_back(name + "/ has no place in the layer order");
            continue;
        }
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder.path())) {
            if (!file.is_regular_file()) continue;
            std::ifstream in(file.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                if (std::regex_search(line, match, include) && LayerOf(match[1].str()) > layer) {
                    breaches.push_back(fs::relative(file.path(), sources).string() + ":" + std::to_string(number) +
                                       ": includes the higher folder " + match[1].str() + "/");
                }
            }
        }
    }
    std::sort(breaches.begin(), breaches.end());
    return breaches;
}

TEST(IncludeLayers, NoFolderOfTheSourcesIncludesAHigherOne) {
    const fs::path sources = fs::path(TOLVANE_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(sources / "engine"));
    EXPECT_EQ(LayerBreaches(sources), std::vector<std::string>{});
}

TEST(IncludeLayers, ABreachAndAnUnplacedFolderAreNamed) {
    TempDir sources;
    fs::create_directories(sources / "engine/steps");
    fs::create_directories(sources / "ui");
    fs::create_directories(sources / "extras");
    WriteFile(sources / "engine/steps/Step.cpp",
              "#include <vector>\n#include \"settings/RunState.h\"\n  #  include \"ui/Window.h\"\n");
    WriteFile(sources / "ui/Window.h", "#include \"engine/Bitmap.h\"\n#include \"app/RunModes.h\"\n");
    EXPECT_EQ(LayerBreaches(sources.path()), (std::vector<std::string>{
                                                 "engine/steps/Step.cpp:3: includes the higher folder ui/",
                                                 "extras/ has no place in the layer order",
                                                 "ui/Window.h:2: includes the higher folder app/",
                                             }));
}

}  // namespace
}  // namespace tolvane::test
