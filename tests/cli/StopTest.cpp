#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/ImageFixtures.h"
#include "support/RunTolvane.h"
#include "support/TempDir.h"

using namespace tolvane::test;
namespace fs = std::filesystem;

namespace {

// Sixteen large pictures, slow to compress, so that a stop finds the
// workers in the middle of them. Outputs named by the input alone are
// written as files without a name; a mask with a counter makes them wait
// under temporary names for their turn.
struct LargeBatch {
    TempDir dir;
    std::string in = dir.str() + "in/";
    std::string out = dir.str() + "out/";
    std::vector<std::string> extra;
    static constexpr int kFiles = 16;
    explicit LargeBatch(std::vector<std::string> options = {}) : extra(std::move(options)) {
        fs::create_directories(in);
        fs::create_directories(out);
        EXPECT_TRUE(WriteImage(in + "0.png", 1600, 1200));
        for (int i = 1; i < kFiles; ++i) fs::copy_file(in + "0.png", in + std::to_string(i) + ".png");
    }
    std::vector<std::string> Args() const {
        std::vector<std::string> args{"-i", in, "-o", out, "-c", "png", "--png-compression=zlib9", "--threads=4"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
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
    // The inputs are copies of one picture, so every complete output has
    // the same bytes: one cut short would differ.
    bool OutputsAlike() const {
        std::string first;
        for (const auto& entry : fs::directory_iterator(out)) {
            if (entry.path().extension() != ".png") continue;
            const std::string bytes = ReadFile(entry.path().string());
            if (bytes.empty() || (!first.empty() && bytes != first)) return false;
            first = bytes;
        }
        return true;
    }
    // Whether the process holds a file of the output folder open: an
    // output being written, with a name or without.
    bool Writing(pid_t pid) const {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
            const fs::path target = fs::read_symlink(entry.path(), error);
            if (!error && target.string().starts_with(out)) return true;
        }
        return false;
    }
    // Whether `signal` waits to be taken by the process, which blocks it
    // and reads it on a thread of its own. A process that has ended holds
    // none.
    static bool Pending(pid_t pid, int signal) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("State:") && line.find('Z') != std::string::npos) return false;
            if (line.starts_with("ShdPnd:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
        }
        return false;
    }
    // Sends the signals once the first output is being written, each one
    // only once the process has taken the one before: two signals of a kind
    // pending at once are one signal, and a busy machine can hold the
    // process back long enough for that.
    RunOptions SignalWhenWriting(std::vector<int> signals) const {
        RunOptions options;
        options.whileRunning = [this, signals](pid_t pid) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            const auto waitFor = [&](const auto& done) {
                while (!done() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            };
            waitFor([&] { return Writing(pid); });
            for (int signal : signals) {
                kill(pid, signal);
                waitFor([&] { return !Pending(pid, signal); });
            }
        };
        return options;
    }
};

// Outputs written without a name, and under temporary names.
const std::vector<std::string> kNamings[] = {{}, {"--filename-mask=%n%.%ext%"}};

}  // namespace

TEST(Stop, EachSignalStopsTheBatchAndRemovesEveryTemporaryFile) {
    for (const auto& naming : kNamings)
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal) + (naming.empty() ? std::string() : " " + naming[0]));
        LargeBatch batch(naming);
        const RunResult r = RunTolvane(batch.Args(), batch.SignalWhenWriting({signal}));
        EXPECT_EQ(r.exitCode, 128 + signal) << r.err;
        EXPECT_EQ(batch.Temporary(), std::vector<std::string>{});
        EXPECT_TRUE(batch.OutputsAlike());
        const int converted = batch.Converted();
        EXPECT_LT(converted, LargeBatch::kFiles);
        EXPECT_TRUE(r.out.ends_with("Converting...\nConversion stopped\nFiles converted: " + std::to_string(converted) +
                                    " of " + std::to_string(LargeBatch::kFiles) + "\n"))
            << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(Stop, ASecondInterruptEndsAtOnceAndStillRemovesTheTemporaryFiles) {
    for (const auto& naming : kNamings) {
        SCOPED_TRACE(naming.empty() ? "own names" : naming[0]);
        LargeBatch batch(naming);
        const RunResult r = RunTolvane(batch.Args(), batch.SignalWhenWriting({SIGINT, SIGINT}));
        EXPECT_EQ(r.exitCode, 128 + SIGINT);
        EXPECT_EQ(batch.Temporary(), std::vector<std::string>{});
        EXPECT_LT(batch.Converted(), LargeBatch::kFiles);
        EXPECT_TRUE(batch.OutputsAlike());
        EXPECT_EQ(r.out.find("Conversion stopped"), std::string::npos) << r.out;
    }
}
