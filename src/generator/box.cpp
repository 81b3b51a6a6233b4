// Box domain: a rectangular tank of five fixed walls on the lattice, with
// optional interior walls, obstacles, paddles and gates, then the water.
#include <cmath>
#include <cstdio>
#include <string>

#include "../common/constants.h"
#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

// One running count, nn, is handed by reference to each laying step, so the order of the calls
// fixes the particle numbering: 1 to nbf are fixed walls and obstacles, nbf + 1 to nb are paddles
// and gates, and nb + 1 to np are water. Moving a step to another place changes which range its
// particles fall in.
void BOX(float g, float expont, float& dx, float& dy, float& dz) {
    blank();
    say("--- Generating 3-D Box ---");
    blank();

    ask_domain_and_spacing(dx, dy, dz);
    float beta = 0.0f, theta = 0.0f;
    say(" Inclination of floor in X ( beta ) in deg ?? ");
    ask_echo(beta);
    const float beta_rad = beta * fm::pi / 180.0f;
    say(" Inclination of floor in Y ( theta ) in deg ?? ");
    ask_echo(theta);
    const float theta_rad = theta * fm::pi / 180.0f;

    const int nx = domain_index(gc.vlx, dx, "x");
    const int ny = domain_index(gc.vly, dy, "y");
    const int nz = domain_index(gc.vlz, dz, "z");
    say(" Dimension (pixels)", nx, ny, nz);

    // Fixed walls.
    int nn = 0;
    // Stays set through walls, obstacles, paddles and gates, and is cleared just before the water,
    // so every boundary particle is laid under it.
    gc.laying_boundary = true;
    BEGIN_BOX_WALLS(nn);
    BOUNDARIES_FRONT(nn, 0, nx, ny, nz, dx, dy, dz, beta_rad, theta_rad);
    BOUNDARIES_BACK(nn, 0, nx, ny, nz, dx, dy, dz, beta_rad, theta_rad);
    BOUNDARIES_LEFT(nn, 0, nx, ny, nz, dx, dy, dz, beta_rad, theta_rad);
    BOUNDARIES_RIGHT(nn, 0, nx, ny, nz, dx, dy, dz, beta_rad, theta_rad);
    BOUNDARIES_BOTTOM(nn, 0, nx, ny, nz, dx, dy, dz, beta_rad, theta_rad);
    // Called before END_BOX_WALLS so that the extra layers still belong to the stretch of box
    // walls opened by BEGIN_BOX_WALLS.
    EXTRA_WALL_LAYERS(nn, 0, nx, ny, nz, dx, dy, dz, beta_rad, theta_rad, true);
    END_BOX_WALLS(nn);

    // Interior walls: plain, slotted, holed.
    int answer = 0;
    say(" Add wall inside the box (1=y)");
    ask_echo(answer);
    while (answer == 1) {
        WALL(nn, dx, dy, dz, beta_rad, theta_rad);
        say(" Add another wall inside the box (1=y)");
        ask_echo(answer);
    }
    say(" Add wall with slot inside the box (1=y)");
    ask_echo(answer);
    while (answer == 1) {
        say(" Just in Y direction");
        WALL_SLOT(nn, dx, dy, dz, beta_rad, theta_rad);
        say(" Add new wall with slot inside the box (1=y)");
        ask_echo(answer);
    }
    say(" Add wall with round hole inside the box (1=y)");
    ask_echo(answer);
    while (answer == 1) {
        say(" Just in Y direction");
        WALL_HOLE(nn, dx, dy, dz, beta_rad, theta_rad);
        say("Add new wall with round slot inside the box (1=y)");
        ask_echo(answer);
    }

    // Obstacles close the fixed boundary.
    OBSTACLES(nn, dx, dy, dz, beta_rad, theta_rad, "box");

    // Must be taken before the first paddle: whatever is appended later counts as boundary but not
    // as fixed.
    gc.nbf = nn;
    say("No of B. Fixed Particles", gc.nbf);

    // Paddles: the file and iopt_wavemaker keep the first answer.
    WAVEMAKERS(nn, dx, dy, dz, beta_rad, theta_rad, " Add wavemaker inside the box (1=y)",
               " Add another wavemaker inside the box (1=y)");

    GATES(nn, dx, dy, dz, beta_rad, theta_rad, "box");

    // The box never holds a sliding wedge; the solver reads the flag anyway.
    gobj.f_tsunami = open_aux("Tsunami_Landslide.txt");
    // lay_water_block also tests this flag, so it has to be zero before FLUID_PARTICLES runs;
    // otherwise water would be cut out around wedge coordinates.
    gobj.i_wedge = 0;
    fm::put_line(gobj.f_tsunami, gobj.i_wedge);
    close_aux(gobj.f_tsunami, "Tsunami_Landslide.txt");

    // Closes the boundary range. Both pressure routines below loop from 1 to gc.nb, so no water
    // may be appended before this line.
    gc.nb = nn;
    gc.laying_boundary = false;
    say("No of B. Particles", gc.nb);

    // FLUID_PARTICLES fills these in. The bounds get values only when a block of water is filled,
    // which is also the only choice that can turn i_correct to 1.
    int i_correct = 0;
    float XXmin = 0.0f, XXmax = 0.0f, YYmin = 0.0f, YYmax = 0.0f, ZZmin = 0.0f, ZZmax = 0.0f;
    FLUID_PARTICLES(nn, nx, ny, nz, dx, dy, dz, expont, g, i_correct, XXmin, XXmax, YYmin, YYmax,
                    ZZmin, ZZmax, beta_rad, theta_rad);

    gc.np = nn;
    say("No of Particles", gc.np);

    if (i_correct == 1)
        CORRECT_P_BOUNDARIES(expont, g, XXmin, XXmax, YYmin, YYmax, ZZmin, ZZmax, dx, dy, dz);
    else
        P_BOUNDARIES(dx, dy, dz);

    say("End");
}

}  // namespace gen
