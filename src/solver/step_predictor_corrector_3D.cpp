// Predictor-corrector step on half steps: predict the half-step state with
// the rates of the start state, correct it with the rates of the predicted
// state, and extrapolate the corrected half step to the full step.
#include <cmath>
#include <cstdio>

#include "../common/freeformat.h"
#include "eos.h"
#include "stage_3D.h"
#include "state.h"
#include "units.h"

namespace sol {

void step_3D() {
    Particles& a = pa;
    const float dt_half = 0.5f * cp.dt;
    const int n0 = cp.nstart, nf = cp.nbp1, n1 = cp.np;

    progress_line_3D();

    // First stage.
    stage_rates_3D();
    if (dr.ipoute == 1) dr.ipoute = 0;
    {
        PhaseTimer t(ph_closing);
        correct_rates_3D();
    }
    if (cp.ivar_dt == 1) {
        PhaseTimer t(ph_time_step);
        variable_time_step_3D();
        dr.dt_pred = dr.dt_new;
    }
    {
    PhaseTimer t(ph_integration);
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = n0; i <= n1; ++i) save_start_state(i);
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = nf; i <= n1; ++i) {
        a.xp[i] = a.xo[i] + dt_half * a.dxdt[i];
        a.yp[i] = a.yo[i] + dt_half * a.dydt[i];
        a.zp[i] = a.zo[i] + dt_half * a.dzdt[i];
        a.up[i] = a.uo[i] + dt_half * a.dudt[i];
        a.vp[i] = a.vo[i] + dt_half * a.dvdt[i];
        a.wp[i] = a.wo[i] + dt_half * a.dwdt[i];
    }
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = n0; i <= n1; ++i) {
        a.rhop[i] = a.rhoo[i] + dt_half * a.drhodt[i];
        a.p[i] = eos_pressure(a.rhop[i]);
        a.TEp[i] = a.TEo[i] + dt_half * a.dTEdt[i];
    }

    }

    // Second stage.
    stage_rates_3D();
    {
        PhaseTimer t(ph_closing);
        correct_rates_3D();
    }
    if (cp.ivar_dt == 1) {
        PhaseTimer t(ph_time_step);
        variable_time_step_3D();
        cp.dt = dr.dt_new < dr.dt_pred ? dr.dt_new : dr.dt_pred;
    }
    {
    PhaseTimer t(ph_integration);
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = nf; i <= n1; ++i) {
        a.xp[i] = a.xo[i] + dt_half * a.dxdt[i];
        a.yp[i] = a.yo[i] + dt_half * a.dydt[i];
        a.zp[i] = a.zo[i] + dt_half * a.dzdt[i];
        a.up[i] = a.uo[i] + dt_half * a.dudt[i];
        a.vp[i] = a.vo[i] + dt_half * a.dvdt[i];
        a.wp[i] = a.wo[i] + dt_half * a.dwdt[i];
    }
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = n0; i <= n1; ++i) {
        a.rhop[i] = a.rhoo[i] + dt_half * a.drhodt[i];
        a.p[i] = eos_pressure(a.rhop[i]);
        a.TEp[i] = a.TEo[i] + dt_half * a.dTEdt[i];
    }
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = nf; i <= n1; ++i) {
        a.xp[i] = 2.0f * a.xp[i] - a.xo[i];
        a.yp[i] = 2.0f * a.yp[i] - a.yo[i];
        a.zp[i] = 2.0f * a.zp[i] - a.zo[i];
        a.up[i] = 2.0f * a.up[i] - a.uo[i];
        a.vp[i] = 2.0f * a.vp[i] - a.vo[i];
        a.wp[i] = 2.0f * a.wp[i] - a.wo[i];
    }
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = n0; i <= n1; ++i) {
        a.rhop[i] = 2.0f * a.rhop[i] - a.rhoo[i];
        a.p[i] = eos_pressure(a.rhop[i]);
        a.TEp[i] = 2.0f * a.TEp[i] - a.TEo[i];
    }
    }

    PhaseTimer t(ph_moving);
    movingObjects_3D();
}

const LinkedUnit linked_step = {"step_predictor_corrector_3D", "i_algorithm",
                                [](int v) { return v == 1; }};

}  // namespace sol
