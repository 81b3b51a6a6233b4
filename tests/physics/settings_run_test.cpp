// The extension keys on real runs: the conservative wall force is refused
// under the repulsive-force model, whose single wall layer it cannot hold
// water with, at loading, before any history is opened; the settings in
// force head the console.
#include <gtest/gtest.h>

#include <string>

#include "common/run.h"

namespace {
using namespace fmtest;

TEST(PhysicsSettings, WallForceNeedsDynamicBoundaries) {
    ScratchDir dir("physics-wall-force");
    ASSERT_EQ(run_generator(dir.path(), slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers"))
                  .status,
              0);
    spit(dir / "SETTINGS", "# walls\ndensity_diffusion = 0.1\nwall_force = kajtar\n");
    const RunResult r = run_in(dir.path(), FM_SOLVER_EXE);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("SETTINGS: line 3: key \"wall_force\": kajtar needs dynamic boundary "
                         "particles"),
              std::string::npos)
        << r.err;
    for (const char* f : {"SCAL", "ENERGY", "DT", "DETSCAL"}) EXPECT_FALSE(fs::exists(dir / f)) << f;
    EXPECT_NE(r.out.find("   density_diffusion = 0.1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   wall_force = kajtar\n"), std::string::npos);
}

}  // namespace
