// Wavemaker paddle. Piston: two successive wave components blended by a
// hyperbolic tangent of the time since the current one started. Piston-flap:
// one sinusoid, the displacement growing linearly from the pivot below the
// bed. The normals of the moving boundary follow every move.
#include <cmath>
#include <cstdio>

#include "../common/constants.h"
#include "state.h"
#include "units.h"

namespace sol {

namespace {

void piston() {
    const float time = dr.time;
    // Switch to the next component half-way between the start times; the
    // guard entry nfreq+1 is the last one ever used.
    if ((mo.twinitial[mo.kfreq] + mo.twinitial[mo.kfreq + 1]) * 0.5f < time && mo.kfreq < mo.nfreq) {
        mo.kfreq_next = mo.kfreq + 2;
        mo.kfreq = mo.kfreq + 1;
    }
    const int k = mo.kfreq, n = mo.kfreq_next;
    const float two_pi = 2.0f * fm::pi;
    const float th_n = (time - mo.twinitial[n]) * two_pi / mo.Period[n];
    const float th_k = two_pi * (time - mo.twinitial[k]) / mo.Period[k];
    const float T = std::tanh(time - mo.twinitial[k]);
    const float X = ((1.0f + T) * mo.Amplitude[n] * std::sin(th_n) +
                     mo.Amplitude[k] * (1.0f - T) * std::sin(th_k)) *
                    0.5f;
    const float U = ((1.0f + T) * (mo.Amplitude[n] / mo.Period[n]) * std::cos(th_n) +
                     (mo.Amplitude[k] / mo.Period[k]) * (1.0f - T) * std::cos(th_k)) *
                    fm::pi;
    for (int i = mo.paddle_start; i <= mo.paddle_end; ++i) {
        pa.xp[i] = mo.xp0[i] + X;
        pa.up[i] = U;
    }
}

void flap() {
    const float time = dr.time;
    const float omega = 2.0f * fm::pi / mo.Period[1];
    const float c = std::cos(omega * time), s = std::sin(omega * time);
    for (int i = mo.paddle_start; i <= mo.paddle_end; ++i) {
        const float f = ((pa.zp[i] - mo.paddle_SWL) / (mo.paddle_SWL + mo.flap_length) + 1.0f) * 0.5f *
                        mo.stroke;
        pa.xp[i] = f * c + mo.X_PaddleCentre;
        pa.up[i] = -(omega * f) * s;
    }
}

}  // namespace

void movingPaddle_3D() {
    if (mo.i_paddleType == 1) piston();
    else if (mo.i_paddleType == 2) flap();
    if (cp.i_BC_kind == 1) updateNormals_3D(cp.nbfp1, cp.nb);
}

}  // namespace sol
