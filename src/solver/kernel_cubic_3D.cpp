// Cubic spline kernel (Monaghan & Lattanzio 1985), support 2h:
//   W = a1*(1 - 1.5q^2 + 0.75q^3)  for q < 1,   W = a24*(2 - q)^3  for 1 <= q < 2,
// with a1 = 1/(pi h^3). F = (1/r) dW/dr from c1, d1 (inner) and c2 (outer).
// The cubic spline switches the tensile correction on.
#include <cmath>

#include "state.h"
#include "units.h"

namespace sol {

KernelValue kernel_3D(float dx, float dy, float dz, float rr2, int k) {
    float r = std::sqrt(rr2);
    float q = r / kn.h[k];
    float W, dWdr;
    if (q < 1.0f) {
        W = kn.a1[k] * ((0.75f * q - 1.5f) * q * q + 1.0f);
        dWdr = (kn.c1[k] + kn.d1[k] * q) * q;
    } else {
        float t = 2.0f - q;
        W = kn.a24[k] * (t * t * t);
        dWdr = kn.c2[k] * (t * t);
    }
    float F = dWdr / r;
    return {W, F * dx, F * dy, F * dz};
}

extern const bool kernel_tensile = true;

const LinkedUnit linked_kernel = {"kernel_cubic_3D", "i_kernel", [](int v) { return v == 3; }};

}  // namespace sol
