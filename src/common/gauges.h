// Gauges of a snapshot: water-surface elevation on vertical lines, pressure
// at points, the surge front and the energies of the water. Only active
// fluid particles count; boundary particles and particles taken out are
// ignored.
//
// Interpolation uses the Wendland C2 kernel of support 2h (Wendland 1995,
// Adv. Comput. Math. 4, 389-396), W(q) = 21/(16 pi h^3) (1 - q/2)^4 (2q + 1)
// for q = r/h < 2, with particle volumes V = m / rho.
#pragma once

#include <cmath>

#include "particle_view.h"

namespace fm::gauge {

// Kernel value for squared distance r2 (zero beyond 2h).
inline double wendland(double r2, double h) {
    const double q = std::sqrt(r2) / h;
    if (q >= 2.0) return 0.0;
    const double a = 1.0 - 0.5 * q;
    const double a2 = a * a;
    return 21.0 / (16.0 * 3.14159265358979323846 * h * h * h) * a2 * a2 * (2.0 * q + 1.0);
}

inline bool active_fluid(const ParticleView& a, int i) { return a.kind[i] == fluid; }

// Free-surface elevation on the vertical line through (x, y), from the
// kernel sum of fluid volumes c(z) = sum V W along the line: the highest
// level where c falls through half its largest value on the line. Inside
// water c = 1; beside a wall (whose particles do not count) it is 1/2, in a
// corner 1/4, and half of it still marks the surface there. The particles
// within 2h of the line are gathered into idx (room for a.n entries).
// False for a dry line: no fluid within 2h, or c never reaching 0.2 (a lone
// particle gives about 0.1).
inline bool elevation(const ParticleView& a, double x, double y, double h, int* idx, double& eta) {
    const double reach2 = 4.0 * h * h;
    int k = 0;
    double zlo = 0.0, zhi = 0.0;
    for (int i = 0; i < a.n; ++i) {
        if (!active_fluid(a, i)) continue;
        const double dx = a.x[i] - x, dy = a.y[i] - y;
        if (dx * dx + dy * dy >= reach2) continue;
        if (k == 0 || a.z[i] < zlo) zlo = a.z[i];
        if (k == 0 || a.z[i] > zhi) zhi = a.z[i];
        idx[k++] = i;
    }
    if (k == 0) return false;
    auto c = [&](double z) {
        double s = 0.0;
        for (int j = 0; j < k; ++j) {
            const int i = idx[j];
            const double dx = a.x[i] - x, dy = a.y[i] - y, dz = a.z[i] - z;
            s += a.m[i] / a.rho[i] * wendland(dx * dx + dy * dy + dz * dz, h);
        }
        return s;
    };
    // Levels h/8 apart from the highest particle down to the lowest: first
    // the largest sum, then, walking down from the top, the first level at
    // half of it; the crossing is bisected within the last step.
    const double step = h / 8.0;
    const int levels = static_cast<int>((zhi - zlo) / step) + 1;
    double cmax = 0.0;
    for (int s = 0; s <= levels; ++s) {
        const double v = c(zhi - s * step);
        if (v > cmax) cmax = v;
    }
    if (cmax < 0.2) return false;
    const double half = 0.5 * cmax;
    double above = zhi + 2.0 * h, below = zhi;
    for (int s = 0; s <= levels; ++s) {
        below = zhi - s * step;
        if (c(below) >= half) break;
        above = below;
    }
    for (int it = 0; it < 30; ++it) {
        const double mid = 0.5 * (above + below);
        if (c(mid) >= half) below = mid;
        else above = mid;
    }
    eta = 0.5 * (above + below);
    return true;
}

// Pressure at (x, y, z) by the Shepard-normalised SPH interpolation
// sum p V W / sum V W over the fluid. False when no fluid is within 2h.
inline bool pressure(const ParticleView& a, double x, double y, double z, double h, double& p) {
    const double reach2 = 4.0 * h * h;
    double num = 0.0, den = 0.0;
    for (int i = 0; i < a.n; ++i) {
        if (!active_fluid(a, i)) continue;
        const double dx = a.x[i] - x, dy = a.y[i] - y, dz = a.z[i] - z;
        const double r2 = dx * dx + dy * dy + dz * dz;
        if (r2 >= reach2) continue;
        const double vw = a.m[i] / a.rho[i] * wendland(r2, h);
        num += a.p[i] * vw;
        den += vw;
    }
    if (!(den > 0.0)) return false;
    p = num / den;
    return true;
}

// Whole-snapshot figures of the water.
struct Summary {
    double front_x = 0.0;  // largest x of the fluid (the surge front)
    double top_z = 0.0;    // largest z of the fluid
    double ek = 0.0;       // kinetic energy, sum m |v|^2 / 2 (J)
    double ep = 0.0;       // potential energy above z = 0, sum m g z (J)
    int n_fluid = 0;       // active fluid particles
    int n_out = 0;         // fluid particles taken out
};

inline Summary summary(const ParticleView& a, double g) {
    Summary s;
    for (int i = 0; i < a.n; ++i) {
        if (a.kind[i] == taken_out) {
            ++s.n_out;
            continue;
        }
        if (a.kind[i] != fluid) continue;
        if (s.n_fluid == 0 || a.x[i] > s.front_x) s.front_x = a.x[i];
        if (s.n_fluid == 0 || a.z[i] > s.top_z) s.top_z = a.z[i];
        const double u = a.u[i], v = a.v[i], w = a.w[i];
        s.ek += 0.5 * a.m[i] * (u * u + v * v + w * w);
        s.ep += a.m[i] * g * a.z[i];
        ++s.n_fluid;
    }
    return s;
}

}  // namespace fm::gauge
