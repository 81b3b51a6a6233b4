// Modified dynamic boundary particles (English, Dominguez, Vacondio, Crespo,
// Stansby, Lind, Chiapponi & Gomez-Gesteira 2022, "Modified dynamic boundary
// conditions (mDBC) for general-purpose smoothed particle hydrodynamics
// (SPH)", Computational Particle Mechanics 9): SETTINGS wall_density =
// mirrored. Every fixed wall particle b has a ghost point g, its mirror
// image across the wall surface, which lies half a spacing beyond the
// innermost wall layer (where the water stands one spacing off it). Before
// the first sweep of each step b takes the density of the water at g by the
// first-order corrected interpolation
//
//   | sum W V        sum r_k W V      | | rho_g      |   | sum rho W V      |
//   | sum d_l W V    sum r_k d_l W V  | | d_k rho_g  | = | sum rho d_l W V  |
//
// (sums over the water particles j near g, V = m_j / rho_j, r = x_j - x_g,
// d_l W = dW/dx_g,l), extrapolated back to b along the normal: rho_b = rho_g
// + (x_b - x_g) . grad rho_g. A matrix too near singular (its determinant,
// lengths in units of h, below 1e-4; it is about 1 with the support full
// and between 1e-4 and 1e-3 at the ghost point of a tank's corner) falls
// back to the Shepard value rho_g; no water about g, or suction, gives
// rho0. The particles' own density rate is then unused.
//
// The wall surface comes from the particles alone, so that it serves the
// box, the beach, its slope and obstacles alike: at loading the space is cut
// into voxels of half a spacing, centred on the lattice; those nearer to a
// wall particle than the holes of its wall's lattice (0.6 spacings for
// staggered layers, 0.75 for layers on the water's lattice) are solid, and
// those reached from the water without crossing a solid one are open. The mean of a wall particle's
// nearest open voxels is its nearest point of the wall surface: on walls of
// staggered layers half a spacing apart it lies half a spacing beyond the
// innermost layer, straight out from a flat wall and at the corner point
// for the particles of an edge or a corner.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../common/fault.h"
#include "eos.h"
#include "extensions.h"
#include "grid_setup.h"
#include "parallel.h"
#include "state.h"
#include "units.h"

namespace sol {

namespace mirrored_detail {

struct Voxels {
    float ox, oy, oz;  // centre of voxel (0, 0, 0)
    float vx, vy, vz;  // sides: half the spacings
    int nx, ny, nz;
    bool wrap_y;  // periodic in y: the voxel rows cover one period
    std::vector<uint8_t> state;  // 0 free, 1 solid, 2 open

    long long at(int i, int j, int k) const {
        return (static_cast<long long>(k) * ny + j) * nx + i;
    }
    int wrapy(int j) const { return wrap_y ? ((j % ny) + ny) % ny : j; }
    bool inside(int i, int j, int k) const {
        return i >= 0 && i < nx && k >= 0 && k < nz && (wrap_y || (j >= 0 && j < ny));
    }
};

inline int nearest(float x, float o, float v) { return static_cast<int>(std::lround((x - o) / v)); }

}  // namespace mirrored_detail

inline std::string mirrored_setting_at() {
    return fm::case_settings().path() + ": line " + std::to_string(wall_density_setting.line()) +
           ": key \"wall_density\": mirrored ";
}

// At loading, before any output is opened: the cases the mirrored density
// does not serve (the boundary model itself is checked with the other
// settings). Moving boundaries would need their ghost points to follow
// them; under MPI a ghost point's water may lie beyond a rank's halo.
inline void refuse_mirrored_walls() {
    if (wall_density_setting.value() != "mirrored" || cp.i_BC_kind != 2) return;
    if (cp.nb > cp.nbf)
        fm::die(mirrored_setting_at() + "needs fixed walls only; this case has moving boundary particles (nbf = " +
                std::to_string(cp.nbf) + " < nb = " + std::to_string(cp.nb) + " in INDAT)");
    if (par::ranks() > 1)
        fm::die(mirrored_setting_at() + "runs on one process only; this run has " + std::to_string(par::ranks()) +
                " MPI ranks");
}

// At loading, after the initial division: every fixed wall particle's
// ghost point.
inline void prepare_mirrored_walls() {
    using namespace mirrored_detail;
    xt.mirrored = cp.i_BC_kind == 2 && wall_density_setting.value() == "mirrored";
    xt.mirrored_step = -1;
    if (!xt.mirrored) return;
    const std::string at = mirrored_setting_at();
    const int nbf = cp.nbf;
    for (int b = 1; b <= nbf; ++b) wg.on[b] = 0;
    if (nbf < 1 || cp.np <= cp.nb) return;

    Voxels V;
    V.vx = 0.5f * cp.dx, V.vy = 0.5f * cp.dy, V.vz = 0.5f * cp.dz;
    V.ox = pa.xp[1], V.oy = pa.yp[1], V.oz = pa.zp[1];
    // The voxel box: the walls' extent across (nothing open outside the
    // outermost layer), and above them room for the water.
    float x0 = pa.xp[1], x1 = x0, y0 = pa.yp[1], y1 = y0, z0 = pa.zp[1], z1 = z0;
    for (int b = 1; b <= nbf; ++b) {
        x0 = std::min(x0, pa.xp[b]), x1 = std::max(x1, pa.xp[b]);
        y0 = std::min(y0, pa.yp[b]), y1 = std::max(y1, pa.yp[b]);
        z0 = std::min(z0, pa.zp[b]), z1 = std::max(z1, pa.zp[b]);
    }
    float ztop = z1;  // open space above the walls only where the water stands higher
    for (int i = cp.nb + 1; i <= cp.np; ++i)
        if (pa.iflag[i] != 0) ztop = std::max(ztop, pa.zp[i] + 2.0f * cp.h);
    z1 = ztop;
    V.wrap_y = cp.i_periodicOBs[2] == 1;
    int i0 = nearest(x0, V.ox, V.vx), j0 = nearest(y0, V.oy, V.vy), k0 = nearest(z0, V.oz, V.vz);
    V.nx = nearest(x1, V.ox, V.vx) - i0 + 1;
    V.nz = nearest(z1, V.oz, V.vz) - k0 + 1;
    if (V.wrap_y) {
        // one period of voxel rows from the container's lower side
        const double L = cp.ymax_container_d - cp.ymin_container_d;
        const double rows = L / V.vy;
        if (std::fabs(rows - std::round(rows)) > 1e-3 * rows)
            fm::die(at + "needs the period in y to be a whole number of half spacings (period " +
                    std::to_string(L) + " m, dy = " + std::to_string(cp.dy) + " m)");
        V.ny = static_cast<int>(std::lround(rows));
        j0 = nearest(static_cast<float>(cp.ymin_container_d), V.oy, V.vy);
    } else {
        V.ny = nearest(y1, V.oy, V.vy) - j0 + 1;
    }
    V.ox += static_cast<float>(i0) * V.vx, V.oy += static_cast<float>(j0) * V.vy, V.oz += static_cast<float>(k0) * V.vz;
    const long long nvox = static_cast<long long>(V.nx) * V.ny * V.nz;
    if (nvox > 400000000LL)
        fm::die(at + "needs " + std::to_string(nvox) + " voxels of half a spacing to find the walls; more than "
                "400000000 are refused");
    V.state.assign(static_cast<size_t>(nvox), 0);

    const auto scaled2 = [](float dx, float dy, float dz) {
        const float a = dx / cp.dx, b = dy / cp.dy, c = dz / cp.dz;
        return a * a + b * b + c * c;
    };
    const auto wrap_dy = [&](float dy) {
        if (!V.wrap_y) return dy;
        const float L = static_cast<float>(cp.ymax_container_d - cp.ymin_container_d);
        return dy - L * std::round(dy / L);
    };
    // Solid voxels: those nearer to a wall particle than the holes of its
    // wall's lattice. Staggered layers half a spacing apart (a body-centred
    // lattice: a particle with a partner half a spacing off on every axis)
    // leave holes 0.56 spacings from their particles, and 0.6 closes them;
    // layers on the water's lattice (simple cubic) leave the faces between
    // four particles open at 0.71 spacings, and 0.75 closes those.
    const auto voxel_of = [&](int b, int& i, int& j, int& k) {
        i = nearest(pa.xp[b], V.ox, V.vx), j = nearest(pa.yp[b], V.oy, V.vy), k = nearest(pa.zp[b], V.oz, V.vz);
    };
    for (int b = 1; b <= nbf; ++b) {
        int i, j, k;
        voxel_of(b, i, j, k);
        if (V.inside(i, j, k)) V.state[static_cast<size_t>(V.at(i, V.wrapy(j), k))] = 3;
    }
    std::vector<float> solid2(static_cast<size_t>(nbf) + 1, 0.36f);
    for (int b = 1; b <= nbf; ++b) {
        int ib, jb, kb;
        voxel_of(b, ib, jb, kb);
        bool staggered = false;
        for (int c = 0; c < 8 && !staggered; ++c) {
            const int i = ib + (c & 1 ? 1 : -1), j = jb + (c & 2 ? 1 : -1), k = kb + (c & 4 ? 1 : -1);
            staggered = V.inside(i, j, k) && V.state[static_cast<size_t>(V.at(i, V.wrapy(j), k))] == 3;
        }
        if (!staggered) solid2[static_cast<size_t>(b)] = 0.5625f;
    }
    for (int b = nbf; b >= 1; --b) {
        int ib, jb, kb;
        voxel_of(b, ib, jb, kb);
        const float r2 = solid2[static_cast<size_t>(b)];
        for (int k = kb - 2; k <= kb + 2; ++k)
            for (int j = jb - 2; j <= jb + 2; ++j)
                for (int i = ib - 2; i <= ib + 2; ++i) {
                    if (!V.inside(i, j, k)) continue;
                    const float dx = V.ox + static_cast<float>(i) * V.vx - pa.xp[b];
                    const float dy = wrap_dy(V.oy + static_cast<float>(j) * V.vy - pa.yp[b]);
                    const float dz = V.oz + static_cast<float>(k) * V.vz - pa.zp[b];
                    if (scaled2(dx, dy, dz) < r2) V.state[static_cast<size_t>(V.at(i, V.wrapy(j), k))] = 1;
                }
    }
    // Open voxels: reached from the water's voxels through free ones.
    std::vector<long long> queue;
    for (int i = cp.nb + 1; i <= cp.np; ++i) {
        if (pa.iflag[i] == 0) continue;
        const int a = nearest(pa.xp[i], V.ox, V.vx), b = nearest(pa.yp[i], V.oy, V.vy),
                  c = nearest(pa.zp[i], V.oz, V.vz);
        if (!V.inside(a, b, c)) continue;
        const long long q = V.at(a, V.wrapy(b), c);
        if (V.state[static_cast<size_t>(q)] != 0) continue;
        V.state[static_cast<size_t>(q)] = 2;
        queue.push_back(q);
    }
    for (size_t h = 0; h < queue.size(); ++h) {
        const long long q = queue[h];
        const int i = static_cast<int>(q % V.nx), j = static_cast<int>(q / V.nx % V.ny),
                  k = static_cast<int>(q / (static_cast<long long>(V.nx) * V.ny));
        const int nb6[6][3] = {{i - 1, j, k}, {i + 1, j, k}, {i, j - 1, k}, {i, j + 1, k}, {i, j, k - 1}, {i, j, k + 1}};
        for (const auto& n : nb6) {
            if (!V.inside(n[0], n[1], n[2])) continue;
            const long long r = V.at(n[0], V.wrapy(n[1]), n[2]);
            if (V.state[static_cast<size_t>(r)] != 0) continue;
            V.state[static_cast<size_t>(r)] = 2;
            queue.push_back(r);
        }
    }

    // Each wall particle: its nearest open voxels within reach of the water
    // (2h and two spacings), and the ghost point twice as far.
    const float reach = 2.0f * cp.h + 2.0f * std::max(cp.dx, std::max(cp.dy, cp.dz));
    const int ri = static_cast<int>(std::ceil(reach / V.vx)), rj = static_cast<int>(std::ceil(reach / V.vy)),
              rk = static_cast<int>(std::ceil(reach / V.vz));
    int without = 0;
#pragma omp parallel for schedule(dynamic, 64) reduction(+ : without) num_threads(threads_in_use)
    for (int b = 1; b <= nbf; ++b) {
        const float xb = pa.xp[b], yb = pa.yp[b], zb = pa.zp[b];
        const int ib = nearest(xb, V.ox, V.vx), jb = nearest(yb, V.oy, V.vy), kb = nearest(zb, V.oz, V.vz);
        float dmin2 = reach * reach;
        bool any = false;
        for (int pass = 0; pass < 2; ++pass) {
            double sx = 0, sy = 0, sz = 0;
            int n = 0;
            float fx = 0, fy = 0, fz = 0;  // the first of the nearest
            for (int k = kb - rk; k <= kb + rk; ++k)
                for (int j = jb - rj; j <= jb + rj; ++j)
                    for (int i = ib - ri; i <= ib + ri; ++i) {
                        if (!V.inside(i, j, k) || V.state[static_cast<size_t>(V.at(i, V.wrapy(j), k))] != 2) continue;
                        const float dx = V.ox + static_cast<float>(i) * V.vx - xb;
                        const float dy = V.oy + static_cast<float>(j) * V.vy - yb;
                        const float dz = V.oz + static_cast<float>(k) * V.vz - zb;
                        const float r2 = dx * dx + dy * dy + dz * dz;
                        if (pass == 0) {
                            if (r2 < dmin2) dmin2 = r2, any = true;
                        } else if (r2 <= dmin2 * 1.0001f) {
                            if (n == 0) fx = dx, fy = dy, fz = dz;
                            sx += dx, sy += dy, sz += dz;
                            ++n;
                        }
                    }
            if (pass == 0 && !any) break;
            if (pass == 1) {
                // the mean of the nearest open voxels: the point of the wall
                // surface nearest to b (on a wall laid on the lattice, it
                // lies half a spacing beyond the innermost layer)
                float ax = static_cast<float>(sx / n), ay = static_cast<float>(sy / n), az = static_cast<float>(sz / n);
                // nearest voxels on opposite sides (a thin wall): the first
                if (ax * ax + ay * ay + az * az < 0.25f * dmin2) ax = fx, ay = fy, az = fz;
                wg.gx[b] = xb + 2.0f * ax;
                wg.gy[b] = yb + 2.0f * ay;
                wg.gz[b] = zb + 2.0f * az;
                wg.on[b] = 1;
            }
        }
        if (!any) ++without;
    }
    fm::put_line(stdout, "Mirrored wall densities: ghost points of ", nbf - without, " wall particles (",
                 without, " out of reach of the water)");
}

// Before the first sweep of a step: every fixed wall particle's density
// (and pressure) from the water about its ghost point. Each particle's sums run over the
// cells in a fixed order, whatever the thread count.
inline void mirrored_wall_densities() {
    const int nbf = cp.nbf;
    const float fourh2 = 4.0f * cp.h * cp.h, h = cp.h;
    const bool periodic = cp.i_periodicOBs[2] == 1;
    const float L = static_cast<float>(cp.ymax_container_d - cp.ymin_container_d);
    const int* ibeg = gr.ibeg[2];
    const int* iend = gr.iend[2];
    const int* nc = gr.nc[2];
    const int* ilist = gr.ilist[2];
#pragma omp parallel for schedule(dynamic, 32) num_threads(threads_in_use)
    for (int b = 1; b <= nbf; ++b) {
        float rho = cp.rho0;
        if (wg.on[b] != 0) {
            const float gx = wg.gx[b], gy = wg.gy[b], gz = wg.gz[b];
            // A: the 4x4 matrix, r: the right side (lengths in units of h)
            double A[4][4] = {}, r[4] = {};
            for_each_cell_around(gx, gy, gz, periodic, [&](int ic) {
                if (nc[ic] == 0) return;
                for (int s = ibeg[ic]; s <= iend[ic]; ++s) {
                    const int j = ilist[s];
                    const float dx = gx - pa.xp[j];
                    float dy = gy - pa.yp[j];
                    if (periodic) dy -= L * std::round(dy / L);
                    const float dz = gz - pa.zp[j];
                    const float rr2 = dx * dx + dy * dy + dz * dz;
                    if (!(rr2 < fourh2)) continue;
                    const KernelValue k = kernel_3D(dx, dy, dz, rr2, 1);
                    const double v = static_cast<double>(pa.pm[j]) / pa.rhop[j];
                    const double w = k.W * v, rj = pa.rhop[j];
                    const double x[3] = {-dx / h, -dy / h, -dz / h};
                    const double g[3] = {k.frx * h * v, k.fry * h * v, k.frz * h * v};
                    A[0][0] += w;
                    r[0] += rj * w;
                    for (int l = 0; l < 3; ++l) {
                        A[0][l + 1] += x[l] * w;
                        A[l + 1][0] += g[l];
                        r[l + 1] += rj * g[l];
                        for (int m = 0; m < 3; ++m) A[l + 1][m + 1] += x[m] * g[l];
                    }
                }
            });
            if (A[0][0] > 0.0) {
                // Gaussian elimination with partial pivoting; det from the pivots
                double M[4][5];
                for (int l = 0; l < 4; ++l) {
                    for (int m = 0; m < 4; ++m) M[l][m] = A[l][m];
                    M[l][4] = r[l];
                }
                double det = 1.0;
                for (int c = 0; c < 4; ++c) {
                    int p = c;
                    for (int l = c + 1; l < 4; ++l)
                        if (std::fabs(M[l][c]) > std::fabs(M[p][c])) p = l;
                    if (p != c)
                        for (int m = 0; m < 5; ++m) std::swap(M[c][m], M[p][m]);
                    det *= M[c][c];
                    if (M[c][c] == 0.0) break;
                    for (int l = c + 1; l < 4; ++l) {
                        const double f = M[l][c] / M[c][c];
                        for (int m = c; m < 5; ++m) M[l][m] -= f * M[c][m];
                    }
                }
                double value = r[0] / A[0][0];  // Shepard
                if (std::fabs(det) > 1e-4) {
                    double s[4];
                    for (int c = 3; c >= 0; --c) {
                        double t = M[c][4];
                        for (int m = c + 1; m < 4; ++m) t -= M[c][m] * s[m];
                        s[c] = t / M[c][c];
                    }
                    // back from g to b: (x_b - x_g) . grad rho, grad in units of 1/h
                    const double bx = (pa.xp[b] - gx) / h, by = (pa.yp[b] - gy) / h, bz = (pa.zp[b] - gz) / h;
                    value = s[0] + bx * s[1] + by * s[2] + bz * s[3];
                }
                rho = std::max(static_cast<float>(value), cp.rho0);
            }
        }
        pa.rhop[b] = rho;
        pa.p[b] = eos_pressure(rho);
    }
}

}  // namespace sol
