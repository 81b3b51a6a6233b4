// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

float viscosity_3D(float, float, float, float, float, float, float, int, float, float, float, float, int, int, int, int) {
    fm::die("FLUXMARE_3D: unit viscosity_laminar+SPS_3D is not built yet");
}

const LinkedUnit linked_viscosity = {"viscosity_laminar+SPS_3D", "i_visc", [](int v) { return v != 1 && v != 2; }};

}  // namespace sol
