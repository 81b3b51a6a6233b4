// INDAT, IPART and matlabin of a small box: 0.4 x 0.4 x 0.4 at spacing 0.1
// under dynamic boundaries (221 wall particles: four side walls of 25 + 20,
// a floor of 25 + 16) holding a 2 x 2 x 2 block at 0.1..0.2.
#include <gtest/gtest.h>

#include <cmath>

#include "case_dialogue.h"

using namespace fmtest;
using namespace gmtest;

namespace {

class SmallBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir("case-files");
        RunResult r = run_generator(dir_->path(), Case().text());
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static ScratchDir* dir_;
};
ScratchDir* SmallBox::dir_ = nullptr;

constexpr int kWalls = 221, kWater = 8;

// Hydrostatic density at depth d under B = 1.4e5 (coef 10, h_SWL 1).
double rho_at(double d) {
    const double B = 100.0 * 1000.0 * 9.81 / 7.0;
    return 1000.0 * std::pow(1.0 + 1000.0 * 9.81 * d / B, 1.0 / 7.0);
}

}  // namespace

TEST_F(SmallBox, IndatHoldsTheCaseInOrder) {
    const std::vector<double> expected = {
        2, 1, 0, 3, 2, 0, 0, 0, 1,                 // options, periodicity, lattice
        1.0, 100.0 * 1000.0 * 9.81 / 7.0, 7.0,     // h_SWL, B, gamma
        10.0, 0.5, 1000.0, 1e-6, 0.0,              // coef, eps, rho0, nu, visc_wall
        0.4, 0.4, 0.4, 0.1, 0.1, 0.1,              // lengths, spacings
        std::sqrt(0.03),                           // h = 1.0 * sqrt(3 * 0.1^2)
        kWalls + kWater, kWalls, kWalls, 0,        // np, nb, nbf, ivar_dt
        1e-5, 0.5, 0.1, 0.0, 0.01, 0.2, 0.1};      // dt, tmax, out, trec, window
    const std::vector<std::string> lines = lines_of(dir_->path() / "INDAT");
    ASSERT_EQ(lines.size(), 35u);
    for (size_t k = 0; k < 35; ++k) {
        SCOPED_TRACE("INDAT line " + std::to_string(k + 1) + ": " + lines[k]);
        EXPECT_NEAR(std::stod(lines[k]), expected[k], 1e-6 * std::fabs(expected[k]) + 1e-12);
    }
    // Integers are written as integers.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 24, 25, 26, 27})
        EXPECT_EQ(lines[k].find_first_of(".eE"), std::string::npos) << lines[k];
}

TEST_F(SmallBox, MatlabinRepeatsTheCounts) {
    const std::vector<std::string> m = lines_of(dir_->path() / "matlabin");
    const std::vector<std::string> indat = lines_of(dir_->path() / "INDAT");
    ASSERT_EQ(m.size(), 7u);
    ASSERT_EQ(indat.size(), 35u);
    // np, vlx, vly, vlz, out, nb, nbf exactly as in INDAT
    EXPECT_EQ(m, (std::vector<std::string>{indat[24], indat[17], indat[18], indat[19], indat[30],
                                           indat[25], indat[26]}));
    EXPECT_EQ(std::stoi(m[0]), kWalls + kWater);
    EXPECT_FLOAT_EQ(std::stof(m[4]), 0.1f);
}

TEST_F(SmallBox, IpartRecords) {
    const std::vector<std::string> recs = lines_of(dir_->path() / "IPART");
    ASSERT_EQ(recs.size(), static_cast<size_t>(kWalls + kWater));
    for (const std::string& rec : recs) {
        ASSERT_EQ(rec.size(), 192u) << rec;
        for (int k = 9; k < 12; ++k) ASSERT_EQ(rec.substr(16 * k, 16), "  0.00000000E+00");
    }
    // Particle 1: the front wall's corner at the origin, at rest.
    const std::string& first = recs[0];
    for (int k : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(first.substr(16 * k, 16), "  0.00000000E+00");
    EXPECT_EQ(first.substr(96, 16), "  0.10000000E+04");
    EXPECT_EQ(first.substr(112, 16), "  0.00000000E+00");
    EXPECT_EQ(first.substr(128, 16), "  0.50000000E+00");  // 0.5 rho0 dx dy dz
    // Particle 26: the front wall's outer layer, half a spacing out.
    EXPECT_EQ(recs[25].substr(16, 5), " -0.5") << recs[25];
    EXPECT_FLOAT_EQ(field(recs[25], 0), 0.05f);
    EXPECT_FLOAT_EQ(field(recs[25], 1), -0.05f);
    EXPECT_FLOAT_EQ(field(recs[25], 2), -0.05f);
    // Boundaries get rho0, pressure 0 and half a lattice mass.
    for (int i = 0; i < kWalls; ++i) {
        ASSERT_FLOAT_EQ(field(recs[i], 6), 1000.0f) << i + 1;
        ASSERT_FLOAT_EQ(field(recs[i], 7), 0.0f) << i + 1;
        ASSERT_FLOAT_EQ(field(recs[i], 8), 0.5f) << i + 1;
    }
    // Water: x, then y, then z; hydrostatic under the surface at 0.2.
    int i = kWalls;
    for (float x : {0.1f, 0.2f})
        for (float y : {0.1f, 0.2f})
            for (float z : {0.1f, 0.2f}) {
                const std::string& rec = recs[i++];
                SCOPED_TRACE(rec);
                EXPECT_NEAR(field(rec, 0), x, 1e-6);
                EXPECT_NEAR(field(rec, 1), y, 1e-6);
                EXPECT_NEAR(field(rec, 2), z, 1e-6);
                const double d = 0.2 - z, rho = rho_at(d);
                EXPECT_NEAR(field(rec, 6), rho, 1e-3);
                EXPECT_NEAR(field(rec, 7), 1000.0 * 9.81 * d, 0.2);  // p = rho0 g d
                EXPECT_NEAR(field(rec, 8), rho * 0.001, 1e-6);
            }
}
