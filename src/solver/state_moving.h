// Solver state: gates, wavemaker paddle and sliding wedge.
#pragma once

#include "state_case.h"

namespace sol {

constexpr int nfreq_cap = 1000;  // component tables hold entries 0..1000 (nfreq <= 999)
constexpr int nrb_cap = 1000;    // wedge measurements (i_RBend <= 1000)

// [persists] kfreq, kfreq_next (paddle components); the rest is loaded
// from the case files (start positions from IPART) and kept for the run.
// Gate positions persist in the particle state.
struct MovingObjects {
    // gate
    int i_gate, gate_start, gate_end;
    float Vx, Vy, Vz, tgate;
    // wavemaker
    int iopt_wavemaker, i_paddleType, paddle_start, paddle_end;
    float X_PaddleCentre, paddle_SWL, flap_length, stroke, twavemaker;
    int nfreq;
    float Amplitude[nfreq_cap + 1], Period[nfreq_cap + 1], Phase[nfreq_cap + 1],
        twinitial[nfreq_cap + 1];
    int kfreq, kfreq_next;
    float* xp0;  // paddle start positions, boundary rows
    // wedge
    int i_wedge;
    float bslope;
    int i_RBend;
    float t_RB[nrb_cap + 1], z_RB[nrb_cap + 1];
    float *x_wedge0, *y_wedge0, *z_wedge0;  // rows i - nbf

    template <class F>
    void tables(F&& f) {
        f(xp0, Rows::boundary, "xp0");
        f(x_wedge0, Rows::boundary, "x_wedge0");
        f(y_wedge0, Rows::boundary, "y_wedge0");
        f(z_wedge0, Rows::boundary, "z_wedge0");
    }
};

inline MovingObjects mo;

}  // namespace sol
