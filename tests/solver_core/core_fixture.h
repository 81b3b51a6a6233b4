// Small helpers for the core tests: a fresh solver state with a quadratic
// kernel of smoothing length h and a grid over a given box.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "solver/grid_setup.h"
#include "solver/kernel_tables.h"
#include "solver/state.h"
#include "solver/units.h"

namespace coretest {

using namespace sol;

// Fresh state; quadratic kernel tables for h; eta2 and the grid constants.
inline void fresh_case(float h, int i_kernel = 2) {
    reset_solver_state();
    cp.h = h;
    cp.i_kernel = i_kernel;
    testing::internal::CaptureStdout();
    kernel_tables_3D();
    testing::internal::GetCapturedStdout();
    cp.eta = 0.1f * h;
    cp.eta2 = cp.eta * cp.eta;
    cp.one_over_h = 1.0f / h;
    cp.one_over_2h = 1.0f / (2.0f * h);
    cp.rho0 = 1000.0f;
    dr.grz = -9.81f;
}

// A grid of ncx x ncy x ncz cells of side 2h from (x0, y0, z0).
inline void make_grid(float x0, float y0, float z0, int ncx, int ncy, int ncz) {
    gr.xmin = x0;
    gr.ymin = y0;
    gr.zmin = z0;
    gr.ncx = ncx;
    gr.ncy = ncy;
    gr.ncz = ncz;
    gr.nsheet = ncx * ncy;
    gr.nct = gr.nsheet * ncz;
    gr.nct0 = gr.nct;
    const float side = 2.0f * cp.h;
    gr.xmax = x0 + ncx * side;
    gr.ymax = y0 + ncy * side;
    gr.zmax = z0 + ncz * side;
    gr.zmax0 = gr.zmax;
    grid_offsets_3D();
}

// Particle n at (x, y, z), active, with density rho0 and mass m.
inline void put(int n, float x, float y, float z, float m = 1.0f) {
    pa.xp[n] = x;
    pa.yp[n] = y;
    pa.zp[n] = z;
    pa.rhop[n] = 1000.0f;
    pa.pm[n] = m;
    pa.iflag[n] = 1;
}

// Counts nb, nbf, np and the derived first numbers.
inline void counts(int nbf, int nb, int np, bool repulsive = true) {
    cp.nbf = nbf;
    cp.nb = nb;
    cp.np = np;
    cp.nbfp1 = nbf + 1;
    cp.nbp1 = nb + 1;
    cp.nstart = repulsive ? nb + 1 : 1;
}

// Both lists built as in a stage of a step.
inline void build_lists() {
    ini_divide_3D(1);
    divide_3D(1, cp.nb, 1);
    ini_divide_3D(2);
    divide_3D(cp.nbp1, cp.np, 2);
}

}  // namespace coretest
