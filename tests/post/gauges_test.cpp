// Gauges on a hand-made snapshot: a block of water at rest on a lattice,
// its surface at z = H and hydrostatic pressure p = rho g (H - z), with a
// floor of boundary particles and a few particles taken out, both carrying
// absurd pressures that the gauges must not see.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/gauge_csv.h"
#include "common/gauges.h"

namespace {

constexpr double g = 9.81, rho0 = 1000.0;
constexpr double dp = 0.02, H = 0.2, LX = 0.4, LY = 0.2;
constexpr double h = 1.5 * dp;

struct HandMade {
    std::vector<float> x, y, z, u, v, w, rho, p, m, o;
    std::vector<unsigned char> kind;
    int nwater = 0;

    void add(double px, double py, double pz, double pressure, unsigned char k, double speed_x = 0) {
        x.push_back(float(px));
        y.push_back(float(py));
        z.push_back(float(pz));
        u.push_back(float(speed_x));
        v.push_back(0);
        w.push_back(0);
        rho.push_back(float(rho0));
        p.push_back(float(pressure));
        m.push_back(float(rho0 * dp * dp * dp));
        o.push_back(0);
        kind.push_back(k);
    }

    // Water cells of side dp fill [0, LX] x [0, LY] x [0, H], each particle at
    // its cell's centre; the floor lies one spacing below.
    explicit HandMade(double speed_x = 0) {
        for (int i = -2; i < int(LX / dp) + 2; ++i)
            for (int j = -2; j < int(LY / dp) + 2; ++j) add((i + 0.5) * dp, (j + 0.5) * dp, -0.5 * dp, 1e9, fm::fixed_boundary);
        for (int i = 0; i < int(LX / dp + 0.5); ++i)
            for (int j = 0; j < int(LY / dp + 0.5); ++j)
                for (int k = 0; k < int(H / dp + 0.5); ++k) {
                    const double zc = (k + 0.5) * dp;
                    add((i + 0.5) * dp, (j + 0.5) * dp, zc, rho0 * g * (H - zc), fm::fluid, speed_x);
                    ++nwater;
                }
        // Taken out: inside the water (where the solver left them) and parked.
        add(0.21, 0.11, 0.1, -1e9, fm::taken_out);
        add(2.0, 0.0, 0.0, -1e9, fm::taken_out);
    }

    fm::ParticleView view() const {
        fm::ParticleView a;
        a.n = int(x.size());
        a.x = x.data(), a.y = y.data(), a.z = z.data();
        a.u = u.data(), a.v = v.data(), a.w = w.data();
        a.rho = rho.data(), a.p = p.data(), a.m = m.data();
        a.ox = a.oy = a.oz = o.data();
        a.kind = kind.data();
        return a;
    }
};

// At z = H the lattice below and its mirror image above make up the whole
// lattice, so the kernel sum there is half the sum inside the water (which
// is 1 to within the lattice's quadrature error, 1/2 beside a wall, 1/4 in a
// corner): half the largest sum marks the surface to a small part of a
// spacing, in the open and in the corner (0.01, 0.01) alike.
TEST(Gauges, ElevationFindsTheSurfaceOfTheWaterOnAnyLine) {
    HandMade s;
    std::vector<int> idx(s.x.size());
    for (auto xy : {std::pair{0.2, 0.1}, {0.05, 0.15}, {0.213, 0.087}, {0.01, 0.01}}) {
        double eta = -1;
        ASSERT_TRUE(fm::gauge::elevation(s.view(), xy.first, xy.second, h, idx.data(), eta));
        EXPECT_NEAR(eta, H, 0.01 * dp) << "at x = " << xy.first << ", y = " << xy.second;
    }
    double eta;
    EXPECT_FALSE(fm::gauge::elevation(s.view(), 0.6, 0.1, h, idx.data(), eta)) << "a dry line";
}

// Shepard interpolation reproduces a field linear in z wherever the kernel
// sees water on every side; boundary particles (1e9 Pa) and particles taken
// out (-1e9 Pa) must not enter.
TEST(Gauges, PressureInterpolatesTheHydrostaticField) {
    HandMade s;
    for (auto q : {std::array<double, 3>{0.2, 0.1, 0.1}, {0.213, 0.087, 0.073}, {0.15, 0.12, 0.15},
                   {0.21, 0.11, 0.1}}) {
        double pr = 0;
        ASSERT_TRUE(fm::gauge::pressure(s.view(), q[0], q[1], q[2], h, pr));
        const double exact = rho0 * g * (H - q[2]);
        EXPECT_NEAR(pr, exact, 1e-4 * rho0 * g * H) << "at z = " << q[2];
    }
    double pr;
    EXPECT_FALSE(fm::gauge::pressure(s.view(), 0.2, 0.1, H + 2.5 * h, h, pr)) << "above the water";
}

TEST(Gauges, FrontAndEnergiesOfTheWater) {
    const double speed = 2.0;
    HandMade s(speed);
    const fm::gauge::Summary r = fm::gauge::summary(s.view(), g);
    const double mass = s.nwater * rho0 * dp * dp * dp;
    EXPECT_EQ(r.n_fluid, s.nwater);
    EXPECT_EQ(r.n_out, 2);
    EXPECT_NEAR(r.front_x, LX - 0.5 * dp, 1e-6);
    EXPECT_NEAR(r.top_z, H - 0.5 * dp, 1e-6);
    EXPECT_NEAR(r.ek, 0.5 * mass * speed * speed, 1e-5 * r.ek);
    EXPECT_NEAR(r.ep, mass * g * H / 2, 1e-5 * r.ep);  // centre of mass at H/2
}

TEST(Gauges, TableHeaderAndRowLeaveDryGaugesEmpty) {
    HandMade s;
    std::vector<int> idx(s.x.size());
    std::vector<fm::GaugePoint> eta, pr;
    ASSERT_TRUE(fm::parse_points("0.2 0.1; 0.6,0.1", 2, eta));
    ASSERT_TRUE(fm::parse_points("0.2 0.1 0.1", 3, pr));
    EXPECT_EQ(fm::gauge_header(eta, pr),
              "time_s,itime,front_x_m,top_z_m,Ek_J,Ep_J,n_fluid,n_out,eta_m(0.2;0.1),eta_m(0.6;0.1),"
              "p_Pa(0.2;0.1;0.1)");
    const std::string row = fm::gauge_row(s.view(), 0.5f, 7, h, g, eta, pr, idx.data());
    std::vector<std::string> f;
    size_t b = 0;
    for (size_t e; (e = row.find(',', b)) != std::string::npos; b = e + 1) f.push_back(row.substr(b, e - b));
    f.push_back(row.substr(b));
    ASSERT_EQ(f.size(), 11u) << row;
    EXPECT_EQ(f[0], "0.5");
    EXPECT_EQ(f[1], "7");
    EXPECT_EQ(f[6], std::to_string(s.nwater));
    EXPECT_EQ(f[7], "2");
    EXPECT_NEAR(std::stod(f[8]), H, 0.05 * dp);
    EXPECT_EQ(f[9], "") << "the dry line has no elevation";
    EXPECT_NEAR(std::stod(f[10]), rho0 * g * (H - 0.1), 0.002 * rho0 * g * H);
}

TEST(Gauges, PointListsOfTheSettingsAndOptions) {
    std::vector<fm::GaugePoint> p;
    ASSERT_TRUE(fm::parse_points(" 1 2 ;3,4", 2, p));
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].c[0], 3.0);
    EXPECT_EQ(p[1].c[1], 4.0);
    for (const char* bad : {"", "1", "1 2 3", "1 2;", "1 2;;3 4", "1 x", "1 nan"})
        EXPECT_FALSE(fm::parse_points(bad, 2, p)) << '"' << bad << '"';
}

}  // namespace
