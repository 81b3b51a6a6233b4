// Viscous pair term of the laminar + sub-particle-scale model: divergence of
// the SPS stress (tau/rho of both particles) and the laminar term
// 4 nu (r.gradW) / ((rho_i + rho_j)(r^2 + eta^2)) dv. Returns the pair's
// viscous share of the thermal-energy rate.
#include "state.h"
#include "units.h"

namespace sol {

float viscosity_3D(float, float dx, float dy, float dz, float du, float dv, float dw, int,
                   float rr2, float, float, float rhoinv, int i, int j, int icell, int jcell) {
    const float frx = kn.frx, fry = kn.fry, frz = kn.frz;
    const float pmi = pa.pm[i], pmj = pa.pm[j];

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
    sw.ax[i] += pmj * sx;
    sw.ay[i] += pmj * sy;
    sw.az[i] += pmj * sz;
    if (icell != jcell) {
        sw.ax[j] -= pmi * sx;
        sw.ay[j] -= pmi * sy;
        sw.az[j] -= pmi * sz;
    }

    // laminar term
    const float L = (cp.viscos_val * 2.0f * rhoinv) *
                    ((frx * dx + fry * dy + frz * dz) / (cp.eta2 + rr2));
    const float lj = pmj * L;
    sw.ax[i] += lj * du;
    sw.ay[i] += lj * dv;
    sw.az[i] += lj * dw;
    if (icell != jcell) {
        const float li = L * pmi;
        sw.ax[j] -= li * du;
        sw.ay[j] -= li * dv;
        sw.az[j] -= li * dw;
    }

    return -(0.5f * L * (du * du + dv * dv + dw * dw)) - 0.5f * (du * sx + dv * sy + dw * sz);
}

const LinkedUnit linked_viscosity = {"viscosity_laminar+SPS_3D", "i_visc", [](int v) { return v != 1 && v != 2; }};

}  // namespace sol
