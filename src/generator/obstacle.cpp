// Obstacle: a block of boundary particles standing on the floor, solid or
// hollow, on a lattice n_density times finer than the domain's, its faces
// leaning in x. One block per obstacle in the file "obstacle".
#include <algorithm>
#include <cmath>
#include <string>

#include "../common/constants.h"
#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

ObstacleAnswers ask_obstacle(float dx, float dy, float dz) {
    ObstacleAnswers a{};
    say(" Which kind of obstacle");
    say(" (1) Solid ");
    say(" (2) With Solid Walls");
    ask_echo(a.i_obstacleKind);
    say(" Density of points");
    ask_echo(a.n_density);
    // A density of 0 divides the spacings by zero; a negative one gives
    // finite (reversed) steps and is laid as asked.
    if (a.n_density == 0)
        fm::die("FLUXMAREgen_3D: answer to \" Density of points\" is 0: expected a nonzero "
                "integer (the obstacle lattice is that many times finer)");
    a.ddx = dx / static_cast<float>(a.n_density);
    a.ddy = dy / static_cast<float>(a.n_density);
    a.ddz = dz / static_cast<float>(a.n_density);
    ask_cube(a.XMin, a.Xmax, a.YMin, a.Ymax, a.ZMin, a.Zmax);
    say(" slope in X direction??");
    ask_echo(a.obstacle_slope);
    a.obstacle_slope = a.obstacle_slope * fm::pi / 180.0f;

    // Each layer k is shifted by (k - kmin)*cot*ddx: the block leans toward
    // +x for angles below 90 degrees.
    a.cot = a.obstacle_slope == fm::pi / 2.0f ? 0.0f : 1.0f / std::tan(a.obstacle_slope);
    // A lean of 0 lays the faces flat: the shift is infinite and the
    // positions would not be numbers.
    if (!std::isfinite(a.cot))
        fm::die("FLUXMAREgen_3D: answer to \" slope in X direction??\" gives faces lying flat: "
                "expected a lean between 0 and 180 degrees (90 for upright faces)");
    a.xlimit = a.cot == 0.0f
                   ? 1.01f * a.Xmax
                   : 1.01f * (static_cast<float>(lattice_index(static_cast<double>(a.Zmax) / a.ddz,
                                                               "obstacle", " ZMin, Zmax ??")) *
                                  a.ddx * a.cot +
                              a.Xmax);
    a.npx = lattice_index(static_cast<double>(a.Xmax - a.XMin) / a.ddx, "obstacle", " XMin, Xmax ??") + 1;
    a.npy = lattice_index(static_cast<double>(a.Ymax - a.YMin) / a.ddy, "obstacle", " YMin, Ymax ??") + 1;
    a.npz = lattice_index(static_cast<double>(a.Zmax - a.ZMin) / a.ddz, "obstacle", " ZMin, Zmax ??") + 1;
    a.imin = lattice_index(static_cast<double>(a.XMin) / a.ddx, "obstacle", " XMin, Xmax ??");
    a.imax = lattice_index(static_cast<double>(a.Xmax) / a.ddx, "obstacle", " XMin, Xmax ??");
    a.ibeach = lattice_index(static_cast<double>(gobj.vlx1) / a.ddx, "obstacle", " Density of points");
    a.kmax = lattice_index(static_cast<double>(a.Zmax) / a.ddz, "obstacle", " ZMin, Zmax ??");
    return a;
}

float lay_obstacle(int& nn, const ObstacleAnswers& a, float beta_rad, float theta_rad) {
    say("Npnts x/y/z", a.npx, a.npy, a.npz);
    say("Beginning of obstacle at ", nn + 1);
    const int first = nn + 1;
    const float ddx = a.ddx, ddy = a.ddy, ddz = a.ddz, cot = a.cot;
    const float XMin = a.XMin, Ymax = a.Ymax, YMin = a.YMin, ZMin = a.ZMin, Zmax = a.Zmax;
    const int imin = a.imin, imax = a.imax, ibeach = a.ibeach, npy = a.npy, kmax = a.kmax;
    const float tant = std::tan(theta_rad);
    const float tanb = std::tan(beta_rad);
    float zbase = ZMin;
    for (int i = imin; i <= imax; ++i) {
        for (int j = 1; j <= npy; ++j) {
            visit_lattice("obstacle");  // a column, laid or empty
            const float zfloor = tant * static_cast<float>(j) * ddy +
                                 tanb * static_cast<float>(i - ibeach) * ddx;
            zbase = std::max(ZMin, zfloor);
            const int kmin = lattice_index(static_cast<double>(zbase) / ddz, "obstacle", " ZMin, Zmax ??");
            for (int k = kmin; k <= kmax; ++k) {
                visit_lattice("obstacle");
                const float shift = static_cast<float>(k - kmin) * cot * ddx;
                const float x = XMin + static_cast<float>(i - imin) * ddx + shift;
                const float y = YMin + static_cast<float>(j - 1) * ddy;
                const float z = zbase + static_cast<float>(k - kmin) * ddz;
                if (a.i_obstacleKind == 1) {
                    ++nn;
                    POS_VELOC(nn, x, y, z, 0.0f, 0.0f, 0.0f);
                    // Companion: half a fine step lower in x and z, higher in y.
                    const float x2 = XMin + (static_cast<float>(i - imin) - 0.5f) * ddx + shift;
                    const float y2 = YMin + (static_cast<float>(j) - 0.5f) * ddy;
                    const float z2 = zbase + (static_cast<float>(k - kmin) - 0.5f) * ddz;
                    if (z2 <= 1.01f * Zmax && x2 <= a.xlimit && y2 <= 1.01f * Ymax) {
                        ++nn;
                        POS_VELOC(nn, x2, y2, z2, 0.0f, 0.0f, 0.0f);
                    }
                } else if (a.i_obstacleKind == 2) {
                    // Faces only: top, the two across y, the two across x.
                    if (k == kmax || j == npy || j == 1 || i == imin || i == imax) {
                        ++nn;
                        POS_VELOC(nn, x, y, z, 0.0f, 0.0f, 0.0f);
                    }
                } else {
                    say(" Not a valid option");
                    end_program();
                }
            }
        }
    }
    say("End of obstacle at ", nn);
    warn_no_normals("obstacle", nn - first + 1);
    return zbase;
}

void write_obstacle_block(std::FILE* f, const ObstacleAnswers& a, int answer, float zbase) {
    put_aux_lines(f, "obstacle", answer, a.XMin, a.Xmax, a.YMin, a.Ymax, zbase, a.Zmax, a.obstacle_slope);
}

void OBSTACLE(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad, int answer) {
    const ObstacleAnswers a = ask_obstacle(dx, dy, dz);
    const float zbase = lay_obstacle(nn, a, beta_rad, theta_rad);
    write_obstacle_block(object_file(gobj.f_obstacle, "obstacle"), a, answer, zbase);
}

// The domain builder's obstacle protocol: the first answer heads the file,
// each further obstacle is offered again ("box" or "beach").
void OBSTACLES(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad,
               const char* domain) {
    gobj.f_obstacle = open_aux("obstacle");
    int answer = 0;
    say(std::string(" Add obstacle inside the ") + domain + " (1=y)");
    ask_echo(answer);
    fm::put_line(gobj.f_obstacle, answer);
    while (answer == 1) {
        OBSTACLE(nn, dx, dy, dz, beta_rad, theta_rad, answer);
        say(std::string(" Add another obstacle inside the ") + domain + " (1=y)");
        ask_echo(answer);
    }
    close_aux(gobj.f_obstacle, "obstacle");
}

}  // namespace gen
