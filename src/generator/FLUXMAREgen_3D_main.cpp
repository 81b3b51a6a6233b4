// FLUXMAREgen_3D: interactive case generator.
#include "../common/options.h"
#include "../common/output_file.h"
#include "gen_routines.h"
#include "gen_state.h"

namespace {

const char* const summary =
    "Builds a case in the current directory from the answers of a dialogue\n"
    "read on standard input (a file of answers can be replayed:\n"
    "FLUXMAREgen_3D < answers), writing INDAT, IPART, the object files and\n"
    "the build file FLUXMARE.mak. Without options it asks, writes and prints\n"
    "exactly as it always has, and refuses a case the solver cannot run at\n"
    "its default capacities (299999 particles, 19999 boundary particles).\n";

fm::IntOption max_particles_option{
    "--max-particles", "N", 1, gen::max_particles_limit,
    "lift the capacities to N particles and N boundary particles (the default is 300000 particles and, "
    "under the repulsive-force model, 20000 boundary rows, for cases of fewer than 300000 particles and "
    "20000 boundary particles). The case records the capacity in its SETTINGS file (max_particles = N), "
    "so the solver accepts it without being told again."};

}  // namespace

int main(int argc, char** argv) {
    fm::program_name() = "FLUXMAREgen_3D";  // prefix of file and console write errors
    fm::program_options().parse(argc, argv, "FLUXMAREgen_3D", summary);
    if (max_particles_option.given()) gen::lift_capacity(max_particles_option.value());
    gen::FLUXMAREGEN_3D();
    return 0;
}
