// Closing unit of the laminar + SPS model, after every sweep, for the fluid
// particles: gravity, the position rates (velocity plus correction), and the
// SPS stresses tau/rho from the velocity-gradient sums (Smagorinsky eddy
// viscosity nu_t = (Cs dp)^2 sqrt(2 S:S), isotropic part from CI).
#include <cmath>

#include "state.h"
#include "units.h"

namespace sol {

void correct_rates_3D() {
    const int nbp1 = cp.nb + 1, np = cp.np;
    const float grx = dr.grx, gry = dr.gry, grz = dr.grz;
    const float cs_dp2 = cp.Cs_dp2, ci_dp2 = cp.CI_dp2, c23 = cp.c23;
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = nbp1; i <= np; ++i) {
        add_gravity_and_position_rates(i, grx, gry, grz);
        const float dudx = sw.dudx[i], dvdy = sw.dvdy[i], dwdz = sw.dwdz[i];
        const float sxy2 = sw.dudy[i] + sw.dvdx[i];
        const float sxz2 = sw.dudz[i] + sw.dwdx[i];
        const float syz2 = sw.dvdz[i] + sw.dwdy[i];
        const float s2 = sxy2 * sxy2 + 2.0f * (dudx * dudx + dvdy * dvdy + dwdz * dwdz) +
                         sxz2 * sxz2 + syz2 * syz2;
        const float nu_t = cs_dp2 * std::sqrt(s2);
        const float iso = (dudx + dvdy + dwdz) * (nu_t * c23) + s2 * ci_dp2;
        const float ri = 1.0f / pa.rhop[i];
        const float two_nu = 2.0f * nu_t;
        sw.tau_xx[i] = ri * (two_nu * dudx - iso);
        sw.tau_yy[i] = ri * (two_nu * dvdy - iso);
        sw.tau_zz[i] = ri * (two_nu * dwdz - iso);
        sw.tau_xy[i] = ri * (nu_t * sxy2);
        sw.tau_xz[i] = ri * (nu_t * sxz2);
        sw.tau_yz[i] = ri * (nu_t * syz2);
    }
}

const LinkedUnit linked_closing = {"correct_SPS_3D", "i_visc", [](int v) { return v == 3; }};

}  // namespace sol
