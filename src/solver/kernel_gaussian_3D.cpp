// Gaussian kernel, W = a1*exp(-q^2), truncated at the support q = 2.
// F = (1/r) dW/dr = aa*exp(-q^2)/h needs no square root.
#include <cmath>

#include "kernel_tables.h"
#include "state.h"
#include "units.h"

namespace sol {

void kernel_3D(float dx, float dy, float dz, int i, int j, int icell, int jcell, int k,
               float rr2) {
    kn.i_tensile = 0;
    float q2 = rr2 / kn.h2[k];
    float e = std::exp(-q2);
    float W = kn.a1[k] * e;
    float F = (kn.aa[k] * e) / kn.h[k];
    kn.frx = F * dx;
    kn.fry = F * dy;
    kn.frz = F * dz;
    add_shepard_sums_3D(i, j, icell, jcell, W);
    kn.Wab = W;
}

const LinkedUnit linked_kernel = {"kernel_gaussian_3D", "i_kernel", [](int v) { return v == 1; }};

}  // namespace sol
