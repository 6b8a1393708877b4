// The converter's decoding alone, for the kit's decode scenarios: every PNG
// of a folder read through the loader conversions use (the checks and the
// metadata record included), the picture then dropped, one file per thread.
// The bare loop's `none` format is the yardstick.
//
//   tolvane_decode_loop [--threads=N] INPUT_DIR
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/ImageMetadata.h"
#include "formats/InputLoader.h"
#include "settings/FailureText.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    unsigned threads = 1;
    if (!args.empty() && args[0].starts_with("--threads=")) {
        threads = static_cast<unsigned>(std::atoi(args[0].c_str() + 10));
        args.erase(args.begin());
    }
    if (args.size() != 1 || threads < 1) {
        std::fprintf(stderr, "usage: tolvane_decode_loop [--threads=N] INPUT_DIR\n");
        return 2;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(args[0]))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    const auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            tolvane::ImageMetadata metadata;
            tolvane::Failure failure;
            if (!tolvane::LoadCheckedInput(files[i].string(), &metadata, &failure)) {
                std::fprintf(stderr, "%s: %s\n", files[i].c_str(), tolvane::FailureText(failure).c_str());
                ++failed;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return failed == 0 ? 0 : 1;
}
