// SETTINGS wall_energy = thermal on a real run. Each water-wall pair does
// pressure and viscous work on the water, of which the water's energy
// equation keeps half as its thermal energy; dynamic boundary particles,
// whose density obeys the continuity equation, hold the other half, as
// their compression (Dalrymple & Knio 2001), and give it back when the
// water leaves them. A column of water (0.1 m long, 0.16 m high, spacing
// 0.02 m) collapsing in a box 0.3 m long first relieves the floor under it: ENERGY's
// plain total, which counts no energy in the walls, then rises above its
// start. With the key each wall particle integrates the same energy
// equation (its half of every pair), the total of the model is conserved
// exactly in time-continuous form (no dissipation but nu = 1e-6), and
// ENERGY's total stays at its start to the rounding of its eight digits.
// The key changes no motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/answers.h"
#include "common/run.h"

namespace {
using namespace fmtest;

TEST(PhysicsSettings, WallThermalEnergyClosesTheBalanceOfACollapsingColumn) {
    struct Run {
        std::vector<double> total;  // of each ENERGY record
        std::string epart;
    };
    const auto run = [](const char* settings) {
        Run out;
        ScratchDir dir("physics-wall-energy");
        std::string a = example("dynamic_boundary");
        a = set_answer(a, "box length", "0.3 0.12 0.3");
        a = set_answer(a, "block X min", "0.02 0.12");
        a = set_answer(a, "block Y min", "0.02 0.1");
        a = set_answer(a, "block Z min", "0.02 0.18");
        a = set_answer(a, "tmax and the interval", "0.04 0.005");
        EXPECT_EQ(run_in(dir.path(), FM_GEN_EXE, a, "--wall-layers 3 --cubic-walls").status, 0)
            << slurp(dir / ".stderr");
        if (*settings) spit(dir / "SETTINGS", settings);
        const RunResult r = run_in(dir.path(), FM_DBC_SOLVER_EXE);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const std::string& l : lines_of(dir / "ENERGY")) {
            double s = 0.0;
            for (int k = 1; k < 7; ++k) s += std::stod(l.substr(16 * k, 16));
            out.total.push_back(s);
        }
        out.epart = slurp(dir / "EPART");
        return out;
    };
    const Run plain = run(""), counted = run("wall_energy = thermal\n");
    ASSERT_GE(plain.total.size(), 8u);
    ASSERT_EQ(counted.total.size(), plain.total.size());
    EXPECT_EQ(counted.epart, plain.epart) << "the key changed the motion";

    // the plain ledger rises above its start (measured 4.4e-3 J of 39 J)
    double rise = -1.0;
    for (double e : plain.total) rise = std::max(rise, e - plain.total[0]);
    EXPECT_GT(rise, 2e-3) << "the fixture no longer shows the walls giving energy back (J)";
    // counting the walls' share, every record keeps the start's total to
    // its rounding (8 digits of fields up to 37 J; measured 2e-6 J)
    for (size_t k = 0; k < counted.total.size(); ++k)
        EXPECT_NEAR(counted.total[k], counted.total[0], 2e-5) << "record " << k;
}

}  // namespace
