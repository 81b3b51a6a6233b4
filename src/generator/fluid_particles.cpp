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

// Mass of a boundary particle of density rho.
float boundary_mass(float rho, float dx, float dy, float dz) {
    if (gc.i_BC_kind == 1) return rho * dx * dy * dz;
    return 0.5f * rho * dx * dy * dz;
}

// Appends a fluid particle at rest and gives it its hydrostatic state.
void lay(int& nn, float x, float y, float z, float zsurf, float dx, float dy, float dz,
         float expont, float g) {
    ++nn;
    POS_VELOC(nn, x, y, z, 0.0f, 0.0f, 0.0f);
    PRESSURE(nn, zsurf, dx, dy, dz, expont, g);
}

}  // namespace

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

void FILL_PART(int& nn, float& XXmin, float& XXmax, float& YYmin, float& YYmax, float& ZZmin,
               float& ZZmax, float g, float dx, float dy, float dz, float expont, float beta_rad,
               float theta_rad) {
    say(" Cube containing particles");
    say(" XMin, Xmax ??");
    ask_echo(XXmin, XXmax);
    say(" YMin, Ymax ??");
    ask_echo(YYmin, YYmax);
    say(" ZMin, Zmax ??");
    ask_echo(ZZmin, ZZmax);

    const int ixmax = nearest(XXmax, dx, "water block", " XMin, Xmax ??");
    const int ixmin = nearest(XXmin, dx, "water block", " XMin, Xmax ??");
    const int npx = nearest(XXmax - XXmin, dx, "water block", " XMin, Xmax ??") + 1;
    const int npy = nearest(YYmax - YYmin, dy, "water block", " YMin, Ymax ??") + 1;
    const int npz = nearest(ZZmax - ZZmin, dz, "water block", " ZMin, Zmax ??") + 1;

    const float XXmin_initial = XXmin, XXmax_initial = XXmax;
    const float ZZmin_initial = ZZmin, ZZmax_initial = ZZmax;
    blank();
    say("XXmin_initial ", XXmin_initial);
    say("XXmax_initial ", XXmax_initial);
    say("ZZmin_initial ", ZZmin_initial);
    say("ZZmax_initial ", ZZmax_initial);
    blank();

    // x: the upper bound goes to the lattice; the lower one only when it
    // lies just inside the typed value.
    XXmax = static_cast<float>(ixmax) * dx;
    const float s = static_cast<float>(ixmin) * dx;
    const float q = 0.5f * gc.vnorm_mass * dx;
    XXmin = (XXmin_initial + 0.99f * q <= s && s <= XXmin_initial + q) ? s : XXmin_initial;

    const int iymax = nearest(YYmax, dy, "water block", " YMin, Ymax ??");
    const int iymin = nearest(YYmin, dy, "water block", " YMin, Ymax ??");
    YYmin = static_cast<float>(iymin) * dy;
    YYmax = static_cast<float>(iymax) * dy;
    if (gc.i_BC_kind == 1) {
        if (gc.i_periodicOBs[2] == 1) {
            YYmin = YYmin - dy;
            YYmax = YYmax - 0.5f * dy;
        } else {
            YYmin = YYmin - 0.5f * dy;
            YYmax = YYmax - 0.5f * dy;
        }
    }

    const int izmax = nearest(ZZmax, dz, "water block", " ZMin, Zmax ??");
    ZZmax = static_cast<float>(izmax) * dz;
    const int izmin = nearest(ZZmin, dz, "water block", " ZMin, Zmax ??");
    ZZmin = static_cast<float>(izmin) * dz;
    if (ZZmax > gc.h_SWL) ZZmax = gc.h_SWL;
    if (gc.i_BC_kind == 1) ZZmin = (static_cast<float>(izmin) - 0.5f) * dz;

    say("Recalculated max and min X ", XXmax, XXmin);
    say("Recalculated max and min Y ", YYmax, YYmin);
    say("Recalculated max and min Z ", ZZmax, ZZmin);
    blank();
    say("iopt_wavemaker ", gobj.iopt_wavemaker);
    say("i_paddleType   ", gobj.i_paddleType);
    say("beta", beta_rad);
    blank();
    say(" Npnts x/y/z ", npx, npy, npz);

    const float tanb = std::tan(beta_rad), tant = std::tan(theta_rad);
    const bool model1 = gc.i_BC_kind == 1, model2 = gc.i_BC_kind == 2;

    // Whether a point may hold water: not behind the paddle, not in the wedge.
    auto free_of_obstacles = [&](float x, float y, float z) {
        if (gobj.iopt_wavemaker == 1) {
            float xpad = gobj.X_PaddleCentre;
            if (gobj.i_paddleType == 2)
                xpad = ((z - gobj.paddle_SWL) / (gobj.flap_length + gobj.paddle_SWL) + 1.0f) *
                           0.5f * gobj.stroke +
                       gobj.X_PaddleCentre;
            return !(x <= xpad + 0.5f * dx);
        }
        if (gobj.i_wedge == 1) {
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
            if (ix == ixmin && zfloor < ZZmin) gobj.zref = zfloor;
            float zlow;
            int izlo, izhi;
            if (model1) {
                zlow = std::min(gobj.zref, zfloor);
                izlo = lattice_index(static_cast<double>(zlow) / dz, "water block", " ZMin, Zmax ??", true);
                izhi = lattice_index(static_cast<double>(ZZmax) / dz, "water block", " ZMin, Zmax ??", true);
                if (static_cast<float>(izhi) * dz < ZZmax_initial) izhi = izhi + 1;
            } else if (model2) {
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
                    if (z2 <= 1.01f * ZZmax && x2 <= 1.01f * XXmax && y2 <= 1.01f * YYmax &&
                        (model2 || model1_accepts(jy, x2, z2)))
                        lay(nn, x2, y2, z2, ZZmax, dx, dy, dz, expont, g);
                }
            }
        }
    }
}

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
                if (dist > r) continue;
                ++nn;
                POS_VELOC(nn, cx, cy, cz, ud, vd, wd);
                PRESSURE(nn, zmax, dx, dy, dz, expont, g);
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

void PRESSURE(int i, float zsurf, float dx, float dy, float dz, float expont, float g) {
    const float rho0 = gc.rho0, B = gc.B;
    const float d = zsurf - gp.zp[i];
    const float rho = rho0 * std::pow(1.0f + rho0 * g * d / B, expont);
    gp.rhop[i] = rho;
    gp.p[i] = B * (std::pow(rho / rho0, gc.gamma) - 1.0f);
    gp.pm[i] = gc.vnorm_mass * rho * dx * dy * dz;
}

void P_BOUNDARIES(float dx, float dy, float dz) {
    for (int i = 1; i <= gc.nb; ++i) {
        gp.rhop[i] = gc.rho0;
        gp.p[i] = 0.0f;
        gp.pm[i] = boundary_mass(gc.rho0, dx, dy, dz);
    }
}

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
        gp.pm[i] = boundary_mass(rho, dx, dy, dz);
    }
}

}  // namespace gen
