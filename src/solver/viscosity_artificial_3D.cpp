// Artificial viscosity (Monaghan 1992) for one fluid pair:
//   Pi = -alpha*cbar*mu/rhobar,  mu = h*(v.r)/(r^2 + eta^2)  when v.r < 0,
// zero for receding pairs. Acceleration -m*Pi*gradW; the pair's share of the
// dissipated energy, 0.5*Pi*(v.gradW), goes to the thermal-energy rate.
#include "state.h"
#include "units.h"

namespace sol {

float viscosity_3D(float dot, float dx, float dy, float dz, float du, float dv, float dw, int k,
                   float rr2, float cbar, float rhobar, float rhoinv, int i, int j, int icell,
                   int jcell) {
    (void)dx, (void)dy, (void)dz, (void)rhobar;
    if (!(dot < 0.0f)) return 0.0f;
    float mu = (kn.h[k] * dot) / (rr2 + cp.eta2);
    // rhoinv = 1/rhobar: no second division
    float Pi = -(cp.viscos_val * cbar * mu) * rhoinv;
    float fx = Pi * kn.frx, fy = Pi * kn.fry, fz = Pi * kn.frz;
    float mj = pa.pm[j];
    sw.ax[i] -= mj * fx;
    sw.ay[i] -= mj * fy;
    sw.az[i] -= mj * fz;
    if (icell != jcell) {
        float mi = pa.pm[i];
        sw.ax[j] += mi * fx;
        sw.ay[j] += mi * fy;
        sw.az[j] += mi * fz;
    }
    return 0.5f * Pi * ((du * kn.frx + dv * kn.fry) + dw * kn.frz);
}

const LinkedUnit linked_viscosity = {"viscosity_artificial_3D", "i_visc", [](int v) { return v == 1; }};

}  // namespace sol
