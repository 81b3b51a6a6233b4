// Solitary wave: a block of water whose surface carries a sech^2 hump
// travelling in +x, with the long-wave particle velocity u = c*eta/d.
#include <cmath>

#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

void SOLITARY_COLUMNS(int& nn, float XMin, float YMin, float ZZMin, int ny, int imin, int imax,
                      int kmin, float depth, float amplitude, float x0, float L, float g, float dx,
                      float dy, float dz, float expont, float zcap, float xcap, float ycap);

void WAVE(int& nn, float& XMin, float& Xmax, float& YMin, float& Ymax, float& ZZMin, float Zmax,
          float g, float dx, float dy, float dz, float expont) {
    say(" Cube containing particles");
    say(" XMin, Xmax ??");
    ask_echo(XMin, Xmax);
    say(" YMin, Ymax ??");
    ask_echo(YMin, Ymax);
    say(" ZZMin ?? ");
    ask_echo(ZZMin);
    float depth = 0.0f, amplitude = 0.0f, x0 = 0.0f;
    say(" depth ??");
    ask_echo(depth);
    // The wave's length and velocity divide by the depth and take the root
    // of d^3/A: other values would give no number at all.
    if (!(depth > 0.0f))
        fm::die("FLUXMAREgen_3D: answer to \" depth ??\" must be a positive depth, found " +
                fm::fmt_real(depth));
    say(" amplitude ??");
    ask_echo(amplitude);
    if (!(amplitude >= 0.0f))
        fm::die("FLUXMAREgen_3D: answer to \" amplitude ??\" must be zero or positive, found " +
                fm::fmt_real(amplitude));
    const float L = std::sqrt(0.75f * depth * depth * depth / amplitude);
    say(" x0 ??");
    ask_echo(x0);

    const int ny = lattice_index((double)(Ymax - YMin) / dy, "solitary wave", " YMin, Ymax ??") + 1;
    const int imin = lattice_index((double)XMin / dx, "solitary wave", " XMin, Xmax ??");
    const int imax = lattice_index((double)Xmax / dx, "solitary wave", " XMin, Xmax ??");
    const int kmin = lattice_index((double)ZZMin / dz, "solitary wave", " ZZMin ?? ");
    // The constant 9.81 belongs to the wave law, whatever the case's gravity.
    const float u_scale = std::sqrt(9.81f / depth);
    const float zcap = 1.01f * Zmax, xcap = 1.01f * Xmax, ycap = 1.01f * Ymax;

    if (laying.solitary_columns) {
        SOLITARY_COLUMNS(nn, XMin, YMin, ZZMin, ny, imin, imax, kmin, depth, amplitude, x0, L, g, dx,
                         dy, dz, expont, zcap, xcap, ycap);
        return;
    }
    for (int j = 1; j <= ny; ++j) {
        const float y = YMin + (float)(j - 1) * dy;
        const float y2 = YMin + ((float)j - 0.5f) * dy;
        for (int i = imin; i <= imax; ++i) {
            visit_lattice("solitary wave");  // a column, laid or empty
            const float c = std::cosh(((float)i * dx - x0) / L);
            const float eta = amplitude / (c * c);
            const float u = u_scale * eta;
            const float H = eta + depth;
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
void SOLITARY_COLUMNS(int& nn, float XMin, float YMin, float ZZMin, int ny, int imin, int imax,
                      int kmin, float depth, float amplitude, float x0, float L, float g, float dx,
                      float dy, float dz, float expont, float zcap, float xcap, float ycap) {
    const int kd = lattice_index((double)depth / dz, "solitary wave", " depth ??");
    const int n = kd - kmin + 1;
    if (n < 1) fm::die("FLUXMAREgen_3D: solitary wave: the depth ends below ZZMin");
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

}  // namespace gen
