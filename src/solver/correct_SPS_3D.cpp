// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void correct_rates_3D() {
    fm::die("FLUXMARE_3D: unit correct_SPS_3D is not built yet");
}

const LinkedUnit linked_closing = {"correct_SPS_3D", "i_visc", [](int v) { return v == 3; }};

}  // namespace sol
