// Predictor-corrector step on half steps: predict the half-step state with
// the rates of the start state, correct it with the rates of the predicted
// state, and extrapolate the corrected half step to the full step.
//
// Each stage's updates are one pass over the particles (boundary rows with
// an evolving density, then the fluid, in one parallel region): particles
// are independent, so the values are those of one update after the other.
#include <cmath>
#include <cstdio>

#include "../common/freeformat.h"
#include "eos.h"
#include "stage_3D.h"
#include "state.h"
#include "units.h"

namespace sol {

namespace {

// Particle i saved as the start state and moved to the half step;
// `moves`: its position and velocity too (fluid), else its density and
// thermal energy only.
template <bool moves>
inline void predict(Particles& a, int i, float dt_half) {
    save_start_state(i);
    if (moves) {
        a.xp[i] = a.xo[i] + dt_half * a.dxdt[i];
        a.yp[i] = a.yo[i] + dt_half * a.dydt[i];
        a.zp[i] = a.zo[i] + dt_half * a.dzdt[i];
        a.up[i] = a.uo[i] + dt_half * a.dudt[i];
        a.vp[i] = a.vo[i] + dt_half * a.dvdt[i];
        a.wp[i] = a.wo[i] + dt_half * a.dwdt[i];
    }
    a.rhop[i] = a.rhoo[i] + dt_half * a.drhodt[i];
    a.p[i] = eos_pressure(a.rhop[i]);
    a.TEp[i] = a.TEo[i] + dt_half * a.dTEdt[i];
}

// The corrected half step of particle i, extrapolated to the full step.
template <bool moves>
inline void correct(Particles& a, int i, float dt_half) {
    if (moves) {
        const float x = a.xo[i] + dt_half * a.dxdt[i];
        const float y = a.yo[i] + dt_half * a.dydt[i];
        const float z = a.zo[i] + dt_half * a.dzdt[i];
        const float u = a.uo[i] + dt_half * a.dudt[i];
        const float v = a.vo[i] + dt_half * a.dvdt[i];
        const float w = a.wo[i] + dt_half * a.dwdt[i];
        a.xp[i] = 2.0f * x - a.xo[i];
        a.yp[i] = 2.0f * y - a.yo[i];
        a.zp[i] = 2.0f * z - a.zo[i];
        a.up[i] = 2.0f * u - a.uo[i];
        a.vp[i] = 2.0f * v - a.vo[i];
        a.wp[i] = 2.0f * w - a.wo[i];
    }
    const float rho = a.rhoo[i] + dt_half * a.drhodt[i];
    const float te = a.TEo[i] + dt_half * a.dTEdt[i];
    a.rhop[i] = 2.0f * rho - a.rhoo[i];
    a.p[i] = eos_pressure(a.rhop[i]);
    a.TEp[i] = 2.0f * te - a.TEo[i];
}

}  // namespace

void step_3D() {
    Particles& a = pa;
    const float dt_half = 0.5f * cp.dt;
    const int n0 = cp.nstart, nf = cp.nbp1, n1 = cp.np;

    progress_line_3D();

    // First stage.
    stage_rates_3D();
    if (dr.ipoute == 1) dr.ipoute = 0;
    if (close_stage_3D()) dr.dt_pred = dr.dt_new;
    {
        PhaseTimer t(ph_integration);
#pragma omp parallel num_threads(threads_in_use)
        {
#pragma omp for simd schedule(static) nowait
            for (int i = n0; i < nf; ++i) predict<false>(a, i, dt_half);
#pragma omp for simd schedule(static) nowait
            for (int i = nf; i <= n1; ++i) predict<true>(a, i, dt_half);
        }
    }

    // Second stage.
    stage_rates_3D();
    if (close_stage_3D()) cp.dt = dr.dt_new < dr.dt_pred ? dr.dt_new : dr.dt_pred;
    {
        PhaseTimer t(ph_integration);
#pragma omp parallel num_threads(threads_in_use)
        {
#pragma omp for simd schedule(static) nowait
            for (int i = n0; i < nf; ++i) correct<false>(a, i, dt_half);
#pragma omp for simd schedule(static) nowait
            for (int i = nf; i <= n1; ++i) correct<true>(a, i, dt_half);
        }
    }

    PhaseTimer t(ph_moving);
    movingObjects_3D();
}

const LinkedUnit linked_step = {"step_predictor_corrector_3D", "i_algorithm",
                                [](int v) { return v == 1; }};

}  // namespace sol
