// The IPART writer on particle values of every kind: each field must be the
// 16-character form of fm::e16.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "case_dialogue.h"
#include "generator/gen_routines.h"
#include "generator/gen_state.h"

using namespace fmtest;

// Fills the nine particle arrays with chosen and random floats, has the writer produce IPART in a
// scratch directory, and compares the records read back with fm::e16 of the same array entries.
TEST(IpartWriter, FieldsMatchTheFixedFormat) {
    gen::reset_generator_state();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> vals = {0.0f, -0.0f, 0.5f, -0.05f, 1000.0f, 0.99999999f, 9.9999999e-5f,
                               1.4e-45f, -1.17549435e-38f, 3.4028235e38f, inf, -inf, std::nanf("")};
    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> bits;
    while (vals.size() < 9 * 4000) {
        // Raw bit patterns also reach subnormals, infinities and NaNs; the fixed seed repeats the
        // same ones each run.
        const uint32_t b = bits(rng);
        float v;
        std::memcpy(&v, &b, sizeof v);
        vals.push_back(v);
    }
    const int np = static_cast<int>(vals.size() / 9);
    float* arrays[9] = {gen::gp.xp, gen::gp.yp, gen::gp.zp, gen::gp.up, gen::gp.vp,
                        gen::gp.wp, gen::gp.rhop, gen::gp.p, gen::gp.pm};
    // Particles count from 1 while vals packs nine per particle from 0, so i = 2, k = 0 takes
    // vals[9], the 3.4028235e38.
    for (int i = 1; i <= np; ++i)
        for (int k = 0; k < 9; ++k) arrays[k][i] = vals[9 * (i - 1) + k];
    gen::gc.np = np;

    ScratchDir d("ipart-writer");
    const fs::path here = fs::current_path();
    // The writer takes no path, so the working directory decides where IPART lands.
    fs::current_path(d.path());
    gen::write_IPART();
    fs::current_path(here);

    const std::vector<std::string> recs = lines_of(d / "IPART");
    ASSERT_EQ(recs.size(), static_cast<size_t>(np));
    for (int i = 1; i <= np; ++i) {
        const std::string& rec = recs[i - 1];
        // Twelve fields of 16 characters; on a shorter record substr below could throw.
        ASSERT_EQ(rec.size(), 192u) << i;
        for (int k = 0; k < 9; ++k)
            ASSERT_EQ(rec.substr(16 * k, 16), fm::e16(arrays[k][i])) << "particle " << i << " field " << k + 1;
        for (int k = 9; k < 12; ++k) ASSERT_EQ(rec.substr(16 * k, 16), "  0.00000000E+00");
    }
    gen::reset_generator_state();
}
