#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// Sixteen large pictures, slow to compress, so that a stop finds the
// workers in the middle of them.
struct LargeBatch {
    TempDir dir;
    std::string in = dir.str() + "in/";
    std::string out = dir.str() + "out/";
    static constexpr int kFiles = 16;
    LargeBatch() {
        fs::create_directories(in);
        fs::create_directories(out);
        EXPECT_TRUE(WriteImage(in + "0.png", 1600, 1200));
        for (int i = 1; i < kFiles; ++i) fs::copy_file(in + "0.png", in + std::to_string(i) + ".png");
    }
    std::vector<std::string> Args() const {
        return {"-i", in, "-o", out, "-c", "png", "--png-compression=zlib9", "--threads=4"};
    }
    std::vector<std::string> Temporary() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out))
            if (entry.path().filename().string().starts_with(".tolvane-")) names.push_back(entry.path().filename());
        return names;
    }
    int Converted() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(out)) count += entry.path().extension() == ".png";
        return count;
    }
    // Sends the signals once the first temporary file is being written.
    RunOptions SignalWhenWriting(std::vector<int> signals) const {
        RunOptions options;
        options.whileRunning = [this, signals](pid_t pid) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (Temporary().empty() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            for (int signal : signals) {
                kill(pid, signal);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        };
        return options;
    }
};

}  // namespace

TEST(Stop, EachSignalStopsTheBatchAndRemovesEveryTemporaryFile) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        LargeBatch batch;
        const RunResult r = RunTolvane(batch.Args(), batch.SignalWhenWriting({signal}));
        EXPECT_EQ(r.exitCode, 128 + signal) << r.err;
        EXPECT_EQ(batch.Temporary(), std::vector<std::string>{});
        const int converted = batch.Converted();
        EXPECT_LT(converted, LargeBatch::kFiles);
        EXPECT_TRUE(r.out.ends_with("Converting...\nConversion stopped\nFiles converted: " + std::to_string(converted) +
                                    " of " + std::to_string(LargeBatch::kFiles) + "\n"))
            << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(Stop, ASecondInterruptEndsAtOnceAndStillRemovesTheTemporaryFiles) {
    LargeBatch batch;
    const RunResult r = RunTolvane(batch.Args(), batch.SignalWhenWriting({SIGINT, SIGINT}));
    EXPECT_EQ(r.exitCode, 128 + SIGINT);
    EXPECT_EQ(batch.Temporary(), std::vector<std::string>{});
    EXPECT_EQ(r.out.find("Conversion stopped"), std::string::npos) << r.out;
}
