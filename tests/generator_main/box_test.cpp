// The box: lattice counts, calling order of the builders, the auxiliary
// files' first lines, capacities, and the bundled example cases.
#include <gtest/gtest.h>

#include <algorithm>

#include "case_dialogue.h"

using namespace fmtest;
using namespace gmtest;

namespace {

std::vector<std::string> records(const ScratchDir& d) { return lines_of(d / "IPART"); }

float max_field(const std::vector<std::string>& recs, int k) {
    float m = -1e30f;
    for (const std::string& r : recs) m = std::max(m, field(r, k));
    return m;
}

}  // namespace

TEST(Box, LastLatticeIndexIsTheNearestInteger) {
    // 1.0/0.3 = 3.33 -> 3 (last column at 0.9, short of the wall length);
    // 1.25/0.5 = 2.5 -> 3 (last row at 1.5, beyond it); 1.0/0.4 is just
    // below 2.5 -> 2.
    ScratchDir d("box-lattice");
    Case c;
    c.bc = "1";
    c.box = "1.0 1.25 1.0\n0.3 0.5 0.4\n0\n0\n";
    c.water = "1\n1\n0.45 0.6 0.5\n0 0 0\n";  // one free particle inside the lattice
    RunResult r = run_generator(d.path(), c.text());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has_line(r.out, " Dimension (pixels) 3 3 2")) << r.out;
    const std::vector<std::string> recs = records(d);
    EXPECT_NEAR(max_field(recs, 0), 0.9, 1e-6);
    EXPECT_NEAR(max_field(recs, 1), 1.5, 1e-6);
    EXPECT_NEAR(max_field(recs, 2), 0.8, 1e-6);
    // Model 1, one layer: front and back 4 x 3, left and right 4 x 3, floor
    // 4 x 4; then the free particle.
    EXPECT_EQ(recs.size(), 4u * 12u + 16u + 1u);
}

TEST(Box, NothingAddedLeavesOneLineAuxiliaryFiles) {
    ScratchDir d("box-aux");
    RunResult r = run_generator(d.path(), Case().text());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"obstacle", "wavemaker", "gate", "Tsunami_Landslide.txt"})
        EXPECT_EQ(lines_of(d / f), std::vector<std::string>{"0"}) << f;
    const std::vector<double> indat = values_of(d / "INDAT");
    EXPECT_EQ(indat[25], indat[26]);  // nb == nbf
    // Walls in order front, back, left, right, bottom; counts announced.
    const std::vector<std::pair<std::string, double>> starts = {
        {"Front lateral wall (y = y1) starts at ", 1},
        {"Back  lateral wall (y = y2) starts at ", 46},
        {"Left  wall (x = x1) starts at ", 91},
        {"Right wall (x = x2) starts at ", 136},
        {"Bottom boundary starts at         ", 181}};
    for (const auto& s : starts) EXPECT_EQ(value_after(r.out, s.first), s.second) << s.first;
    EXPECT_EQ(value_after(r.out, "No of B. Fixed Particles"), 221);
    EXPECT_EQ(value_after(r.out, "No of B. Particles"), 221);
    EXPECT_EQ(value_after(r.out, "No of Particles"), 229);
    EXPECT_TRUE(has_line(r.out, "End"));
}

TEST(Box, DrivenObjectsKeepTheFirstAnswerInTheirFiles) {
    const std::string piston = "1\n0.05\n0.0 0.4\n0.0 0.4\n0.0\n1\n0.02\n1.0\n0.0\n0.0\n";
    const std::string gate = "0.3\n0.0 0.4\n0.0 0.4\n0 0 1\n0.0\n";
    struct Row {
        const char* name;
        std::string objects, file, started;
    } rows[] = {
        {"wavemaker", "0\n0\n0\n0\n1\n" + piston + "0\n0\n", "wavemaker", "Start of wavemaker at "},
        {"gate", "0\n0\n0\n0\n0\n1\n" + gate + "0\n", "gate", "Begining of gate at "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir d("box-driven");
        Case c;
        c.objects = row.objects;
        RunResult r = run_generator(d.path(), c.text());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = lines_of(d / row.file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "1");
        // One object, laid as moving boundary after the fixed walls.
        int laid = 0;
        std::istringstream s(r.out);
        for (std::string l; std::getline(s, l);) laid += l.rfind(row.started, 0) == 0;
        EXPECT_EQ(laid, 1);
        EXPECT_EQ(value_after(r.out, row.started), 222);
        const std::vector<double> indat = values_of(d / "INDAT");
        EXPECT_EQ(indat[26], 221);  // nbf
        EXPECT_GT(indat[25], 221);  // nb
        EXPECT_EQ(lines_of(d / "Tsunami_Landslide.txt"), std::vector<std::string>{"0"});
    }
}

TEST(Box, PressureOfBoundariesBesideTheLastBlock) {
    // A block from the floor up to 0.2: with the correction, floor
    // particles under it carry the hydrostatic density of depth 0.2.
    const double rho_floor = 1000.0 * std::pow(1.0 + 1000.0 * 9.81 * 0.2 / (1e5 * 9.81 / 7.0), 1.0 / 7.0);
    for (const char* correct : {"0", "1"}) {
        SCOPED_TRACE(std::string("correct ") + correct);
        ScratchDir d("box-pressure");
        Case c;
        c.water = std::string("2\n") + correct + "\n0.1 0.3\n0.1 0.3\n0.0 0.2\n0\n";
        RunResult r = run_generator(d.path(), c.text());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> recs = records(d);
        bool found = false;
        for (int i = 0; i < 221; ++i)
            if (std::fabs(field(recs[i], 0) - 0.2f) < 1e-6 && std::fabs(field(recs[i], 1) - 0.2f) < 1e-6 &&
                field(recs[i], 2) == 0.0f) {
                found = true;
                EXPECT_NEAR(field(recs[i], 6), correct[0] == '1' ? rho_floor : 1000.0, 1e-3);
            }
        EXPECT_TRUE(found);
    }
}

TEST(Box, CapacityExceededWritesNoCase) {
    struct Row {
        const char* name;
        std::string bc, box, water, message;
    } rows[] = {
        // 68 x 68 columns on five walls: more than 20000 boundary rows.
        {"boundary rows", "1", "1.0 1.0 1.0\n0.015 0.015 0.015\n0\n0\n", "2\n0\n0.1 0.9\n0.1 0.9\n0.1 0.9\n0\n",
         "nb_max"},
        // 97^3 water particles: more than npar.
        {"particles", "2", "1.0 1.0 1.0\n0.01 0.01 0.01\n0\n0\n", "2\n0\n0.02 0.98\n0.02 0.98\n0.02 0.98\n0\n",
         "npar"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir d("box-capacity");
        Case c;
        c.bc = row.bc;
        c.box = row.box;
        c.water = row.water;
        RunResult r = run_generator(d.path(), c.text());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        for (const char* f : {"INDAT", "IPART", "matlabin", "NORMALS.init", "FLUXMARE.mak"})
            EXPECT_FALSE(d.has(f)) << f;
    }
}

TEST(Box, ExampleCases) {
    // Box 1.0 x 0.5 x 0.6 at 0.02 (50 x 25 x 30) with 20 x 24 x 15 water
    // particles. Model 1: walls 2 (51 x 31) + 2 (26 x 31) + 51 x 26 = 6100.
    // Model 2 adds the staggered layers: 2 (50 x 31) + 2 (25 x 31) + 50 x 25.
    struct Row {
        const char* file;
        int nb, np;
        bool normals;
    } rows[] = {
        {"dambreak.answers", 6100, 6100 + 7200, true},
        {"dynamic_boundary.answers", 12000, 12000 + 7200, false},
        // The demo's column: box 0.8 x 0.1 x 0.5 (40 x 5 x 25), walls
        // 2 (41 x 26) + 2 (6 x 26) + 41 x 6 = 2690, water 10 x 4 x 20.
        {"dambreak_martin_moyce.answers", 2690, 2690 + 800, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        ScratchDir d("box-example");
        RunResult r = run_generator(d.path(), slurp(fs::path(FM_SOURCE_DIR) / "examples" / row.file));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has_line(r.out, "nbf " + std::to_string(row.nb)));
        EXPECT_TRUE(has_line(r.out, "nb  " + std::to_string(row.nb)));
        EXPECT_TRUE(has_line(r.out, "np  " + std::to_string(row.np)));
        EXPECT_EQ(has_line(r.out, "dt is TOO big!!!!"), false);
        EXPECT_EQ(d.has("NORMALS.init"), row.normals);
        EXPECT_EQ(lines_of(d / "IPART").size(), static_cast<size_t>(row.np));
        EXPECT_EQ(lines_of(d / "FLUXMARE.mak")[0], "FC=g++ -O3 -flto");
    }
}

TEST(Box, LatticeWithoutAFiniteSizeIsRefused) {
    // A zero spacing, or a length of more lattice steps than an integer
    // counts, has no last lattice index: the run ends naming the two
    // questions.
    for (const char* box : {"0.4 0.4 0.4\n0.1 0.1 0\n0\n0\n", "0.4 1e38 0.4\n0.1 0.1 0.1\n0\n0\n",
                            "0 0.4 0.4\n0 0.1 0.1\n0\n0\n"}) {
        SCOPED_TRACE(box);
        ScratchDir d("box-no-lattice");
        Case c;
        c.box = box;
        RunResult r = run_generator(d.path(), c.text());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("\" Spacing dx,dy,dz?\""), std::string::npos) << r.err;
        EXPECT_FALSE(has_line(r.out, "End"));
        EXPECT_FALSE(d.has("INDAT"));
    }
}

TEST(Box, WaterBeyondTheWallsIsCountedInAWarning) {
    // Default box 0.4 wide at spacing 0.1 (walls at 0 and 0.4, top 0.4); the
    // second block reaches to x = 0.7 and is laid as asked, with a warning
    // that counts its particles beyond the right wall.
    ScratchDir d("box-water-outside");
    Case c;
    c.water = "2\n0\n0.1 0.2\n0.1 0.2\n0.1 0.2\n1\n0.3 0.7\n0.1 0.2\n0.1 0.2\n0\n";
    RunResult r = run_generator(d.path(), c.text());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> recs = lines_of(d / "IPART");
    const int nb = static_cast<int>(values_of(d / "INDAT")[25]);
    int beyond = 0, second = 0;
    for (size_t i = static_cast<size_t>(nb); i < recs.size(); ++i) {
        const float x = field(recs[i], 0);
        if (x >= 0.25f) ++second;  // the second block starts at 0.3
        if (x > 0.4f + 1e-6f) ++beyond;
    }
    ASSERT_GT(beyond, 0);
    EXPECT_TRUE(has_line(r.out, " Warning: water block 2 has " + std::to_string(beyond) + " of its " +
                                    std::to_string(second) +
                                    " particles outside the tank (x 0 to 0.4, y 0 to 0.4, z up to 0.4)"))
        << r.out;
    EXPECT_EQ(r.out.find("Warning: water block 1"), std::string::npos);
}
