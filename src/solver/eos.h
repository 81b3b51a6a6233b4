// Equation of state of the weakly compressible fluid:
// p = B*((rho/rho0)^i_gamma - 1), the integer power by repeated products.
#pragma once

#include "state_case.h"

namespace sol {

inline float eos_pressure(float rho) {
    float r = rho / cp.rho0;
    float pw = 1.0f;
    for (int n = 0; n < cp.i_gamma; ++n) pw *= r;
    return cp.B * (pw - 1.0f);
}

}  // namespace sol
