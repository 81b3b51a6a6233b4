// The solver's whole shared state: one zero-filled instance per run.
#pragma once

#include "state_boundary.h"
#include "state_case.h"
#include "state_grid.h"
#include "state_kernel.h"
#include "state_moving.h"
#include "state_particles.h"

#include <cstring>

namespace sol {

// Zero-fills the whole state again (tests that load several cases in one
// process start each from a fresh state).
inline void reset_solver_state() {
    std::memset(static_cast<void*>(&cp), 0, sizeof cp);
    std::memset(static_cast<void*>(&dr), 0, sizeof dr);
    std::memset(static_cast<void*>(&pa), 0, sizeof pa);
    std::memset(static_cast<void*>(&sw), 0, sizeof sw);
    std::memset(static_cast<void*>(&gr), 0, sizeof gr);
    std::memset(static_cast<void*>(&kn), 0, sizeof kn);
    std::memset(static_cast<void*>(&bg), 0, sizeof bg);
    std::memset(static_cast<void*>(&mo), 0, sizeof mo);
}

}  // namespace sol
