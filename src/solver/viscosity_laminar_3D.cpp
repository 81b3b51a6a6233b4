// Laminar viscosity (Lo & Shao 2002) for one fluid pair:
//   a_i += m_j * 4*nu*(r.gradW)/((rho_i + rho_j)*(r^2 + eta^2)) * v_ij,
// the mirrored term to j; the dissipated energy share -0.5*L*|v_ij|^2 goes to
// the thermal-energy rate.
#include "state.h"
#include "units.h"

namespace sol {

ViscousPair viscosity_3D(const PairQ& q) {
    ViscousPair v;
    const float L = (cp.viscos_val * 2.0f * q.rhoinv) *
                    (((q.frx * q.dx + q.fry * q.dy) + q.frz * q.dz) / (cp.eta2 + q.rr2));
    const float mjL = q.pmj * L, miL = L * q.pmi;
    v.ai[0][0] = mjL * q.du;
    v.ai[0][1] = mjL * q.dv;
    v.ai[0][2] = mjL * q.dw;
    v.aj[0][0] = -(miL * q.du);
    v.aj[0][1] = -(miL * q.dv);
    v.aj[0][2] = -(miL * q.dw);
    for (int t = 0; t < 3; ++t) v.ai[1][t] = v.aj[1][t] = -0.0f;
    v.e = -(0.5f * L * ((q.du * q.du + q.dv * q.dv) + q.dw * q.dw));
    return v;
}

extern const bool viscosity_gradients = false;
extern const bool viscosity_stresses = false;

const LinkedUnit linked_viscosity = {"viscosity_laminar_3D", "i_visc", [](int v) { return v == 2; }};

}  // namespace sol
