// A read-only view of one snapshot's particles, shared by the writers of
// the VTK series and the gauges: arrays of n values from element 0 (pass
// the solver's 1-based arrays as `xp + 1`) and a kind per particle.
#pragma once

namespace fm {

// Particle kinds (the VTK array "kind" holds these codes).
enum Kind : unsigned char { fixed_boundary = 0, moving_boundary = 1, fluid = 2, taken_out = 3 };

struct ParticleView {
    int n = 0;
    const float *x = nullptr, *y = nullptr, *z = nullptr;
    const float *u = nullptr, *v = nullptr, *w = nullptr;
    const float *rho = nullptr, *p = nullptr, *m = nullptr;
    const float *ox = nullptr, *oy = nullptr, *oz = nullptr;
    const unsigned char* kind = nullptr;
};

}  // namespace fm
