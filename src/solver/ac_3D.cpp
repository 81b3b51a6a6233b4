// The interaction sweep: per-particle quantities, the walk over the cells
// (half stencil of thirteen cells ahead, the cell itself, and the periodic
// pairing of the last and first rows in y), and the rates for the step.
#include <string>

#include "../common/fault.h"
#include "dynamic_boundary.h"
#include "pair_loop.h"
#include "state.h"
#include "units.h"

namespace sol {

namespace {

// Pairs of the cell (ix, iy, iz) with the thirteen existing cells ahead of it.
inline void neighbour_cells(int ic, int ix, int iy, int iz, int list_i, int list_j_first) {
    const int ncx = gr.ncx, ncy = gr.ncy, ncz = gr.ncz;
    const int* o = gr.ncell_offsets;
    const bool xm = ix > 1, xp = ix < ncx, yp = iy < ncy, ym = iy > 1;
    if (xp) celij_BC_3D(ic, ic + 1, 1, list_i, list_j_first, iy);
    if (yp) {
        celij_BC_3D(ic, ic + ncx, 1, list_i, list_j_first, iy + 1);
        if (xm) celij_BC_3D(ic, ic + o[1], 1, list_i, list_j_first, iy + 1);
        if (xp) celij_BC_3D(ic, ic + o[2], 1, list_i, list_j_first, iy + 1);
    }
    if (iz < ncz) {
        celij_BC_3D(ic, ic + gr.nsheet, 1, list_i, list_j_first, iy);
        if (xm) celij_BC_3D(ic, ic + o[3], 1, list_i, list_j_first, iy);
        if (xp) celij_BC_3D(ic, ic + o[4], 1, list_i, list_j_first, iy);
        if (yp) {
            celij_BC_3D(ic, ic + o[5], 1, list_i, list_j_first, iy + 1);
            if (xm) celij_BC_3D(ic, ic + o[6], 1, list_i, list_j_first, iy + 1);
            if (xp) celij_BC_3D(ic, ic + o[7], 1, list_i, list_j_first, iy + 1);
        }
        if (ym) {
            celij_BC_3D(ic, ic + o[8], 1, list_i, list_j_first, iy - 1);
            if (xm) celij_BC_3D(ic, ic + o[9], 1, list_i, list_j_first, iy - 1);
            if (xp) celij_BC_3D(ic, ic + o[10], 1, list_i, list_j_first, iy - 1);
        }
    }
}

// Pairs of the last-row cell (ix, ncy, iz) with the existing first-row cells
// at ix-1..ix+1, iz-1..iz+1, as images beyond the last row.
inline void periodic_cells(int ix, int iz, int list_i, int list_j_first) {
    const int ncx = gr.ncx, ncy = gr.ncy, ncz = gr.ncz;
    const int* o = gr.ncell_offsets;
    const int ic = ix + (ncy - 1) * ncx + (iz - 1) * gr.nsheet;
    const int jrow = ncy + 1;
    const bool xm = ix > 1, xp = ix < ncx;
    celij_BC_3D(ic, ic + o[11], 1, list_i, list_j_first, jrow);
    if (xm) celij_BC_3D(ic, ic + o[12], 1, list_i, list_j_first, jrow);
    if (xp) celij_BC_3D(ic, ic + o[13], 1, list_i, list_j_first, jrow);
    if (iz > 1) {
        celij_BC_3D(ic, ic + o[14], 1, list_i, list_j_first, jrow);
        if (xm) celij_BC_3D(ic, ic + o[15], 1, list_i, list_j_first, jrow);
        if (xp) celij_BC_3D(ic, ic + o[16], 1, list_i, list_j_first, jrow);
    }
    if (iz < ncz) {
        celij_BC_3D(ic, ic + o[17], 1, list_i, list_j_first, jrow);
        if (xm) celij_BC_3D(ic, ic + o[18], 1, list_i, list_j_first, jrow);
        if (xp) celij_BC_3D(ic, ic + o[19], 1, list_i, list_j_first, jrow);
    }
}

void periodic_pass(int list_i, int list_j_first) {
    const int ncx = gr.ncx, ncz = gr.ncz;
    for (int iz = 2; iz <= ncz - 1; ++iz) {
        for (int ix = 2; ix <= ncx - 1; ++ix) periodic_cells(ix, iz, list_i, list_j_first);
        periodic_cells(1, iz, list_i, list_j_first);
        periodic_cells(ncx, iz, list_i, list_j_first);
    }
    for (int ix = 2; ix <= ncx - 1; ++ix) {
        periodic_cells(ix, 1, list_i, list_j_first);
        periodic_cells(ix, ncz, list_i, list_j_first);
    }
    periodic_cells(1, 1, list_i, list_j_first);
    periodic_cells(ncx, 1, list_i, list_j_first);
    periodic_cells(ncx, ncz, list_i, list_j_first);
    periodic_cells(1, ncz, list_i, list_j_first);
}

// Per-particle quantities of the sweep, and its sums reset.
void prepare_sweep() {
    const int n0 = cp.nstart, np = cp.np;
    const bool vort = dr.ipoute == 1;

    for (int i = n0; i <= np; ++i) {
        const float rho = pa.rhop[i];
        sw.pr[i] = pa.p[i] / (rho * rho);
        const float r = rho / cp.rho0;
        pa.cs[i] = cp.cs0 * ((r * r) * r);
        sw.pVol[i] = pa.pm[i] / rho;
    }
    for (int i = n0; i <= np; ++i) {
        sw.ax[i] = 0.0f;
        sw.ay[i] = 0.0f;
        sw.az[i] = 0.0f;
        sw.ar[i] = 0.0f;
        sw.ux[i] = 0.0f;
        sw.vx[i] = 0.0f;
        sw.wx[i] = 0.0f;
        sw.aTE[i] = 0.0f;
        sw.dudx[i] = 0.0f;
        sw.dudy[i] = 0.0f;
        sw.dudz[i] = 0.0f;
        sw.dvdx[i] = 0.0f;
        sw.dvdy[i] = 0.0f;
        sw.dvdz[i] = 0.0f;
        sw.dwdx[i] = 0.0f;
        sw.dwdy[i] = 0.0f;
        sw.dwdz[i] = 0.0f;
        sw.sum_wab[i] = 0.0f;
        sw.rhop_sum[i] = 0.0f;
    }
    if (vort) {
        for (int i = n0; i <= np; ++i) {
            sw.vor_vz[i] = 0.0f;
            sw.vor_wy[i] = 0.0f;
            sw.vor_wx[i] = 0.0f;
            sw.vor_uz[i] = 0.0f;
            sw.vor_uy[i] = 0.0f;
            sw.vor_vx[i] = 0.0f;
            pa.vort_x[i] = 0.0f;
            pa.vort_y[i] = 0.0f;
            pa.vort_z[i] = 0.0f;
        }
    }

}

// All pairs: boundary i with fluid j, then fluid i with boundary and fluid j.
void walk_cells() {
    pack_slots_3D();
    for (int list_i = 1; list_i <= 2; ++list_i) {
        const int list_j_first = list_i == 1 ? 2 : 1;
        const int* nci = gr.nc[list_i];
        int ic = 0;
        for (int iz = 1; iz <= gr.ncz; ++iz)
            for (int iy = 1; iy <= gr.ncy; ++iy)
                for (int ix = 1; ix <= gr.ncx; ++ix) {
                    ++ic;
                    if (nci[ic] > 0) neighbour_cells(ic, ix, iy, iz, list_i, list_j_first);
                }
        for (int c = 1; c <= gr.nct; ++c)
            if (nci[c] > 0) self_BC_3D(c, 1, list_i, list_j_first);
        if (cp.i_periodicOBs[2] == 1) periodic_pass(list_i, list_j_first);
    }

    slot_copy.ready = false;
}

}  // namespace

void ac_3D() {
    const int n0 = cp.nstart, np = cp.np;
    xt.diffusion = density_diffusion_setting.value() > 0.0;
    xt.diff_coef = static_cast<float>(density_diffusion_setting.value()) * cp.h * cp.cs0;
    xt.diff_hydro = cp.rho0 * dr.grz / (cp.cs0 * cp.cs0);
    xt.kajtar = wall_force_setting.value() == "kajtar";
    if (xt.kajtar && cp.i_BC_kind != 2)
        fm::die("FLUXMARE_3D: SETTINGS: wall_force = kajtar needs dynamic boundary particles "
                "(i_BC_kind = 2 in INDAT); this case has i_BC_kind = " +
                std::to_string(cp.i_BC_kind));
    xt.kaj_K = static_cast<float>(wall_force_scale_setting.value()) * dr.g * cp.h_SWL;
    xt.one_over_h = 1.0f / cp.h;

    prepare_sweep();
    // Dynamic boundaries: before the first sweep of a run, a pass that only
    // gives the wall particles the pressure of the water beside them.
    if (cp.i_BC_kind == 2 && cp.nb >= 1 && !xt.walls_set) {
        xt.gathering = true;
        walk_cells();
        xt.gathering = false;
        xt.walls_set = true;
        set_wall_densities();
        prepare_sweep();
    }
    walk_cells();

    for (int i = n0; i <= np; ++i) {
        pa.dudt[i] = sw.ax[i];
        pa.dvdt[i] = sw.ay[i];
        pa.dwdt[i] = sw.az[i];
        pa.drhodt[i] = sw.ar[i];
        pa.dTEdt[i] = sw.aTE[i];
        pa.xcor[i] = cp.eps * sw.ux[i];
        pa.ycor[i] = cp.eps * sw.vx[i];
        pa.zcor[i] = cp.eps * sw.wx[i];
    }
}

}  // namespace sol
