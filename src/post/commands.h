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

// Loads the post-processing keys of the case's SETTINGS file; keys that
// only the solver reads are passed over. False when there is no file.
bool load_settings();

}  // namespace post
