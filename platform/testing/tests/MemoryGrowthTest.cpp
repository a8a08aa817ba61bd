// The memory check: work that keeps something per repeat fails it, work that
// gives everything back passes, and a run that does not end well fails.
#include "platform/testing/MemoryGrowth.h"
#include "platform/testing/Sanitizer.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Where the measured work leaves its result, so the compiler keeps the work.
volatile long long memorySink = 0;

// One repeat: a block of 4 KiB taken and written (so its pages are resident).
std::unique_ptr<char[]> block()
{
    auto b = std::make_unique<char[]>(4096);
    std::memset(b.get(), int(memorySink & 0x7f) + 1, 4096);
    memorySink = memorySink + b[100];
    return b;
}

TEST(MemoryGrowth, WorkThatKeepsSomethingPerRepeatFailsAndWorkThatGivesItBackPasses)
{
    if (qebtest::kAddressSanitizer)
        GTEST_SKIP() << "freed memory stays in the sanitizer's quarantine";
    constexpr long long n = 5000;  // 3n blocks of 4 KiB: 60 MB past the bound

    const qebtest::MemoryGrowth kept = qebtest::measureMemoryGrowth(
        "kept", [](long long repeats) {
            std::vector<std::unique_ptr<char[]>> held;
            for (long long i = 0; i < repeats; ++i)
                held.push_back(block());
        },
        n);
    EXPECT_FALSE(kept.ok) << kept.report;
    EXPECT_GT(kept.growthKiB, 3 * n * 4 * 3 / 4) << kept.report;  // most of the 3n blocks

    // Held by a node that is replaced on each repeat, as a table keeps a
    // key's one live entry.
    const qebtest::MemoryGrowth replaced = qebtest::measureMemoryGrowth(
        "replaced", [](long long repeats) {
            std::unique_ptr<char[]> held;
            for (long long i = 0; i < repeats; ++i)
                held = block();
        },
        n);
    EXPECT_TRUE(replaced.ok) << replaced.report;
    EXPECT_GE(replaced.small.peakKiB, replaced.small.startKiB) << replaced.report;

    // A run that throws is a failure, not a reading.
    const qebtest::MemoryGrowth thrown = qebtest::measureMemoryGrowth(
        "thrown", [](long long repeats) {
            if (repeats > 10)
                throw 1;
        },
        10);
    EXPECT_FALSE(thrown.ok) << thrown.report;
    EXPECT_LT(thrown.growthKiB, 0) << thrown.report;
    EXPECT_GE(thrown.small.peakKiB, 0) << thrown.report;
    EXPECT_LT(thrown.large.peakKiB, 0) << thrown.report;
}

}  // namespace
