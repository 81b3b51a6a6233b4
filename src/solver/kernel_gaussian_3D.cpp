// Gaussian kernel, W = a1*exp(-q^2), truncated at the support q = 2.
// F = (1/r) dW/dr = aa*exp(-q^2)/h needs no square root.
#include <cmath>

#include "state.h"
#include "units.h"

namespace sol {

KernelValue kernel_3D(float dx, float dy, float dz, float rr2, int k) {
    float q2 = rr2 / kn.h2[k];
    float e = std::exp(-q2);
    float W = kn.a1[k] * e;
    float F = (kn.aa[k] * e) / kn.h[k];
    return {W, F * dx, F * dy, F * dz};
}

extern const bool kernel_tensile = false;

const LinkedUnit linked_kernel = {"kernel_gaussian_3D", "i_kernel", [](int v) { return v == 1; }};

}  // namespace sol
