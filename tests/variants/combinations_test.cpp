// Every combination of variant units (2 boundary models x 3 viscosities x
// 4 kernels x 2 time steps) is built from the build file the generator
// writes for it, with the documented make command, and runs a short dam
// break without losing a particle. The units are compiled once, in one
// scratch copy of the sources shared by all combinations: make then only
// links each one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "common/run.h"

namespace {
using namespace fmtest;

struct Combination {
    int bc, visc, kernel, algorithm;
    std::string name() const {
        return "bc" + std::to_string(bc) + "_visc" + std::to_string(visc) + "_kernel" +
               std::to_string(kernel) + "_alg" + std::to_string(algorithm);
    }
};

// A 0.6 x 0.3 x 0.5 box, spacing 0.04, a water column 0.16 wide and 0.26
// high against the left wall; about 15 variable time steps.
std::string answers(const Combination& c) {
    std::ostringstream s;
    s << c.kernel << "\n" << c.algorithm << "\n1\n" << c.visc << "\n"
      << (c.visc == 1 ? "0.1" : "1.0e-6") << "\n0.3\n10\n" << c.bc << "\n";
    if (c.bc == 1) s << "0.0\n";
    s << "1\n1\n0.6 0.3 0.5\n0.04 0.04 0.04\n0\n0\n"
      << "0\n0\n0\n0\n0\n0\n"             // no walls, obstacles, paddles, gates
      << "2\n1\n0.04 0.2\n0.04 0.26\n0.04 0.3\n0\n"  // one block of water
      << "0.004 0.002\n0.0\n0.001 0.002 0.003\n1.0e-4 1\n0.92\n1\n";
    return s.str();
}

const char* kernel_unit(int k) {
    switch (k) {
    case 1: return "kernel_gaussian_3D.o";
    case 2: return "kernel_quadratic_3D.o";
    case 3: return "kernel_cubic_3D.o";
    default: return "kernel_wendland5_3D.o";
    }
}

// Copies the sources (only sources: a tree that has been built in place
// holds objects too) of one directory.
void copy_sources(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            fs::copy_file(e.path(), to / e.path().filename());
    }
}

TEST(AllCombinations, BuildFromTheirBuildFileAndRunADamBreak) {
    ScratchDir root("variants-combinations");
    copy_sources(fs::path(FM_SOURCE_DIR) / "src" / "solver", root / "src/solver");
    copy_sources(fs::path(FM_SOURCE_DIR) / "src" / "common", root / "src/common");
    const fs::path solver = root / "execs" / "FLUXMARE_3D";

    for (int bc : {1, 2})
        for (int visc : {1, 2, 3})
            for (int kernel : {1, 2, 3, 5})
                for (int alg : {1, 2}) {
                    const Combination c{bc, visc, kernel, alg};
                    SCOPED_TRACE(c.name());
                    const fs::path dir = root / ("cases/" + c.name());
                    fs::create_directories(dir);
                    RunResult gen = run_generator(dir, answers(c));
                    ASSERT_EQ(gen.status, 0) << gen.err;

                    // the build file names the units of this combination
                    const std::string mak = slurp(dir / "FLUXMARE.mak");
                    for (const char* unit :
                         {bc == 1 ? "celij_BC_Monaghan_3D.o" : "celij_BC_Dalrymple_3D.o",
                          visc == 1   ? "viscosity_artificial_3D.o"
                          : visc == 2 ? "viscosity_laminar_3D.o"
                                      : "viscosity_laminar+SPS_3D.o",
                          visc == 3 ? "correct_SPS_3D.o" : "correct_3D.o", kernel_unit(kernel),
                          alg == 1 ? "step_predictor_corrector_3D.o" : "step_verlet_3D.o"})
                        EXPECT_NE(mak.find(unit), std::string::npos) << unit;

                    // the documented command; plain objects, so each link is quick,
                    // and -O1, which compiles the units in two thirds of the time
                    // of -O2 (the solver at -O3 is built and run by other tests)
                    std::string cmd = "make -s -j2 -C '" + (root / "src/solver").string() +
                                      "' -f '" + (dir / "FLUXMARE.mak").string() +
                                      "' CXXFLAGS='-O1 -march=native -fopenmp -fno-math-errno' OPTIONS='-O1 -fopenmp' > '" +
                                      (dir / "build.log").string() + "' 2>&1";
                    ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(dir / "build.log");
                    ASSERT_TRUE(fs::exists(solver));

                    RunResult run = run_in(dir, solver.string());
                    ASSERT_EQ(run.status, 0) << run.out << run.err;
                    fs::remove(solver);

                    // nobody left the domain: no loss report, every particle
                    // finite and inside the box (walls included)
                    std::istringstream out(run.out);
                    std::string line;
                    int steps = 0;
                    while (std::getline(out, line)) {
                        EXPECT_NE(line.rfind("Number ", 0), 0u) << line;
                        if (line.rfind("In step:", 0) == 0) ++steps;
                    }
                    EXPECT_GE(steps, 1);
                    auto part = lines_of(dir / "EPART");
                    auto indat = lines_of(dir / "INDAT");
                    ASSERT_GE(indat.size(), 25u);
                    ASSERT_EQ(part.size(), std::stoul(indat[24]));
                    for (const auto& l : part) {
                        ASSERT_GE(l.size(), 48u);
                        float x = std::stof(l.substr(0, 16)), y = std::stof(l.substr(16, 16)),
                              z = std::stof(l.substr(32, 16));
                        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << l;
                        ASSERT_TRUE(x > -0.1f && x < 0.7f && y > -0.1f && y < 0.4f &&
                                    z > -0.1f && z < 0.6f)
                            << l;
                        float rho = std::stof(l.substr(96, 16));
                        ASSERT_TRUE(rho > 900.0f && rho < 1100.0f) << l;
                    }
                }
}

}  // namespace
