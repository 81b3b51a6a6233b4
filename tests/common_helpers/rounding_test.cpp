#include "common/rounding.h"

#include <gtest/gtest.h>

TEST(Rounding, LatticeQuotients) {
    // quotients of floats formed in double: 1.0/0.4 is just below 2.5
    EXPECT_EQ(fm::nint(static_cast<double>(1.0f) / 0.4f), 2);
    EXPECT_EQ(fm::nint(static_cast<double>(1.25f) / 0.5f), 3);
    EXPECT_EQ(fm::nint(static_cast<double>(1.0f) / 0.3f), 3);
    EXPECT_EQ(fm::nint(-0.5), -1);
    EXPECT_EQ(fm::nint(2.49), 2);
    EXPECT_EQ(fm::itrunc(-1.7), -1);
    EXPECT_EQ(fm::itrunc(1.7), 1);
}
