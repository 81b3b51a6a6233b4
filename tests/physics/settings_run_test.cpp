// The extension keys on real runs: the conservative wall force and the wall
// pressure taken from the water every sweep are refused under the
// repulsive-force model, whose single wall layer they cannot hold water
// with, at loading, before any history is opened; the settings in force
// head the console. The mirrored wall density is refused where it cannot
// apply, and gives the walls of a resting tank the hydrostatic pressure.
#include <gtest/gtest.h>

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
              "SETTINGS: line 3: key \"wall_pressure\": extrapolated needs dynamic boundary particles"}}) {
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

// Water at rest, 0.1 m deep in a tank with walls five layers thick: after
// one step every wall particle carries the pressure the hydrostatic field
// of the water extrapolates to it, rho0 g (H - z) for the floor and the
// side walls alike (H: the top of the laid water; the interpolation at the
// ghost point is exact for a linear field), and the walls above the water
// none. Continuity alone leaves the walls of the case files at rho0.
TEST(PhysicsSettings, MirroredWallDensityGivesTheWallsTheHydrostaticPressure) {
    ScratchDir dir("physics-mirrored-hydrostatic");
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
    swap("0.15 0.03          tmax", "0.0002 0.0001      tmax");
    ASSERT_EQ(run_in(dir.path(), FM_GEN_EXE, a, "--wall-layers 5").status, 0) << slurp(dir / ".stderr");
    spit(dir / "SETTINGS", "wall_density = mirrored\n");
    const RunResult r = run_in(dir.path(), FM_DBC_SOLVER_EXE);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto indat = lines_of(dir / "INDAT");
    const int nbf = std::stoi(indat.at(26));
    const double H = 0.1, rho0g = 1000.0 * 9.81, h = std::stod(indat.at(23));
    const auto part = lines_of(dir / "EPART");
    int wet = 0, dry = 0;
    for (int b = 1; b <= nbf; ++b) {
        const std::string& l = part.at(static_cast<size_t>(b - 1));
        const double z = std::stod(l.substr(32, 16)), p = std::stod(l.substr(112, 16));
        if (z < H - 2.0 * h) {
            ++wet;
            EXPECT_NEAR(p / rho0g, H - z, 0.03 * H) << "wall particle " << b << " at z = " << z;
        } else if (z > H + 2.0 * h + 0.02) {
            ++dry;
            EXPECT_EQ(p, 0.0) << "wall particle " << b << " at z = " << z;
        }
    }
    EXPECT_GT(wet, 1000);
    EXPECT_GT(dry, 100);
}

}  // namespace
