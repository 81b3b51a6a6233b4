// Quadratic kernel (Johnson et al. 1996), support 2h, q = r/h:
//   W = 15/(16 pi h^3) (q^2/4 - q + 1),   F = (1/r) dW/dr = 15/(16 pi h^4) (q/2 - 1)/r.
// W and F both vanish at q = 2. No tensile correction.
#include <cmath>

#include "state.h"
#include "units.h"

namespace sol {

KernelValue kernel_3D(float dx, float dy, float dz, float rr2, int k) {
    const float r = std::sqrt(rr2);
    const float q = r / kn.h[k];
    const float W = ((0.25f * q) * q - q + 1.0f) * kn.b1[k];
    const float F = ((0.5f * q - 1.0f) * kn.e1[k]) / r;
    return {W, F * dx, F * dy, F * dz};
}

extern const bool kernel_tensile = false;

const LinkedUnit linked_kernel = {"kernel_quadratic_3D", "i_kernel", [](int v) { return v == 2; }};

}  // namespace sol
