// Domain limits: fluid particles that leave the container are parked for
// good; in a y-periodic case they re-enter through the opposite face. The
// grid grows upward by whole cells when the fluid rises above its top.
#include <cstdio>

#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "parallel.h"
#include "state.h"
#include "units.h"

namespace sol {

void check_limits_3D() {
    float zmax_f = 0.0f;
    int lost = 0;
    const bool periodic_y = cp.i_periodicOBs[2] == 1;
    // particles are independent; the largest height and the count do not
    // depend on the order
#pragma omp parallel for schedule(static) reduction(max : zmax_f) reduction(+ : lost) num_threads(threads_in_use)
    for (int i = cp.nbp1; i <= cp.np; ++i) {
        if (par::owned(i) && pa.zp[i] > zmax_f) zmax_f = pa.zp[i];
        if (pa.iflag[i] != 1) continue;
        bool out = pa.zp[i] < cp.zmin_container || pa.xp[i] > cp.xmax_container ||
                   pa.xp[i] < cp.xmin_container;
        if (!out && (pa.yp[i] > cp.ymax_container || pa.yp[i] < cp.ymin_container)) {
            if (periodic_y) {
                double y = pa.yp[i];
                if (pa.yp[i] > cp.ymax_container)
                    y = y - cp.ymax_container_d + cp.ymin_container_d;
                else
                    y = cp.ymax_container_d - (cp.ymin_container_d - y);
                pa.yp[i] = static_cast<float>(y);
            } else {
                out = true;
            }
        }
        if (out) {
            pa.xp[i] = cp.xout;
            pa.yp[i] = cp.yout;
            pa.zp[i] = cp.zout;
            pa.iflag[i] = 0;
            pa.up[i] = pa.vp[i] = pa.wp[i] = 0.0f;
            pa.uo[i] = pa.vo[i] = pa.wo[i] = 0.0f;
            ++lost;
        }
    }

    // over all ranks (each counts what it owns)
    const float zmax_here = zmax_f;
    zmax_f = par::max_of(zmax_f);
    lost = static_cast<int>(par::sum_of(lost));

    // Cells above the initial top; a rise beyond the cell capacity (or an
    // infinite one) is refused before it is converted to an integer.
    const float rise = (zmax_f - gr.zmax0) * cp.one_over_2h;
    const int n = rise > static_cast<float>(capacity.ncell_max) ? capacity.ncell_max + 1 : fm::nint(rise);
    if (n >= 1) {
        gr.zmax = gr.zmax0 + n * (2.0f * cp.h);
        gr.ncz = n > capacity.ncell_max ? capacity.ncell_max + 1 : fm::itrunc((gr.zmax - gr.zmin) * cp.one_over_2h) + 1;
        const long long nct = static_cast<long long>(gr.nsheet) * gr.ncz;
        if (nct > capacity.ncell_max) {
            // Far above the tank: name the particle and its state (its
            // owner does; the other ranks wait to be ended with it).
            if (!par::highest(zmax_here)) par::wait_for_end();
            int k = cp.nbp1;
            for (int i = cp.nbp1; i <= cp.np; ++i)
                if (pa.zp[i] == zmax_f) k = i;
            fm::Line l;
            l << "FLUXMARE_3D: particle" << k << "has risen to z =" << zmax_f << "m at time" << dr.time
              << "s (step" << dr.itime << "), at x, y =" << pa.xp[k] << pa.yp[k] << "m with velocity" << pa.up[k]
              << pa.vp[k] << pa.wp[k] << "m/s: the run has blown up or left the tank upward; the cell grid would need more than"
              << capacity.ncell_max << "cells";
            fm::die(l.str());
        }
        gr.nct = static_cast<int>(nct);
        // Added cells hold no boundary particle; their runs stay contiguous.
        for (int ic = gr.nct0 + 1; ic <= gr.nct; ++ic) {
            gr.nc[1][ic] = 0;
            gr.ibeg[1][ic] = gr.iend[1][ic - 1] + 1;
            gr.iend[1][ic] = gr.iend[1][ic - 1];
        }
    } else {
        gr.zmax = gr.zmax0;
    }

    if (lost > 0) fm::put_line(stdout, "Number ", lost, " time", dr.time);
}

}  // namespace sol
