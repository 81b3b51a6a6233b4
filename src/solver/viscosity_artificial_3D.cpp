// Artificial viscosity (Monaghan 1992) for one fluid pair:
//   Pi = -alpha*cbar*mu/rhobar,  mu = h*(v.r)/(r^2 + eta^2)  when v.r < 0,
// zero for receding pairs. Acceleration -m*Pi*gradW; the pair's share of the
// dissipated energy, 0.5*Pi*(v.gradW), goes to the thermal-energy rate.
#include "state.h"
#include "units.h"

namespace sol {

ViscousPair viscosity_3D(const PairQ& q) {
    ViscousPair v;
    for (int t = 0; t < 3; ++t) v.ai[1][t] = v.aj[1][t] = -0.0f;
    if (!(q.dot < 0.0f)) {
        for (int t = 0; t < 3; ++t) v.ai[0][t] = v.aj[0][t] = -0.0f;
        v.e = 0.0f;
        return v;
    }
    const float mu = (kn.h[q.k] * q.dot) / (q.rr2 + cp.eta2);
    // rhoinv = 1/rhobar: no second division
    const float Pi = -(cp.viscos_val * q.cbar * mu) * q.rhoinv;
    const float fx = Pi * q.frx, fy = Pi * q.fry, fz = Pi * q.frz;
    const float mi = q.pmi, mj = q.pmj;
    v.ai[0][0] = -(mj * fx);
    v.ai[0][1] = -(mj * fy);
    v.ai[0][2] = -(mj * fz);
    v.aj[0][0] = mi * fx;
    v.aj[0][1] = mi * fy;
    v.aj[0][2] = mi * fz;
    v.e = 0.5f * Pi * ((q.du * q.frx + q.dv * q.fry) + q.dw * q.frz);
    return v;
}

extern const bool viscosity_gradients = false;
extern const bool viscosity_stresses = false;

const LinkedUnit linked_viscosity = {"viscosity_artificial_3D", "i_visc", [](int v) { return v == 1; }};

}  // namespace sol
