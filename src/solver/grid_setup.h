// Container box, grid box, grid dimensions and neighbour-cell offsets,
// computed once at case loading after the particles are read.
//
// Growth of the grid top (check_limits_3D): only ncz and nct change; ncx and
// nsheet never do, so the offsets stay valid. The grown grid must fit the
// cell capacity ncell_max (refuse it otherwise), and the added cells of
// list 1 (nct0+1..nct) get a zero count. divide_3D and recover_list_3D rely
// only on the counts nc and treat every cell beyond the saved copy of list 1
// as empty, giving such cells ibeg/iend that continue the list, so list 1
// stays a valid list after any growth.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "../common/freeformat.h"
#include "state.h"

namespace sol {

// Cells along one axis for the extent e (grid units: e * one_over_2h),
// truncated toward zero, plus one. Refuses extents that no grid of the
// cell capacity can hold (and undefined ones) before converting to int.
inline int grid_cells_along(float e, const char* axis) {
    if (!(e >= 0.0f) || e >= static_cast<float>(capacity.ncell_max))
        fm::die(std::string("FLUXMARE_3D: the cell grid is too large along ") + axis +
                " (extent " + fm::fmt_real(e) + " cells; capacity " +
                std::to_string(capacity.ncell_max) + " cells)");
    return static_cast<int>(e) + 1;
}

inline void grid_check_capacity(long long nct) {
    if (nct > capacity.ncell_max)
        fm::die("FLUXMARE_3D: the cell grid needs " + std::to_string(nct) +
                " cells, more than the capacity of " + std::to_string(capacity.ncell_max));
}

// Neighbour-cell offsets from ncx and nsheet (entries 1..19).
inline void grid_offsets_3D() {
    const int ncx = gr.ncx, ns = gr.nsheet;
    int* o = gr.ncell_offsets;
    o[1] = ncx - 1;
    o[2] = ncx + 1;
    o[3] = ns - 1;
    o[4] = ns + 1;
    o[5] = ns + ncx;
    o[6] = ns + ncx - 1;
    o[7] = ns + ncx + 1;
    o[8] = ns - ncx;
    o[9] = ns - ncx - 1;
    o[10] = ns - ncx + 1;
    o[11] = ncx - ns;
    o[12] = ncx - ns - 1;
    o[13] = ncx - ns + 1;
    o[14] = ncx - 2 * ns;
    o[15] = ncx - 2 * ns - 1;
    o[16] = ncx - 2 * ns + 1;
    o[17] = ncx;
    o[18] = ncx - 1;
    o[19] = ncx + 1;
}

inline void grid_setup_3D() {
    const int nb = cp.nb, np = cp.np;
    const bool yper = cp.i_periodicOBs[2] == 1;

    // The box min..max widened over the particles first..last.
    const auto widen = [](int first, int last, float& xmin, float& xmax, float& ymin, float& ymax, float& zmin,
                          float& zmax) {
        for (int i = first; i <= last; ++i) {
            if (pa.xp[i] > xmax) xmax = pa.xp[i];
            if (pa.xp[i] < xmin) xmin = pa.xp[i];
            if (pa.yp[i] > ymax) ymax = pa.yp[i];
            if (pa.yp[i] < ymin) ymin = pa.yp[i];
            if (pa.zp[i] > zmax) zmax = pa.zp[i];
            if (pa.zp[i] < zmin) zmin = pa.zp[i];
        }
    };

    // Container box: extremes of the boundary particles 1..nb (particle 1
    // starts the scan).
    float bxmin = pa.xp[1], bxmax = pa.xp[1];
    float bymin = pa.yp[1], bymax = pa.yp[1];
    float bzmin = pa.zp[1], bzmax = pa.zp[1];
    widen(2, nb, bxmin, bxmax, bymin, bymax, bzmin, bzmax);
    cp.xmin_container = bxmin;
    cp.xmax_container = bxmax;
    cp.ymin_container = bymin;
    cp.ymax_container = yper ? cp.vly : bymax;
    cp.zmin_container = bzmin;
    cp.ymin_container_d = cp.ymin_container;
    cp.ymax_container_d = cp.ymax_container;
    std::fputc('\n', stdout);
    fm::put_line(stdout, "xmin_container, xmax_container = ", cp.xmin_container,
                 cp.xmax_container);
    fm::put_line(stdout, "ymin_container, ymax_container = ", cp.ymin_container,
                 cp.ymax_container);
    fm::put_line(stdout, "zmin_container = ", cp.zmin_container);
    std::fputc('\n', stdout);

    // Grid box: the boundary extremes widened over the fluid, plus a margin.
    float xmin = bxmin, xmax = bxmax, ymin = bymin, ymax = bymax, zmin = bzmin, zmax = bzmax;
    widen(cp.nbp1, np, xmin, xmax, ymin, ymax, zmin, zmax);
    const float d = 0.1f * cp.h;
    xmax += d;
    xmin -= d;
    if (!yper) ymax += d;
    ymin -= d;
    zmax += d;
    zmin -= d;
    if (mo.iopt_wavemaker == 1 && mo.i_paddleType == 2)
        xmin = mo.X_PaddleCentre - 1.5f * mo.stroke;
    gr.xmin = xmin;
    gr.xmax = xmax;
    gr.ymin = ymin;
    gr.ymax = ymax;
    gr.zmin = zmin;
    gr.zmax = zmax;

    cp.xout = 2.0f * gr.xmax;
    cp.yout = 0.0f;
    cp.zout = 0.0f;
    gr.zmax0 = gr.zmax;
    cp.one_over_h = 1.0f / cp.h;
    cp.one_over_2h = 1.0f / (2.0f * cp.h);

    // Grid dimensions.
    const float inv = cp.one_over_2h;
    gr.ncx = grid_cells_along((gr.xmax - gr.xmin) * inv, "x");
    gr.ncy = grid_cells_along((gr.ymax - gr.ymin) * inv, "y");
    gr.ncz = grid_cells_along((gr.zmax - gr.zmin) * inv, "z");
    if (yper) {
        float e = (cp.ymax_container - gr.ymin) * inv;
        if (!(e >= 0.0f))
            gr.ncy = 0;  // refused below
        else if (e < static_cast<float>(gr.ncy))
            gr.ncy = static_cast<int>(e);
        fm::put_line(stdout, "Corrected ncy for Y-Periodicity");
    }
    const long long nsheet = static_cast<long long>(gr.ncx) * gr.ncy;
    const long long nct = nsheet * gr.ncz;
    grid_check_capacity(nct);
    gr.nsheet = static_cast<int>(nsheet);
    gr.nct = static_cast<int>(nct);
    gr.nct0 = gr.nct;

    fm::put_line(stdout, "xmin, xmax = ", gr.xmin, gr.xmax);
    fm::put_line(stdout, "ymin, ymax = ", gr.ymin, gr.ymax);
    fm::put_line(stdout, "zmin, zmax = ", gr.zmin, gr.zmax);
    fm::put_line(stdout, "ncx/y/z    = ", gr.ncx, gr.ncy, gr.ncz);
    fm::put_line(stdout, "nct= ", gr.nct, " nsheet= ", gr.nsheet);

    // The periodic pass pairs the last row of cells with the first one; it
    // needs them to be distinct and not adjacent, and x and z neighbours.
    if (yper && (gr.ncy < 3 || gr.ncx < 2 || gr.ncz < 2))
        fm::die("FLUXMARE_3D: a grid periodic in y needs at least 3 rows of cells in y and 2 "
                "cells in x and z; this one has ncx, ncy, ncz = " +
                std::to_string(gr.ncx) + ", " + std::to_string(gr.ncy) + ", " +
                std::to_string(gr.ncz));

    grid_offsets_3D();
}

// Cell number of a point. A point on a cell face belongs to the cell above
// it. A point outside the grid box is clamped to the nearest cell along each
// axis (a point beyond the last row of a y-periodic grid falls into that row
// anyway): clamping never separates two points closer than a cell side into
// non-adjacent cells, so the sweep still finds every pair within 2h.
inline int grid_axis_index(float t, int n) {
    if (!(t >= 0.0f)) return 0;  // below the box (trunc gives 0 down to -1) or undefined
    if (t >= static_cast<float>(n)) return n - 1;
    return static_cast<int>(t);
}

// Calls f(ic) for every cell of the 3 x 3 x 3 block about the cell of the
// point (x, y, z), z outermost and x innermost, each from -1 to +1: cells
// past the grid's faces in x and z are left out, those past its y faces too
// unless periodic_y, when the rows wrap round.
template <class F>
inline void for_each_cell_around(float x, float y, float z, bool periodic_y, F&& f) {
    const float inv = cp.one_over_2h;
    const int cx = grid_axis_index((x - gr.xmin) * inv, gr.ncx);
    const int cy = grid_axis_index((y - gr.ymin) * inv, gr.ncy);
    const int cz = grid_axis_index((z - gr.zmin) * inv, gr.ncz);
    for (int iz = std::max(cz - 1, 0); iz <= std::min(cz + 1, gr.ncz - 1); ++iz)
        for (int oy = -1; oy <= 1; ++oy) {
            int iy = cy + oy;
            if (periodic_y) iy = (iy + gr.ncy) % gr.ncy;
            else if (iy < 0 || iy >= gr.ncy) continue;
            for (int ix = std::max(cx - 1, 0); ix <= std::min(cx + 1, gr.ncx - 1); ++ix)
                f(iy * gr.ncx + ix + gr.nsheet * iz + 1);
        }
}

// Every particle of the cell lists in the support of (xi, yi, zi), itself
// excluded, with the pair vector (xi minus j, across the y faces when they
// are periodic): f(j, dx, dy, dz, rr2).
template <class F>
inline void for_each_neighbour(float xi, float yi, float zi, F&& f) {
    const float fourh2 = 4.0f * cp.h * cp.h;
    const bool periodic = cp.i_periodicOBs[2] == 1;
    const float L = static_cast<float>(cp.ymax_container_d - cp.ymin_container_d);
    for_each_cell_around(xi, yi, zi, periodic, [&](int ic) {
        for (int l = 1; l <= 2; ++l) {
            if (gr.nc[l][ic] <= 0) continue;
            for (int t = gr.ibeg[l][ic]; t <= gr.iend[l][ic]; ++t) {
                const int j = gr.ilist[l][t];
                const float dx = xi - pa.xp[j];
                float dy = yi - pa.yp[j];
                if (periodic) dy -= L * std::round(dy / L);
                const float dz = zi - pa.zp[j];
                const float rr2 = dx * dx + dy * dy + dz * dz;
                if (!(rr2 > 1e-18f && rr2 < fourh2)) continue;
                f(j, dx, dy, dz, rr2);
            }
        }
    });
}

inline int cell_of_3D(float x, float y, float z) {
    const float inv = cp.one_over_2h;
    const int ix0 = grid_axis_index((x - gr.xmin) * inv, gr.ncx);
    const int iy0 = grid_axis_index((y - gr.ymin) * inv, gr.ncy);
    const int iz0 = grid_axis_index((z - gr.zmin) * inv, gr.ncz);
    return iy0 * gr.ncx + ix0 + gr.nsheet * iz0 + 1;
}

}  // namespace sol
