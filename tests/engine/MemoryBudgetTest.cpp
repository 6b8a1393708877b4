/*
 * Checks memory estimates and the gate that rations them: the PNG reader's peak for a 16384 by
 * 16384 picture of each depth and colour type, a zero estimate for an unreadable path, and a
 * MemoryGate of 10 units that refuses a larger request, admits requests of 6 one at a time, and
 * lets two of 5 share.
 */
#include "engine/MemoryBudget.h"
#include "formats/InputReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace tolvane;

TEST(MemoryBudget, PeakCountsTheDecodedPictureAndItsWorkingCopies) {
    struct Case {
        int bitDepth, colourType;
        uint64_t bytesPerPixel;  // loaded, then two 32-bit copies
    };
    for (const Case& c : {Case{16, 6, 8 + 8}, Case{16, 2, 6 + 8}, Case{8, 6, 4 + 8}, Case{8, 2, 3 + 8},
                          Case{8, 0, 1 + 8}, Case{16, 0, 2 + 8}}) {
        PictureFacts facts;
        facts.width = facts.height = 16384;
        facts.bitsPerSample = c.bitDepth;
        facts.channels = c.colourType == 6 ? 4 : c.colourType == 2 ? 3 : 1;
        facts.colour = c.colourType == 0 ? ColourModel::Grey : ColourModel::Rgb;
        // 16384 squared is 2^28 pixels, so the peak is bytes per pixel shifted by 28; 16-bit RGBA
        // gives 16 << 28, 4 GiB.
        EXPECT_EQ(InputReaderOfExtension("png")->peakBytes(facts), c.bytesPerPixel << 28)
            << c.bitDepth << " " << c.colourType;
    }
    EXPECT_EQ(InputPeakBytes("/nonexistent/picture.png"), 0u);
    EXPECT_GT(DefaultMemoryBudget(), 0u);
}

TEST(MemoryBudget, TheGateAdmitsWhatFitsAndRefusesWhatNeverCan) {
    MemoryGate gate(10);
    EXPECT_FALSE(gate.Acquire(11));
    std::atomic<int> holding{0}, most{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 6; ++i)
        workers.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                ASSERT_TRUE(gate.Acquire(6));
                const int now = ++holding;
                int seen = most.load();
                // Raises `most` to the largest number of workers seen holding the gate at once.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                --holding;
                gate.Release(6);
            }
        });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(most.load(), 1);
    // Small ones share it.
    EXPECT_TRUE(gate.Acquire(5));
    EXPECT_TRUE(gate.Acquire(5));
    // One release of 10 returns both grants of 5.
    gate.Release(10);
    EXPECT_EQ(MemoryText(uint64_t{512} << 20), "512 MiB");
}
