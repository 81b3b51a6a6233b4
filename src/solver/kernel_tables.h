// Placeholder: kernel constants of the four kernels and their console lines,
// computed at case loading.
#pragma once

#include "../common/freeformat.h"

namespace sol {

inline void kernel_tables_3D() { fm::die("FLUXMARE_3D: kernel tables are not built yet"); }

}  // namespace sol
