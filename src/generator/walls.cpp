// Interior walls across x standing on the floor: plain, with a rectangular
// slot, with a circular hole. Two layers each, the second shifted by half a
// spacing in x, y and z; no neighbour records.
#include <cmath>

#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

namespace {

struct WallExtent {
    float XWall, Zwall, YYMin, YYmax;
};

// The questions common to the three walls; echo_all echoes every answer,
// otherwise only the y extents are echoed.
WallExtent ask_wall(bool echo_all) {
    WallExtent w{};
    say(" Wall position in X coordinates ??");
    say(" X Wall ??");
    ask(w.XWall);
    if (echo_all) echo(w.XWall);
    say(" Wall height ??");
    say(" Zwall ??");
    ask(w.Zwall);
    if (echo_all) echo(w.Zwall);
    say(" Start and end of the wall in Y ??");
    say(" YYMin, YYmax ??");
    ask_echo(w.YYMin, w.YYmax);
    return w;
}

// Lays the two layers column by column (j outer, k inner). open(y, z) says
// whether a point lies outside the wall's opening; bound_second limits the
// second layer to the wall's extents. Returns the bottom index of the last
// column (kbot_last unchanged when there is none).
template <class Open>
void lay_wall(int& nn, const WallExtent& w, float dx, float dy, float dz, float beta_rad,
              float theta_rad, bool bound_second, Open open, int& kbot_last) {
    const int M_start = lattice_index(static_cast<double>(w.YYMin) / dy, "interior wall", " YYMin, YYmax ??");
    const int M_finish = lattice_index(static_cast<double>(w.YYmax) / dy, "interior wall", " YYMin, YYmax ??");
    const int ktop = lattice_index(static_cast<double>(w.Zwall) / dz, "interior wall", " Zwall ??");
    const float tant = std::tan(theta_rad);
    const float tanb = std::tan(beta_rad);
    for (int j = M_start; j <= M_finish; ++j) {
        visit_lattice("interior wall");  // a column, laid or empty
        const float zfloor = tant * static_cast<float>(j) * dy + tanb * w.XWall;
        const int kbot = lattice_index(static_cast<double>(zfloor) / dz, "interior wall", " X Wall ??");
        kbot_last = kbot;
        for (int k = kbot; k <= ktop; ++k) {
            visit_lattice("interior wall");
            const float y = static_cast<float>(j) * dy;
            const float z = static_cast<float>(k) * dz;
            if (open(y, z)) {
                ++nn;
                POS_VELOC(nn, w.XWall, y, z, 0.0f, 0.0f, 0.0f);
            }
            const float y2 = (static_cast<float>(j) + 0.5f) * dy;
            const float z2 = (static_cast<float>(k) + 0.5f) * dz;
            if (open(y2, z2) && (!bound_second || (y2 <= w.YYmax && z2 <= w.Zwall))) {
                ++nn;
                POS_VELOC(nn, w.XWall + 0.5f * dx, y2, z2, 0.0f, 0.0f, 0.0f);
            }
        }
    }
}

}  // namespace

void WALL(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad) {
    const WallExtent w = ask_wall(false);
    const int M_start = lattice_index(static_cast<double>(w.YYMin) / dy, "interior wall", " YYMin, YYmax ??");
    const int M_finish = lattice_index(static_cast<double>(w.YYmax) / dy, "interior wall", " YYMin, YYmax ??");
    const int ktop = lattice_index(static_cast<double>(w.Zwall) / dz, "interior wall", " Zwall ??");
    say(M_finish, M_start, ktop, gobj.wall_kbot_last);
    say("Begining of wall at ", nn + 1);
    const int first = nn + 1;
    lay_wall(
        nn, w, dx, dy, dz, beta_rad, theta_rad, true, [](float, float) { return true; },
        gobj.wall_kbot_last);
    say("End of wall at ", nn);
    warn_no_normals("wall", nn - first + 1);
}

void WALL_SLOT(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad) {
    say("wall slot beginning at", nn);
    const WallExtent w = ask_wall(true);
    float YMin, Ymax, ZMin, Zmax;
    say(" Start and end of slot in Y ??");
    say(" YMin, Ymax ??");
    ask_echo(YMin, Ymax);
    say(" Start and end of slot in Z ??");
    say(" ZMin, Zmax ??");
    ask_echo(ZMin, Zmax);
    const int first = nn + 1;
    int kbot_last = 0;
    // The slot is the closed rectangle: points on its edges are left out.
    auto outside_slot = [&](float y, float z) {
        return z > Zmax || z < ZMin || y < YMin || y > Ymax;
    };
    lay_wall(nn, w, dx, dy, dz, beta_rad, theta_rad, true, outside_slot, kbot_last);
    warn_no_normals("wall", nn - first + 1);
}

void WALL_HOLE(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad) {
    say("wall hole begining at", nn);
    const WallExtent w = ask_wall(true);
    float Ycen, Zcen, Radius;
    say(" Center of the hole: Ycen, Zcen ??");
    ask_echo(Ycen, Zcen);
    say(" Radius");
    ask_echo(Radius);
    const int first = nn + 1;
    int kbot_last = 0;
    // The hole is the open disc: points on the circle are laid.
    auto outside_hole = [&](float y, float z) {
        const float ry = y - Ycen, rz = z - Zcen;
        return std::sqrt(ry * ry + rz * rz) >= Radius;
    };
    lay_wall(nn, w, dx, dy, dz, beta_rad, theta_rad, false, outside_hole, kbot_last);
    warn_no_normals("wall", nn - first + 1);
}

}  // namespace gen
