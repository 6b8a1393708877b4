// The resize step alone: every PNG of a folder, read through the converter's
// loader, fitted into a SIZE x SIZE box (the longer side to SIZE, as
// --keep-aspect-ratio does) by FreeImage_Rescale and by our resampler, one
// after the other on one thread. Prints the processor time of each, per file
// and in total, and the largest difference of any sample between the two.
//
//   tolvane_resize_loop [--size=1024] [--filter=0..5 (FREE_IMAGE_FILTER)] [--reps=3] INPUT_DIR
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/InputLoader.h"
#include "engine/steps/Resampler.h"

namespace fs = std::filesystem;

namespace {

// Measures processor time used by the calling thread only, so time the thread spends waiting or
// descheduled is left out; seconds and nanoseconds are joined into one double.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The fastest of `reps` runs: the least disturbed by the rest of the machine.
template <typename Make>
double Timed(int reps, Make make) {
    // Starts far above any real duration so the first run always becomes the best; main requires
    // reps to be at least 1, so a measured value is always returned.
    double best = 1e30;
    for (int r = 0; r < reps; ++r) {
        const double start = ThreadSeconds();
        FIBITMAP* made = make();
        best = std::min(best, ThreadSeconds() - start);
        FreeImage_Unload(made);
    }
    return best;
}

// Answers the largest absolute difference of any sample between the two pictures, or -1 when
// either is missing or their depth or height differ.
long LargestDifference(FIBITMAP* a, FIBITMAP* b) {
    if (!a || !b || FreeImage_GetBPP(a) != FreeImage_GetBPP(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
        return -1;
    // Any type other than FIT_BITMAP is read as 16-bit samples, so a row of FreeImage_GetLine
    // bytes holds half as many samples.
    const bool words = FreeImage_GetImageType(a) != FIT_BITMAP;
    long largest = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y) {
        const BYTE* p = FreeImage_GetScanLine(a, static_cast<int>(y));
        const BYTE* q = FreeImage_GetScanLine(b, static_cast<int>(y));
        const unsigned line = FreeImage_GetLine(a);
        for (unsigned i = 0; i < (words ? line / 2 : line); ++i) {
            const long x = words ? reinterpret_cast<const uint16_t*>(p)[i] : p[i];
            const long z = words ? reinterpret_cast<const uint16_t*>(q)[i] : q[i];
            largest = std::max(largest, std::labs(x - z));
        }
    }
    return largest;
}

}  // namespace

int main(int argc, char** argv) {
    int size = 1024;
    int filter = FILTER_BICUBIC;
    int reps = 3;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Options must come first; an unknown one stops the loop and stays in args, which then holds
    // two entries, so the usage check below rejects the run.
    while (!args.empty() && args[0].starts_with("--")) {
        if (args[0].starts_with("--size=")) size = std::atoi(args[0].c_str() + 7);
        else if (args[0].starts_with("--filter=")) filter = std::atoi(args[0].c_str() + 9);
        else if (args[0].starts_with("--reps=")) reps = std::atoi(args[0].c_str() + 7);
        else break;
        args.erase(args.begin());
    }
    if (args.size() != 1 || size < 1 || filter < 0 || filter > 5 || reps < 1) {
        std::fprintf(stderr, "usage: tolvane_resize_loop [--size=N] [--filter=0..5] [--reps=N] INPUT_DIR\n");
        return 2;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(args[0]))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    const auto chosen = static_cast<FREE_IMAGE_FILTER>(filter);
    double library = 0, ours = 0, megapixels = 0;
    long worst = 0;
    // Output is a Markdown table with one row per file, followed by a totals line.
    std::printf("| file | bpp | size | to | FreeImage ms | ours ms | ratio | largest difference |\n|---|---|---|---|---|---|---|---|\n");
    for (const fs::path& file : files) {
        tolvane::Bitmap picture = tolvane::LoadCheckedInput(file.string());
        if (!picture) {
            std::fprintf(stderr, "%s: not loaded\n", file.c_str());
            return 1;
        }
        FIBITMAP* source = picture.get();
        const int width = static_cast<int>(FreeImage_GetWidth(source));
        const int height = static_cast<int>(FreeImage_GetHeight(source));
        int toWidth = size, toHeight = size;
        // Example: 3000x2000 with SIZE 1024 gives a ratio of 1.5 and toHeight lround(682.67) =
        // 683, so 1024x683; max(1, ...) turns 10000x1, whose height would round to 0, into 1024x1.
        if (width >= height) toHeight = std::max(1, static_cast<int>(std::lround(size / (static_cast<float>(width) / static_cast<float>(height)))));
        else toWidth = std::max(1, static_cast<int>(std::lround(size / (static_cast<float>(height) / static_cast<float>(width)))));
        // The timed runs free what they make; the comparison below builds its own pair of
        // pictures.
        const double a = Timed(reps, [&] { return FreeImage_Rescale(source, toWidth, toHeight, chosen); });
        const double b = Timed(reps, [&] { return tolvane::Rescale(source, toWidth, toHeight, chosen); });
        FIBITMAP* x = FreeImage_Rescale(source, toWidth, toHeight, chosen);
        FIBITMAP* y = tolvane::Rescale(source, toWidth, toHeight, chosen);
        const long difference = LargestDifference(x, y);
        FreeImage_Unload(x);
        FreeImage_Unload(y);
        // Once any file cannot be compared, worst stays -1 for the rest of the run, whatever later
        // files differ by.
        worst = difference < 0 || worst < 0 ? -1 : std::max(worst, difference);
        library += a;
        ours += b;
        // The product is taken in double so a very large picture cannot overflow int.
        megapixels += width * static_cast<double>(height) / 1e6;
        std::printf("| %s | %u | %dx%d | %dx%d | %.1f | %.1f | %.1f | %ld |\n", file.filename().c_str(),
                    FreeImage_GetBPP(source), width, height, toWidth, toHeight, a * 1e3, b * 1e3, a / b, difference);
    }
    // The last factor is FreeImage's time over ours, so a value above 1 means our resampler was
    // faster.
    std::printf("\n%zu files, %.1f MP: FreeImage %.3f s (%.0f MP/s), ours %.3f s (%.0f MP/s), %.1fx; "
                "largest difference %ld\n",
                files.size(), megapixels, library, megapixels / library, ours, megapixels / ours, library / ours,
                worst);
    // Succeeds only when every file matched FreeImage sample for sample; any difference or any
    // uncomparable file fails the run.
    return worst == 0 ? 0 : 1;
}
