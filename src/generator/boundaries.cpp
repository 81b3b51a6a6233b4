// Particle store and the fixed wall layers of a tank.
//
// Model 2 (dynamic boundary particles): two staggered layers, the second
// half a spacing outside the wall and shifted half a spacing along it.
// Model 1 (repulsive force): one layer; every particle records two pairs of
// in-plane neighbours in columns 3..6 of the neighbour table, ordered so
// that (P3 - P4) x (P5 - P6) points into the tank.
#include <algorithm>
#include <cmath>
#include <string>

#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

void POS_VELOC(int i, float x, float y, float z, float u, float v, float w) {
    if (i < 1) fm::die("FLUXMAREgen_3D: particle number " + std::to_string(i) + " is below 1");
    if (i > capacity.npar)
        capacity_exceeded("Number of particles exceeds npar in common! (particle " +
                          std::to_string(i) + " above the capacity npar = " +
                          std::to_string(capacity.npar) + ")");
    if (gc.i_BC_kind == 1 && gc.laying_boundary && i > capacity.nb_max)
        capacity_exceeded("Number of Boundary particles exceeds nb_max in common! (boundary particle " +
                          std::to_string(i) + " above the capacity nb_max = " +
                          std::to_string(capacity.nb_max) + ")");
    gp.xp[i] = x;
    gp.yp[i] = y;
    gp.zp[i] = z;
    gp.up[i] = u;
    gp.vp[i] = v;
    gp.wp[i] = w;
}

void SET_POINTERS(int n, int c3, int c4, int c5, int c6) {
    if (n < 1) fm::die("FLUXMAREgen_3D: boundary particle number " + std::to_string(n) + " is below 1");
    if (n > capacity.nb_max)
        capacity_exceeded("Number of Boundary particles exceeds nb_max in common! (boundary particle " +
                          std::to_string(n) + " above the capacity nb_max = " +
                          std::to_string(capacity.nb_max) + ")");
    int* row = gb.iBP_Pointer_Info[n];
    row[3] = c3;
    row[4] = c4;
    row[5] = c5;
    row[6] = c6;
}

namespace {

// Floor height of column (i, j) of a part starting at column i0.
float floor_h(int i, int j, int i0, float dx, float dy, float tanb, float tant) {
    return static_cast<float>(i - i0) * dx * tanb + static_cast<float>(j) * dy * tant;
}

// Lattice level of a height (from the floor inclination).
int level(float h, float dz) {
    visit_lattice("wall layers");  // once per column, laid or empty
    return lattice_index(static_cast<double>(h) / dz, "wall layers",
                         gc.i_geometry == 2 ? " Slope (deg) of the inclined plane ( beta ) ?? "
                                            : " Inclination of floor in X ( beta ) in deg ?? ");
}

// Model-1 floor level of x column i from the x slope alone.
int level_x(int i, int i0, float dx, float tanb, float dz) {
    return level(static_cast<float>(i - i0) * dx * tanb, dz);
}

// The fixed walls of the box or the beach being laid on the water's
// lattice (--cubic-walls, dynamic boundaries).
bool cubic_box_walls() { return laying.cubic_walls && gc.i_BC_kind == 2 && laying.in_box; }

void wall_particle(int& nn, float x, float y, float z) {
    // the walls on the water's lattice: a point two walls share (edges,
    // corners, the beach's joint) laid once
    if (cubic_box_walls() && !laying.laid.insert({x, y, z}).second) return;
    ++nn;
    POS_VELOC(nn, x, y, z, 0.0f, 0.0f, 0.0f);
}

// Vertical neighbours of level k in a column kb..nz: {below, above}.
void vertical(int n, int k, int kb, int nz, int& below, int& above) {
    if (k == kb) {
        below = n;
        above = n + 1;
    } else if (k == nz) {
        below = n - 1;
        above = n;
    } else {
        below = n - 1;
        above = n + 1;
    }
}

// Front and back: one layer of columns along x, x column i = i0..nx with
// bottom level kb(i). Stores each particle and its neighbours
// {previous x, next x, below, above}; `front` selects the column order.
template <class Kb>
void model1_xwall(int& nn, int i0, int nx, int nz, float dx, float dz, float y, bool front, Kb kb_of) {
    for (int i = i0; i <= nx; ++i) {
        int kb = kb_of(i);
        int m = nz - kb;
        int kb_next = kb_of(i + 1);
        for (int k = kb; k <= nz; ++k) {
            wall_particle(nn, static_cast<float>(i) * dx, y, static_cast<float>(k) * dz);
            int n = nn;
            int prev = (i == i0) ? n : n - m - 1;
            int next;
            if (i == nx) {
                next = n;
            } else if (k == kb) {
                next = n + m + 1;
            } else {
                next = n + m + 1 - (kb_next != kb ? 1 : 0);
            }
            int below, above;
            vertical(n, k, kb, nz, below, above);
            if (front)
                SET_POINTERS(n, next, prev, below, above);
            else
                SET_POINTERS(n, prev, next, below, above);
        }
    }
}

// Left and right: columns along y, j = 0..jl, bottom level kb(j). `left`
// selects the column order.
template <class Kb>
void model1_ywall(int& nn, int jl, int nz, float dy, float dz, float x, bool left, Kb kb_of) {
    for (int j = 0; j <= jl; ++j) {
        int kb = kb_of(j);
        int m = nz - kb;
        for (int k = kb; k <= nz; ++k) {
            wall_particle(nn, x, static_cast<float>(j) * dy, static_cast<float>(k) * dz);
            int n = nn;
            int prev, next;
            if (j == 0) {
                prev = n;
                next = n + m + 1;
            } else if (j == jl) {
                prev = n - m - 1;
                next = n;
            } else {
                prev = n - m - 1;
                next = n + m + 1;
            }
            int below, above;
            vertical(n, k, kb, nz, below, above);
            if (left)
                SET_POINTERS(n, above, below, prev, next);
            else
                SET_POINTERS(n, below, above, prev, next);
        }
    }
}

int last_y(int ny) { return gc.i_periodicOBs[2] == 1 ? ny - 1 : ny; }

}  // namespace

void BOUNDARIES_FRONT(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                      float beta_rad, float theta_rad) {
    (void)ny;
    say("Front lateral wall (y = y1) starts at ", nn + 1);
    const float tanb = std::tan(beta_rad), tant = std::tan(theta_rad);
    if (gc.i_BC_kind == 2) {
        for (int i = i_start; i <= nx; ++i)
            for (int k = level(floor_h(i, 0, i_start, dx, dy, tanb, tant), dz); k <= nz; ++k)
                wall_particle(nn, static_cast<float>(i) * dx, 0.0f, static_cast<float>(k) * dz);
        for (int i = i_start; i <= nx - 1 && !cubic_box_walls(); ++i)
            for (int k = level(floor_h(i, 0, i_start, dx, dy, tanb, tant), dz); k <= nz; ++k)
                wall_particle(nn, (static_cast<float>(i) + 0.5f) * dx, -0.5f * dy,
                              (static_cast<float>(k) - 0.5f) * dz);
    } else if (gc.i_BC_kind == 1) {
        // On a slope the first column is left to the floor.
        const int i1 = beta_rad > 0.0f ? i_start + 1 : i_start;
        model1_xwall(nn, i1, nx, nz, dx, dz, 0.0f, true,
                     [&](int i) { return level_x(i, i1, dx, tanb, dz); });
    }
}

void BOUNDARIES_BACK(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                     float beta_rad, float theta_rad) {
    say("Back  lateral wall (y = y2) starts at ", nn + 1);
    const float tanb = std::tan(beta_rad), tant = std::tan(theta_rad);
    const float y = static_cast<float>(ny) * dy;
    if (gc.i_BC_kind == 2) {
        for (int i = i_start; i <= nx; ++i)
            for (int k = level(floor_h(i, ny, i_start, dx, dy, tanb, tant), dz); k <= nz; ++k)
                wall_particle(nn, static_cast<float>(i) * dx, y, static_cast<float>(k) * dz);
        const float yb = (static_cast<float>(ny) + 0.5f) * dy;
        for (int i = i_start; i <= nx - 1 && !cubic_box_walls(); ++i)
            for (int k = level(floor_h(i, ny, i_start, dx, dy, tanb, tant), dz); k <= nz; ++k)
                wall_particle(nn, (static_cast<float>(i) + 0.5f) * dx, yb,
                              (static_cast<float>(k) - 0.5f) * dz);
    } else if (gc.i_BC_kind == 1) {
        model1_xwall(nn, i_start, nx, nz, dx, dz, y, false,
                     [&](int i) { return level_x(i, i_start, dx, tanb, dz); });
    }
}

void BOUNDARIES_LEFT(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                     float beta_rad, float theta_rad) {
    (void)nx;
    say("Left  wall (x = x1) starts at ", nn + 1);
    const float tanb = std::tan(beta_rad), tant = std::tan(theta_rad);
    if (gc.i_BC_kind == 2) {
        // Layer A always runs to ny, whatever the y-periodicity.
        const float x = static_cast<float>(i_start) * dx;
        for (int j = 0; j <= ny; ++j)
            for (int k = level(floor_h(i_start, j, i_start, dx, dy, tanb, tant), dz); k <= nz; ++k)
                wall_particle(nn, x, static_cast<float>(j) * dy, static_cast<float>(k) * dz);
        const float xb = (static_cast<float>(i_start) - 0.5f) * dx;
        for (int j = 0; j <= ny - 1 && !cubic_box_walls(); ++j)
            for (int k = level(floor_h(i_start, j, i_start, dx, dy, tanb, tant), dz); k <= nz; ++k)
                wall_particle(nn, xb, (static_cast<float>(j) + 0.5f) * dy,
                              (static_cast<float>(k) - 0.5f) * dz);
    } else if (gc.i_BC_kind == 1) {
        // The model-1 left wall stands at x = 0.
        model1_ywall(nn, last_y(ny), nz, dy, dz, 0.0f, true,
                     [&](int j) { return level(floor_h(0, j, 0, dx, dy, tanb, tant), dz); });
    }
}

void BOUNDARIES_RIGHT(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                      float beta_rad, float theta_rad) {
    say("Right wall (x = x2) starts at ", nn + 1);
    const float tanb = std::tan(beta_rad), tant = std::tan(theta_rad);
    const int jl = last_y(ny);
    const float x = static_cast<float>(nx) * dx;
    if (gc.i_BC_kind == 2) {
        for (int j = 0; j <= jl; ++j)
            for (int k = level(floor_h(nx, j, i_start, dx, dy, tanb, tant), dz); k <= nz; ++k)
                wall_particle(nn, x, static_cast<float>(j) * dy, static_cast<float>(k) * dz);
        const float xb = (static_cast<float>(nx) + 0.5f) * dx;
        for (int j = 0; j <= jl - 1 && !cubic_box_walls(); ++j)
            for (int k = level(floor_h(nx, j, i_start, dx, dy, tanb, tant), dz); k <= nz; ++k)
                wall_particle(nn, xb, (static_cast<float>(j) + 0.5f) * dy,
                              (static_cast<float>(k) - 0.5f) * dz);
    } else if (gc.i_BC_kind == 1) {
        model1_ywall(nn, jl, nz, dy, dz, x, false,
                     [&](int j) { return level(floor_h(nx, j, i_start, dx, dy, tanb, tant), dz); });
    }
}

void BOUNDARIES_BOTTOM(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                       float beta_rad, float theta_rad) {
    (void)nz;
    if (beta_rad > 0.0f)
        say("Inclined Plane boundary starts at ", nn + 1);
    else
        say("Bottom boundary starts at         ", nn + 1);
    const float tanb = std::tan(beta_rad), tant = std::tan(theta_rad);
    const int jl = last_y(ny);
    if (gc.i_BC_kind == 2) {
        // The floor follows the exact height, not its lattice level.
        for (int i = i_start; i <= nx; ++i)
            for (int j = 0; j <= jl; ++j)
                wall_particle(nn, static_cast<float>(i) * dx, static_cast<float>(j) * dy,
                              floor_h(i, j, i_start, dx, dy, tanb, tant));
        for (int i = i_start; i <= nx - 1 && !cubic_box_walls(); ++i)
            for (int j = 0; j <= jl - 1; ++j)
                wall_particle(nn, (static_cast<float>(i) + 0.5f) * dx,
                              (static_cast<float>(j) + 0.5f) * dy,
                              floor_h(i, j, i_start, dx, dy, tanb, tant) - 0.5f * dz);
    } else if (gc.i_BC_kind == 1) {
        int n_start = 0, n_finish = nx;
        if (gc.i_geometry == 2) {
            const int n1 = lattice_index(static_cast<double>(gobj.vlx1) / dx, "bottom", " Length of the flat bed before beach ?? ");
            if (beta_rad > 0.0f) {
                n_start = n1 + 1;
                n_finish = nx;
            } else {
                n_start = 0;
                n_finish = n1;
            }
        }
        say("N_start, N_finish ", n_start, n_finish);
        const int r = jl + 1;
        for (int i = n_start; i <= n_finish; ++i) {
            for (int j = 0; j <= jl; ++j) {
                wall_particle(nn, static_cast<float>(i) * dx, static_cast<float>(j) * dy,
                              floor_h(i, j, n_start, dx, dy, tanb, tant));
                const int n = nn;
                const int prev_x = (i == n_start) ? n : n - r;
                const int next_x = (i == n_start) ? n + r : (i == n_finish ? n : n + r);
                const int prev_y = (j == 0) ? n : n - 1;
                const int next_y = (j == 0) ? n + 1 : (j == jl ? n : n + 1);
                SET_POINTERS(n, prev_x, next_x, prev_y, next_y);
            }
        }
    }
    blank();
}

// The walls of dynamic boundary particles hold only as far as they fill the
// kernel support of the water beside them (Crespo, Gomez-Gesteira &
// Dalrymple 2007): with two layers the support of the first water layer
// reaches past the wall, the water near it misses the push of the missing
// wall particles and settles into the wall until its own compression makes
// up for them. The wall's two staggered layers are the points of a
// body-centred lattice (corners whole, half-spacing offsets) at depths 0 and
// 1/2 spacing outside the tank; the extra layers are the points of the same
// lattice at depths 1, 3/2, ... up to (layers - 1)/2 spacings, on every
// side a wall stands (corners and edges included) and up to the walls' top,
// with the outer column of each vertical edge, and periodic in y the last
// row of the outer layer, that the two layers leave out.
// Depth: the largest distance, in spacings, outside any of the walls; under
// the floor the height below it. Periodic in y, the rows repeat with the
// period (no side walls).
void EXTRA_WALL_LAYERS(int& nn, int N1, int nx, int ny, int nz, float dx, float dy, float dz,
                       float beta_rad, float theta_rad, bool left) {
    const int layers = laying.wall_layers;
    if (gc.i_BC_kind != 2 || (layers <= 2 && !cubic_box_walls())) return;
    say("Extra wall layers start at ", nn + 1);
    const bool periodic_y = gc.i_periodicOBs[2] == 1;
    const float tanb = std::tan(beta_rad), tant = std::tan(theta_rad);
    const bool cubic = cubic_box_walls();
    // largest depth, in half spacings (on the water's lattice the layers
    // stand a whole spacing apart)
    const int m = cubic ? 2 * (layers - 1) : layers - 1;
    // Lattice points in half spacings: all even (corners) or all odd.
    const int i0 = left ? -m : 0, i1 = 2 * nx + m;
    const int j0 = periodic_y ? 0 : -m, j1 = periodic_y ? 2 * ny - 1 : 2 * ny + m;
    // the lowest floor height of the inclined box floor or the beach
    const float x1 = static_cast<float>(nx) * dx, y1 = static_cast<float>(ny) * dy;
    const float zlow = gc.i_geometry == 2 ? 0.0f
                                          : std::min(0.0f, x1 * tanb) + std::min(0.0f, y1 * tant);
    const int k0 = static_cast<int>(std::floor(2.0f * zlow / dz)) - m - 1, k1 = 2 * nz;
    for (int I = i0; I <= i1; ++I)
        for (int J = j0; J <= j1; ++J) {
            if ((I - J) % 2 != 0 || (cubic && I % 2 != 0)) continue;
            visit_lattice("wall layers");
            const float x = 0.5f * static_cast<float>(I) * dx, y = 0.5f * static_cast<float>(J) * dy;
            // the floor height under (x, y): the box's inclinations from
            // column 0, the beach's slope from column N1
            const float xs = x - static_cast<float>(N1) * dx;
            const float zf = gc.i_geometry == 2 ? (xs > 0.0f ? xs * tanb : 0.0f) : x * tanb + y * tant;
            // depths outside the side walls, in half spacings
            float sx = -1.0f, sy = -1.0f;
            if (left) sx = static_cast<float>(-I);
            sx = std::max(sx, static_cast<float>(I - 2 * nx));
            if (!periodic_y) sy = std::max(static_cast<float>(-J), static_cast<float>(J - 2 * ny));
            const float side = std::max(0.0f, std::max(sx, sy));
            // the two layers leave out the outer column of a vertical edge
            // and, periodic in y, the last row of their outer layer (but
            // the left wall's)
            const bool edge = !cubic && ((sx == 1.0f && sy == 1.0f) || (periodic_y && J == 2 * ny - 1 && I != -1));
            for (int K = k0; K <= k1; ++K) {
                if ((K - I) % 2 != 0) continue;
                const float z = 0.5f * static_cast<float>(K) * dz;
                const float below = 2.0f * (zf - z) / dz;  // half spacings under the floor
                const float depth = std::max(side, below);
                if (edge && depth == 1.0f) wall_particle(nn, x, y, z);
                if (depth > 1.5f && depth < static_cast<float>(m) + 0.5f) wall_particle(nn, x, y, z);
            }
        }
}

void BEGIN_BOX_WALLS(int nn) {
    laying.in_box = true;
    laying.box_first = nn + 1;
    laying.laid.clear();
}

void END_BOX_WALLS(int nn) {
    laying.in_box = false;
    laying.box_last = nn;
    laying.laid.clear();
}

}  // namespace gen
