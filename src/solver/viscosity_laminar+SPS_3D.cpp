// Viscous pair term of the laminar + sub-particle-scale model: divergence of
// the SPS stress (tau/rho of both particles) and the laminar term
// 4 nu (r.gradW) / ((rho_i + rho_j)(r^2 + eta^2)) dv. Returns the pair's
// viscous share of the thermal-energy rate.
#include "state.h"
#include "units.h"

namespace sol {

ViscousPair viscosity_3D(const PairQ& q) {
    const float frx = q.frx, fry = q.fry, frz = q.frz;
    const float du = q.du, dv = q.dv, dw = q.dw;
    const float pmi = q.pmi, pmj = q.pmj;
    ViscousPair v;

    // stress term (the sum of both particles' tau/rho)
    const float txx = q.txx;
    const float txy = q.txy;
    const float txz = q.txz;
    const float tyy = q.tyy;
    const float tyz = q.tyz;
    const float tzz = q.tzz;
    const float sx = txx * frx + txy * fry + txz * frz;
    const float sy = txy * frx + tyy * fry + tyz * frz;
    const float sz = txz * frx + tyz * fry + tzz * frz;
    v.ai[0][0] = pmj * sx;
    v.ai[0][1] = pmj * sy;
    v.ai[0][2] = pmj * sz;
    v.aj[0][0] = -(pmi * sx);
    v.aj[0][1] = -(pmi * sy);
    v.aj[0][2] = -(pmi * sz);

    // laminar term
    const float L = (cp.viscos_val * 2.0f * q.rhoinv) *
                    ((frx * q.dx + fry * q.dy + frz * q.dz) / (cp.eta2 + q.rr2));
    const float lj = pmj * L, li = L * pmi;
    v.ai[1][0] = lj * du;
    v.ai[1][1] = lj * dv;
    v.ai[1][2] = lj * dw;
    v.aj[1][0] = -(li * du);
    v.aj[1][1] = -(li * dv);
    v.aj[1][2] = -(li * dw);

    v.e = -(0.5f * L * (du * du + dv * dv + dw * dw)) - 0.5f * (du * sx + dv * sy + dw * sz);
    return v;
}

extern const bool viscosity_gradients = true;
extern const bool viscosity_stresses = true;

const LinkedUnit linked_viscosity = {"viscosity_laminar+SPS_3D", "i_visc", [](int v) { return v != 1 && v != 2; }};

}  // namespace sol
