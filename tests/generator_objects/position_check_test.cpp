// Spacing check: its report must be the one of the plain all-pairs loop,
// in the same order, for any cloud; and it must be fast at full size.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "common/freeformat.h"
#include "harness.h"

namespace objtest {
namespace {

template <class... T>
void put(std::string& s, const T&... items) {
    fm::Line l;
    (l << ... << items);
    s += l.str();
    s += '\n';
}

// The report of the all-pairs loop.
std::string brute_force(float dx, float dy, float dz) {
    const float tx = 0.1f * dx, ty = 0.1f * dy, tz = 0.1f * dz;
    std::string s = "\n";
    put(s, "-- Checking particles initial Positions --");
    put(s, "dx, dy, dz ", dx, dy, dz);
    put(s, "dx_thresh ", tx);
    put(s, "dy_thresh ", ty);
    put(s, "dz_thresh ", tz);
    for (int ii = 1; ii <= gc.np - 1; ++ii)
        for (int jj = ii + 1; jj <= gc.np; ++jj) {
            const float ddx = std::fabs(gp.xp[jj] - gp.xp[ii]);
            const float ddy = std::fabs(gp.yp[jj] - gp.yp[ii]);
            const float ddz = std::fabs(gp.zp[jj] - gp.zp[ii]);
            if (!(ddz < tz && ddx < tx && ddy < ty)) continue;
            s += "\n";
            put(s, "WARNING: The following Particles are closer");
            put(s, "than dx_thresh, dy_thresh or dz_thresh", ii, jj);
            put(s, "xp(ii), yp(ii), zp(ii) ", gp.xp[ii], gp.yp[ii], gp.zp[ii]);
            put(s, "xp(jj), yp(jj), zp(jj) ", gp.xp[jj], gp.yp[jj], gp.zp[jj]);
            if (ddz < 0.1f * tz && ddx < 0.1f * tx && ddy < 0.1f * ty &&
                (gc.i_BC_kind == 2 || (gc.i_BC_kind == 1 && (ii > gc.nb || jj > gc.nb)))) {
                put(s, "Particles are too close and will cause code");
                put(s, "code to crash");
            }
        }
    put(s, "--> Particle Positions Okay");
    return s + "\n";
}

std::string check(Builder& b, float dx, float dy, float dz) {
    return b.run("", [&] { gen::POSITION_CHECK(dx, dy, dz); });
}

void set(int i, float x, float y, float z) {
    gp.xp[i] = x;
    gp.yp[i] = y;
    gp.zp[i] = z;
}

// Lattice points of a small box, many of them repeated, some nudged by a
// fraction of the spacing (on and around the thresholds), a few far away
// or not finite.
void random_cloud(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> site(0, 5);
    std::uniform_int_distribution<int> kind(0, 19);
    const float nudges[] = {0.05f, -0.05f, 0.005f, 0.1f, 0.099f, 0.0999999f, -0.1f, 0.3f};
    std::uniform_int_distribution<int> pick(0, 7), axis(0, 2);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 1; i <= n; ++i) {
        float c[3] = {0.1f * site(rng), 0.1f * site(rng), 0.1f * site(rng)};
        switch (kind(rng)) {
            case 0: c[axis(rng)] += nudges[pick(rng)] * 0.1f; break;
            case 1:
                for (float& v : c) v += nudges[pick(rng)] * 0.1f;
                break;
            case 2: c[axis(rng)] = (i % 3 == 0) ? nan : (i % 3 == 1 ? inf : -inf); break;
            case 3: c[axis(rng)] += 1.0e6f; break;
            default: break;
        }
        set(i, c[0], c[1], c[2]);
    }
    gc.np = n;
}

TEST(PositionCheck, SameReportAsAllPairsLoop) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Spacing {
        float dx, dy, dz;
    } spacings[] = {{0.1f, 0.1f, 0.1f}, {0.1f, 0.2f, 0.05f}, {1.0f, 0.1f, 0.1f},
                    {inf, 0.1f, 0.1f},  {0.1f, 0.1f, 0.0f},  {-0.1f, 0.1f, 0.1f}};
    unsigned seed = 1;
    for (int bc : {1, 2, 3})
        for (const Spacing& s : spacings) {
            Builder b(bc);
            random_cloud(1200, seed++);
            gc.nb = 500;
            const std::string want = brute_force(s.dx, s.dy, s.dz);
            const std::string got = check(b, s.dx, s.dy, s.dz);
            EXPECT_EQ(got, want) << "model " << bc << " spacing " << s.dx << " " << s.dy << " "
                                 << s.dz;
            if (s.dx == 0.1f && s.dy == 0.1f && s.dz == 0.1f) {
                EXPECT_GT(got.size(), 100000u);  // many warnings
            }
        }
}

// Thresholds are strict: a zero spacing never warns, coincident or not.
TEST(PositionCheck, HeaderAndOkayOnly) {
    struct Case {
        int np;
        float dx;
    } cases[] = {{0, 0.1f}, {1, 0.1f}, {3, 0.0f}, {3, -0.1f}};
    for (const Case& c : cases) {
        Builder b(2);
        for (int i = 1; i <= 3; ++i) set(i, 0.5f, 0.5f, 0.5f);
        gc.np = c.np;
        const auto l = lines(check(b, c.dx, c.dx, c.dx));
        ASSERT_EQ(l.size(), 8u) << c.np << " " << c.dx;
        EXPECT_EQ(l[0], "");
        EXPECT_EQ(l[1], "-- Checking particles initial Positions --");
        EXPECT_EQ(l[5].rfind("dz_thresh ", 0), 0u);
        EXPECT_EQ(l[6], "--> Particle Positions Okay");
        EXPECT_EQ(l[7], "");
    }
}

// Hand-made pairs: 0.05 dx apart warns, 0.005 dx apart also crashes, close
// in two directions only does not warn; under model 1 two coincident
// boundary particles get the warning alone.
TEST(PositionCheck, WhichPairsWarn) {
    Builder b(1);
    gc.nb = 2;
    set(1, 0.0f, 0.0f, 0.0f);
    set(2, 0.0f, 0.0f, 0.0f);     // boundary on boundary
    set(3, 1.0f, 1.0f, 1.0f);
    set(4, 1.005f, 1.0f, 1.0f);   // 0.05 dx
    set(5, 2.0f, 2.0f, 2.0f);
    set(6, 2.0005f, 2.0f, 2.0f);  // 0.005 dx
    set(7, 3.0f, 3.0f, 3.0f);
    set(8, 3.0f, 3.0f, 3.05f);    // far in z
    set(9, 0.0f, 0.0f, 0.0f);     // fluid on two boundary particles
    gc.np = 9;
    const std::string out = check(b, 0.1f, 0.1f, 0.1f);
    std::vector<std::string> pairs, crashes;
    const auto l = lines(out);
    for (size_t k = 0; k < l.size(); ++k)
        if (l[k].rfind("than dx_thresh", 0) == 0) {
            pairs.push_back(l[k].substr(l[k].rfind(' ', l[k].rfind(' ') - 1) + 1));
            const bool crash = k + 3 < l.size() && l[k + 3] == "Particles are too close and will cause code";
            if (crash) crashes.push_back(pairs.back());
        }
    EXPECT_EQ(pairs, (std::vector<std::string>{"1 2", "1 9", "2 9", "3 4", "5 6"}));
    EXPECT_EQ(crashes, (std::vector<std::string>{"1 9", "2 9", "5 6"}));
    EXPECT_TRUE(fmtest::has_line(out, "code to crash"));
}

// A full-size case: a quarter of a million particles on a lattice, with
// every hundredth particle of the last layer doubled.
TEST(PositionCheck, QuarterMillionInSeconds) {
    Builder b(2);
    int n = 0;
    for (int i = 0; i < 50; ++i)
        for (int j = 0; j < 50; ++j)
            for (int k = 0; k < 99; ++k) set(++n, 0.01f * i, 0.01f * j, 0.01f * k);
    const int lattice = n;
    for (int m = 0; m < 2500; m += 100) {
        ++n;
        set(n, gp.xp[lattice - m], gp.yp[lattice - m], gp.zp[lattice - m]);
    }
    gc.np = n;
    gc.nb = 0;
    ASSERT_EQ(n, 247525);
    const auto t0 = std::chrono::steady_clock::now();
    const std::string out = check(b, 0.01f, 0.01f, 0.01f);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(secs, 5.0);
    int warnings = 0;
    for (const auto& l : lines(out))
        if (l == "WARNING: The following Particles are closer") ++warnings;
    EXPECT_EQ(warnings, 25);
    EXPECT_TRUE(fmtest::has_line(out, "than dx_thresh, dy_thresh or dz_thresh 247500 247501"));
}

}  // namespace
}  // namespace objtest
