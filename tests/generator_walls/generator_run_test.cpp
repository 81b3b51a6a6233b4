// Whole cases run through the real generator: walls, water and normals as
// they reach the case files, and the endings on a bad initial condition
// and on exceeded capacities.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/fixedformat.h"
#include "common/run.h"

namespace {

using fmtest::has_line;
using fmtest::RunResult;
using fmtest::ScratchDir;

// Answers of a box case: 1 x 1 x 1 at spacing 0.1, flat floor, no
// objects, and the given boundary model and water answers.
std::string box_case(int bc, const std::string& water, const std::string& box = "1 1 1\n0.1 0.1 0.1\n") {
    std::string s = "2\n1\n0\n1\n0.1\n1.0\n10\n" + std::to_string(bc) + "\n";
    if (bc == 1) s += "0.0\n";
    s += "1\n1\n";                        // box, simple cubic
    s += box + "0\n0\n";                  // size, spacing, beta, theta
    s += "0\n0\n0\n0\n0\n0\n";            // wall, slot, hole, obstacle, wavemaker, gate
    s += water;
    s += "0.5 0.1\n0.0\n0.01 0.2 0.1\n1e-5 0\n1.0\n1\n";
    return s;
}

const std::string kBlock = "2\n1\n0.1 0.5\n0.1 0.5\n0.1 0.5\n0\n";

TEST(GeneratorRun, Model1BoxWritesOneNormalsLinePerWallParticle) {
    ScratchDir dir("walls-run-m1");
    RunResult r = fmtest::run_generator(dir.path(), box_case(1, kBlock));
    ASSERT_EQ(r.status, 0) << r.err;
    // five walls of 11 x 11 and the lowered block of 5 x 5 x 5
    EXPECT_TRUE(has_line(r.out, "nbf 605")) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
    EXPECT_TRUE(has_line(r.out, "nb  605"));
    EXPECT_TRUE(has_line(r.out, "np  730"));
    EXPECT_TRUE(has_line(r.out, "NORMALS.init file written"));
    auto lines = fmtest::lines_of(dir / "NORMALS.init");
    ASSERT_EQ(lines.size(), 605u);
    for (const std::string& l : lines) ASSERT_EQ(l.size(), 246u);
    // front wall particle 1 faces +y, bottom particle 485 faces +z
    EXPECT_EQ(lines[0].substr(0, 51), "  0.00000000E+00   0.10000000E+01   0.00000000E+00 ");
    EXPECT_EQ(lines[484].substr(34, 16), "  0.10000000E+01");
    EXPECT_EQ(lines[484].substr(153, 42), "   485      0    485    496    485    486 ");
}

TEST(GeneratorRun, Model2WritesNoNormalsAndKeepsAnOldFile) {
    ScratchDir dir("walls-run-m2");
    fmtest::spit(dir / "NORMALS.init", "old\n");
    RunResult r = fmtest::run_generator(dir.path(), box_case(2, kBlock));
    ASSERT_EQ(r.status, 0) << r.err;
    // model 2: front, back, left, right 231 each, bottom 221; block 125
    EXPECT_TRUE(has_line(r.out, "nb  1145"));
    EXPECT_TRUE(has_line(r.out, "np  1270"));
    EXPECT_EQ(fmtest::slurp(dir / "NORMALS.init"), "old\n");
}

TEST(GeneratorRun, UnknownInitialConditionEndsBeforeAnyCaseFile) {
    ScratchDir dir("walls-run-icond");
    RunResult r = fmtest::run_generator(dir.path(), box_case(2, "7\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, "7 is not a valid I. Condition"));
    EXPECT_FALSE(dir.has("INDAT"));
    EXPECT_FALSE(dir.has("IPART"));
}

struct CapacityCase {
    const char* name;
    int bc;
    std::string box, water;
    const char* limit;
};
void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.name; }

class Capacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(Capacity, ExceededCapacityEndsWithOneLineAndNoCaseFiles) {
    const CapacityCase& c = GetParam();
    ScratchDir dir(std::string("walls-run-cap-") + c.name);
    RunResult r = fmtest::run_generator(dir.path(), box_case(c.bc, c.water, c.box));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.limit), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(dir.has("INDAT"));
    EXPECT_FALSE(dir.has("IPART"));
    EXPECT_FALSE(dir.has("NORMALS.init"));
}

// Model 1 walls of 101 x 101 pass the 20000 rows of the neighbour table;
// a model-2 block of 101^3 passes the 300000 particles.
INSTANTIATE_TEST_SUITE_P(
    GeneratorRun, Capacity,
    ::testing::Values(CapacityCase{"boundary", 1, "1 1 1\n0.01 0.01 0.01\n", kBlock, "nb_max"},
                      CapacityCase{"particles", 2, "1 1 1\n0.01 0.01 0.01\n",
                                   "2\n0\n0 1\n0 1\n0 1\n0\n", "npar"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
