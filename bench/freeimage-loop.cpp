// The baseline the converter is measured against: FreeImage loading each PNG
// and saving it again, nothing else, one file per thread.
//
//   freeimage-loop [--threads=N] [--resize-half] FORMAT FLAGS INPUT_DIR OUTPUT_DIR
//   freeimage-loop --make-small COUNT INPUT_DIR OUTPUT_DIR
//
// FORMAT is an extension (jpg, tiff, bmp, png), or none to load each file
// and drop it (the decode scenarios); FLAGS the FreeImage save flags in
// decimal. --make-small cuts COUNT small PNG tiles out of the inputs
// for the many-small-files scenario.
#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

static std::vector<fs::path> PngFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

static int MakeSmall(int count, const fs::path& in, const fs::path& out) {
    fs::create_directories(out);
    const std::vector<fs::path> sources = PngFiles(in);
    int made = 0;
    for (const fs::path& source : sources) {
        FIBITMAP* image = FreeImage_Load(FIF_PNG, source.c_str(), PNG_DEFAULT);
        if (!image) continue;
        const int width = static_cast<int>(FreeImage_GetWidth(image));
        const int height = static_cast<int>(FreeImage_GetHeight(image));
        for (int y = 0; y + 48 <= height && made < count; y += 97) {
            for (int x = 0; x + 64 <= width && made < count; x += 131) {
                FIBITMAP* tile = FreeImage_Copy(image, x, y, x + 64, y + 48);
                char name[32];
                std::snprintf(name, sizeof name, "t%05d.png", made);
                if (tile && FreeImage_Save(FIF_PNG, tile, (out / name).c_str(), PNG_Z_BEST_SPEED)) ++made;
                if (tile) FreeImage_Unload(tile);
            }
        }
        FreeImage_Unload(image);
        if (made >= count) break;
    }
    std::printf("%d\n", made);
    return made == count ? 0 : 1;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    FreeImage_Initialise(FALSE);
    if (args.size() == 4 && args[0] == "--make-small") return MakeSmall(std::atoi(args[1].c_str()), args[2], args[3]);
    unsigned threads = 1;
    bool resizeHalf = false;
    while (!args.empty() && args[0].starts_with("--")) {
        if (args[0].starts_with("--threads=")) threads = static_cast<unsigned>(std::atoi(args[0].c_str() + 10));
        else if (args[0] == "--resize-half") resizeHalf = true;
        args.erase(args.begin());
    }
    if (args.size() != 4 || threads < 1) {
        std::fprintf(stderr, "usage: freeimage-loop [--threads=N] [--resize-half] FORMAT FLAGS IN OUT\n");
        return 2;
    }
    const std::string extension = args[0];
    const int flags = std::atoi(args[1].c_str());
    const bool decodeOnly = extension == "none";
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(("x." + extension).c_str());
    const std::vector<fs::path> files = PngFiles(args[2]);
    const fs::path out = args[3];
    fs::create_directories(out);
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    const auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            FIBITMAP* image = FreeImage_Load(FIF_PNG, files[i].c_str(), PNG_DEFAULT);
            if (decodeOnly) {
                if (image) FreeImage_Unload(image);
                else ++failed;
                continue;
            }
            if (image && resizeHalf) {
                FIBITMAP* half = FreeImage_Rescale(image, std::max(1u, FreeImage_GetWidth(image) / 2),
                                                   std::max(1u, FreeImage_GetHeight(image) / 2), FILTER_BICUBIC);
                FreeImage_Unload(image);
                image = half;
            }
            // The writers take 8 bits per channel; 16-bit inputs are brought
            // down the way the converter does it.
            if (image && FreeImage_GetBPP(image) > 32) {
                FIBITMAP* eight = FreeImage_TmoDrago03(image, 1.0, 0.0);
                FreeImage_Unload(image);
                image = eight;
            }
            if (image && format == FIF_JPEG && FreeImage_GetBPP(image) == 32) {
                FIBITMAP* opaque = FreeImage_ConvertTo24Bits(image);
                FreeImage_Unload(image);
                image = opaque;
            }
            const fs::path target = out / files[i].filename().replace_extension(extension);
            if (!image || !FreeImage_Save(format, image, target.c_str(), flags)) ++failed;
            if (image) FreeImage_Unload(image);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    FreeImage_DeInitialise();
    return failed == 0 ? 0 : 1;
}
