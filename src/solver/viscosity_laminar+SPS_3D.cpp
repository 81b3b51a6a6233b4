// Viscous pair term of the laminar + sub-particle-scale model: divergence of
// the SPS stress (tau/rho of both particles) and the laminar term
// 4 nu (r.gradW) / ((rho_i + rho_j)(r^2 + eta^2)) dv. Returns the pair's
// viscous share of the thermal-energy rate.
#include "state.h"
#include "units.h"

namespace sol {

ViscousPair viscosity_3D(const PairQ& q) {
    const int i = q.i, j = q.j;
    const float frx = q.frx, fry = q.fry, frz = q.frz;
    const float du = q.du, dv = q.dv, dw = q.dw;
    const float pmi = pa.pm[i], pmj = pa.pm[j];
    ViscousPair v;

    // stress term
    const float txx = sw.tau_xx[i] + sw.tau_xx[j];
    const float txy = sw.tau_xy[i] + sw.tau_xy[j];
    const float txz = sw.tau_xz[i] + sw.tau_xz[j];
    const float tyy = sw.tau_yy[i] + sw.tau_yy[j];
    const float tyz = sw.tau_yz[i] + sw.tau_yz[j];
    const float tzz = sw.tau_zz[i] + sw.tau_zz[j];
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

const LinkedUnit linked_viscosity = {"viscosity_laminar+SPS_3D", "i_visc", [](int v) { return v != 1 && v != 2; }};

}  // namespace sol
