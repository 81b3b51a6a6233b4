// The solver's whole shared state: one zero-filled instance per run.
#pragma once

#include "state_boundary.h"
#include "state_case.h"
#include "state_grid.h"
#include "state_kernel.h"
#include "state_moving.h"
#include "state_particles.h"
