// Verlet time step (Monaghan 1989), one sweep per step:
//   v(n+1) = v(n-1) + 2*dt*F(n),   x(n+1) = x(n) + dt*V(n) + 0.5*dt^2*F(n),
// densities and thermal energy like the velocities, V the position rate
// (velocity plus its correction). The saved arrays xo.. hold state n-1.
// The first step of a run and every 50th after it is a plain Euler step,
// v(n+1) = v(n) + dt*F(n), which joins the two interleaved sequences again.
#include <cmath>

#include "../common/freeformat.h"
#include "eos.h"
#include "stage_3D.h"
#include "state.h"
#include "units.h"

namespace sol {

namespace {
constexpr int euler_every = 50;
}

void step_3D() {
    const float dt = cp.dt;
    progress_line_3D();

    stage_rates_3D();
    if (dr.ipoute == 1) dr.ipoute = 0;
    close_stage_3D();
    {
    PhaseTimer t(ph_integration);

    const bool euler = dr.itime % euler_every == 0;
    const float dt2h = 0.5f * dt * dt;
    const float dtv = euler ? dt : 2.0f * dt;  // step of the velocity-like quantities
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = cp.nbp1; i <= cp.np; ++i) {
        float x = pa.xp[i], y = pa.yp[i], z = pa.zp[i];
        float u = pa.up[i], v = pa.vp[i], w = pa.wp[i];
        pa.xp[i] = x + dt * pa.dxdt[i] + dt2h * pa.dudt[i];
        pa.yp[i] = y + dt * pa.dydt[i] + dt2h * pa.dvdt[i];
        pa.zp[i] = z + dt * pa.dzdt[i] + dt2h * pa.dwdt[i];
        float ub = euler ? u : pa.uo[i], vb = euler ? v : pa.vo[i], wb = euler ? w : pa.wo[i];
        pa.up[i] = ub + dtv * pa.dudt[i];
        pa.vp[i] = vb + dtv * pa.dvdt[i];
        pa.wp[i] = wb + dtv * pa.dwdt[i];
        pa.xo[i] = x, pa.yo[i] = y, pa.zo[i] = z;
        pa.uo[i] = u, pa.vo[i] = v, pa.wo[i] = w;
    }
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = cp.nstart; i <= cp.np; ++i) {
        float rho = pa.rhop[i], te = pa.TEp[i];
        float rb = euler ? rho : pa.rhoo[i], tb = euler ? te : pa.TEo[i];
        pa.rhoo[i] = rho, pa.TEo[i] = te;
        pa.rhop[i] = rb + dtv * pa.drhodt[i];
        pa.p[i] = eos_pressure(pa.rhop[i]);
        pa.TEp[i] = tb + dtv * pa.dTEdt[i];
    }
    if (cp.ivar_dt == 1) cp.dt = dr.dt_new;
    }

    PhaseTimer t(ph_moving);
    movingObjects_3D();
}

const LinkedUnit linked_step = {"step_verlet_3D", "i_algorithm", [](int v) { return v != 1; }};

}  // namespace sol
