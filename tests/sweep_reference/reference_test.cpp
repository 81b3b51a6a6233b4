// The vectorised, threaded sweep against a straightforward scalar evaluation
// of the same pair formulas: every pair of a random cloud of fluid and wall
// particles (with coincident and inactive particles, particles above the
// grid, and a y-periodic variant), the kernel, viscous term and boundary
// model of this program called one pair at a time, sums kept in double.
// Each rate must agree within 16 float ulps of the sum of the magnitudes
// of its terms (a crowded cloud, whose particles have more partners than
// the sweep's buffers hold, within the bound of a float sum of that many
// terms), plus how much its terms change when their squared distances move
// by one unit in the last place (near the edge of the support a kernel's
// value is a small difference of its polynomial's terms). The sweep must also give bit-identical rates on 1, 2, 3 and
// 8 threads. With the solver's kernel and viscous term, one cloud runs with
// the extension terms of SETTINGS on: density diffusion, and under dynamic
// boundaries the kajtar wall force.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solver/eos.h"
#include "solver/extensions.h"
#include "solver/grid_setup.h"
#include "solver/kernel_tables.h"
#include "solver/pair_fields.h"
#include "solver/state.h"
#include "solver/units.h"

namespace {
using namespace sol;

constexpr int nb = 500, nbf = 400, np = 2600;
const float dp = 0.012f;

// A random cloud in a 0.3 x 0.2 x 0.2 box: walls (floor, two faces) as
// boundary particles 1..nb, fluid nb+1..np. crowded: 320 of the fluid
// particles packed in a ball of radius 0.8h on the floor, so that a particle
// has more partners than the sweep's pair buffers hold at once.
void random_cloud(unsigned seed, bool periodic, bool repulsive, bool crowded = false) {
    reset_solver_state();
    cp.i_kernel = FM_KERNEL;
    cp.h = 1.3f * dp;
    std::FILE* keep = stdout;
    stdout = std::fopen("/dev/null", "w");
    kernel_tables_3D();
    cp.eta = 0.1f * cp.h;
    cp.eta2 = cp.eta * cp.eta;
    cp.rho0 = 1000.0f;
    cp.B = 8500.0f;
    cp.gamma = 7.0f;
    cp.i_gamma = 7;
    cp.cs0 = std::sqrt(7.0f * cp.B / cp.rho0);
    cp.h_SWL = 0.15f;
    cp.eps = 0.5f;
    cp.viscos_val = FM_VISC == 1 ? 0.1f : 1.0e-3f;
    cp.visc_wall = 0.05f;
    cp.vnorm_mass = 1.0f;
    cp.cbc1 = 0.05f;
    cp.cbc2 = 0.01f;
    cp.dx = cp.dy = cp.dz = dp;
    cp.i_BC_kind = repulsive ? 1 : 2;
    cp.vly = 0.2f;
    cp.i_periodicOBs[2] = periodic ? 1 : 0;
    dr.grz = -9.81f;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f), s(-1.0f, 1.0f);
    for (int n = 1; n <= np; ++n) {
        float x, y, z;
        if (n <= nb) {  // floor, and the faces x = 0 and x = 0.3
            const int k = n % 3;
            x = k == 0 ? 0.3f * u(rng) : (k == 1 ? 0.0f : 0.3f);
            y = 0.2f * u(rng);
            z = k == 0 ? 0.0f : 0.2f * u(rng);
            bg.xn[n] = k == 0 ? 0.0f : (k == 1 ? 1.0f : -1.0f);
            bg.zn[n] = k == 0 ? 1.0f : 0.0f;
            bg.xt1[n] = k == 0 ? 1.0f : 0.0f;
            bg.zt1[n] = k == 0 ? 0.0f : 1.0f;
            bg.yt2[n] = 1.0f;
            bg.dist1m[n] = bg.dist1p[n] = bg.dist2m[n] = bg.dist2p[n] = dp;
        } else {
            x = 0.3f * u(rng);
            y = 0.2f * u(rng);
            z = 0.2f * u(rng);
        }
        pa.xp[n] = x, pa.yp[n] = y, pa.zp[n] = z;
        pa.up[n] = n <= nbf ? 0.0f : 0.5f * s(rng);
        pa.vp[n] = n <= nbf ? 0.0f : 0.5f * s(rng);
        pa.wp[n] = n <= nbf ? 0.0f : 0.5f * s(rng);
        pa.rhop[n] = 1000.0f + 15.0f * s(rng);
        pa.p[n] = eos_pressure(pa.rhop[n]);
        pa.pm[n] = 1000.0f * dp * dp * dp * (1.0f + 0.1f * s(rng));
        pa.iflag[n] = 1;
        for (float* t : {sw.tau_xx, sw.tau_xy, sw.tau_xz, sw.tau_yy, sw.tau_yz, sw.tau_zz})
            t[n] = 1e-3f * s(rng);
        if (n > nb && rng() % 40 == 0) pa.iflag[n] = 0;
    }
    // coincident fluid particles and one on a boundary particle
    for (int n = nb + 1; n <= nb + 10; ++n) {
        pa.xp[n + 10] = pa.xp[n], pa.yp[n + 10] = pa.yp[n], pa.zp[n + 10] = pa.zp[n];
    }
    pa.xp[np] = pa.xp[5], pa.yp[np] = pa.yp[5], pa.zp[np] = pa.zp[5];
    if (crowded)
        for (int n = nb + 21; n <= nb + 340; ++n) {
            float ex, ey, ez;
            do {
                ex = s(rng), ey = s(rng), ez = s(rng);
            } while (ex * ex + ey * ey + ez * ez > 1.0f);
            const float r = 0.8f * cp.h;
            pa.xp[n] = 0.15f + r * ex, pa.yp[n] = 0.1f + r * ey, pa.zp[n] = 0.9f * cp.h + r * ez;
        }
    pa.xp[1] = 0.0f, pa.yp[1] = 0.0f, pa.zp[1] = 0.0f;
    pa.xp[2] = 0.3f, pa.yp[2] = 0.2f, pa.zp[2] = 0.2f;
    cp.nbf = nbf, cp.nb = nb, cp.np = np;
    cp.nbfp1 = nbf + 1, cp.nbp1 = nb + 1;
    cp.nstart = repulsive ? nb + 1 : 1;
    grid_setup_3D();
    std::fclose(stdout);
    stdout = keep;
    if (!periodic)  // a few above the grid box, clamped into its top layer
        for (int n = np - 12; n < np; ++n) pa.zp[n] = gr.zmax + 0.3f * cp.h;
    ini_divide_3D(1);
    divide_3D(1, cp.nbf, 1);
    divide_3D(cp.nbfp1, cp.nb, 1);
    ini_divide_3D(2);
    divide_3D(cp.nbp1, cp.np, 2);
}

// Rates of one particle, and the sums of the magnitudes of their terms.
constexpr int nq = 24;
const char* const qname[nq] = {"ax",   "ay",   "az",   "ar",   "aTE",  "ux",   "vx",   "wx",
                               "dudx", "dudy", "dudz", "dvdx", "dvdy", "dvdz", "dwdx", "dwdy",
                               "dwdz", "vvz",  "vwy",  "vwx",  "vuz",  "vuy",  "vvx",  "swab"};
struct Ref {
    std::vector<double> v, m, s;  // sums, sums of magnitudes, of changes over an ulp of rr2
    std::vector<int> terms;
    double visc_dt = 0;
    Ref() : v(size_t(np + 1) * nq), m(size_t(np + 1) * nq), s(size_t(np + 1) * nq), terms(size_t(np + 1) * nq) {}
    void add(int n, int q, double x) {
        v[size_t(n) * nq + q] += x;
        m[size_t(n) * nq + q] += std::fabs(x);
        ++terms[size_t(n) * nq + q];
    }
};
struct Term {
    int n, q;
    double x;
};

float sweep_value(int n, int q) {
    const float* a[nq] = {sw.ax,   sw.ay,   sw.az,   sw.ar,   sw.aTE,  sw.ux,     sw.vx,     sw.wx,
                          sw.dudx, sw.dudy, sw.dudz, sw.dvdx, sw.dvdy, sw.dvdz,   sw.dwdx,   sw.dwdy,
                          sw.dwdz, sw.vor_vz, sw.vor_wy, sw.vor_wx, sw.vor_uz, sw.vor_uy, sw.vor_vx, sw.sum_wab};
    return a[q][n];
}

// Pair quantities of (i, j) with pair vector d = i - j, as the formulas
// define them, the squared distance moved by `ulps` units in the last place.
PairQ pair_of(int i, int j, float dx, float dy, float dz, int ulps = 0) {
    PairQ q{};
    q.i = i, q.j = j, q.k = 1;
    q.dx = dx, q.dy = dy, q.dz = dz;
    q.rr2 = dx * dx + dy * dy + dz * dz;
    for (; ulps > 0; --ulps) q.rr2 = std::nextafter(q.rr2, 1.0f);
    for (; ulps < 0; ++ulps) q.rr2 = std::nextafter(q.rr2, 0.0f);
    q.du = pa.up[i] - pa.up[j], q.dv = pa.vp[i] - pa.vp[j], q.dw = pa.wp[i] - pa.wp[j];
    const KernelValue kv = kernel_3D(dx, dy, dz, q.rr2, 1);
    q.Wab = kv.W, q.frx = kv.frx, q.fry = kv.fry, q.frz = kv.frz;
    const float rsum = pa.rhop[i] + pa.rhop[j];
    q.rhobar = 0.5f * rsum;
    q.rhoinv = 2.0f / rsum;
    q.cbar = 0.5f * (pa.cs[i] + pa.cs[j]);
    q.dot = dx * q.du + dy * q.dv + dz * q.dw;
    q.dvfr = q.du * q.frx + q.dv * q.fry + q.dw * q.frz;
    float pcorr = sw.pr[i] + sw.pr[j];
    if (kernel_tensile) {
        auto share = [](int n) { return pa.p[n] > 0 ? 0.01f * sw.pr[n] : 0.2f * std::fabs(sw.pr[n]); };
        const float t = q.Wab * kn.Wdx[1];
        pcorr += (share(i) + share(j)) * (t * t) * (t * t);
    }
    q.pcorr = pcorr;
    pair_fields(q);
    return q;
}

// The terms of one pair (a the fluid particle of a mixed pair), in a fixed
// order.
void pair_terms(const PairQ& q, bool mixed, std::vector<Term>& out) {
    out.clear();
    const int a = q.i, c = q.j;
    const auto add = [&](int n, int k, double x) { out.push_back({n, k, x}); };
    const bool sums = a >= cp.nstart && c >= cp.nstart;
    if (sums) {
        add(a, 23, double(q.Wab) * sw.pVol[c]);
        add(c, 23, double(q.Wab) * sw.pVol[a]);
    }
    const double pma = pa.pm[a], pmc = pa.pm[c];
    if (mixed) {
        const BoundaryPair r = celij_BC_3D(q);
        add(a, 0, r.ax), add(a, 1, r.ay), add(a, 2, r.az);
        add(a, 3, r.ar_a), add(a, 4, r.te_a);
        if (c >= cp.nstart) add(c, 3, r.ar_b);
        return;
    }
    const ViscousPair v = viscosity_3D(q);
    const double fr[3] = {q.frx, q.fry, q.frz}, dv[3] = {q.du, q.dv, q.dw};
    for (int k = 0; k < 3; ++k) {
        add(a, k, -fr[k] * q.pcorr * pmc);
        add(c, k, fr[k] * q.pcorr * pma);
        for (int t = 0; t < 2; ++t) add(a, k, v.ai[t][k]), add(c, k, v.aj[t][k]);
        add(a, 5 + k, -dv[k] * q.Wab * pmc * q.rhoinv);
        add(c, 5 + k, dv[k] * q.Wab * pma * q.rhoinv);
        for (int l = 0; l < 3; ++l) {
            add(a, 8 + 3 * k + l, -dv[k] * sw.pVol[c] * fr[l]);
            add(c, 8 + 3 * k + l, -dv[k] * sw.pVol[a] * fr[l]);
        }
    }
    if (xt.diffusion) {
        const float F = density_diffusion_pair(pa.rhop[a], pa.rhop[c], q.dz,
                                               q.dx * q.frx + q.dy * q.fry + q.dz * q.frz,
                                               q.rr2, cp.eta2, xt);
        add(a, 3, double(F) * sw.pVol[c]);
        add(c, 3, -double(F) * sw.pVol[a]);
    }
    const double e = 0.5 * q.pcorr * q.dvfr + v.e;
    add(a, 4, e * pmc), add(c, 4, e * pma);
    add(a, 3, pmc * q.dvfr), add(c, 3, pma * q.dvfr);
    const double w[6] = {dv[1] * fr[2], dv[2] * fr[1], dv[2] * fr[0],
                         dv[0] * fr[2], dv[0] * fr[1], dv[1] * fr[0]};
    for (int k = 0; k < 6; ++k) {
        add(a, 17 + k, w[k] * pmc / pa.rhop[a]);
        add(c, 17 + k, w[k] * pma / pa.rhop[c]);
    }
}

// Every pair once, by brute force over all particles.
Ref reference(bool periodic) {
    Ref R;
    std::vector<Term> t0, t1;
    const float fourh2 = kn.fourh2[1];
    auto row = [](int n) { return (cell_of_3D(pa.xp[n], pa.yp[n], pa.zp[n]) - 1) / gr.ncx % gr.ncy + 1; };
    for (int i = 1; i <= np; ++i) {
        if (!pa.iflag[i]) continue;
        for (int j = i + 1; j <= np; ++j) {
            if (!pa.iflag[j] || j <= nb) continue;  // j > i: never two boundary particles
            const float dx = pa.xp[i] - pa.xp[j], dz = pa.zp[i] - pa.zp[j];
            float dy = pa.yp[i] - pa.yp[j];
            // across the y faces: the gap from the last row to the face plus
            // that from the opposite face to the first row
            const double y0 = cp.ymin_container_d, y1 = cp.ymax_container_d;
            if (periodic && row(i) == gr.ncy && row(j) == 1 && dy > 4.0f * cp.h)
                dy = -(float(pa.yp[j] - y0) + float(y1 - pa.yp[i]));
            if (periodic && row(j) == gr.ncy && row(i) == 1 && -dy > 4.0f * cp.h)
                dy = float(pa.yp[i] - y0) + float(y1 - pa.yp[j]);
            const float rr2 = dx * dx + dy * dy + dz * dz;
            if (!(rr2 > 1e-18f && rr2 < fourh2)) continue;
            // fluid first for a fluid-boundary pair
            const bool mixed = i <= nb;
            const int a = mixed ? j : i, c = mixed ? i : j;
            const float s = mixed ? -1.0f : 1.0f;
            const PairQ q = pair_of(a, c, s * dx, s * dy, s * dz);
            R.visc_dt = std::max(R.visc_dt, double(q.dot) / (double(q.rr2) + cp.eta2));
            pair_terms(q, mixed, t0);
            for (const Term& t : t0) R.add(t.n, t.q, t.x);
            for (int ulps : {-1, 1}) {
                pair_terms(pair_of(a, c, s * dx, s * dy, s * dz, ulps), mixed, t1);
                for (size_t k = 0; k < t0.size(); ++k)
                    R.s[size_t(t0[k].n) * nq + t0[k].q] += std::fabs(t1[k].x - t0[k].x);
            }
        }
    }
    return R;
}

// One snapshot sweep before the density filter, on n threads.
void sweep(int n) {
    threads_in_use = n;
    dr.ipoute = 1;
    cp.i_shepard = 1;
    dr.itime = 30;
    dr.visc_dt = 0.0f;
    ac_3D();
    threads_in_use = 1;
}

struct Case {
    bool periodic, repulsive, extensions, crowded;
};

class SweepReference : public testing::TestWithParam<Case> {};

TEST_P(SweepReference, RatesAgreeWithTheScalarFormulasAndDoNotDependOnThreads) {
    const Case c = GetParam();
    struct Extensions {  // the SETTINGS keys of the extension terms, for this test only
        explicit Extensions(bool on, bool repulsive) {
            if (!on) return;
            density_diffusion_setting.parse("0.1");
            if (!repulsive) wall_force_setting.parse("kajtar");
        }
        ~Extensions() {
            density_diffusion_setting.reset();
            wall_force_setting.reset();
        }
    } extensions(c.extensions, c.repulsive);
    random_cloud(c.repulsive ? 3u : 4u, c.periodic, c.repulsive, c.crowded);
    sweep(1);
    ASSERT_EQ(xt.diffusion, c.extensions);
    ASSERT_EQ(xt.kajtar, c.extensions && !c.repulsive);
    const Ref R = reference(c.periodic);

    // a few roundings per term (fused or not), and those of the sum; the
    // crowded cloud's sums of hundreds of terms are held to the bound of a
    // float sum of N terms in any order, (N - 1) u sum|x| with u = 2^-24
    // (Higham, Accuracy and Stability of Numerical Algorithms, 2002, 4.2)
    const double eps = 1.1920929e-7;
    int checked = 0;
    for (int n = cp.nstart; n <= np; ++n) {
        if (!pa.iflag[n]) continue;
        for (int q = 0; q < nq; ++q) {
            if (q >= 8 && q < 17 && !viscosity_gradients) continue;
            if (n <= nb && q != 3) continue;  // boundary particles: density rate only
            const int terms = R.terms[size_t(n) * nq + q];
            const double ulps = (16.0 + (c.crowded && terms > 1 ? 0.5 * (terms - 1) : 0.0)) * eps;
            const double want = R.v[size_t(n) * nq + q], mag = R.m[size_t(n) * nq + q];
            const double got = sweep_value(n, q);
            ASSERT_NEAR(got, want, ulps * mag + R.s[size_t(n) * nq + q] + 1e-30)
                << qname[q] << " of particle " << n << " (magnitude of the terms " << mag << ")";
            if (mag > 0) ++checked;
        }
    }
    EXPECT_GT(checked, 10 * (np - nb));
    EXPECT_NEAR(dr.visc_dt, R.visc_dt, 1e-6 * R.visc_dt);

    // the same rates, to the bit, on any number of threads
    std::vector<float> one;
    for (int n = 1; n <= np; ++n)
        for (int q = 0; q < nq; ++q) one.push_back(sweep_value(n, q));
    for (int t : {2, 3, 8}) {
        random_cloud(c.repulsive ? 3u : 4u, c.periodic, c.repulsive, c.crowded);
        sweep(t);
        size_t k = 0;
        for (int n = 1; n <= np; ++n)
            for (int q = 0; q < nq; ++q, ++k)
                ASSERT_EQ(sweep_value(n, q), one[k]) << qname[q] << " of particle " << n << " on " << t << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(Clouds, SweepReference,
                         testing::Values(Case{false, FM_BC == 1, false, false}, Case{true, FM_BC == 1, false, false}
                                         ,
                                         Case{false, FM_BC == 1, false, true}
#if FM_EXTENSIONS
                                         ,
                                         Case{false, FM_BC == 1, true, false}
#endif
                                         ),
                         [](const auto& info) {
                             return std::string(info.param.repulsive ? "Repulsive" : "Dynamic") +
                                    (info.param.periodic ? "PeriodicY" : "Walls") +
                                    (info.param.extensions ? "WithExtensions" : "") +
                                    (info.param.crowded ? "Crowded" : "");
                         });

}  // namespace
