// Closing unit of the artificial and laminar viscosity models: gravity on
// the particles in the domain and the position rates (velocity plus the
// velocity correction). There are no turbulence stresses to update.
#include "state.h"
#include "units.h"

namespace sol {

void correct_rates_3D() {
    const float grx = dr.grx, gry = dr.gry, grz = dr.grz;
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = cp.nbp1; i <= cp.np; ++i) {
        add_gravity_and_position_rates(i, grx, gry, grz);
    }
}

const LinkedUnit linked_closing = {"correct_3D", "i_visc", [](int v) { return v != 3; }};

}  // namespace sol
