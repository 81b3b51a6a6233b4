// Parts of a time step that every time-stepping unit shares.
#pragma once

#include <cmath>
#include <cstdio>

#include "../common/freeformat.h"
#include "parallel.h"
#include "phase_times.h"
#include "state.h"
#include "units.h"

namespace sol {

// Progress line at time 0 and whenever the time is a whole multiple of 1000.
inline void progress_line_3D() {
    const float q = dr.time * 1.0f / 1000.0f;
    if (q == std::trunc(q)) fm::put_line(stdout, "In step:   time = ", dr.time, " itime = ", dr.itime);
}

// Rates of the current state: limits check, cell lists (the fluid list from
// empty; with moving objects the saved boundary list and its moving particles
// again), interaction sweep. Under MPI the particles that left the rank's
// slab move to their new rank before the lists, the ghosts of the
// neighbours' border columns come in, and they are dropped after the sweep.
inline void stage_rates_3D() {
    {
        PhaseTimer t(ph_limits);
        check_limits_3D();
    }
    par::exchange();
    {
        PhaseTimer t(ph_lists);
        ini_divide_3D(2);
        divide_3D(cp.nbp1, cp.np, 2);
        if (cp.iopt_movingObject == 1) {
            recover_list_3D();
            divide_3D(cp.nbfp1, cp.nb, 1);
        }
    }
    ac_3D();
    par::release_ghosts();
}

// After a stage's sweep: the closing unit, then with a variable time step
// the estimate of the next step (dr.dt_new); true when it was made.
inline bool close_stage_3D() {
    {
        PhaseTimer t(ph_closing);
        correct_rates_3D();
    }
    if (cp.ivar_dt != 1) return false;
    PhaseTimer t(ph_time_step);
    variable_time_step_3D();
    return true;
}

}  // namespace sol
