// Water: free particles, lattice-filled blocks and drops, with hydrostatic
// density from the inverted equation of state, and the density, pressure
// and mass of the boundary particles.
#include <algorithm>
#include <cmath>
#include <string>

#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

namespace {

// Nearest lattice index of a coordinate (quotient formed in double) from
// the answer to `question`.
int nearest(float a, float d, const char* object, const char* question) {
    return lattice_index(static_cast<double>(a) / d, object, question);
}

// Mass of boundary particle i of density rho.
float boundary_mass(int i, float rho, float dx, float dy, float dz) {
    // Boundary model 1 gives a particle the mass of a whole cell. Under any other model it gets
    // half a cell, except in box walls laid cubic. For rho = 1000 and spacings of 0.1 that is 1.0
    // against 0.5.
    if (gc.i_BC_kind == 1) return rho * dx * dy * dz;
    if (laying.cubic_walls && laying.box_first <= i && i <= laying.box_last) return rho * dx * dy * dz;
    return 0.5f * rho * dx * dy * dz;
}

// Appends a fluid particle at rest and gives it its hydrostatic state.
void lay(int& nn, float x, float y, float z, float zsurf, float dx, float dy, float dz,
         float expont, float g) {
    // The count goes up first because particle arrays start at 1. The position must be stored
    // before PRESSURE is called, since that takes the height from gp.zp.
    ++nn;
    POS_VELOC(nn, x, y, z, 0.0f, 0.0f, 0.0f);
    PRESSURE(nn, zsurf, dx, dy, dz, expont, g);
}

}  // namespace

// Appends the water after the nn particles already laid, in one of three ways. Only the block fill
// sets the XX, YY and ZZ bounds and asks for i_correct; the other two force i_correct to 0, so the
// caller does not use the bounds then.
void FLUID_PARTICLES(int& nn, int nx, int ny, int nz, float dx, float dy, float dz, float expont,
                     float g, int& i_correct, float& XXmin, float& XXmax, float& YYmin,
                     float& YYmax, float& ZZmin, float& ZZmax, float beta_rad, float theta_rad) {
    say("Initial conditions");
    say("1) Set of particles without grid");
    say("2) Fill a square shaped region ");
    say("3) Round shaped drop  ");
    say("  Which Initial condition ??");
    int choice = 0;
    ask_echo(choice);
    if (choice == 1) {
        i_correct = 0;
        SET(nn, g, expont, ZZmin, ZZmax, dx, dy, dz);
    } else if (choice == 2) {
        say(" Correct pressure at boundaries ?? (1=y)");
        ask_echo(i_correct);
        int again = 0;
        int block = 0;
        do {
            // Remembered before filling so that the warning covers this block alone. If the block
            // lays nothing, first is nn + 1, the check loop does not run and no warning appears.
            const int first = nn + 1;
            FILL_PART(nn, XXmin, XXmax, YYmin, YYmax, ZZmin, ZZmax, g, dx, dy, dz, expont,
                      beta_rad, theta_rad);
            warn_water_outside(++block, first, nn, static_cast<float>(nx) * dx,
                               static_cast<float>(ny) * dy, static_cast<float>(nz) * dz);
            say("Last Particle", nn);
            say(" Fill a new region ?? (1=y)");
            ask_echo(again);
        } while (again == 1);
    } else if (choice == 3) {
        i_correct = 0;
        DROP(nn, g, dx, dy, dz, expont);
    } else {
        say(choice, " is not a valid I. Condition");
        end_program();
    }
}

// Only counts and reports; the particles stay in the case. A particle exactly on a wall is not
// outside, and z is compared with the top only.
void warn_water_outside(int block, int first, int last, float xwall, float ywall, float ztop) {
    int outside = 0;
    for (int i = first; i <= last; ++i)
        if (gp.xp[i] < 0.0f || gp.xp[i] > xwall || gp.yp[i] < 0.0f || gp.yp[i] > ywall || gp.zp[i] > ztop)
            ++outside;
    if (outside > 0)
        say(" Warning: water block " + std::to_string(block) + " has " + std::to_string(outside) + " of its " +
            std::to_string(last - first + 1) + " particles outside the tank (x 0 to " + fm::fmt_real(xwall) +
            ", y 0 to " + fm::fmt_real(ywall) + ", z up to " + fm::fmt_real(ztop) + ")");
}

// Lays typed particles one at a time, each with its own velocity. The Z bounds are left untouched,
// and a count of zero or less lays nothing.
void SET(int& nn, float g, float expont, float& ZZmin, float& ZZmax, float dx, float dy, float dz) {
    (void)ZZmin;
    (void)ZZmax;
    say(" Number of particles ??");
    int count = 0;
    ask_echo(count);
    for (int k = 1; k <= count; ++k) {
        ++nn;
        float x, y, z, u, v, w;
        say("Position X,Y,Z");
        ask_echo(x, y, z);
        say("Velocity X,Y,Z");
        ask_echo(u, v, w);
        POS_VELOC(nn, x, y, z, u, v, w);
        // Depth zero: reference density, no pressure.
        PRESSURE(nn, gp.zp[nn], dx, dy, dz, expont, g);
    }
}

// Turns the typed box into lattice indices and adjusted bounds, and refuses a block out of reach
// before a particle of it exists. The typed x and z limits are kept in the _initial fields because
// lay_water_block still compares against them.
WaterBlockAnswers ask_water_block(float dx, float dy, float dz, float beta_rad, float theta_rad) {
    WaterBlockAnswers a{};
    ask_cube(a.XXmin, a.XXmax, a.YYmin, a.YYmax, a.ZZmin, a.ZZmax);

    // Indices and counts come from the typed bounds, so they must be formed before the bounds are
    // overwritten below. The + 1 counts both end points. The x loop runs from ixmin to ixmax and
    // not over npx, and the two can differ: 0.04 to 0.96 at dx = 0.1 gives indices 0 to 10, eleven
    // columns, but npx = 10.
    a.ixmax = nearest(a.XXmax, dx, "water block", " XMin, Xmax ??");
    a.ixmin = nearest(a.XXmin, dx, "water block", " XMin, Xmax ??");
    a.npx = nearest(a.XXmax - a.XXmin, dx, "water block", " XMin, Xmax ??") + 1;
    a.npy = nearest(a.YYmax - a.YYmin, dy, "water block", " YMin, Ymax ??") + 1;
    a.npz = nearest(a.ZZmax - a.ZZmin, dz, "water block", " ZMin, Zmax ??") + 1;

    a.XXmin_initial = a.XXmin, a.XXmax_initial = a.XXmax;
    a.ZZmin_initial = a.ZZmin, a.ZZmax_initial = a.ZZmax;
    blank();
    say("XXmin_initial ", a.XXmin_initial);
    say("XXmax_initial ", a.XXmax_initial);
    say("ZZmin_initial ", a.ZZmin_initial);
    say("ZZmax_initial ", a.ZZmax_initial);
    blank();

    // x: the upper bound goes to the lattice; the lower one only when it
    // lies just inside the typed value.
    a.XXmax = static_cast<float>(a.ixmax) * dx;
    const float s = static_cast<float>(a.ixmin) * dx;
    // The window is a thin band about half a spacing above the typed value. With vnorm_mass = 1
    // and dx = 0.1, q is 0.05: a typed 0.0502 has its lattice point at 0.1, within 0.0997 to
    // 0.1002, and becomes 0.1, while a typed 0.03 has its point at 0 and stays 0.03.
    const float q = 0.5f * gc.vnorm_mass * dx;
    a.XXmin = (a.XXmin_initial + 0.99f * q <= s && s <= a.XXmin_initial + q) ? s : a.XXmin_initial;

    const int iymax = nearest(a.YYmax, dy, "water block", " YMin, Ymax ??");
    const int iymin = nearest(a.YYmin, dy, "water block", " YMin, Ymax ??");
    a.YYmin = static_cast<float>(iymin) * dy;
    a.YYmax = static_cast<float>(iymax) * dy;
    // Every row is placed from YYmin, so this shift moves the whole block in y, while npy keeps
    // its earlier value. With dy = 0.1 and a lattice minimum of 0.1, rows start at 0.05, or at 0.0
    // when y is periodic.
    if (gc.i_BC_kind == 1) {
        if (gc.i_periodicOBs[2] == 1) {
            a.YYmin = a.YYmin - dy;
            a.YYmax = a.YYmax - 0.5f * dy;
        } else {
            a.YYmin = a.YYmin - 0.5f * dy;
            a.YYmax = a.YYmax - 0.5f * dy;
        }
    }

    const int izmax = nearest(a.ZZmax, dz, "water block", " ZMin, Zmax ??");
    a.ZZmax = static_cast<float>(izmax) * dz;
    const int izmin = nearest(a.ZZmin, dz, "water block", " ZMin, Zmax ??");
    a.ZZmin = static_cast<float>(izmin) * dz;
    // ZZmax later serves as the water surface from which depth is measured, so the cap also limits
    // the hydrostatic pressure.
    if (a.ZZmax > gc.h_SWL) a.ZZmax = gc.h_SWL;
    // Under model 1 the bottom lies half a spacing under its lattice level: level 1 at dz = 0.1
    // gives 0.05.
    if (gc.i_BC_kind == 1) a.ZZmin = (static_cast<float>(izmin) - 0.5f) * dz;

    say("Recalculated max and min X ", a.XXmax, a.XXmin);
    say("Recalculated max and min Y ", a.YYmax, a.YYmin);
    say("Recalculated max and min Z ", a.ZZmax, a.ZZmin);
    blank();
    say("iopt_wavemaker ", gobj.iopt_wavemaker);
    say("i_paddleType   ", gobj.i_paddleType);
    say("beta", beta_rad);
    blank();
    say(" Npnts x/y/z ", a.npx, a.npy, a.npz);

    // The columns the filler will visit, and the levels of the floor under
    // them (lowest and highest at the block's corners), must be within
    // reach: refused here, before anything of the block is laid.
    const long long columns = std::max(static_cast<long long>(a.ixmax) - a.ixmin + 1, 0LL) * std::max(a.npy, 0);
    reserve_lattice_visits("water block", columns);
    if (columns > 0) {
        // The floor is a plane, so its lowest and highest points over the block lie at corners;
        // testing the four of them covers each column between. The index itself is discarded, as
        // the call is made for its range check.
        const float tanb = std::tan(beta_rad), tant = std::tan(theta_rad);
        for (int cy : {1, a.npy})
            for (int cx : {0, a.ixmax - a.ixmin}) {
                const float zfloor = static_cast<float>(cy) * dy * tant + static_cast<float>(cx) * dx * tanb;
                lattice_index(static_cast<double>(zfloor) / dz, "water block", " ZMin, Zmax ??", true);
            }
    }
    return a;
}

// Walks the block column by column. For each (ix, jy) it finds the floor height, derives the range
// of levels from it, then tests each lattice point and lays the accepted ones at rest. Both
// boundary models share the loop but differ in where a column starts and in how points are
// rejected.
void lay_water_block(int& nn, const WaterBlockAnswers& a, float g, float dx, float dy, float dz, float expont,
                     float beta_rad, float theta_rad) {
    const int ixmin = a.ixmin, ixmax = a.ixmax, npy = a.npy;
    const float XXmin = a.XXmin, XXmax = a.XXmax, YYmin = a.YYmin, YYmax = a.YYmax;
    const float ZZmin = a.ZZmin, ZZmax = a.ZZmax;
    const float XXmin_initial = a.XXmin_initial, XXmax_initial = a.XXmax_initial, ZZmax_initial = a.ZZmax_initial;
    const float tanb = std::tan(beta_rad), tant = std::tan(theta_rad);
    const bool model1 = gc.i_BC_kind == 1, model2 = gc.i_BC_kind == 2;

    // Whether a point may hold water: not behind the paddle, not in the wedge.
    auto free_of_obstacles = [&](float x, float y, float z) {
        if (gobj.iopt_wavemaker == 1) {
            // For paddle type 2 the face leans, so its x depends on z: at z = -flap_length the
            // added term is 0, at z = paddle_SWL it is half the stroke. Water must clear the face
            // by more than half a spacing. This branch returns, so the wedge is tested only when
            // there is no wavemaker.
            float xpad = gobj.X_PaddleCentre;
            if (gobj.i_paddleType == 2)
                xpad = ((z - gobj.paddle_SWL) / (gobj.flap_length + gobj.paddle_SWL) + 1.0f) *
                           0.5f * gobj.stroke +
                       gobj.X_PaddleCentre;
            return !(x <= xpad + 0.5f * dx);
        }
        if (gobj.i_wedge == 1) {
            // The wedge is widened by half a spacing on top and a quarter at the sides, so points
            // just touching it are left out as well.
            const bool inside = z <= gobj.block_top + 0.5f * dz &&
                                y <= gobj.block_yfinish_point + 0.25f * dy &&
                                y >= gobj.block_ystart_point - 0.25f * dy &&
                                x >= gobj.block_xstart_point - 0.25f * dx &&
                                x <= gobj.block_xfinish_point + 0.25f * dx;
            return !inside;
        }
        return true;
    };
    // Model 1 keeps water inside the typed x range and above the floor.
    auto model1_accepts = [&](int jy, float x, float z) {
        // zb is the floor height under x, measured from the first column. The factors scale the
        // limits: a typed x maximum of 2 with dx = 0.1 admits x below 2.03. The comparisons are
        // strict, so with a typed minimum of 0 the column at x = 0 is turned down.
        const float zb = static_cast<float>(jy) * dy * tant +
                         (x - static_cast<float>(ixmin) * dx) * tanb;
        return x < 0.99f * XXmax_initial + 0.5f * dx && x > 0.99f * XXmin_initial &&
               z < 1.01f * ZZmax && z > 1.01f * zb + 0.25f * dz;
    };

    for (int ix = ixmin; ix <= ixmax; ++ix) {
        for (int jy = 1; jy <= npy; ++jy) {
            visit_lattice("water block");  // a column, laid or empty
            const float zfloor = static_cast<float>(jy) * dy * tant +
                                 static_cast<float>(ix - ixmin) * dx * tanb;
            // Kept in gobj and changed only in the first column, where each row with its floor
            // below ZZmin overwrites it. Later columns use the last value stored, and if no row
            // qualifies the former value stands.
            if (ix == ixmin && zfloor < ZZmin) gobj.zref = zfloor;
            float zlow;
            int izlo, izhi;
            if (model1) {
                // Starting from the lower of the two levels can put points under the floor;
                // model1_accepts drops them afterwards.
                zlow = std::min(gobj.zref, zfloor);
                izlo = lattice_index(static_cast<double>(zlow) / dz, "water block", " ZMin, Zmax ??", true);
                izhi = lattice_index(static_cast<double>(ZZmax) / dz, "water block", " ZMin, Zmax ??", true);
                // Adds a level when the top one falls short of the typed maximum. It is only a
                // candidate, since model1_accepts still requires z below 1.01 * ZZmax.
                if (static_cast<float>(izhi) * dz < ZZmax_initial) izhi = izhi + 1;
            } else if (model2) {
                // Starts at the higher of floor and block bottom, so model 2 needs no floor test.
                // Heights count up from zlow, not from a lattice plane: a floor at 0.23 with dz =
                // 0.1 gives 0.23, 0.33 and so on.
                zlow = std::max(zfloor, ZZmin);
                izlo = nearest(zlow, dz, "water block", " ZMin, Zmax ??");
                izhi = nearest(ZZmax, dz, "water block", " ZMin, Zmax ??");
            } else {
                continue;  // no fluid under an unknown boundary model
            }
            for (int iz = izlo; iz <= izhi; ++iz) {
                visit_lattice("water block");
                const float x = static_cast<float>(ix - ixmin) * dx + XXmin;
                const float y = static_cast<float>(jy - 1) * dy + YYmin;
                const float z = static_cast<float>(iz - izlo) * dz + zlow;
                if (!free_of_obstacles(x, y, z)) continue;
                if (model2 || model1_accepts(jy, x, z)) lay(nn, x, y, z, ZZmax, dx, dy, dz, expont, g);
                if (gc.lattice == 2) {
                    // Body-centred point of the same cell.
                    const float x2 = (static_cast<float>(ix - ixmin) + 0.5f) * dx + XXmin;
                    const float y2 = (static_cast<float>(jy - 1) + 0.5f) * dy + YYmin;
                    const float z2 = (static_cast<float>(iz - izlo) + 0.5f) * dz + zlow;
                    // The centre point needs limits of its own because it lies half a cell beyond
                    // the corner and may pass the edge of the block. It is tried even when
                    // model1_accepts turned the corner down, but not when an obstacle did.
                    if (z2 <= 1.01f * ZZmax && x2 <= 1.01f * XXmax && y2 <= 1.01f * YYmax &&
                        (model2 || model1_accepts(jy, x2, z2)))
                        lay(nn, x2, y2, z2, ZZmax, dx, dy, dz, expont, g);
                }
            }
        }
    }
}

// Hands the adjusted bounds back to the caller, where CORRECT_P_BOUNDARIES may use them. Each call
// overwrites them, so after several regions they describe the last one.
void FILL_PART(int& nn, float& XXmin, float& XXmax, float& YYmin, float& YYmax, float& ZZmin,
               float& ZZmax, float g, float dx, float dy, float dz, float expont, float beta_rad,
               float theta_rad) {
    const WaterBlockAnswers a = ask_water_block(dx, dy, dz, beta_rad, theta_rad);
    XXmin = a.XXmin, XXmax = a.XXmax, YYmin = a.YYmin, YYmax = a.YYmax, ZZmin = a.ZZmin, ZZmax = a.ZZmax;
    lay_water_block(nn, a, g, dx, dy, dz, expont, beta_rad, theta_rad);
}

// Scans the lattice box around the sphere and keeps the cells whose centre is no farther than r
// from the drop's centre. All its particles share the typed velocity.
void DROP(int& nn, float g, float dx, float dy, float dz, float expont) {
    float xc, yc, zc, r, ud, vd, wd;
    const char* const kDrop = " Center of the drop: Xcen, Ycen, Zcen ??";
    say(kDrop);
    ask_echo(xc, yc, zc);
    say(" Radius");
    ask_echo(r);
    say(" Velocidad en X, en Y, en Z");
    ask_echo(ud, vd, wd);

    const int ix0 = nearest(xc - r, dx, "drop", kDrop), ix1 = nearest(xc + r, dx, "drop", kDrop);
    const int iy0 = nearest(yc - r, dy, "drop", kDrop), iy1 = nearest(yc + r, dy, "drop", kDrop);
    const int iz0 = nearest(zc - r, dz, "drop", kDrop), iz1 = nearest(zc + r, dz, "drop", kDrop);
    const float zmax = static_cast<float>(iz1) * dz;
    const float zmin = static_cast<float>(iz0) * dz;
    say("Recalculated max and min Z ", zmax, zmin);

    for (int ix = ix0; ix <= ix1; ++ix) {
        for (int iy = iy0; iy <= iy1; ++iy) {
            for (int iz = iz0; iz <= iz1; ++iz) {
                visit_lattice("drop");
                // Cell centres inside the sphere hold water.
                const float cx = (static_cast<float>(ix) + 0.5f) * dx;
                const float cy = (static_cast<float>(iy) + 0.5f) * dy;
                const float cz = (static_cast<float>(iz) + 0.5f) * dz;
                const float ddx = cx - xc, ddy = cy - yc, ddz = cz - zc;
                const float dist = std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz);
                // A centre exactly at distance r is kept. For a drop at 0.5 on each axis with r =
                // 0.2 and spacing 0.1, ix runs from 3 to 7: the cell centre at x = 0.35 can be
                // inside, the one at 0.75 is 0.25 away and is skipped.
                if (dist > r) continue;
                ++nn;
                POS_VELOC(nn, cx, cy, cz, ud, vd, wd);
                PRESSURE(nn, zmax, dx, dy, dz, expont, g);
                // The second lattice point is the far corner of the same cell. It follows from the
                // centre being accepted and has no distance test of its own.
                if (gc.lattice == 2) {
                    ++nn;
                    POS_VELOC(nn, static_cast<float>(ix + 1) * dx, static_cast<float>(iy + 1) * dy,
                              static_cast<float>(iz + 1) * dz, ud, vd, wd);
                    PRESSURE(nn, zmax, dx, dy, dz, expont, g);
                }
            }
        }
    }
}

// Derives density from the depth under zsurf, then pressure from that density, then mass. When
// expont is 1 / gamma the two powers cancel and p is rho0 * g * d. A particle above zsurf has
// negative depth, hence a density below rho0 and a negative pressure. B must not be zero, and 1 +
// rho0 * g * d / B must stay positive for a fractional power.
void PRESSURE(int i, float zsurf, float dx, float dy, float dz, float expont, float g) {
    const float rho0 = gc.rho0, B = gc.B;
    const float d = zsurf - gp.zp[i];
    const float rho = rho0 * std::pow(1.0f + rho0 * g * d / B, expont);
    gp.rhop[i] = rho;
    gp.p[i] = B * (std::pow(rho / rho0, gc.gamma) - 1.0f);
    gp.pm[i] = gc.vnorm_mass * rho * dx * dy * dz;
}

// Gives all boundary particles the reference state, whatever water lies next to them. It uses
// gc.nb, so it can run only once the boundary count is final.
void P_BOUNDARIES(float dx, float dy, float dz) {
    for (int i = 1; i <= gc.nb; ++i) {
        gp.rhop[i] = gc.rho0;
        gp.p[i] = 0.0f;
        gp.pm[i] = boundary_mass(i, gc.rho0, dx, dy, dz);
    }
}

// Boundary particles within the block's bounds, limits included, get the hydrostatic density for
// their depth under ZZmax. The rest keep rho0, for which the pressure formula gives B * (1 - 1) =
// 0. The mass uses the corrected density, so it must come after it.
void CORRECT_P_BOUNDARIES(float expont, float g, float XXmin, float XXmax, float YYmin,
                          float YYmax, float ZZmin, float ZZmax, float dx, float dy, float dz) {
    const float rho0 = gc.rho0, B = gc.B;
    for (int i = 1; i <= gc.nb; ++i) {
        const float x = gp.xp[i], y = gp.yp[i], z = gp.zp[i];
        float rho = rho0;
        if (XXmin <= x && x <= XXmax && YYmin <= y && y <= YYmax && ZZmin <= z && z <= ZZmax)
            rho = rho0 * std::pow(1.0f + rho0 * g * (ZZmax - z) / B, expont);
        gp.rhop[i] = rho;
        gp.p[i] = B * (std::pow(rho / rho0, gc.gamma) - 1.0f);
        gp.pm[i] = boundary_mass(i, rho, dx, dy, dz);
    }
}

}  // namespace gen
