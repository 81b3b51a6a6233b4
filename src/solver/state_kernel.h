// Solver state: kernel tables of the three parameter sets.
#pragma once

namespace sol {

struct KernelState {
    float h[4], h2[4], fourh2[4];
    float a1[4], aa[4];                   // Gaussian (a1 also cubic spline)
    float b1[4], e1[4];                   // quadratic
    float a24[4], c1[4], d1[4], c2[4];    // cubic spline
    float aw[4], bw[4];                   // Wendland
    float Wdx[4];                         // reciprocal reference kernel value
    float a2;                             // reported only
};

inline KernelState kn;

}  // namespace sol
