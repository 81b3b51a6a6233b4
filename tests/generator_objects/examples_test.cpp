// The example dialogues of the objects, run through the real generator,
// and variations of them that end on the builders' checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "common/run.h"
#include "harness.h"

namespace objtest {
namespace {

std::vector<std::string> example(const std::string& name) {
    return fmtest::lines_of(fs::path(FM_SOURCE_DIR) / "examples" / name);
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

// The line of `v` that starts the answer described by `comment`.
size_t find(const std::vector<std::string>& v, const std::string& comment) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].find(comment) != std::string::npos) return i;
    ADD_FAILURE() << "no answer line with " << comment;
    return 0;
}

int count_of(const std::string& out, const std::string& prefix) {
    for (const auto& l : lines(out))
        if (l.rfind(prefix, 0) == 0) return std::atoi(l.c_str() + prefix.size());
    ADD_FAILURE() << "no line " << prefix;
    return -1;
}

// x and z of particle i in IPART (fixed fields of 16 characters).
std::pair<double, double> ipart_xz(const fmtest::ScratchDir& d, int i) {
    const auto l = fmtest::lines_of(d / "IPART");
    const std::string& r = l.at(static_cast<size_t>(i - 1));
    return {std::stod(r.substr(0, 16)), std::stod(r.substr(32, 16))};
}

void expect_block(const std::vector<std::string>& f, const std::vector<double>& want) {
    ASSERT_EQ(f.size(), want.size());
    for (size_t k = 0; k < f.size(); ++k)
        EXPECT_NEAR(std::stod(f[k]), want[k], 1e-6) << "line " << k + 1 << ": " << f[k];
}

TEST(Examples, GateReleasedDamBreak) {
    fmtest::ScratchDir d("ex-gate");
    const auto r = fmtest::run_generator(d.path(), join(example("gate.answers")));
    ASSERT_EQ(r.status, 0) << r.err;
    const int nbf = count_of(r.out, "nbf "), nb = count_of(r.out, "nb  ");
    // 16 columns x 21 rows, and 15 x 20 shifted partners.
    EXPECT_EQ(nb - nbf, 336 + 300);
    const auto g = fmtest::lines_of(d / "gate");
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[0], "1");
    EXPECT_EQ(std::stoi(g[1]), nbf + 1);
    EXPECT_EQ(std::stoi(g[2]), nb);
    EXPECT_EQ(g[3], "0.0 0.0 1.0");
    EXPECT_NEAR(std::stod(g[4]), 0.02, 1e-7);
    // No gate particle lies on a wall particle.
    for (const auto& l : lines(r.out))
        if (l.rfind("than dx_thresh", 0) == 0) {
            std::istringstream s(l.substr(l.find("dz_thresh") + 9));
            int ii, jj;
            s >> ii >> jj;
            EXPECT_LE(jj, nbf) << l;
        }
}

TEST(Examples, PistonTank) {
    fmtest::ScratchDir d("ex-piston");
    const auto r = fmtest::run_generator(d.path(), join(example("piston.answers")));
    ASSERT_EQ(r.status, 0) << r.err;
    const int nbf = count_of(r.out, "nbf "), nb = count_of(r.out, "nb  ");
    EXPECT_EQ(nb - nbf, 11 * 21);  // one layer under the repulsive-force model
    expect_block(fmtest::lines_of(d / "wavemaker"),
                 {1, 1, double(nbf + 1), double(nb), 0.11, 0.02, 0, 0, 0.04, 0, 1, 0.02, 0.8, 0,
                  0});
    EXPECT_TRUE(d.has("NORMALS.init"));
    EXPECT_EQ(r.out.find("has no wall normals"), std::string::npos);
}

TEST(Examples, FlapTank) {
    fmtest::ScratchDir d("ex-flap");
    const auto r = fmtest::run_generator(d.path(), join(example("flap.answers")));
    ASSERT_EQ(r.status, 0) << r.err;
    const int nbf = count_of(r.out, "nbf "), nb = count_of(r.out, "nb  ");
    EXPECT_EQ(nb - nbf, 11 * 21);
    expect_block(fmtest::lines_of(d / "wavemaker"),
                 {1, 2, double(nbf + 1), double(nb), 0.1, 0.03, 0.2, 0.1, 0.06, 0, 1, 0, 0.8, 0,
                  0});
    // Rows upward: the bed row at 0.1 + 0.03 (1 - 0.2/0.3), the row at the
    // still water level (the 11th) at 0.1 + 0.03.
    const auto bed = ipart_xz(d, nbf + 1);
    EXPECT_NEAR(bed.first, 0.11, 1e-6);
    EXPECT_NEAR(bed.second, 0.0, 1e-7);
    const auto swl = ipart_xz(d, nbf + 10 * 11 + 1);
    EXPECT_NEAR(swl.first, 0.13, 1e-6);
    EXPECT_NEAR(swl.second, 0.2, 1e-6);
}

TEST(Examples, WallsAndObstacles) {
    fmtest::ScratchDir d("ex-walls");
    const auto answers = example("walls_obstacles.answers");
    const auto r = fmtest::run_generator(d.path(), join(answers));
    ASSERT_EQ(r.status, 0) << r.err;
    // Baffle: 6 columns x 21 rows and 5 x 20 partners.
    const int wall = count_of(r.out, "Begining of wall at ");
    EXPECT_EQ(count_of(r.out, "End of wall at ") - wall + 1, 126 + 100);
    // Solid 4x4x4 with the companions of three rows of four; hollow 9x7x9
    // less its 7x5x8 interior.
    std::vector<int> begins, ends;
    for (const auto& l : lines(r.out)) {
        if (l.rfind("Beginning of obstacle at ", 0) == 0) begins.push_back(std::stoi(l.substr(25)));
        if (l.rfind("End of obstacle at ", 0) == 0) ends.push_back(std::stoi(l.substr(19)));
    }
    ASSERT_EQ(begins.size(), 2u);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0] - begins[0] + 1, 64 + 48);
    EXPECT_EQ(ends[1] - begins[1] + 1, 9 * 7 * 9 - 7 * 5 * 8);
    EXPECT_EQ(ends[1], count_of(r.out, "nbf "));
    expect_block(fmtest::lines_of(d / "obstacle"),
                 {1, 1, 0.9, 0.96, 0.02, 0.08, 0.02, 0.08, 1.5707964, 1, 0.9, 0.98, 0.12, 0.18,
                  0.02, 0.1, 1.0471976});
    EXPECT_EQ(r.out.find("has no wall normals"), std::string::npos);

    // The same objects under the repulsive-force model: one warning each.
    auto m1 = answers;
    m1[find(m1, "boundary:")] = "1\n0.0";
    fmtest::ScratchDir d1("ex-walls-m1");
    const auto r1 = fmtest::run_generator(d1.path(), join(m1));
    ASSERT_EQ(r1.status, 0) << r1.err;
    int warnings = 0;
    for (const auto& l : lines(r1.out))
        if (l.find("has no wall normals") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 5);
}

// Three gates through the box dialogue: the file keeps the first answer and
// one block per gate; no gate leaves the one-line file.
TEST(Examples, GateFileThroughTheBox) {
    auto a = example("gate.answers");
    const size_t another = find(a, "another gate");
    std::vector<std::string> gate(a.begin() + find(a, "gate x"), a.begin() + another);
    auto three = a;
    three.erase(three.begin() + another);
    std::vector<std::string> extra;
    for (int g = 0; g < 2; ++g) {
        extra.push_back("1");
        extra.insert(extra.end(), gate.begin(), gate.end());
    }
    extra.push_back("0");
    three.insert(three.begin() + another, extra.begin(), extra.end());
    fmtest::ScratchDir d("ex-gates3");
    const auto r = fmtest::run_generator(d.path(), join(three));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto g = fmtest::lines_of(d / "gate");
    ASSERT_EQ(g.size(), 13u);
    EXPECT_EQ(g[0], "1");
    EXPECT_EQ(std::stoi(g[5]), std::stoi(g[2]) + 1);
    EXPECT_EQ(std::stoi(g[10]), count_of(r.out, "nb  "));

    auto none = a;
    none[find(none, "gate: yes")] = "0";
    none.erase(none.begin() + find(none, "gate x"), none.begin() + another + 1);
    fmtest::ScratchDir d0("ex-gates0");
    const auto r0 = fmtest::run_generator(d0.path(), join(none));
    ASSERT_EQ(r0.status, 0) << r0.err;
    EXPECT_EQ(fmtest::lines_of(d0 / "gate"), std::vector<std::string>{"0"});
}

// Refused paddle answers end the run and leave no file behind.
TEST(Examples, RefusedPaddles) {
    const auto a = example("piston.answers");
    {
        auto bad = a;
        bad[find(bad, "paddle type")] = "3";
        fmtest::ScratchDir d("ex-paddle3");
        const auto r = fmtest::run_generator(d.path(), join(bad));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(fmtest::has_line(r.out, "Incorrect Paddle Type"));
        // The refused dialogue leaves none of the files it had begun.
        EXPECT_TRUE(fmtest::fs::is_empty(d.path()));
    }
    {
        auto bad = a;
        bad[find(bad, "number of frequency components")] = "101";
        fmtest::ScratchDir d("ex-nfreq");
        const auto r = fmtest::run_generator(d.path(), join(bad));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("at most 100"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find(" Amplitude   ?? "), std::string::npos);
        EXPECT_FALSE(d.has("INDAT"));
    }
}

}  // namespace
}  // namespace objtest
