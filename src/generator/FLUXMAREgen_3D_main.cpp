// FLUXMAREgen_3D: interactive case generator.
#include "../common/options.h"
#include "../common/output_file.h"
#include "gen_routines.h"

namespace {

const char* const summary =
    "Builds a case in the current directory from the answers of a dialogue\n"
    "read on standard input (a file of answers can be replayed:\n"
    "FLUXMAREgen_3D < answers), writing INDAT, IPART, the object files and\n"
    "the build file FLUXMARE.mak. Without options it asks, writes and prints\n"
    "exactly as it always has.\n";

}  // namespace

int main(int argc, char** argv) {
    fm::program_options().parse(argc, argv, "FLUXMAREgen_3D", summary);
    fm::program_name() = "FLUXMAREgen_3D";
    gen::FLUXMAREGEN_3D();
    return 0;
}
