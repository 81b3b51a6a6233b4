// Dynamic boundary particles (Dalrymple & Knio 2001): boundary particles
// obey the continuity equation and the equation of state but do not move.
// A fluid particle a and a boundary particle b exchange
//   - the pressure force and the viscous term, applied to a only,
//   - the density rate, to both (dvfr is the same seen from either side),
//   - a's share of the thermal-energy rate.
// No repulsive force, no velocity correction, gradient or vorticity sums,
// and no acceleration on b (it would only disturb the time-step limit).
#pragma once

#include "pair_loop.h"

namespace sol {

// The pair (j, i) of the pair (i, j): vectors and gradient reversed.
inline PairQ reversed(const PairQ& q) {
    PairQ r = q;
    r.i = q.j;
    r.j = q.i;
    r.dx = -q.dx, r.dy = -q.dy, r.dz = -q.dz;
    r.du = -q.du, r.dv = -q.dv, r.dw = -q.dw;
    r.frx = -q.frx, r.fry = -q.fry, r.frz = -q.frz;
    return r;
}

struct DynamicBoundary {
    // boundary particles are active: within one cell they gain their density
    // rate from the ordered pairs that start at them
    static constexpr bool self_pairs_of_boundary_i = true;

    // i fluid, j boundary
    template <bool same_cell>
    static void fluid_boundary(const PairQ& q) {
        const int a = q.i, b = q.j;
        const float pmb = pa.pm[b];
        sw.ax[a] -= (q.frx * q.pcorr) * pmb;
        sw.ay[a] -= (q.fry * q.pcorr) * pmb;
        sw.az[a] -= (q.frz * q.pcorr) * pmb;
        // the viscous term goes to a alone
        const ViscousPair v = viscosity_3D(q);
        add_viscous_i(a, v);
        sw.aTE[a] += ((0.5f * q.pcorr) * q.dvfr + v.e) * pmb;
        sw.ar[a] += pmb * q.dvfr;
        if (!same_cell) sw.ar[b] += pa.pm[a] * q.dvfr;
    }

    // i boundary, j fluid
    template <bool same_cell>
    static void boundary_fluid(const PairQ& q) {
        const int b = q.i, a = q.j;
        sw.ar[b] += pa.pm[a] * q.dvfr;
        if constexpr (!same_cell) {
            const float pmb = pa.pm[b];
            sw.ax[a] += (q.frx * q.pcorr) * pmb;
            sw.ay[a] += (q.fry * q.pcorr) * pmb;
            sw.az[a] += (q.frz * q.pcorr) * pmb;
            // the viscous term seen from a: pair vectors and gradient reversed
            const ViscousPair v = viscosity_3D(reversed(q));
            add_viscous_i(a, v);
            sw.aTE[a] += ((0.5f * q.pcorr) * q.dvfr + v.e) * pmb;
            sw.ar[a] += pmb * q.dvfr;
        }
    }
};

}  // namespace sol
