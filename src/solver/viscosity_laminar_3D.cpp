// Laminar viscosity (Lo & Shao 2002) for one fluid pair:
//   a_i += m_j * 4*nu*(r.gradW)/((rho_i + rho_j)*(r^2 + eta^2)) * v_ij,
// the mirrored term to j when the cells differ; the dissipated energy share
// -0.5*L*|v_ij|^2 goes to the thermal-energy rate.
#include "state.h"
#include "units.h"

namespace sol {

float viscosity_3D(float dot, float dx, float dy, float dz, float du, float dv, float dw, int k,
                   float rr2, float cbar, float rhobar, float rhoinv, int i, int j, int icell,
                   int jcell) {
    (void)dot, (void)k, (void)cbar, (void)rhobar;
    float L = (cp.viscos_val * 2.0f * rhoinv) *
              (((kn.frx * dx + kn.fry * dy) + kn.frz * dz) / (cp.eta2 + rr2));
    float mjL = pa.pm[j] * L;
    sw.ax[i] += mjL * du;
    sw.ay[i] += mjL * dv;
    sw.az[i] += mjL * dw;
    if (icell != jcell) {
        float miL = L * pa.pm[i];
        sw.ax[j] -= miL * du;
        sw.ay[j] -= miL * dv;
        sw.az[j] -= miL * dw;
    }
    return -(0.5f * L * ((du * du + dv * dv) + dw * dw));
}

const LinkedUnit linked_viscosity = {"viscosity_laminar_3D", "i_visc", [](int v) { return v == 2; }};

}  // namespace sol
