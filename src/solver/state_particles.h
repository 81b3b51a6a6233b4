// Solver state: the particle set, its saved copy, the rates and the work
// arrays of the interaction sweep. Numbered 1..np (element 0 unused).
#pragma once

#include "state_case.h"

namespace sol {

struct Particles {
    alignas(64) float xp[npar + 1], yp[npar + 1], zp[npar + 1];
    alignas(64) float up[npar + 1], vp[npar + 1], wp[npar + 1];
    alignas(64) float rhop[npar + 1], p[npar + 1], pm[npar + 1];
    alignas(64) float cs[npar + 1], TEp[npar + 1];
    alignas(64) float vort_x[npar + 1], vort_y[npar + 1], vort_z[npar + 1];
    alignas(64) int iflag[npar + 1];
    // state saved at the start of a step
    alignas(64) float xo[npar + 1], yo[npar + 1], zo[npar + 1];
    alignas(64) float uo[npar + 1], vo[npar + 1], wo[npar + 1];
    alignas(64) float rhoo[npar + 1], TEo[npar + 1];
    // rates handed to the step
    alignas(64) float dxdt[npar + 1], dydt[npar + 1], dzdt[npar + 1];
    alignas(64) float dudt[npar + 1], dvdt[npar + 1], dwdt[npar + 1];
    alignas(64) float drhodt[npar + 1], dTEdt[npar + 1];
    alignas(64) float xcor[npar + 1], ycor[npar + 1], zcor[npar + 1];
};

// Work arrays of the interaction sweep.
struct SweepWork {
    alignas(64) float pr[npar + 1], pVol[npar + 1];
    alignas(64) float ax[npar + 1], ay[npar + 1], az[npar + 1];
    alignas(64) float ar[npar + 1];
    alignas(64) float ux[npar + 1], vx[npar + 1], wx[npar + 1];
    alignas(64) float aTE[npar + 1];
    alignas(64) float dudx[npar + 1], dudy[npar + 1], dudz[npar + 1];
    alignas(64) float dvdx[npar + 1], dvdy[npar + 1], dvdz[npar + 1];
    alignas(64) float dwdx[npar + 1], dwdy[npar + 1], dwdz[npar + 1];
    alignas(64) float sum_wab[npar + 1], rhop_sum[npar + 1];
    alignas(64) float vor_vz[npar + 1], vor_wy[npar + 1], vor_wx[npar + 1];
    alignas(64) float vor_uz[npar + 1], vor_uy[npar + 1], vor_vx[npar + 1];
    alignas(64) float tau_xx[npar + 1], tau_xy[npar + 1], tau_xz[npar + 1];
    alignas(64) float tau_yy[npar + 1], tau_yz[npar + 1], tau_zz[npar + 1];
};

inline Particles pa;
inline SweepWork sw;

// Saves particle i's state as the state at the start of a step.
inline void save_start_state(int i) {
    pa.xo[i] = pa.xp[i];
    pa.yo[i] = pa.yp[i];
    pa.zo[i] = pa.zp[i];
    pa.uo[i] = pa.up[i];
    pa.vo[i] = pa.vp[i];
    pa.wo[i] = pa.wp[i];
    pa.rhoo[i] = pa.rhop[i];
    pa.TEo[i] = pa.TEp[i];
}

}  // namespace sol
