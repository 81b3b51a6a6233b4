// Solitary wave: a block of water whose surface carries a sech^2 hump
// travelling in +x, with the long-wave particle velocity u = c*eta/d.
#include <algorithm>
#include <cmath>

#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

namespace {

// Surface d + eta over lattice column i (x = i dx) and the particle speed
// u = sqrt(g/d) eta of the long-wave limit; asking and laying share it.
struct ColumnSurface {
    float H, u;
};
ColumnSurface column_surface(const SolitaryWaveAnswers& w, int i, float dx, float u_scale) {
    const float c = std::cosh(((float)i * dx - w.x0) / w.L);
    const float eta = w.amplitude / (c * c);
    return {eta + w.depth, u_scale * eta};
}

// The constant 9.81 belongs to the wave law, whatever the case's gravity.
float speed_scale(const SolitaryWaveAnswers& w) { return std::sqrt(9.81f / w.depth); }

void SOLITARY_COLUMNS(int& nn, const SolitaryWaveAnswers& w, float g, float dx, float dy, float dz,
                      float expont, float zcap, float xcap, float ycap);

}  // namespace

SolitaryWaveAnswers ask_solitary_wave(float dx, float dy, float dz) {
    SolitaryWaveAnswers w{};
    say(" Cube containing particles");
    say(" XMin, Xmax ??");
    ask_echo(w.XMin, w.Xmax);
    say(" YMin, Ymax ??");
    ask_echo(w.YMin, w.Ymax);
    say(" ZZMin ?? ");
    ask_echo(w.ZZMin);
    say(" depth ??");
    ask_echo(w.depth);
    // The wave's length and velocity divide by the depth and take the root
    // of d^3/A: other values would give no number at all.
    if (!(w.depth > 0.0f))
        fm::die("FLUXMAREgen_3D: answer to \" depth ??\" must be a positive depth, found " +
                fm::fmt_real(w.depth));
    say(" amplitude ??");
    ask_echo(w.amplitude);
    if (!(w.amplitude >= 0.0f))
        fm::die("FLUXMAREgen_3D: answer to \" amplitude ??\" must be zero or positive, found " +
                fm::fmt_real(w.amplitude));
    // --solitary-boussinesq: the length of the wave of permanent form,
    // eta = A sech^2(sqrt(3 A / (4 d^3)) (x - x0)) (Boussinesq 1872)
    w.L = laying.solitary_boussinesq ? std::sqrt(4.0f * w.depth * w.depth * w.depth / (3.0f * w.amplitude))
                                     : std::sqrt(0.75f * w.depth * w.depth * w.depth / w.amplitude);
    say(" x0 ??");
    ask_echo(w.x0);

    w.ny = lattice_index((double)(w.Ymax - w.YMin) / dy, "solitary wave", " YMin, Ymax ??") + 1;
    w.imin = lattice_index((double)w.XMin / dx, "solitary wave", " XMin, Xmax ??");
    w.imax = lattice_index((double)w.Xmax / dx, "solitary wave", " XMin, Xmax ??");
    w.kmin = lattice_index((double)w.ZZMin / dz, "solitary wave", " ZZMin ?? ");

    // Refused here, before anything is laid: columns beyond the lattice
    // allowance, a surface level out of range, more points than allowed.
    const long long columns =
        std::max(static_cast<long long>(w.imax) - w.imin + 1, 0LL) * std::max(w.ny, 0);
    reserve_lattice_visits("solitary wave", columns);
    if (laying.solitary_columns) {
        w.kd = lattice_index((double)w.depth / dz, "solitary wave", " depth ??");
        const int n = w.kd - w.kmin + 1;
        if (n < 1) fm::die("FLUXMAREgen_3D: solitary wave: the depth ends below ZZMin");
        reserve_lattice_visits("solitary wave", columns * n);
    } else if (columns > 0) {
        const float u_scale = speed_scale(w);
        long long points = 0;  // of one row in y: its columns and their levels
        for (int i = w.imin; i <= w.imax; ++i) {
            const int kmax = lattice_index((double)column_surface(w, i, dx, u_scale).H / dz,
                                           "solitary wave", " amplitude ??");
            points += 1 + std::max(static_cast<long long>(kmax) - w.kmin + 1, 0LL);
        }
        reserve_lattice_visits("solitary wave", points * w.ny);
    }
    return w;
}

void lay_solitary_wave(int& nn, const SolitaryWaveAnswers& w, float Zmax, float g, float dx, float dy,
                       float dz, float expont) {
    const float zcap = 1.01f * Zmax, xcap = 1.01f * w.Xmax, ycap = 1.01f * w.Ymax;
    if (laying.solitary_columns) {
        SOLITARY_COLUMNS(nn, w, g, dx, dy, dz, expont, zcap, xcap, ycap);
        return;
    }
    const float u_scale = speed_scale(w);
    const float XMin = w.XMin, YMin = w.YMin, ZZMin = w.ZZMin;
    const int imin = w.imin, kmin = w.kmin;
    for (int j = 1; j <= w.ny; ++j) {
        const float y = YMin + (float)(j - 1) * dy;
        const float y2 = YMin + ((float)j - 0.5f) * dy;
        for (int i = imin; i <= w.imax; ++i) {
            visit_lattice("solitary wave");  // a column, laid or empty
            const ColumnSurface s = column_surface(w, i, dx, u_scale);
            const float H = s.H, u = s.u;
            const int kmax = lattice_index((double)H / dz, "solitary wave", " amplitude ??");
            const float x = XMin + (float)(i - imin) * dx;
            const float x2 = XMin + ((float)(i - imin) + 0.5f) * dx;
            for (int k = kmin; k <= kmax; ++k) {
                visit_lattice("solitary wave");
                nn = nn + 1;
                POS_VELOC(nn, x, y, ZZMin + (float)(k - kmin) * dz, u, 0.0f, 0.0f);
                PRESSURE(nn, H, dx, dy, dz, expont, g);
                const float z2 = ZZMin + ((float)(k - kmin) + 0.5f) * dz;
                if (z2 <= zcap && x2 <= xcap && y2 <= ycap) {
                    nn = nn + 1;
                    POS_VELOC(nn, x2, y2, z2, u, 0.0f, 0.0f);
                    PRESSURE(nn, H, dx, dy, dz, expont, g);
                }
            }
        }
    }
}

void WAVE(int& nn, float& XMin, float& Xmax, float& YMin, float& Ymax, float& ZZMin, float Zmax,
          float g, float dx, float dy, float dz, float expont) {
    const SolitaryWaveAnswers w = ask_solitary_wave(dx, dy, dz);
    XMin = w.XMin, Xmax = w.Xmax, YMin = w.YMin, Ymax = w.Ymax, ZZMin = w.ZZMin;
    lay_solitary_wave(nn, w, Zmax, g, dx, dy, dz, expont);
}

namespace {

// --solitary-columns: every column holds the particles of the still depth,
// n = (levels up to d) - kmin + 1, spread evenly over the column from half a
// spacing under ZZMin to half a spacing over the surface d + eta, so that
// the laid water has the wave's shape and mass (with eta = 0 the lattice
// levels themselves). Each particle's mass is its volume's: the spacing in z
// is the column's. Velocity of a wave of permanent form with celerity
// c = sqrt(g (d + A)) (Boussinesq 1872; Dean & Dalrymple 1991, ch. 11): mass
// conservation in its frame gives the depth-uniform u = c eta / (d + eta),
// and continuity the vertical speed w = -(z - z_bed) du/dx, with
// du/dx = c d eta_x / (d + eta)^2, eta_x = -2 eta tanh((x - x0)/L) / L.
void SOLITARY_COLUMNS(int& nn, const SolitaryWaveAnswers& w, float g, float dx, float dy, float dz,
                      float expont, float zcap, float xcap, float ycap) {
    const float XMin = w.XMin, YMin = w.YMin, ZZMin = w.ZZMin, depth = w.depth, amplitude = w.amplitude;
    const float x0 = w.x0, L = w.L;
    const int ny = w.ny, imin = w.imin, imax = w.imax;
    const int n = w.kd - w.kmin + 1;  // checked while asking
    const float c = std::sqrt(g * (depth + amplitude));
    const float zbed = ZZMin - 0.5f * dz;
    for (int j = 1; j <= ny; ++j) {
        const float y = YMin + (float)(j - 1) * dy;
        const float y2 = YMin + ((float)j - 0.5f) * dy;
        for (int i = imin; i <= imax; ++i) {
            visit_lattice("solitary wave", n);
            const float x = XMin + (float)(i - imin) * dx;
            const float x2 = XMin + ((float)(i - imin) + 0.5f) * dx;
            for (int half = 0; half < 2; ++half) {
                const float xc = half ? x2 : x;
                if (half && !(x2 <= xcap && y2 <= ycap)) continue;
                const float s = (xc - (XMin - (float)imin * dx) - x0) / L;
                const float sech = 1.0f / std::cosh(s);
                const float eta = amplitude * sech * sech;
                const float H = depth + eta;
                const float sz = (H + dz - ZZMin) / (float)n;  // the column's spacing
                const float u = c * eta / H;
                const float dudx = c * depth * (-2.0f * eta * std::tanh(s) / L) / (H * H);
                for (int k = 0; k < n; ++k) {
                    const float z = zbed + ((float)k + (half ? 1.0f : 0.5f)) * sz;
                    if (half && !(z <= zcap)) continue;
                    nn = nn + 1;
                    POS_VELOC(nn, xc, half ? y2 : y, z, u, 0.0f, -(z - zbed) * dudx);
                    // hydrostatic under the column's top particle (p = 0 there,
                    // as on the lattice)
                    PRESSURE(nn, zbed + ((float)n - 0.5f) * sz, dx, dy, sz, expont, g);
                }
            }
        }
    }
}

}  // namespace

}  // namespace gen
