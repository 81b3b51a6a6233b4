// The generator's laying options on real dialogues: --wall-layers lays the
// fixed walls of dynamic boundary particles as a complete shell of the
// walls' body-centred lattice, as thick as asked (--cubic-walls: of the
// water's simple cubic lattice), and --solitary-columns
// lays a solitary wave with the shape, mass and speeds of a wave of
// permanent form (--solitary-boussinesq: with its length too).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/run.h"

namespace {
using namespace fmtest;

struct Case {
    int np = 0, nb = 0;
    std::vector<std::vector<double>> rows;  // IPART: x y z u v w rho p m ...
};

Case read_case(const fs::path& dir) {
    Case c;
    std::vector<std::string> v;
    for (const std::string& l : lines_of(dir / "INDAT"))
        if (l.find_first_not_of(' ') != std::string::npos) v.push_back(l);
    c.np = std::stoi(v.at(24));
    c.nb = std::stoi(v.at(25));
    for (const std::string& l : lines_of(dir / "IPART")) {
        std::vector<double> r;
        for (size_t k = 0; k + 16 <= l.size(); k += 16) r.push_back(std::stod(l.substr(k, 16)));
        c.rows.push_back(r);
    }
    return c;
}

std::string lines(const std::vector<std::string>& a) {
    std::string s;
    for (const std::string& l : a) s += l + "\n";
    return s;
}

// Dynamic boundaries, quadratic kernel, h = 0.92 sqrt(3) dx.
std::vector<std::string> head(const std::string& h_swl) {
    return {"2", "1", "0", "3", "1.0e-6", h_swl, "10", "2"};
}
std::vector<std::string> tail() { return {"0.01 0.005", "0.0", "0.005 0.0 0.01", "1.0e-5 1", "0.92", "1"}; }

// A box 0.2 x 0.1 x 0.16 (dx = 0.02) with water to 0.1, floor inclined by
// beta in x; or a flume periodic in y with its beach beyond x = 0.3.
std::string box(const std::string& beta) {
    std::vector<std::string> a = head("0.1");
    for (const char* s : {"1", "1", "0.2 0.1 0.16", "0.02 0.02 0.02"}) a.push_back(s);
    a.push_back(beta);
    for (const char* s : {"0", "0", "0", "0", "0", "0", "0", "2", "1", "0.02 0.18", "0.02 0.08", "0.02 0.1", "0"})
        a.push_back(s);
    for (const std::string& s : tail()) a.push_back(s);
    return lines(a);
}
std::string flume() {
    std::vector<std::string> a = head("0.1");
    for (const char* s : {"2", "1", "0.4 0.12 0.16", "0.02 0.02 0.02", "0.3", "10", "0 1 0", "0", "0", "0", "0",
                          "1", "0.02 0.28", "0.0 0.1", "0.02 0.1", "0", "0"})
        a.push_back(s);
    for (const std::string& s : tail()) a.push_back(s);
    return lines(a);
}

using Point = std::tuple<long, long, long>;  // in half spacings

// The wall particles on the lattice (those of the beach's slope are not).
std::multiset<Point> wall_points(const Case& c, double dx) {
    std::multiset<Point> p;
    for (int n = 0; n < c.nb; ++n) {
        long q[3];
        bool on = true;
        for (int k = 0; k < 3; ++k) {
            const double v = c.rows[n][k] / (0.5 * dx);
            q[k] = std::lround(v);
            on = on && std::fabs(v - static_cast<double>(q[k])) < 1e-3;
        }
        if (on) p.insert({q[0], q[1], q[2]});
    }
    return p;
}

// The lattice points (in half spacings, every step-th, all three of one
// parity) of the shell within 2 spacings outside the walls up to their top
// (z = 0.16; x in 0..0.2 or 0..0.4, y 0..0.1 or one period of 0.12), the
// floor flat under the box and the flume's bed: how many there are, and how
// many of them the walls miss.
struct Shell {
    int found = 0, missing = 0;
};
Shell wall_shell(const std::set<Point>& walls, bool periodic, long step) {
    const long nx = periodic ? 40 : 20, ny = periodic ? 12 : 10, nz = 16;
    Shell s;
    for (long I = -4; I <= nx + 4; I += step)
        for (long J = periodic ? 0 : -4; J <= (periodic ? ny - 1 : ny + 4); J += step)
            for (long K = -4; K <= nz; K += step) {
                if ((I - J) % 2 != 0 || (J - K) % 2 != 0) continue;
                long depth = std::max({-I, I - nx, -K});
                if (!periodic) depth = std::max({depth, -J, J - ny});
                if (periodic && I > 30) continue;  // the beach: its own floor
                if (depth < 0) continue;
                ++s.found;
                if (!walls.count({I, J, K})) ++s.missing;
            }
    return s;
}

// The cases of the shell tests: the box and the flume periodic in y.
struct Layout {
    const char* name;
    std::string answers;
    bool periodic;
};
std::vector<Layout> box_and_flume() { return {{"box", box("0"), false}, {"flume", flume(), true}}; }

// The layout laid by the plain dialogue (a) and with the generator's
// `options` (b), in scratch directories named after `tag`: the water is
// the same, its particles after the walls.
void lay_twice(const Layout& row, const std::string& tag, const std::string& options, Case& a, Case& b) {
    ScratchDir plain(tag + "-plain-" + row.name), laid(tag + "-" + row.name);
    ASSERT_EQ(run_generator(plain.path(), row.answers).status, 0);
    ASSERT_EQ(run_in(laid.path(), FM_GEN_EXE, row.answers, options).status, 0) << slurp(laid / ".stderr");
    a = read_case(plain.path());
    b = read_case(laid.path());
    ASSERT_EQ(a.np - a.nb, b.np - b.nb);
    for (int k = 0; k < a.np - a.nb; ++k) EXPECT_EQ(a.rows[a.nb + k], b.rows[b.nb + k]) << k;
}

TEST(LayingOptions, WallLayersFillTheShellOfTheWallLattice) {
    const double dx = 0.02;
    for (const Layout& row : box_and_flume()) {
        SCOPED_TRACE(row.name);
        Case a, b;
        ASSERT_NO_FATAL_FAILURE(lay_twice(row, "laying-walls", "--wall-layers 5", a, b));
        // the two layers first, as without the option
        for (int n = 0; n < a.nb; ++n) ASSERT_EQ(a.rows[n], b.rows[n]) << n;
        // every wall particle of the thick walls on the lattice, its mass half
        // a lattice cell's, no point twice that the two layers did not have twice
        const std::multiset<Point> pa = wall_points(a, dx), pb = wall_points(b, dx);
        for (int n = a.nb; n < b.nb; ++n) EXPECT_NEAR(b.rows[n][8], 0.5 * 1000.0 * dx * dx * dx, 1e-9) << n;
        std::set<Point> distinct(pb.begin(), pb.end());
        EXPECT_EQ(pb.size() - distinct.size(), pa.size() - std::set<Point>(pa.begin(), pa.end()).size());
        // the shell: every point of the wall lattice
        const Shell shell = wall_shell(distinct, row.periodic, 1);
        EXPECT_EQ(shell.missing, 0) << "of " << shell.found << " lattice points of the wall shell";
    }
}

// --cubic-walls: the fixed walls on the water's own lattice, a whole spacing
// apart, each point once (edges and corners, the flume's bed under its left
// wall), each particle with the water's mass at its density, so that the
// walls' volume m/rho fills the space up to half a spacing beyond the
// innermost layer, where the water's begins. The water is the dialogue's.
TEST(LayingOptions, CubicWallsFillTheShellOfTheWatersLattice) {
    const double dx = 0.02;
    for (const Layout& row : box_and_flume()) {
        SCOPED_TRACE(row.name);
        Case a, b;
        ASSERT_NO_FATAL_FAILURE(lay_twice(row, "laying-cubic", "--wall-layers 3 --cubic-walls", a, b));
        const std::multiset<Point> pb = wall_points(b, dx);
        const std::set<Point> distinct(pb.begin(), pb.end());
        EXPECT_EQ(pb.size(), distinct.size()) << "points laid twice";
        int half = 0;
        for (const Point& q : distinct)
            if (std::get<0>(q) % 2 != 0 || std::get<1>(q) % 2 != 0 || std::get<2>(q) % 2 != 0) ++half;
        EXPECT_EQ(half, 0) << "points off the water's lattice";
        for (int n = 0; n < b.nb; ++n)
            EXPECT_NEAR(b.rows[n][8], b.rows[n][6] * dx * dx * dx, 1e-6 * b.rows[n][8]) << n;
        // the shell: every point of the water's lattice, and nothing beyond it
        const Shell shell = wall_shell(distinct, row.periodic, 2);
        EXPECT_EQ(shell.missing, 0) << "of " << shell.found << " lattice points of the wall shell";
        if (!row.periodic) {
            EXPECT_EQ(static_cast<int>(distinct.size()), shell.found) << "wall points beyond the shell";
        }
    }
}

TEST(LayingOptions, WallLayersTwoAreTheDialoguesWallsAndOneIsRefused) {
    ScratchDir none("laying-none"), two("laying-two"), one("laying-one");
    const std::string a = box("5");
    ASSERT_EQ(run_generator(none.path(), a).status, 0);
    ASSERT_EQ(run_in(two.path(), FM_GEN_EXE, a, "--wall-layers 2").status, 0);
    EXPECT_EQ(slurp(none / "IPART"), slurp(two / "IPART"));
    EXPECT_EQ(slurp(none / ".stdout"), slurp(two / ".stdout"));
    const RunResult r = run_in(one.path(), FM_GEN_EXE, a, "--wall-layers 1");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("--wall-layers"), std::string::npos) << r.err;
}

TEST(LayingOptions, SolitaryColumnsHaveTheWaveShapeMassAndSpeed) {
    // d = 0.1, A = 0.015 over a flat bed, dx = 0.01, crest at x0 = 0.4;
    // the hump's length L = sqrt(k d^3 / A): the dialogue's k = 0.75, and
    // with --solitary-boussinesq that of the solitary wave, k = 4/3
    const double d = 0.1, A = 0.015, x0 = 0.4, dx = 0.01, g = 9.81;
    std::vector<std::string> a = head(std::to_string(d + A));
    for (const char* s : {"2", "1", "0.8 0.04 0.2", "0.01 0.01 0.01", "0.79", "10", "0 1 0", "0", "0", "0", "0",
                          "0", "0", "1", "0.01 0.78", "0.0 0.03", "0.01", "0.1", "0.015", "0.4"})
        a.push_back(s);
    for (const std::string& s : tail()) a.push_back(s);
    const struct {
        const char* options;
        double k;
    } rows[] = {{"--solitary-columns", 0.75}, {"--solitary-columns --solitary-boussinesq", 4.0 / 3.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        ScratchDir dir("laying-solitary");
        ASSERT_EQ(run_in(dir.path(), FM_GEN_EXE, lines(a), row.options).status, 0) << slurp(dir / ".stderr");
        const Case c = read_case(dir.path());
        const double L = std::sqrt(row.k * d * d * d / A), cel = std::sqrt(g * (d + A));
        std::map<long, std::vector<const std::vector<double>*>> cols;  // by column
        for (int n = c.nb; n < c.np; ++n)
            cols[std::lround(c.rows[n][0] / dx) * 1000 + std::lround(c.rows[n][1] / dx)].push_back(&c.rows[n]);
        double volume = 0.0;
        for (const auto& [key, col] : cols) {
            ASSERT_EQ(col.size(), 10u) << key;  // the still depth's particles
            const double x = (*col[0])[0], s = (x - x0) / L;
            const double eta = A / (std::cosh(s) * std::cosh(s));
            double top = 0.0, depth = 0.0;
            for (const auto* r : col) top = std::max(top, (*r)[2]), depth += (*r)[8] / (*r)[6] / (dx * dx);
            // the column's water fills d + eta and reaches half its spacing
            // over the top particle
            EXPECT_NEAR(depth, d + eta, 1e-5) << x;
            EXPECT_NEAR(top + 0.05 * (d + eta), d + eta + 0.5 * dx, 1e-6) << x;
            EXPECT_NEAR((*col[0])[3], cel * eta / (d + eta), 1e-5) << x;
            if (std::lround((*col[0])[1] / dx) == 0) volume += (depth - d) * dx;
        }
        // the wave's volume per unit width: A L (tanh s1 - tanh s0) over the
        // columns x = 0.01 .. 0.78 (each column dx wide)
        const double s0 = (0.005 - x0) / L, s1 = (0.785 - x0) / L;
        EXPECT_NEAR(volume, A * L * (std::tanh(s1) - std::tanh(s0)), 0.01 * A * L);
    }
}

}  // namespace
