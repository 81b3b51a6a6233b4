// FLUXMAREpost: post-processing of a run in its case directory: the
// ParaView series, gauges, plots, a picture of a snapshot and splash's
// column labels.
#include <cstdio>
#include <string>

#include "../common/output_file.h"
#include "commands.h"

namespace {

// Picks one post-processing command from the first argument and passes the remaining arguments to
// its function in namespace post, whose return value becomes the exit status. The usage text goes
// to stdout with status 0 when help is asked for, and to stderr with status 1 when no command is
// given. An unknown command word also ends with status 1.
const char* const usage =
    "Usage: FLUXMAREpost COMMAND [options]   (run in a case directory)\n"
    "\n"
    "Commands:\n"
    "  vtk      converts the snapshots (IPART, PART_nnnn and EPART; DETPART_nnnn)\n"
    "           to VTK pieces NAME.vtp and the collections PART.pvd, DETPART.pvd\n"
    "           with the times of SCAL, ESCAL and DETSCAL, for ParaView\n"
    "  gauges   computes surface elevations, pressures, the surge front and the\n"
    "           energies of every snapshot into GAUGES_PART.csv (or _DETPART)\n"
    "  plot     draws a gauge table as PNG plots with gnuplot\n"
    "  front    measures the surge front of a dam break in every snapshot into\n"
    "           FRONT.csv, scaled by the water column of IPART\n"
    "  image    draws a side view of a snapshot coloured by speed (PNG)\n"
    "  splash   writes splash's column-label file 'columns'\n"
    "\n"
    "FLUXMAREpost COMMAND --help describes each command and its options.\n";

}  // namespace

int main(int argc, char** argv) {
    fm::program_name() = "FLUXMAREpost";
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 1;
    }
    const std::string cmd = argv[1];
    // With argc == 2 both pointers are equal and args is empty. The argc < 2 test above must come
    // first, or the range would run backwards.
    post::Args args(argv + 2, argv + argc);
    // Only the first word is tested here: in "vtk --help" the option stays in args and is left to
    // cmd_vtk.
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    int rc;
    if (cmd == "vtk") rc = post::cmd_vtk(args);
    else if (cmd == "gauges") rc = post::cmd_gauges(args);
    else if (cmd == "plot") rc = post::cmd_plot(args);
    else if (cmd == "image") rc = post::cmd_image(args);
    else if (cmd == "splash") rc = post::cmd_splash(args);
    else if (cmd == "front") rc = post::cmd_front(args);
    else {
        std::fprintf(stderr, "FLUXMAREpost: unknown command \"%s\" (expected vtk, gauges, plot, front, image or splash)\n",
                     cmd.c_str());
        return 1;
    }
    fm::flush_console();
    return rc;
}
