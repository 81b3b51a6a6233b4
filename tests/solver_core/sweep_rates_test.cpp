// The rates of one sweep for a hand-placed group of three fluid particles
// and two boundary particles (a floor and a wall), against the pair
// formulas written out independently in double precision as sums over
// ordered pairs (a, c), a receiving its own share only. The same particles
// are swept under several placements of the cell grid, from all five in one
// cell to every pair split over adjacent cells, so that who receives which
// term, and with which partner's mass or volume, cannot depend on the cells.
#include <array>
#include <cmath>
#include <vector>

#include "core_fixture.h"

using namespace coretest;

namespace {

const float hh = 0.05f;  // cell side 0.1
const int nbnd = 2, nall = 5;

struct Rates {
    double ax, ay, az, ar, ux, vx, wx, te;
    double g[9];  // dudx dudy dudz dvdx dvdy dvdz dwdx dwdy dwdz
    double vor[6];  // vor_vz vor_wy vor_wx vor_uz vor_uy vor_vx
    double swab, rsum;
};

// Independent pair formulas. Pair vector r = a - c, gradient at a.
struct Ref {
    std::array<Rates, nall + 1> R{};
    std::array<Rates, nall + 1> S{};  // sums of magnitudes, for tolerances
    double visc_dt = 0;

    static double x(int n) { return pa.xp[n]; }
    static double y(int n) { return pa.yp[n]; }
    static double z(int n) { return pa.zp[n]; }
    static double pr(int n) { return double(pa.p[n]) / (double(pa.rhop[n]) * pa.rhop[n]); }
    static double vol(int n) { return double(pa.pm[n]) / pa.rhop[n]; }

    static void add(Rates& r, Rates& s, double Rates::*f, double v) {
        r.*f += v;
        s.*f += std::fabs(v);
    }

    // repulsive force of boundary b on fluid a
    static std::array<double, 3> wall_force(int a, int b) {
        const double dx = x(a) - x(b), dy = y(a) - y(b), dz = z(a) - z(b);
        const double du = pa.up[a] - pa.up[b], dv = pa.vp[a] - pa.vp[b], dw = pa.wp[a] - pa.wp[b];
        const double n[3] = {bg.xn[b], bg.yn[b], bg.zn[b]};
        const double yn = dx * n[0] + dy * n[1] + dz * n[2];
        const double rt[3] = {dx - yn * n[0], dy - yn * n[1], dz - yn * n[2]};
        const double t1 = rt[0] * bg.xt1[b] + rt[1] * bg.yt1[b] + rt[2] * bg.zt1[b];
        const double t2 = rt[0] * bg.xt2[b] + rt[1] * bg.yt2[b] + rt[2] * bg.zt2[b];
        const double d1 = t1 > 0 ? bg.dist1p[b] : bg.dist1m[b];
        const double d2 = t2 > 0 ? bg.dist2p[b] : bg.dist2m[b];
        const double q = yn / (2.0 * hh);
        if (!(std::fabs(t2) < d2 && std::fabs(t1) < d1 && yn > 0 && q < 1)) return {0, 0, 0};
        const double un = du * n[0] + dv * n[1] + dw * n[2];
        const double c = cp.cs0 * std::pow(double(pa.rhop[a]) / cp.rho0, 3);
        const double E = un <= 0 ? 0.01 * c * c * cp.cbc2 : 0.01 * c * c * cp.cbc2 - un * c * cp.cbc1;
        const double zf = std::fabs(1.0 - z(b) / cp.h_SWL);
        const double vt = (double(pa.up[b]) * pa.up[b] + double(pa.vp[b]) * pa.vp[b] +
                           double(pa.wp[b]) * pa.wp[b]) / (2 * 9.81 * cp.h_SWL);
        const double Z = zf > 0.98 ? 1.0 : (z(a) > cp.h_SWL ? vt + 0.02 : zf + 0.02 + vt);
        const double V = un <= 0 ? std::min(1.0, 40 * std::fabs(un) / cp.cs0) : 0.0;
        const double pi = 3.14159265358979;
        const double P = 0.25 * (std::cos(pi * std::fabs(t1) / d1) + 1) *
                         (std::cos(pi * std::fabs(t2) / d2) + 1);
        const double R = (1 - q) * (Z + V) * (E / hh) / std::sqrt(q) * P * cp.vnorm_mass;
        return {R * n[0], R * n[1], R * n[2]};
    }

    void ordered_pair(int a, int c) {
        const double dx = x(a) - x(c), dy = y(a) - y(c), dz = z(a) - z(c);
        const double rr2 = dx * dx + dy * dy + dz * dz;
        if (!(rr2 > 1e-18 && rr2 < 4.0 * hh * hh)) return;
        const double du = pa.up[a] - pa.up[c], dv = pa.vp[a] - pa.vp[c], dw = pa.wp[a] - pa.wp[c];
        const double r = std::sqrt(rr2), q = r / hh, pi = 3.14159265358979;
        const double W = 15.0 / (16.0 * pi * hh * hh * hh) * (q * q / 4 - q + 1);
        const double F = 15.0 / (16.0 * pi * hh * hh * hh * hh) * (q / 2 - 1) / r;
        const double gx = F * dx, gy = F * dy, gz = F * dz;
        const double eta2 = 0.01 * hh * hh;
        visc_dt = std::max(visc_dt, (dx * du + dy * dv + dz * dw) / (rr2 + eta2));
        if (a <= nbnd) return;  // boundary particles receive nothing
        Rates &o = R[a], &s = S[a];
        const double rdotg = dx * gx + dy * gy + dz * gz;
        if (c <= nbnd) {  // wall force and wall viscosity, a's own volume
            const auto f = wall_force(a, c);
            const double sv = cp.visc_wall * vol(a) * rdotg / (rr2 + eta2);
            add(o, s, &Rates::ax, f[0] + sv * du);
            add(o, s, &Rates::ay, f[1] + sv * dv);
            add(o, s, &Rates::az, f[2] + sv * dw);
            return;
        }
        const double mc = pa.pm[c], ra = pa.rhop[a], rc = pa.rhop[c];
        const double pc = pr(a) + pr(c);
        // pressure, SPS stress divergence, laminar viscosity
        double T[3][3];
        const float* tau[6] = {sw.tau_xx, sw.tau_xy, sw.tau_xz, sw.tau_yy, sw.tau_yz, sw.tau_zz};
        const int ix[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
        for (int m = 0; m < 3; ++m)
            for (int n = 0; n < 3; ++n) T[m][n] = double(tau[ix[m][n]][a]) + tau[ix[m][n]][c];
        const double g[3] = {gx, gy, gz}, dvel[3] = {du, dv, dw};
        double st[3];
        for (int m = 0; m < 3; ++m) st[m] = T[m][0] * g[0] + T[m][1] * g[1] + T[m][2] * g[2];
        const double L = 4 * cp.viscos_val * rdotg / ((ra + rc) * (rr2 + eta2));
        double Rates::*acc[3] = {&Rates::ax, &Rates::ay, &Rates::az};
        for (int m = 0; m < 3; ++m) {
            add(o, s, acc[m], -mc * pc * g[m]);
            add(o, s, acc[m], mc * st[m]);
            add(o, s, acc[m], mc * L * dvel[m]);
        }
        const double dvfr = du * gx + dv * gy + dw * gz;
        const double ev = -0.5 * L * (du * du + dv * dv + dw * dw) -
                          0.5 * (du * st[0] + dv * st[1] + dw * st[2]);
        add(o, s, &Rates::te, (0.5 * pc * dvfr + ev) * mc);
        add(o, s, &Rates::ar, mc * dvfr);
        // velocity correction towards the mean velocity, with rho_bar
        add(o, s, &Rates::ux, -du * W * mc * 2 / (ra + rc));
        add(o, s, &Rates::vx, -dv * W * mc * 2 / (ra + rc));
        add(o, s, &Rates::wx, -dw * W * mc * 2 / (ra + rc));
        for (int m = 0; m < 3; ++m)
            for (int n = 0; n < 3; ++n) {
                const double v = -dvel[m] * vol(c) * g[n];
                o.g[3 * m + n] += v;
                s.g[3 * m + n] += std::fabs(v);
            }
        const double cv = mc / ra;
        const double vr[6] = {dv * gz, dw * gy, dw * gx, du * gz, du * gy, dv * gx};
        for (int m = 0; m < 6; ++m) {
            o.vor[m] += vr[m] * cv;
            s.vor[m] += std::fabs(vr[m] * cv);
        }
        add(o, s, &Rates::swab, W * vol(c));
        add(o, s, &Rates::rsum, W * mc);
    }

    Ref() {
        for (int a = 1; a <= nall; ++a)
            for (int c = 1; c <= nall; ++c)
                if (a != c && (a > nbnd || c > nbnd)) ordered_pair(a, c);
    }
};

void place() {
    // boundary 1: floor point, normal +z; boundary 2: wall point, normal -x
    put(1, 0.05f, 0.05f, 0.02f, 0.2f);
    put(2, 0.09f, 0.05f, 0.05f, 0.3f);
    bg.zn[1] = 1.0f;
    bg.xt1[1] = 1.0f;
    bg.yt2[1] = 1.0f;
    bg.xn[2] = -1.0f;
    bg.yt1[2] = 1.0f;
    bg.zt2[2] = 1.0f;
    const float d[2][4] = {{0.02f, 0.025f, 0.021f, 0.024f}, {0.023f, 0.02f, 0.022f, 0.026f}};
    for (int b = 1; b <= 2; ++b) {
        bg.dist1m[b] = d[b - 1][0];
        bg.dist1p[b] = d[b - 1][1];
        bg.dist2m[b] = d[b - 1][2];
        bg.dist2p[b] = d[b - 1][3];
    }
    pa.up[1] = 0.1f;  // a moving floor point
    pa.wp[2] = -0.05f;
    pa.p[1] = 7.0f;   // boundary pressures that must not matter
    pa.p[2] = -3.0f;
    // three fluid particles, all within 2h of each other and of both walls
    put(3, 0.055f, 0.05f, 0.05f, 0.11f);
    put(4, 0.06f, 0.065f, 0.04f, 0.125f);
    put(5, 0.065f, 0.04f, 0.068f, 0.09f);
    const float rho[3] = {1000.0f, 1012.0f, 993.0f}, p[3] = {200.0f, -50.0f, 400.0f};
    const float vel[3][3] = {{0.3f, -0.1f, 0.2f}, {-0.2f, 0.15f, -0.4f}, {0.05f, 0.25f, 0.1f}};
    const float tau[3][6] = {{0.01f, -0.02f, 0.005f, 0.015f, 0.003f, -0.01f},
                             {-0.004f, 0.012f, -0.007f, 0.02f, -0.015f, 0.006f},
                             {0.008f, 0.001f, 0.011f, -0.009f, 0.004f, 0.013f}};
    for (int f = 0; f < 3; ++f) {
        const int n = 3 + f;
        pa.rhop[n] = rho[f];
        pa.p[n] = p[f];
        pa.up[n] = vel[f][0];
        pa.vp[n] = vel[f][1];
        pa.wp[n] = vel[f][2];
        sw.tau_xx[n] = tau[f][0];
        sw.tau_xy[n] = tau[f][1];
        sw.tau_xz[n] = tau[f][2];
        sw.tau_yy[n] = tau[f][3];
        sw.tau_yz[n] = tau[f][4];
        sw.tau_zz[n] = tau[f][5];
    }
    counts(2, 2, 5);
    cp.B = 1.0e5f;
    cp.cs0 = std::sqrt(7.0f * cp.B / cp.rho0);
    cp.viscos_val = 0.02f;
    cp.visc_wall = 0.05f;
    cp.eps = 0.5f;
    cp.h_SWL = 0.06f;  // particles 3, 4 below, 5 above the still-water depth
    cp.vnorm_mass = 1.0f;
    cp.cbc1 = 0.8f;
    cp.cbc2 = 0.64f;
    cp.i_BC_kind = 1;
}

// Lower corners of the cell grid: all five particles in one cell, then
// faces through the group along x, y and z, one axis at a time and together.
struct Origin {
    float x, y, z;
    int cells;  // occupied cells
};
const Origin origins[] = {
    {-0.005f, -0.005f, -0.005f, 1},
    {-0.0425f, -0.005f, -0.005f, 2},    // x faces at 0.0575: 1, 3 | 2, 4, 5
    {-0.005f, -0.0545f, -0.005f, 2},    // y faces at 0.0455: 5 | 1..4
    {-0.005f, -0.005f, -0.045f, 2},     // z faces at 0.055: 1..4 | 5
    {-0.0425f, -0.0545f, -0.045f, 3},   // all three: 1, 3 | 2, 4 | 5
    {-0.0425f, -0.055f, -0.055f, 5},    // x 0.0575, y 0.045, z 0.045: every particle alone
};

class SweepRates : public testing::TestWithParam<Origin> {};

}  // namespace

TEST_P(SweepRates, EveryTermWithItsSignAndPartnerWhateverTheCells) {
    const Origin o = GetParam();
    fresh_case(hh);
    place();
    make_grid(o.x, o.y, o.z, 3, 3, 3);
    {
        std::vector<int> cells;
        for (int n = 1; n <= nall; ++n) {
            const int c = cell_of_3D(pa.xp[n], pa.yp[n], pa.zp[n]);
            bool seen = false;
            for (int e : cells) seen = seen || e == c;
            if (!seen) cells.push_back(c);
        }
        ASSERT_EQ(static_cast<int>(cells.size()), o.cells);
    }
    cp.i_shepard = 1;  // a sweep before the density filter keeps the Shepard sums
    dr.itime = 30;
    const Ref ref;
    build_lists();
    dr.ipoute = 1;
    dr.visc_dt = 0.0f;
    ac_3D();

    auto near = [](double got, double want, double scale, const char* what, int n) {
        EXPECT_NEAR(got, want, 2e-5 * scale + 1e-12) << what << " of particle " << n;
    };
    for (int n = 3; n <= nall; ++n) {
        const Rates &w = ref.R[n], &s = ref.S[n];
        near(pa.dudt[n], w.ax, s.ax, "dudt", n);
        near(pa.dvdt[n], w.ay, s.ay, "dvdt", n);
        near(pa.dwdt[n], w.az, s.az, "dwdt", n);
        near(pa.drhodt[n], w.ar, s.ar, "drhodt", n);
        near(pa.dTEdt[n], w.te, s.te, "dTEdt", n);
        near(pa.xcor[n], cp.eps * w.ux, cp.eps * s.ux, "xcor", n);
        near(pa.ycor[n], cp.eps * w.vx, cp.eps * s.vx, "ycor", n);
        near(pa.zcor[n], cp.eps * w.wx, cp.eps * s.wx, "zcor", n);
        const float* g[9] = {sw.dudx, sw.dudy, sw.dudz, sw.dvdx, sw.dvdy,
                             sw.dvdz, sw.dwdx, sw.dwdy, sw.dwdz};
        for (int m = 0; m < 9; ++m) near(g[m][n], w.g[m], s.g[m], "gradient sum", n);
        const float* v[6] = {sw.vor_vz, sw.vor_wy, sw.vor_wx, sw.vor_uz, sw.vor_uy, sw.vor_vx};
        for (int m = 0; m < 6; ++m) near(v[m][n], w.vor[m], s.vor[m], "vorticity sum", n);
        near(sw.sum_wab[n], w.swab, s.swab, "sum_wab", n);
        near(sw.rhop_sum[n], w.rsum, s.rsum, "rhop_sum", n);
    }
    EXPECT_NEAR(dr.visc_dt, ref.visc_dt, 1e-5 * ref.visc_dt);
    // the two walls push particles 3 and 4; 5 stands above the water depth
    const auto f31 = Ref::wall_force(3, 1), f42 = Ref::wall_force(4, 2);
    EXPECT_GT(f31[2], 0.0);
    EXPECT_LT(f42[0], 0.0);
    // boundary particles get nothing
    for (int b = 1; b <= nbnd; ++b) {
        EXPECT_EQ(pa.dudt[b], 0.0f);
        EXPECT_EQ(pa.drhodt[b], 0.0f);
        EXPECT_EQ(sw.sum_wab[b], 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(GridPlacements, SweepRates, testing::ValuesIn(origins));
