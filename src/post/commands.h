// The commands of FLUXMAREpost, each run in a case directory.
#pragma once

#include <string>
#include <vector>

namespace post {

// Arguments after the command word.
using Args = std::vector<std::string>;

int cmd_vtk(const Args& args);
int cmd_gauges(const Args& args);
int cmd_plot(const Args& args);
int cmd_image(const Args& args);
int cmd_splash(const Args& args);
int cmd_front(const Args& args);

// The water column of a dam break in IPART: its face at the wall, width a,
// breadth across the flume, height, and the density that gives its volume.
struct Column {
    double dx, x_wall, a, width, height, rho;
};
Column initial_column();

// The surge front of every snapshot (IPART, PART_nnnn, EPART): time, T =
// t sqrt(g H) / a, Z from the water's depth (at least depth * a counting,
// fm::surge_front), Z_far from the farthest water particle's face.
struct FrontRow {
    double t, T, Z, Z_far;
};
std::vector<FrontRow> front_series(const Column& col, double depth);

// Loads the post-processing keys of the case's SETTINGS file; keys that
// only the solver reads are passed over. False when there is no file.
bool load_settings();

}  // namespace post
