// The extension keys on real runs: the conservative wall force and the wall
// pressure taken from the water every sweep are refused under the
// repulsive-force model, whose single wall layer they cannot hold water
// with, at loading, before any history is opened; the settings in force
// head the console.
#include <gtest/gtest.h>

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

}  // namespace
