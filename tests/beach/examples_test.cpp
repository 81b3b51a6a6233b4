// The bundled beach dialogues run through the real generator: each is a
// complete case, small, without fluid on top of walls, and the wedge case
// gets outward normals and a history the solver can read.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "common/run.h"

namespace {

using fmtest::has_line;
using fmtest::lines_of;
using fmtest::ScratchDir;
namespace fs = std::filesystem;

struct Example {
    const char* file;
    bool wedge, paddle, periodic;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.file; }

class BeachExample : public ::testing::TestWithParam<Example> {};

int count_after(const std::string& out, const std::string& label) {
    std::istringstream s(out);
    std::string l;
    int v = -1;
    while (std::getline(s, l))
        if (l.rfind(label, 0) == 0) v = std::stoi(l.substr(label.size()));
    return v;
}

TEST_P(BeachExample, GeneratesACompleteSmallCase) {
    const Example& e = GetParam();
    ScratchDir d(std::string("example-") + e.file);
    const std::string answers = fmtest::slurp(std::string(FM_SOURCE_DIR) + "/examples/" + e.file);
    ASSERT_FALSE(answers.empty());
    const auto r = fmtest::run_generator(d.path(), answers);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_EQ(r.out.find("code to crash"), std::string::npos);  // no water on a wall
    EXPECT_EQ(r.out.find("TOO big"), std::string::npos);
    const int nbf = count_after(r.out, "nbf "), nb = count_after(r.out, "nb  "),
              np = count_after(r.out, "np  ");
    EXPECT_GT(np, nb);
    EXPECT_LT(np, 30000);
    EXPECT_EQ(nb > nbf, e.wedge || e.paddle);
    for (const char* f : {"INDAT", "IPART", "NORMALS.init", "FLUXMARE.mak", "gate", "obstacle"})
        EXPECT_TRUE(d.has(f)) << f;
    EXPECT_EQ(lines_of(d / "wavemaker").at(0), e.paddle ? "1" : "0");
    EXPECT_EQ(lines_of(d / "Tsunami_Landslide.txt").at(0), e.wedge ? "1" : "0");
    EXPECT_TRUE(has_line(r.out, std::string("Y-Direction: ") + (e.periodic ? "1" : "0")));

    if (e.wedge) {
        // Wedge rows of NORMALS.init: unit normals along -x, +-y or +z only.
        const auto n = lines_of(d / "NORMALS.init");
        ASSERT_EQ(static_cast<int>(n.size()), nb);
        for (int i = nbf + 1; i <= nb; ++i) {
            std::istringstream s(n[i - 1]);
            double x, y, z;
            s >> x >> y >> z;
            const bool ok = (std::fabs(x + 1) < 1e-5 && std::fabs(y) < 1e-5 && std::fabs(z) < 1e-5) ||
                            (std::fabs(x) < 1e-5 && std::fabs(std::fabs(y) - 1) < 1e-5 &&
                             std::fabs(z) < 1e-5) ||
                            (std::fabs(x) < 1e-5 && std::fabs(y) < 1e-5 && std::fabs(z - 1) < 1e-5);
            EXPECT_TRUE(ok) << "wedge particle " << i << ": " << n[i - 1].substr(0, 51);
        }
        EXPECT_EQ(static_cast<int>(lines_of(d / "Benchmark_4_initialPositions.dat").size()),
                  nb - nbf);
        // The bundled history: its count, then as many time-displacement
        // lines, times increasing, displacements growing.
        const auto h = lines_of(std::string(FM_SOURCE_DIR) + "/examples/Benchmark_4_run30.txt");
        ASSERT_FALSE(h.empty());
        const int k = std::stoi(h[0]);
        ASSERT_EQ(static_cast<int>(h.size()), k + 1);
        double t_prev = -1, s_prev = -1;
        for (int j = 1; j <= k; ++j) {
            std::istringstream s(h[j]);
            double t, z;
            ASSERT_TRUE(s >> t >> z) << h[j];
            EXPECT_GT(t, t_prev);
            EXPECT_GE(z, s_prev);
            t_prev = t;
            s_prev = z;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogues, BeachExample,
                         ::testing::Values(Example{"beach_piston.answers", false, true, false},
                                           Example{"beach_periodic.answers", false, true, true},
                                           Example{"beach_solitary.answers", false, false, false},
                                           Example{"wedge.answers", true, false, false}),
                         [](const ::testing::TestParamInfo<Example>& p) {
                             std::string n = p.param.file;
                             return n.substr(0, n.find('.'));
                         });

// The history script: a block on a 26.565 deg slope with friction 0.1
// slides with a = g (sin b - mu cos b) = 3.510 m/s2; in 1 s it covers
// a/2 = 1.755 m along the slope, 1.570 m = 157.0 cm in x.
TEST(WedgeHistoryScript, WritesTheSlidingBlockLaw) {
    ScratchDir d("wedge-history");
    const std::string script = std::string(FM_SOURCE_DIR) + "/scripts/wedge_history.sh";
    const std::string out = (d / "h.txt").string();
    ASSERT_EQ(std::system(("sh '" + script + "' 26.565 0.1 2 5 '" + out + "'").c_str()), 0);
    const auto h = lines_of(out);
    ASSERT_EQ(h.size(), 6u);
    EXPECT_EQ(h[0], "5");
    const double b = 26.565 * 3.14159265358979 / 180.0;
    const double a = 9.81 * (std::sin(b) - 0.1 * std::cos(b));
    for (int k = 0; k < 5; ++k) {
        std::istringstream s(h[k + 1]);
        double t, z;
        ASSERT_TRUE(s >> t >> z);
        EXPECT_NEAR(t, 0.5 * k, 1e-9);
        EXPECT_NEAR(z, 100 * 0.5 * a * t * t * std::cos(b), 1e-4);
    }
    EXPECT_NEAR(std::stod(h[3].substr(h[3].find(' '))), 157.0, 0.1);

    // Friction that holds the block: it stays at rest.
    ASSERT_EQ(std::system(("sh '" + script + "' 10 0.5 1 3 '" + out + "'").c_str()), 0);
    for (const std::string& l : lines_of(out)) {
        if (l.find(' ') != std::string::npos) {
            EXPECT_EQ(l.substr(l.find(' ') + 1), "0.000000");
        }
    }

    // Bad arguments: status 2, no file left behind.
    const std::string bad = (d / "bad.txt").string();
    EXPECT_NE(std::system(("sh '" + script + "' 10 x 1 3 '" + bad + "' 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system(("sh '" + script + "' 10 0.1 1 1 '" + bad + "' 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(fs::exists(bad));
    EXPECT_FALSE(fs::exists(bad + ".tmp"));
}

// The fixed endings of the beach dialogue through the real program: the
// message on the console, status 1, no case file.
TEST(BeachEndings, RealProgramStopsWithStatusOne) {
    const std::string head =
        "2\n1\n0\n3\n1.0e-6\n0.5\n10\n1\n0.0\n2\n1\n"  // options, beach, SC
        "10 1 2\n0.5 0.5 0.5\n4\n10\n";
    struct Case {
        std::string rest, message;
    } cases[] = {
        {"0 0 1\n", "Not yet activated in code"},
        {"0 2 0\n", "Not a valid Periodic Boundaries Option"},
        {"0 0 0\n1\n0\n1\n1.0\n0 1\n0 2\n0\n1\n0.05\n1.0\n0\n0\n0\n0\n1\n",
         " at the same time"},  // a paddle, then a wedge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ScratchDir d("beach-ending");
        const auto r = fmtest::run_generator(d.path(), head + c.rest);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(has_line(r.out, c.message)) << r.out;
        EXPECT_FALSE(d.has("INDAT"));
        EXPECT_FALSE(d.has("IPART"));
    }
}

}  // namespace
