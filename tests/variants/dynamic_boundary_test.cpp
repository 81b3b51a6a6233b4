// Water at rest in a tank under the dynamic-boundary model: a coarse case
// (spacing 0.025, 0.2 m of water in a 0.3 x 0.15 tank) run for one second
// with the Wendland kernel, artificial viscosity and the Verlet step.
// Nothing may pass through the walls, the water must come to rest, and the
// pressure must be hydrostatic at the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/run.h"

namespace {
using namespace fmtest;

const char* const answers =
    "5\n2\n0\n"              // Wendland, Verlet, no filter
    "1\n0.1\n"               // artificial viscosity, alpha
    "0.2\n10\n2\n"           // h_SWL, speed-of-sound coefficient, dynamic boundaries
    "1\n1\n0.3 0.15 0.3\n0.025 0.025 0.025\n0\n0\n"
    "0\n0\n0\n0\n0\n0\n"     // nothing inside the tank
    "2\n1\n0.025 0.275\n0.025 0.125\n0.025 0.2\n0\n"  // the water block
    "1.0 0.02\n0.0\n1 2 3\n1.0e-4 1\n0.92\n1\n";

constexpr double depth = 0.2, rho0 = 1000.0, g = 9.81;
constexpr double lx = 0.3, ly = 0.15;

struct Particle {
    double x, y, z, u, v, w, rho, p;
};

std::vector<Particle> fluid_of(const fs::path& file, int nb) {
    std::vector<Particle> f;
    int n = 0;
    for (const auto& l : lines_of(file)) {
        if (++n <= nb) continue;
        auto field = [&](int k) { return std::stod(l.substr(16 * k, 16)); };
        f.push_back({field(0), field(1), field(2), field(3), field(4), field(5), field(6), field(7)});
    }
    return f;
}

// Least-squares line p = a + b z through all fluid particles; returns a, the
// pressure the water column puts on the floor (z = 0).
double floor_pressure(const std::vector<Particle>& f) {
    double mz = 0, mp = 0;
    for (const auto& q : f) mz += q.z, mp += q.p;
    mz /= f.size(), mp /= f.size();
    double szz = 0, szp = 0;
    for (const auto& q : f) szz += (q.z - mz) * (q.z - mz), szp += (q.z - mz) * (q.p - mp);
    return mp - szp / szz * mz;
}

TEST(DynamicBoundary, WaterAtRestInATank) {
    ScratchDir dir("variants-tank");
    ASSERT_EQ(run_generator(dir.path(), answers).status, 0);
    RunResult run = run_in(dir.path(), FM_DBC_SOLVER_EXE);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("\nNumber "), std::string::npos) << "particles lost";

    auto indat = lines_of(dir / "INDAT");
    const int nb = std::stoi(indat[25]);
    const int nfluid = std::stoi(indat[24]) - nb;

    std::vector<fs::path> snaps;
    for (int n = 1; dir.has(std::string("PART_") + (n < 10 ? "000" : "00") + std::to_string(n)); ++n)
        snaps.push_back(dir / (std::string("PART_") + (n < 10 ? "000" : "00") + std::to_string(n)));
    snaps.push_back(dir / "EPART");
    ASSERT_GE(snaps.size(), 40u);

    double p_floor = 0;
    int averaged = 0;
    for (size_t s = 0; s < snaps.size(); ++s) {
        auto f = fluid_of(snaps[s], nb);
        ASSERT_EQ(int(f.size()), nfluid);
        for (const auto& q : f) {
            ASSERT_TRUE(q.x > 0 && q.x < lx && q.y > 0 && q.y < ly && q.z > 0)
                << snaps[s].filename() << ": a particle at " << q.x << " " << q.y << " " << q.z;
        }
        // the column oscillates after its release: average the last 0.3 s
        if (s + 16 >= snaps.size()) {
            p_floor += floor_pressure(f);
            ++averaged;
        }
    }
    p_floor /= averaged;
    EXPECT_NEAR(p_floor / (rho0 * g * depth), 1.0, 0.15) << "floor pressure " << p_floor;

    auto last = fluid_of(dir / "EPART", nb);
    double speed = 0;
    for (const auto& q : last) speed += std::sqrt(q.u * q.u + q.v * q.v + q.w * q.w);
    EXPECT_LT(speed / last.size(), 0.02 * std::sqrt(g * depth)) << "the water is at rest";
}

}  // namespace
