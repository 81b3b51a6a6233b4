// Placeholder: not built yet.
#include <cstdio>

#include "../common/freeformat.h"
#include "units.h"

namespace sol {

void kernel_3D(float, float, float, int, int, int, int, int, float) {
    fm::die("FLUXMARE_3D: unit kernel_quadratic_3D is not built yet");
}

const LinkedUnit linked_kernel = {"kernel_quadratic_3D", "i_kernel", [](int v) { return v == 2; }};

}  // namespace sol
