// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void step_3D() {
    fm::die("FLUXMARE_3D: unit step_predictor_corrector_3D is not built yet");
}

const LinkedUnit linked_step = {"step_predictor_corrector_3D", "i_algorithm", [](int v) { return v == 1; }};

}  // namespace sol
