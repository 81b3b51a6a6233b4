// FLUXMAREpost splash: the column labels of the particle files for splash
// (its ascii reader takes them from a file 'columns' in the directory).
#include <cstdio>

#include "../common/options.h"
#include "../common/output_file.h"
#include "commands.h"

namespace post {

int cmd_splash(const Args& args) {
    fm::OptionSet opts;
    opts.parse(args, "FLUXMAREpost splash",
               "Writes the file 'columns' with the labels of the 12 columns of IPART,\n"
               "PART_nnnn, DETPART_nnnn and EPART, so that splash reads them as ascii\n"
               "data with named positions, velocities, density and mass.\n");
    static const char* const labels[12] = {"x", "y", "z", "vx", "vy", "vz",
                                           "density", "pressure", "particle mass",
                                           "vorticity x", "vorticity y", "vorticity z"};
    fm::OutputFile f("columns", fm::OutputFile::Mode::staged);
    for (const char* l : labels) f.line(l);
    f.close();
    std::printf("columns: the labels of the 12 particle columns for splash\n");
    std::printf("side view of the run, z against x:   splash -x 1 -y 3 PART_*\n");
    std::printf("the same, particles coloured by density:   splash -x 1 -y 3 -r 7 PART_*\n");
    return 0;
}

}  // namespace post
