// The generation's own random sources give the C library's numbers, seed for seed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "generator/random_sources.h"

namespace {

// Seeds a file may be made with: 0, small ones, and those past 2^31 that wrap to negative
// 32-bit words (mkprob-batch takes 0 to 2^32 - 1).
const long seeds[] = {0, 1, 7, 2024, 2147483647L, 2147483648L, 3000000000L, 4294967295L};

TEST(Random48, DrawsWhatDrand48DrawsAfterSrand48) {
    for (long seed : seeds) {
        Random48 own;
        own.seed(seed);
        srand48(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(own.next(), drand48()) << "seed " << seed << ", draw " << i;
    }
}

TEST(Random48, OnlyTheLow32BitsOfTheSeedCount) {
    Random48 high, low;
    high.seed(0x500000007L);
    low.seed(7);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(high.next(), low.next());
}

#ifdef __GLIBC__ // the additive generator is the GNU C library's rand
TEST(AdditiveRandom, DrawsWhatRandDrawsAfterSrand) {
    for (long seed : seeds) {
        AdditiveRandom own;
        own.seed(static_cast<unsigned>(seed));
        std::srand(static_cast<unsigned>(seed));
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(own.next(), std::rand()) << "seed " << seed << ", draw " << i;
    }
}

TEST(AdditiveRandom, UnseededIsSeededWithOne) {
    AdditiveRandom own;
    std::srand(1);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(own.next(), std::rand());
}
#endif

} // namespace
