// FLUXMAREgen_3D: interactive case generator.
#include "../common/options.h"
#include "../common/output_file.h"
#include "gen_routines.h"
#include "gen_state.h"

namespace {

// Printed text only: the two capacities are typed in by hand here and again in the --max-particles
// text, so a change of the defaults must be made in both. A replayed answer file is read in order,
// so an added question would shift the answers after it.
const char* const summary =
    "Builds a case in the current directory from the answers of a dialogue\n"
    "read on standard input (a file of answers can be replayed:\n"
    "FLUXMAREgen_3D < answers), writing INDAT, IPART, the object files and\n"
    "the build file FLUXMARE.mak. Without options it asks, writes and prints\n"
    "exactly as it always has, and refuses a case the solver cannot run at\n"
    "its default capacities (299999 particles, 19999 boundary particles).\n";

// One N serves two limits. POS_VELOC checks every particle against npar, while nb_max is checked
// only for repulsive walls (boundary kind 1) and in SET_POINTERS.
fm::IntOption max_particles_option{
    "--max-particles", "N", 1, gen::max_particles_limit,
    "lift the capacities of 299999 particles and 19999 boundary particles to N particles and N boundary "
    "particles. The case records the capacity in its SETTINGS file (max_particles = N), "
    "so the solver accepts it without being told again."};

// The first two layers come from the BOUNDARIES_ routines and EXTRA_WALL_LAYERS adds the rest, so
// N = 2 adds nothing. N = 5 reaches 4 half spacings, that is 2 dx, outside the tank.
fm::IntOption wall_layers_option{
    "--wall-layers", "N", 2, 12,
    "with dynamic boundary particles (boundary kind 2), lay the fixed walls of the box and the beach "
    "N staggered layers thick, half a spacing apart (the default 2). The walls hold the water best "
    "when they fill the kernel support 2h of the first water layer, one spacing inside: N >= "
    "2 (2h/dx - 1) + 1, i.e. 5 at h = 0.92 sqrt(3) dx. Other walls, obstacles and paddles keep "
    "their layers."};

// Combines with --wall-layers: N = 3 gives 2 (3 - 1) = 4 half spacings, the same 2 dx depth as
// five staggered layers. With N left at 2, EXTRA_WALL_LAYERS still adds one layer, a whole spacing
// out.
fm::FlagOption cubic_walls_option{
    "--cubic-walls",
    "with dynamic boundary particles, lay the fixed walls of the box and the beach on the water's own "
    "lattice, a whole spacing apart, each particle with the water's mass, instead of the staggered "
    "layers half a spacing apart with half of it (--wall-layers N: N such layers; 3 fill the support "
    "of the first water layer at h = 0.92 sqrt(3) dx). The wall's particles then fill the space up to "
    "half a spacing beyond the innermost layer, where the water's own volume begins, as the mirrored "
    "wall density (SETTINGS wall_density = mirrored) assumes; the staggered layers fill it only to a "
    "quarter spacing."};

fm::FlagOption solitary_columns_option{
    "--solitary-columns",
    "lay the solitary wave with as many particles in every column as the still depth holds, spaced "
    "evenly up to the wave's surface (the mass of each particle its volume of water), so that the "
    "laid wave has the sech^2 shape and the mass of the wave at any resolution, moving with the "
    "depth-uniform speed of a wave of permanent form, u = c eta/(d + eta), c = sqrt(g (d + A)), "
    "and the vertical speed continuity gives it. Without it the columns hold the lattice levels "
    "below the surface and move at sqrt(g/d) eta."};

// For d = 1 and A = 0.3 the dialogue's length is sqrt(2.5) = 1.58 and this one sqrt(4.44) = 2.11,
// the ratio of 3/4 named in the text.
fm::FlagOption solitary_boussinesq_option{
    "--solitary-boussinesq",
    "lay the solitary wave with the length of the solitary wave of Boussinesq (1872) and Korteweg & "
    "de Vries (1895), eta = A sech^2((x - x0)/L) with L = sqrt(4 d^3/(3 A)), instead of the dialogue's "
    "L = sqrt(0.75 d^3/A): a hump 3/4 as long as the wave of its height is no wave of permanent form "
    "(by the Korteweg-de Vries equation it sheds a trailing tail and ends as a solitary wave of 0.80 A)."};

}  // namespace

int main(int argc, char** argv) {
    fm::program_name() = "FLUXMAREgen_3D";  // prefix of file and console write errors
    fm::program_options().parse(argc, argv, "FLUXMAREgen_3D", summary);
    // Has to come before the dialogue, because POS_VELOC tests the capacity as each particle is
    // laid.
    if (max_particles_option.given()) gen::lift_capacity(max_particles_option.value());
    // Copied only when given, so the default already held in laying stands otherwise.
    if (wall_layers_option.given()) gen::laying.wall_layers = static_cast<int>(wall_layers_option.value());
    gen::laying.cubic_walls = cubic_walls_option.value();
    gen::laying.solitary_columns = solitary_columns_option.value();
    gen::laying.solitary_boussinesq = solitary_boussinesq_option.value();
    gen::FLUXMAREGEN_3D();
    return 0;
}
