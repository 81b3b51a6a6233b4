// The pair loop of the interaction sweep, shared by the pair units of every
// boundary model: iteration over the particles of two cells (cell-pair unit)
// or of one cell (same-cell unit), the periodic correction of dy, the
// support test, the kernel, the quantities of the pair, the largest viscous
// rate, the pressure factor with its tensile term, and the fluid-fluid
// contributions. A boundary model supplies only what happens to a pair of a
// fluid and a boundary particle, through a Model struct:
//
//   struct Model {
//       // false when the same-cell unit has nothing to do for a boundary
//       // particle i (its pairs are then skipped without evaluation: the
//       // largest viscous rate of such a pair equals that of the same pair
//       // met from its fluid side, and boundary sums are not kept)
//       static constexpr bool self_pairs_of_boundary_i = ...;
//       // i fluid, j boundary / i boundary, j fluid; same_cell is true in
//       // the same-cell unit, where only i may receive contributions (the
//       // pair is met again with the roles exchanged), false in the
//       // cell-pair unit, where both particles receive theirs.
//       template <bool same_cell> static void fluid_boundary(const PairQ& q);
//       template <bool same_cell> static void boundary_fluid(const PairQ& q);
//   };
//
// and its units define
//   void celij_BC_3D(int icell, int jcell, int k, int list_i, int list_j_first, int jrow)
//       { pair_cells<Model>(icell, jcell, k, list_i, list_j_first, jrow); }
//   void self_BC_3D(int icell, int k, int list_i, int list_j_first)
//       { pair_self<Model>(icell, k, list_i, list_j_first); }
//
// Particles of a cell are read from its list as the run of nc slots from
// ibeg. The kernel (W and its gradient), the viscous term (the accelerations
// it gives i and j) and the boundary force are pure functions of the pair;
// this loop decides who receives what. Nothing here allocates or dispatches
// at run time; they are plain calls, and the two loops are flattened so
// that the link-time optimiser inlines them all into the loop.
#pragma once

#include <cmath>
#include <cstring>

#include "kernel_tables.h"
#include "extensions.h"
#include "state.h"
#include "units.h"

namespace sol {

// Velocity-gradient sums of particle n from a pair, with the partner's
// volume vol (the same sign for both particles of the pair).
inline void add_gradient_sums(int n, float vol, float du, float dv, float dw, float frx,
                              float fry, float frz) {
    const float uv = du * vol, vv = dv * vol, wv = dw * vol;
    sw.dudx[n] -= uv * frx;
    sw.dudy[n] -= uv * fry;
    sw.dudz[n] -= uv * frz;
    sw.dvdx[n] -= vv * frx;
    sw.dvdy[n] -= vv * fry;
    sw.dvdz[n] -= vv * frz;
    sw.dwdx[n] -= wv * frx;
    sw.dwdy[n] -= wv * fry;
    sw.dwdz[n] -= wv * frz;
}

// Vorticity sums of particle n from a pair, c = partner mass / own density.
inline void add_vorticity_sums(int n, float c, float du, float dv, float dw, float frx,
                               float fry, float frz) {
    sw.vor_vz[n] += (dv * frz) * c;
    sw.vor_wy[n] += (dw * fry) * c;
    sw.vor_wx[n] += (dw * frx) * c;
    sw.vor_uz[n] += (du * frz) * c;
    sw.vor_uy[n] += (du * fry) * c;
    sw.vor_vx[n] += (dv * frx) * c;
}

// Viscous accelerations of a pair to i (the first particle of q) and to j,
// term by term.
inline void add_viscous_i(int i, const ViscousPair& v) {
    for (int t = 0; t < 2; ++t) {
        sw.ax[i] += v.ai[t][0];
        sw.ay[i] += v.ai[t][1];
        sw.az[i] += v.ai[t][2];
    }
}
inline void add_viscous_j(int j, const ViscousPair& v) {
    for (int t = 0; t < 2; ++t) {
        sw.ax[j] += v.aj[t][0];
        sw.ay[j] += v.aj[t][1];
        sw.az[j] += v.aj[t][2];
    }
}

// Fluid-fluid contributions of a pair; j's mirrored terms only between two
// cells.
template <bool same_cell>
inline void fluid_fluid_pair(const PairQ& q) {
    const int i = q.i, j = q.j;
    const float pmi = pa.pm[i], pmj = pa.pm[j];
    const float du = q.du, dv = q.dv, dw = q.dw;
    const float frx = q.frx, fry = q.fry, frz = q.frz;

    // pressure
    const float px = frx * q.pcorr, py = fry * q.pcorr, pz = frz * q.pcorr;
    sw.ax[i] -= px * pmj;
    sw.ay[i] -= py * pmj;
    sw.az[i] -= pz * pmj;
    if (!same_cell) {
        sw.ax[j] += px * pmi;
        sw.ay[j] += py * pmi;
        sw.az[j] += pz * pmi;
    }

    // velocity gradients
    add_gradient_sums(i, sw.pVol[j], du, dv, dw, frx, fry, frz);
    if (!same_cell) add_gradient_sums(j, sw.pVol[i], du, dv, dw, frx, fry, frz);

    // viscous pair term
    const ViscousPair v = viscosity_3D(q);
    add_viscous_i(i, v);
    if (!same_cell) add_viscous_j(j, v);
    const float e_visc = v.e;

    // thermal energy
    const float te = (0.5f * q.pcorr) * q.dvfr + e_visc;
    sw.aTE[i] += te * pmj;
    if (!same_cell) sw.aTE[j] += te * pmi;

    // density
    sw.ar[i] += pmj * q.dvfr;
    if (!same_cell) sw.ar[j] += pmi * q.dvfr;
    if (xt.diffusion) {
        const float f = density_diffusion_pair(pa.rhop[i], pa.rhop[j], q.dz,
                                               q.dx * frx + q.dy * fry + q.dz * frz, q.rr2,
                                               cp.eta2, xt);
        sw.ar[i] += f * sw.pVol[j];
        if (!same_cell) sw.ar[j] -= f * sw.pVol[i];
    }

    // velocity correction
    const float uw = du * q.Wab, vw = dv * q.Wab, ww = dw * q.Wab;
    sw.ux[i] -= (uw * pmj) * q.rhoinv;
    sw.vx[i] -= (vw * pmj) * q.rhoinv;
    sw.wx[i] -= (ww * pmj) * q.rhoinv;
    if (!same_cell) {
        sw.ux[j] += (uw * pmi) * q.rhoinv;
        sw.vx[j] += (vw * pmi) * q.rhoinv;
        sw.wx[j] += (ww * pmi) * q.rhoinv;
    }

    // vorticity sums, on snapshot sweeps
    if (dr.ipoute == 1) {
        add_vorticity_sums(i, pmj / pa.rhop[i], du, dv, dw, frx, fry, frz);
        if (!same_cell) add_vorticity_sums(j, pmi / pa.rhop[j], du, dv, dw, frx, fry, frz);
    }
}

// One pair that passed the support test: kernel, pair quantities, largest
// viscous rate (kept in vmax), pressure factor, then the terms by kind.
template <class Model, bool same_cell>
inline void evaluate_pair(int i, int j, int k, float dx, float dy, float dz, float rr2,
                          float& vmax) {
    PairQ q;
    q.i = i;
    q.j = j;
    q.k = k;
    q.dx = dx;
    q.dy = dy;
    q.dz = dz;
    q.rr2 = rr2;
    q.du = pa.up[i] - pa.up[j];
    q.dv = pa.vp[i] - pa.vp[j];
    q.dw = pa.wp[i] - pa.wp[j];

    const KernelValue kv = kernel_3D(dx, dy, dz, rr2, k);
    add_shepard_sums_3D(i, j, kv.W, !same_cell);
    q.Wab = kv.W;
    q.frx = kv.frx;
    q.fry = kv.fry;
    q.frz = kv.frz;

    const float rsum = pa.rhop[i] + pa.rhop[j];
    q.rhobar = rsum * 0.5f;
    q.rhoinv = 2.0f / rsum;
    q.cbar = (pa.cs[i] + pa.cs[j]) * 0.5f;
    q.dot = dx * q.du + dy * q.dv + dz * q.dw;
    const float vr = q.dot / (rr2 + cp.eta2);
    if (vr > vmax) vmax = vr;
    q.dvfr = q.du * q.frx + q.dv * q.fry + q.dw * q.frz;

    float pcorr = sw.pr[i] + sw.pr[j];
    if (kernel_tensile) {
        const float pri = sw.pr[i], prj = sw.pr[j];
        const float ri = pa.p[i] > 0.0f ? 0.01f * pri : 0.2f * std::fabs(pri);
        const float rj = pa.p[j] > 0.0f ? 0.01f * prj : 0.2f * std::fabs(prj);
        const float t = q.Wab * kn.Wdx[k];
        const float t2 = t * t;
        pcorr += (ri + rj) * (t2 * t2);
    }
    q.pcorr = pcorr;

    const int nb = cp.nb;
    if (i > nb) {
        if (j > nb)
            fluid_fluid_pair<same_cell>(q);
        else
            Model::template fluid_boundary<same_cell>(q);
    } else if (j > nb) {
        Model::template boundary_fluid<same_cell>(q);
    }
}

// Positions of the listed particles in slot order, with their numbers, so
// that the support test, by far the most frequent step, streams through
// contiguous memory (four candidates at a time) instead of gathering from
// three per-particle arrays. ac_3D fills the copy after its preparation and
// withdraws it when it returns; pair units called outside a sweep read the
// particle arrays. The tables (state_particles.h) run a few slots past the
// capacity so that the last group of four may read beyond the end of a run.

inline void pack_slots_3D() {
    for (int l = 1; l <= 2; ++l) {
        float* x = slot_copy.x[l - 1];
        float* y = slot_copy.y[l - 1];
        float* z = slot_copy.z[l - 1];
        int* num = slot_copy.n[l - 1];
        const int* il = gr.ilist[l];
        for (int c = 1; c <= gr.nct; ++c) {
            const int n = gr.nc[l][c];
            if (n <= 0) continue;
            for (int t = gr.ibeg[l][c], e = t + n; t < e; ++t) {
                const int i = il[t];
                x[t] = pa.xp[i];
                y[t] = pa.yp[i];
                z[t] = pa.zp[i];
                num[t] = i;
            }
        }
    }
    slot_copy.ready = true;
}

// The particles of list l in cell c: numbers and positions.
template <bool packed>
struct CellRun {
    const float *xs, *ys, *zs;
    const int* num;
    int n;
    CellRun(int l, int c) : n(gr.nc[l][c]) {
        const int b = gr.ibeg[l][c];
        if constexpr (packed) {
            xs = slot_copy.x[l - 1] + b;
            ys = slot_copy.y[l - 1] + b;
            zs = slot_copy.z[l - 1] + b;
            num = slot_copy.n[l - 1] + b;
        } else {
            num = gr.ilist[l] + b;
        }
    }
    int id(int a) const { return num[a]; }
    float x(int a) const {
        if constexpr (packed) return xs[a];
        else return pa.xp[num[a]];
    }
    float y(int a) const {
        if constexpr (packed) return ys[a];
        else return pa.yp[num[a]];
    }
    float z(int a) const {
        if constexpr (packed) return zs[a];
        else return pa.zp[num[a]];
    }
};

// Support test of particle i at (xi, yi, zi) against the run rj, four
// candidates at a time; calls f(b, dx, dy, dz, rr2) for every candidate b
// with 1e-18 < rr2 < fourh2, in run order. The lane arithmetic is that of
// the scalar test, so the pair quantities are the same to the bit.
using v4f = float __attribute__((vector_size(16)));
using v4i = int __attribute__((vector_size(16)));

inline v4f load4(const float* p) {
    v4f v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class F>
inline void support_test4(const CellRun<true>& rj, float xi, float yi, float zi, float fourh2,
                          F&& f) {
    const v4f xi4 = {xi, xi, xi, xi}, yi4 = {yi, yi, yi, yi}, zi4 = {zi, zi, zi, zi};
    const v4f lo = {1e-18f, 1e-18f, 1e-18f, 1e-18f}, hi = {fourh2, fourh2, fourh2, fourh2};
    for (int b = 0; b < rj.n; b += 4) {
        const v4f dx = xi4 - load4(rj.xs + b);
        const v4f dy = yi4 - load4(rj.ys + b);
        const v4f dz = zi4 - load4(rj.zs + b);
        const v4f rr2 = dx * dx + dy * dy + dz * dz;
        const v4i ok = (rr2 > lo) & (rr2 < hi);
        if (!(ok[0] | ok[1] | ok[2] | ok[3])) continue;
        const int m = rj.n - b < 4 ? rj.n - b : 4;
        for (int t = 0; t < m; ++t)
            if (ok[t]) f(b + t, dx[t], dy[t], dz[t], rr2[t]);
    }
}

template <class Model, bool packed>
inline void pair_cells_run(int icell, int jcell, int k, int list_i, int list_j_first, int jrow) {
    const bool periodic = jrow > gr.ncy;
    const float four_h = 4.0f * cp.h;
    const double ymin_c = cp.ymin_container_d, ymax_c = cp.ymax_container_d;
    const float fourh2 = kn.fourh2[k];
    float vmax = dr.visc_dt;
    const CellRun<packed> ri(list_i, icell);
    for (int a = 0; a < ri.n; ++a) {
        const int i = ri.id(a);
        const float xi = ri.x(a), yi = ri.y(a), zi = ri.z(a);
        for (int l = list_j_first; l <= 2; ++l) {
            const CellRun<packed> rj(l, jcell);
            if constexpr (packed) {
                if (!periodic) {
                    support_test4(rj, xi, yi, zi, fourh2,
                                  [&](int b, float dx, float dy, float dz, float rr2) {
                                      evaluate_pair<Model, false>(i, rj.id(b), k, dx, dy, dz, rr2,
                                                                  vmax);
                                  });
                    continue;
                }
            }
            for (int b = 0; b < rj.n; ++b) {
                const float dx = xi - rj.x(b);
                float dy = yi - rj.y(b);
                const float dz = zi - rj.z(b);
                if (periodic && dy > four_h)
                    dy = -(static_cast<float>(rj.y(b) - ymin_c) + static_cast<float>(ymax_c - yi));
                const float rr2 = dx * dx + dy * dy + dz * dz;
                if (rr2 > 1e-18f && rr2 < fourh2)
                    evaluate_pair<Model, false>(i, rj.id(b), k, dx, dy, dz, rr2, vmax);
            }
        }
    }
    dr.visc_dt = vmax;
}

template <class Model, bool packed>
inline void pair_self_run(int icell, int k, int list_i, int list_j_first) {
    const float fourh2 = kn.fourh2[k];
    float vmax = dr.visc_dt;
    const CellRun<packed> ri(list_i, icell);
    for (int a = 0; a < ri.n; ++a) {
        const int i = ri.id(a);
        const float xi = ri.x(a), yi = ri.y(a), zi = ri.z(a);
        for (int l = list_j_first; l <= 2; ++l) {
            const CellRun<packed> rj(l, icell);
            if constexpr (packed) {
                support_test4(rj, xi, yi, zi, fourh2,
                              [&](int b, float dx, float dy, float dz, float rr2) {
                                  const int j = rj.id(b);
                                  if (j != i)
                                      evaluate_pair<Model, true>(i, j, k, dx, dy, dz, rr2, vmax);
                              });
                continue;
            }
            for (int b = 0; b < rj.n; ++b) {
                const int j = rj.id(b);
                if (j == i) continue;
                const float dx = xi - rj.x(b);
                const float dy = yi - rj.y(b);
                const float dz = zi - rj.z(b);
                const float rr2 = dx * dx + dy * dy + dz * dz;
                if (rr2 > 1e-18f && rr2 < fourh2)
                    evaluate_pair<Model, true>(i, j, k, dx, dy, dz, rr2, vmax);
            }
        }
    }
    dr.visc_dt = vmax;
}

// All pairs of particle i of list list_i in icell with the particles j of
// lists list_j_first..2 in jcell, each pair once, both receiving their
// contributions. jrow > ncy marks jcell as the periodic image of a first-row
// cell beyond the last row.
template <class Model>
[[gnu::flatten]] inline void pair_cells(int icell, int jcell, int k, int list_i, int list_j_first,
                                        int jrow) {
    if (gr.nc[list_i][icell] <= 0) return;
    bool any = false;
    for (int l = list_j_first; l <= 2; ++l) any = any || gr.nc[l][jcell] > 0;
    if (!any) return;
    if (slot_copy.ready)
        pair_cells_run<Model, true>(icell, jcell, k, list_i, list_j_first, jrow);
    else
        pair_cells_run<Model, false>(icell, jcell, k, list_i, list_j_first, jrow);
}

// The ordered pairs (i, j), j != i, of particle i of list list_i and the
// particles j of lists list_j_first..2, all in icell; only i receives
// contributions.
template <class Model>
[[gnu::flatten]] inline void pair_self(int icell, int k, int list_i, int list_j_first) {
    if (list_i == 1 && !Model::self_pairs_of_boundary_i) return;
    if (gr.nc[list_i][icell] <= 0) return;
    if (slot_copy.ready)
        pair_self_run<Model, true>(icell, k, list_i, list_j_first);
    else
        pair_self_run<Model, false>(icell, k, list_i, list_j_first);
}

// ---- repulsive-force boundary model (Monaghan & Kos 1999) ----
// Boundary particles carry no pressure and get no rates; a fluid particle a
// near a boundary particle b receives the repulsive force of b and a wall
// viscosity s*dv with s = visc_wall*V_a*(r.gradW)/(r^2 + eta^2).
struct MonaghanBoundary {
    static constexpr bool self_pairs_of_boundary_i = false;

    template <bool same_cell>
    static void fluid_boundary(const PairQ& q) {
        float fx, fy, fz;
        MonaghanBC_3D(q.i, q.j, q.dx, q.dy, q.dz, q.dot, q.du, q.dv, q.dw, fx, fy, fz);
        const float s = (cp.visc_wall * sw.pVol[q.i]) *
                        ((q.dx * q.frx + q.dy * q.fry + q.dz * q.frz) / (q.rr2 + cp.eta2));
        sw.ax[q.i] += fx + s * q.du;
        sw.ay[q.i] += fy + s * q.dv;
        sw.az[q.i] += fz + s * q.dw;
    }

    template <bool same_cell>
    static void boundary_fluid(const PairQ& q) {
        if constexpr (!same_cell) {
            float fx, fy, fz;
            MonaghanBC_3D(q.j, q.i, -q.dx, -q.dy, -q.dz, q.dot, -q.du, -q.dv, -q.dw, fx, fy, fz);
            const float s = (cp.visc_wall * sw.pVol[q.j]) *
                            ((q.dx * q.frx + q.dy * q.fry + q.dz * q.frz) / (q.rr2 + cp.eta2));
            sw.ax[q.j] += fx - s * q.du;
            sw.ay[q.j] += fy - s * q.dv;
            sw.az[q.j] += fz - s * q.dw;
        }
    }
};

}  // namespace sol
