// Dynamic boundary particles (Dalrymple & Knio 2001): boundary particles
// obey the continuity equation and the equation of state but do not move.
// A fluid particle a and a boundary particle b exchange
//   - the pressure force and the viscous term, applied to a only,
//   - the density rate, to both (dvfr is the same seen from either side),
//   - a's share of the thermal-energy rate; b's share, the same per unit
//     mass (the water's energy equation, half the pair's work to each), is
//     kept only with SETTINGS wall_energy = thermal (ENERGY's last field).
// No repulsive force, no velocity correction, gradient or vorticity sums,
// and no acceleration on b (it would only disturb the time-step limit).
//
// Wall particles start with the density of the water beside them: before
// the first sweep of a run each takes the pressure the surrounding water
// extrapolates to it, p_b = sum_a (p_a + rho_a g (z_a - z_b)) W_ab / sum_a W_ab
// (Adami, Hu & Adams 2012), and its density from the equation of state. The
// case files give walls outside the water block the density rho0 (pressure
// 0); the water would otherwise sink into the walls until it had compressed
// them to the pressure it needs.
#pragma once

#include <cmath>

#include "eos.h"
#include "extensions.h"
#include "state.h"
#include "units.h"

namespace sol {

// The sums of the wall initialisation, per wall particle b, are kept in its
// velocity-correction sums, which no pair of this model touches (the sweep
// resets them): ux(b) = sum of (p_a + rho_a g (z_a - z_b)) W_ab, vx(b) = sum
// of W_ab. Water particle a seen by b at height difference dz = z_a - z_b:
inline void gather_wall_pressure(int b, int a, float dz, float W) {
    sw.ux[b] += (pa.p[a] - pa.rhop[a] * dr.grz * dz) * W;
    sw.vx[b] += W;
}

// Density and pressure of the wall particles from the gathered sums; a
// particle without water in its support, or under suction, keeps its
// density (before the first sweep: the case's), or with wall_pressure =
// extrapolated takes rho0 (Adami et al. clamp suction at walls to zero).
inline void set_wall_densities() {
    for (int b = 1; b <= cp.nb; ++b) {
        const float w = sw.vx[b];
        const float p = w > 0.0f ? sw.ux[b] / w : 0.0f;
        if (p <= 0.0f) {
            if (xt.walls_every_sweep) {
                pa.rhop[b] = cp.rho0;
                pa.p[b] = 0.0f;
            }
            continue;
        }
        pa.rhop[b] = cp.rho0 * static_cast<float>(std::pow(1.0 + p / cp.B, 1.0 / cp.gamma));
        pa.p[b] = eos_pressure(pa.rhop[b]);
    }
}

// extensions: with the SETTINGS wall-force term (else the model's own only).
// q carries both masses (pmi = m_a, pmj = m_b).
template <bool extensions>
inline BoundaryPair dynamic_boundary_pair(const PairQ& q) {
    const float pma = q.pmi, pmb = q.pmj;
    const ViscousPair v = viscosity_3D(q);
    BoundaryPair r;
    r.ax = (v.ai[0][0] + v.ai[1][0]) - (q.frx * q.pcorr) * pmb;
    r.ay = (v.ai[0][1] + v.ai[1][1]) - (q.fry * q.pcorr) * pmb;
    r.az = (v.ai[0][2] + v.ai[1][2]) - (q.frz * q.pcorr) * pmb;
    if (extensions && xt.kajtar) {  // SETTINGS wall_force = kajtar
        const WallForce f = kajtar_wall_force(q.dx, q.dy, q.dz, q.rr2, pma, pmb, xt);
        r.ax += f.fx;
        r.ay += f.fy;
        r.az += f.fz;
    }
    r.te_a = ((0.5f * q.pcorr) * q.dvfr + v.e) * pmb;
    r.te_b = ((0.5f * q.pcorr) * q.dvfr + v.e) * pma;
    r.ar_a = pmb * q.dvfr;
    r.ar_b = pma * q.dvfr;
    r.deficit = 0.0f;
    return r;
}

}  // namespace sol
