// Beach domain: a flume whose bed is flat up to x = vlx1 and then rises as
// a plane slope to the end of the tank; walls, objects, wedge and water.
#include <cmath>
#include <cstdio>

#include "../common/constants.h"
#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

namespace {

// Periodicity flags: only y may be periodic.
void read_periodicity() {
    blank();
    say(" Enter Periodicity Information:");
    say(" Add Periodic Lateral boundaries");
    say(" in X, Y, & Z-Directions ? (1=yes)");
    int* f = gc.i_periodicOBs;
    ask(f[1], f[2], f[3]);
    blank();
    say("i_periodicOBs");
    say("X-Direction: ", f[1]);
    say("Y-Direction: ", f[2]);
    say("Z-Direction: ", f[3]);
    if (f[1] == 1 || f[3] == 1) {
        blank();
        say("Periodic Boundaries in X & Z-Directions");
        say("Not yet activated in code");
        blank();
        end_program();
    }
    for (int d = 1; d <= 3; ++d) {
        if (f[d] != 0 && f[d] != 1) {
            blank();
            say("Not a valid Periodic Boundaries Option");
            blank();
            end_program();
        }
    }
}


}  // namespace

void BEACH(float g, float expont, float& dx, float& dy, float& dz) {
    blank();
    say("--- Generating 3-D Beach ---");
    blank();

    ask_domain_and_spacing(dx, dy, dz);
    say(" Length of the flat bed before beach ?? ");
    ask_echo(gobj.vlx1);
    const float vlx2 = gc.vlx - gobj.vlx1;
    say("vlx1 ", gobj.vlx1);
    say("vlx2 ", vlx2);
    say("vlx  ", gc.vlx);
    float beta = 0.0f;
    say(" Slope (deg) of the inclined plane ( beta ) ?? ");
    ask_echo(beta);
    const float beta_rad = beta * fm::pi / 180.0f;

    const int nx = domain_index(gc.vlx, dx, "x");
    const int N1 = domain_index(gobj.vlx1, dx, "x");
    const int ny = domain_index(gc.vly, dy, "y");
    const int nz = domain_index(gc.vlz, dz, "z");

    read_periodicity();
    const bool periodic_y = gc.i_periodicOBs[2] == 1;

    say(" Dimension (pixels)", nx, ny, nz);
    int nn = 0;

    say(" If wavemaker will be added, left wall is not needed");
    ask_echo(gobj.iopt_wavemaker);

    // Fixed walls: the flat part from column 0 to N1, the inclined part
    // from N1 to nx.
    gc.laying_boundary = true;
    BEGIN_BOX_WALLS(nn);
    if (!periodic_y) {
        BOUNDARIES_FRONT(nn, 0, N1, ny, nz, dx, dy, dz, 0.0f, 0.0f);
        BOUNDARIES_BACK(nn, 0, N1, ny, nz, dx, dy, dz, 0.0f, 0.0f);
    }
    if (gobj.iopt_wavemaker != 1) BOUNDARIES_LEFT(nn, 0, N1, ny, nz, dx, dy, dz, 0.0f, 0.0f);
    if (!periodic_y) {
        BOUNDARIES_FRONT(nn, N1, nx, ny, nz, dx, dy, dz, beta_rad, 0.0f);
        BOUNDARIES_BACK(nn, N1, nx, ny, nz, dx, dy, dz, beta_rad, 0.0f);
    }
    BOUNDARIES_RIGHT(nn, N1, nx, ny, nz, dx, dy, dz, beta_rad, 0.0f);
    BOUNDARIES_BOTTOM(nn, 0, N1, ny, nz, dx, dy, dz, 0.0f, 0.0f);
    BOUNDARIES_BOTTOM(nn, N1, nx, ny, nz, dx, dy, dz, beta_rad, 0.0f);
    EXTRA_WALL_LAYERS(nn, N1, nx, ny, nz, dx, dy, dz, beta_rad, 0.0f, gobj.iopt_wavemaker != 1);
    END_BOX_WALLS(nn);

    // Obstacles (fixed boundary).
    OBSTACLES(nn, dx, dy, dz, beta_rad, 0.0f, "beach");

    gc.nbf = nn;
    say("No of B. Fixed Particles", gc.nbf);

    // Paddles: the first answer was given before the walls.
    WAVEMAKERS(nn, dx, dy, dz, beta_rad, 0.0f, nullptr, " Add another wavemaker For beach (1=y)");

    GATES(nn, dx, dy, dz, beta_rad, 0.0f, "beach");

    // Sliding wedge; it cannot share the flume with a paddle.
    gobj.f_tsunami = open_aux("Tsunami_Landslide.txt");
    say(" Add slidingWedge ?");
    ask_echo(gobj.i_wedge);
    fm::put_line(gobj.f_tsunami, gobj.i_wedge);
    if (gobj.i_wedge == 1 && gobj.iopt_wavemaker == 1) {
        close_aux(gobj.f_tsunami, "Tsunami_Landslide.txt");
        say("Cannot have Valmerin Wedge and wavemaker");
        say(" at the same time");
        end_program();
    }
    if (gobj.i_wedge == 1) VALMERINWEDGE_PARTICLES(nn, N1, nx, ny, dx, dy, dz, beta_rad);
    close_aux(gobj.f_tsunami, "Tsunami_Landslide.txt");

    gc.nb = nn;
    gc.laying_boundary = false;
    say("No of B. Particles", gc.nb);

    // Water: blocks over the flat bed and the slope, then a solitary wave.
    // The extents keep what was read last.
    float XXmin = 0.0f, XXmax = 0.0f, YYmin = 0.0f, YYmax = 0.0f, ZZmin = 0.0f, ZZmax = 0.0f;
    int answer = 0;
    const float xwall = static_cast<float>(nx) * dx, ywall = static_cast<float>(ny) * dy,
                ztop = static_cast<float>(nz) * dz;
    say(" Add water in the flat region ?? (1=y)");
    ask_echo(answer);
    if (answer == 1) {
        const int first = nn + 1;
        FILL_PART(nn, XXmin, XXmax, YYmin, YYmax, ZZmin, ZZmax, g, dx, dy, dz, expont, 0.0f, 0.0f);
        warn_water_outside(1, first, nn, xwall, ywall, ztop);
    }
    say(" Add water in the inclined region ?? (1=y)");
    ask_echo(answer);
    if (answer == 1) {
        const int first = nn + 1;
        FILL_PART(nn, XXmin, XXmax, YYmin, YYmax, ZZmin, ZZmax, g, dx, dy, dz, expont, beta_rad,
                  0.0f);
        warn_water_outside(2, first, nn, xwall, ywall, ztop);
    }
    say(" Add a solitary wave ?? (1=y)");
    ask_echo(answer);
    if (answer == 1) WAVE(nn, XXmin, XXmax, YYmin, YYmax, ZZmin, ZZmax, g, dx, dy, dz, expont);

    gc.np = nn;
    say("No of Particles", gc.np);

    CORRECT_P_BOUNDARIES(expont, g, XXmin, XXmax, YYmin, YYmax, ZZmin, ZZmax, dx, dy, dz);
}

}  // namespace gen
