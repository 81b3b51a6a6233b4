// Placeholder: container box, grid box, grid dimensions and neighbour-cell
// offsets, computed at case loading.
#pragma once

#include "../common/freeformat.h"

namespace sol {

inline void grid_setup_3D() { fm::die("FLUXMARE_3D: grid set-up is not built yet"); }

}  // namespace sol
