// Solver state: case parameters from INDAT, derived constants, driver
// variables and the time-step estimates.
#pragma once

#include "state_tables.h"

namespace sol {

// [persists] dt (the variable step changes it); every other value is set
// at loading and kept for the run.
struct CaseParams {
    // INDAT
    int i_kernel, i_algorithm, i_shepard, i_visc, i_BC_kind;
    int i_periodicOBs[4];  // 1..3: X, Y, Z
    int lattice;
    float h_SWL, B, gamma, coef, eps, rho0, viscos_val, visc_wall;
    float vlx, vly, vlz, dx, dy, dz, h;
    int np, nb, nbf, ivar_dt;
    float dt, tmax, out, trec_ini, dtrec_det, t_ini_det, t_end_det;
    // derived
    int nbfp1, nbp1, nstart, i_gamma, iopt_movingObject;
    float cs0, vnorm_mass, cbc1, cbc2;
    float dp_SPS, c23, CI_dp2, Cs_dp2;
    float eta, eta2, one_over_h, one_over_2h;
    // container box (boundary extremes) and its y bounds in double
    float xmin_container, xmax_container, ymin_container, ymax_container, zmin_container;
    double ymin_container_d, ymax_container_d;
    // park position of particles taken out
    float xout, yout, zout;
};

// Driver variables and the values the step and its units share: all
// [persists] except ipoute and visc_dt, [scratch] of one step.
struct Driver {
    float time;
    int itime;
    float g, grx, gry, grz;
    int ipoute;
    float tout, tene, tdet;
    int ngrab, ngrab_det;
    float visc_dt;            // largest viscous rate of the current step
    float dt1, dt2, dt_new;   // variable time step estimates and proposal
    int i_fmax;
    float dt_pred;
};

inline CaseParams cp;
inline Driver dr;

// Threads of the parallel loops: 1 unless the program's main sets more
// (in-process tests run on one thread unless they ask).
inline int threads_in_use = 1;

// The density filter runs after this step: the sweeps of the step keep the
// Shepard sums.
inline bool shepard_due_3D() { return cp.i_shepard == 1 && dr.itime % 30 == 0; }

}  // namespace sol
