// Wendland C2 kernel ("quartic Wendland"), support 2h:
//   W = aw*(1 - q/2)^4*(2q + 1),  dW/dr = bw*q*(1 - q/2)^3  with bw = -5*aw/h,
// so F = (1/r) dW/dr = bw*(1 - q/2)^3/h. No tensile correction: the kernel
// does not suffer from pairing.
#include <cmath>

#include "state.h"
#include "units.h"

namespace sol {

KernelValue kernel_3D(float dx, float dy, float dz, float rr2, int k) {
    float r = std::sqrt(rr2);
    float hk = kn.h[k];
    float q = r / hk;
    float t = 1.0f - 0.5f * q;
    float t3 = t * t * t;
    float W = kn.aw[k] * (t3 * t) * (2.0f * q + 1.0f);
    float F = (kn.bw[k] * t3) / hk;
    return {W, F * dx, F * dy, F * dz};
}

extern const bool kernel_tensile = false;

const LinkedUnit linked_kernel = {"kernel_wendland5_3D", "i_kernel", [](int v) { return v == 5; }};

}  // namespace sol
