#include <gtest/gtest.h>

#include <filesystem>

#include "formats/Bitmap.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

// What the image libraries say (libtiff's dozens of lines for every TIFF,
// an encoder's reason for failing) stays off standard error, also with
// several workers; a debug run shows it under the file it concerns.
TEST(LibraryMessages, StayOffStandardErrorAndShowInADebugRun) {
    TempDir dir;
    std::filesystem::create_directories(dir / "in");
    // A time stamp (a tIME chunk), which FreeImage's TIFF writer passes to
    // libtiff along with tags libtiff does not know.
    Bitmap picture(FreeImage_Allocate(40, 20, 24));
    FITAG* stamp = FreeImage_CreateTag();
    const char time[] = "2024:05:06 07:08:09";
    ASSERT_TRUE(FreeImage_SetTagKey(stamp, "DateTime") && FreeImage_SetTagID(stamp, 0x0132) &&
                FreeImage_SetTagType(stamp, FIDT_ASCII) && FreeImage_SetTagCount(stamp, sizeof time) &&
                FreeImage_SetTagLength(stamp, sizeof time) && FreeImage_SetTagValue(stamp, time) &&
                FreeImage_SetMetadata(FIMD_EXIF_MAIN, picture.get(), "DateTime", stamp));
    FreeImage_DeleteTag(stamp);
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, picture.get(), (dir / "in" / name).c_str(), 0));
    struct Case { const char* extension; const char* library; int status; const char* option; };
    // The JPEG 2000 encoder refuses pictures under 32 pixels a side. The
    // time stamp no longer reaches the TIFF writer (outputs carry only the
    // metadata the program chooses); its LogLuv coding of floating-point
    // pixels still makes libtiff talk.
    for (const Case c : {Case{"tiff", "libtiff", 0, "--tiff-compression=logluv"}, Case{"j2k", "FreeImage J2K", 1, ""},
                         Case{"dds", "", 0, ""}, Case{"jxr", "", 0, ""}, Case{"png", "", 0, ""}}) {
        SCOPED_TRACE(c.extension);
        for (const bool debug : {false, true}) {
            const std::string out = (dir / (std::string(c.extension) + (debug ? "-d" : ""))).string();
            std::filesystem::create_directories(out);
            std::vector<std::string> args = {"-i", dir.str() + "in", "-o", out, "-c", c.extension, "--threads=3"};
            if (debug) args.insert(args.begin(), "-d");
            if (*c.option) args.insert(args.end(), {c.option, "--tiff-bpp=96"});
            const RunResult r = RunTolvane(args);
            EXPECT_EQ(r.exitCode, c.status) << r.out << r.err;
            // Only the program's own lines for the files that failed.
            EXPECT_EQ(Count(r.err, "\n"), c.status == 0 ? 0u : 3u) << r.err;
            EXPECT_EQ(Count(r.err, "Error: "), c.status == 0 ? 0u : 3u) << r.err;
            if (debug && *c.library)
                EXPECT_GE(Count(r.out, std::string("Library message (") + c.library + "): "), 3u) << r.out;
            if (!debug) EXPECT_EQ(Count(r.out, "Library message"), 0u);
        }
    }
}
