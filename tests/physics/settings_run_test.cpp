// The extension keys on real runs: the conservative wall force, the wall
// pressure taken from the water every sweep and the corrected kernel
// gradient (which the repulsive-force model's single wall layer cannot hold
// water with), the walls' elastic energy (its walls store none) and particle
// shifting (the concentration falls towards its walls) are
// refused under the repulsive-force model, at loading, before any history
// is opened; the settings in force
// head the console. The mirrored wall density is refused where it cannot
// apply, and gives the walls of a resting tank the hydrostatic pressure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/run.h"

namespace {
using namespace fmtest;

TEST(PhysicsSettings, DynamicBoundaryKeysNeedDynamicBoundaries) {
    struct Row {
        const char* key;
        const char* message;
    };
    for (const Row& row :
         {Row{"wall_force = kajtar", "SETTINGS: line 3: key \"wall_force\": kajtar needs dynamic boundary particles"},
          Row{"wall_pressure = extrapolated",
              "SETTINGS: line 3: key \"wall_pressure\": extrapolated needs dynamic boundary particles"},
          Row{"kernel_gradient = corrected",
              "SETTINGS: line 3: key \"kernel_gradient\": corrected needs dynamic boundary particles"},
          Row{"wall_energy = thermal",
              "SETTINGS: line 3: key \"wall_energy\": thermal needs dynamic boundary particles"},
          Row{"particle_shifting = 0.4",
              "SETTINGS: line 3: key \"particle_shifting\": needs dynamic boundary particles"}}) {
        SCOPED_TRACE(row.key);
        ScratchDir dir("physics-dbc-keys");
        ASSERT_EQ(run_generator(dir.path(), slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers"))
                      .status,
                  0);
        spit(dir / "SETTINGS", std::string("# walls\ndensity_diffusion = 0.1\n") + row.key + "\n");
        const RunResult r = run_in(dir.path(), FM_SOLVER_EXE);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        for (const char* f : {"SCAL", "ENERGY", "DT", "DETSCAL"}) EXPECT_FALSE(fs::exists(dir / f)) << f;
        EXPECT_NE(r.out.find("   density_diffusion = 0.1\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(std::string("   ") + row.key + "\n"), std::string::npos);
    }
}

// wall_density = mirrored, refused at loading (file, line, key) and before
// any history is opened: under the repulsive-force model, with moving
// boundaries (the gate), and together with the other way of setting the
// walls' density.
TEST(PhysicsSettings, MirroredWallDensityRefusedWhereItCannotApply) {
    struct Row {
        const char* example;
        const char* solver;
        const char* settings;
        const char* message;
    };
    for (const Row& row :
         {Row{"dambreak", FM_SOLVER_EXE, "wall_density = mirrored\n",
              "SETTINGS: line 2: key \"wall_density\": mirrored needs dynamic boundary particles (i_BC_kind = 2"},
          Row{"gate", FM_DBC_SOLVER_EXE, "wall_density = mirrored\n",
              "SETTINGS: line 2: key \"wall_density\": mirrored needs fixed walls only; this case has moving"},
          Row{"dynamic_boundary", FM_DBC_SOLVER_EXE, "wall_pressure = extrapolated\nwall_density = mirrored\n",
              "SETTINGS: line 3: key \"wall_density\": mirrored and wall_pressure = extrapolated (line 2)"}}) {
        SCOPED_TRACE(row.example);
        ScratchDir dir("physics-mirrored-refused");
        ASSERT_EQ(run_generator(dir.path(), slurp(fs::path(FM_SOURCE_DIR) / "examples" / (std::string(row.example) + ".answers")))
                      .status,
                  0);
        spit(dir / "SETTINGS", std::string("# walls\n") + row.settings);
        const RunResult r = run_in(dir.path(), row.solver);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        for (const char* f : {"SCAL", "ENERGY", "DT", "DETSCAL"}) EXPECT_FALSE(fs::exists(dir / f)) << f;
    }
}

// Water at rest, 0.1 m deep in a tank with walls as thick as the kernel's
// support, staggered (five layers half a spacing apart) or on the water's
// lattice (three layers, --cubic-walls): after ten steps every wall
// particle carries the pressure the hydrostatic field of the water
// extrapolates to it, rho0 g (H - z) for the floor and the side walls alike
// (H: the top of the laid water; the interpolation at the ghost point is
// exact for a linear field; the particles within reach of the water), and
// the walls above the water none.
// Continuity alone leaves the walls of the case files at rho0. On the
// water's lattice the walls' volume meets the water's, and the water at
// rest stays at rest: its lowest layers accelerate by less than a tenth of
// g (the staggered walls' volume ends a quarter spacing short of the
// water's: their lowest layers fall at about g / 5, away from the side
// walls g / 2).
TEST(PhysicsSettings, MirroredWallDensityGivesTheWallsTheHydrostaticPressure) {
    struct Row {
        const char* name;
        const char* options;
        bool at_rest;  // the lowest layers' acceleration checked
    };
    for (const Row& row : {Row{"staggered", "--wall-layers 5", false}, Row{"cubic", "--wall-layers 3 --cubic-walls", true}}) {
        SCOPED_TRACE(row.name);
        ScratchDir dir(std::string("physics-mirrored-hydrostatic-") + row.name);
        std::string a = slurp(fs::path(FM_SOURCE_DIR) / "examples/dynamic_boundary.answers");
        const auto swap = [&](const std::string& from, const std::string& to) {
            const size_t k = a.find(from);
            ASSERT_NE(k, std::string::npos) << from;
            a.replace(k, from.size(), to);
        };
        swap("1.0 0.5 0.6        box", "0.3 0.14 0.2       box");
        swap("0.02 0.4           block X", "0.02 0.28          block X");
        swap("0.02 0.48          block Y", "0.02 0.12          block Y");
        swap("0.02 0.3           block Z", "0.02 0.1           block Z");
        swap("0.15 0.03          tmax", "0.001 0.0005       tmax");
        ASSERT_EQ(run_in(dir.path(), FM_GEN_EXE, a, row.options).status, 0) << slurp(dir / ".stderr");
        spit(dir / "SETTINGS", "wall_density = mirrored\n");
        const RunResult r = run_in(dir.path(), FM_DBC_SOLVER_EXE);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto indat = lines_of(dir / "INDAT");
        const int nbf = std::stoi(indat.at(26)), np = std::stoi(indat.at(24));
        const double H = 0.1, g = 9.81, rho0g = 1000.0 * g, h = std::stod(indat.at(23)), dx = 0.02;
        const auto part = lines_of(dir / "EPART");
        const auto field = [&](int n, int k) { return std::stod(part.at(static_cast<size_t>(n - 1)).substr(16 * k, 16)); };
        // distance of a point from the laid water, the block 0.02 .. 0.28 x 0.02 .. 0.12 x 0.02 .. H
        const auto off = [&](double x, double y, double z) {
            const double a = std::max({0.02 - x, x - 0.28, 0.0}), b = std::max({0.02 - y, y - 0.12, 0.0}),
                         c = std::max({0.02 - z, z - H, 0.0});
            return std::sqrt(a * a + b * b + c * c);
        };
        int wet = 0, dry = 0;
        for (int b = 1; b <= nbf; ++b) {
            const double z = field(b, 2), p = field(b, 7);
            if (z < H - 2.0 * h && off(field(b, 0), field(b, 1), z) < 2.0 * h) {
                ++wet;
                EXPECT_NEAR(p / rho0g, H - z, 0.03 * H) << "wall particle " << b << " at z = " << z;
            } else if (z > H + 2.0 * h + 0.02) {
                ++dry;
                EXPECT_EQ(p, 0.0) << "wall particle " << b << " at z = " << z;
            }
        }
        EXPECT_GT(wet, 500);
        EXPECT_GT(dry, 100);
        if (!row.at_rest) continue;
        // the run's end: the last "time, dt" line of the console
        double t = 0.0;
        for (size_t k = r.out.find("time, dt"); k != std::string::npos; k = r.out.find("time, dt", k + 1))
            t = std::stod(r.out.substr(k + 8, 20));
        ASSERT_GT(t, 0.0009);
        const auto ipart = lines_of(dir / "IPART");
        for (int layer = 1; layer <= 3; ++layer) {
            double w = 0.0;
            int n = 0;
            for (int i = nbf + 1; i <= np; ++i)
                if (std::fabs(std::stod(ipart.at(static_cast<size_t>(i - 1)).substr(32, 16)) - layer * dx) < 1e-3 * dx)
                    w += field(i, 5), ++n;
            ASSERT_GT(n, 50);
            EXPECT_LT(std::fabs(w / n / (g * t)), 0.1) << "layer " << layer;
        }
    }
}

}  // namespace
