// Shared state of the case generator: one zero-filled instance per run.
// Particles, boundary rows and components are numbered from 1 (element 0
// unused).
#pragma once

#include <cstdio>
#include <cstring>

namespace gen {

constexpr int npar = 300000;    // particle capacity
constexpr int nb_max = 20000;   // boundary rows (neighbour table, normals) under model 1
constexpr int nfreq_max = 100;  // wavemaker components

// Case parameters of the dialogue and derived constants.
struct CaseParams {
    int i_kernel, i_algorithm, i_shepard;
    float g, rho0, pi;
    int i_periodicOBs[4];  // 1..3: X, Y, Z
    float gamma, expont;
    int i_visc;
    float viscos_val, h_SWL, coef, coef2, B, Co;
    int i_BC_kind;
    float visc_wall;
    int i_geometry, lattice;
    float vnorm_mass;
    float dx, dy, dz;
    float vlx, vly, vlz;
    float eps;
    float tmax, out, trec_ini, dtrec_det, t_ini_det, t_end_det, dt;
    int ivar_dt;
    float coef_h, h;
    float Cr, cs0, Cmax, dtmax;
    int np, nb, nbf;
    int i_toolchain;
    // True while boundary particles are being laid (before nb is set), so
    // the model-1 boundary capacity can be enforced where particles are stored.
    bool laying_boundary;
};

// The particle set.
struct Particles {
    float xp[npar + 1], yp[npar + 1], zp[npar + 1];
    float up[npar + 1], vp[npar + 1], wp[npar + 1];
    float rhop[npar + 1], p[npar + 1], pm[npar + 1];
};

// Boundary neighbour table and the geometry of the normals step.
struct BoundaryGeometry {
    int iBP_Pointer_Info[nb_max + 1][7];  // [i][1..6]
    float xn[nb_max + 1], yn[nb_max + 1], zn[nb_max + 1];
    float xt1[nb_max + 1], yt1[nb_max + 1], zt1[nb_max + 1];
    float xt2[nb_max + 1], yt2[nb_max + 1], zt2[nb_max + 1];
    float dist1m[nb_max + 1], dist1p[nb_max + 1], dist2m[nb_max + 1], dist2p[nb_max + 1];
    float xb0[nb_max + 1], yb0[nb_max + 1], zb0[nb_max + 1];
    // Domain record for the periodicity check of the normals step.
    float dom_dx, dom_dy, dom_dz;
    float dom_xmin, dom_xmax, dom_ymin, dom_ymax, dom_zmin, dom_zmax, dom_h;
};

// Object data shared between builders: beach, wavemaker, gate, wedge.
struct Objects {
    // beach
    float vlx1;
    // wavemaker (the paddle laid last)
    int iopt_wavemaker, i_paddleType;
    float X_PaddleCentre, paddle_SWL, flap_length, stroke;
    int nfreq;
    float Amplitude[nfreq_max + 1], Period[nfreq_max + 1], Phase[nfreq_max + 1],
        twinitial[nfreq_max + 1];
    int paddle_start, paddle_end;
    // gate (the gate laid last)
    int i_gate;
    float Vx, Vy, Vz, tgate;
    int gate_start, gate_end;
    // sliding wedge
    int i_wedge;
    float block_length, block_height, block_width;
    float bslope, x_beach_start;
    float block_top, block_xstart_point, block_xfinish_point, block_ystart_point,
        block_yfinish_point;
    // FILL_PART's model-1 reference floor, kept across its calls
    float zref;
    // bottom index computed last by the previous plain wall (WALL's report)
    int wall_kbot_last;
    // auxiliary files, open while the domain builder runs
    std::FILE* f_obstacle;
    std::FILE* f_wavemaker;
    std::FILE* f_gate;
    std::FILE* f_tsunami;
};

inline CaseParams gc;
inline Particles gp;
inline BoundaryGeometry gb;
inline Objects gobj;

// Zero-fills the whole state again (tests that build several cases in one
// process start each from a fresh state).
inline void reset_generator_state() {
    gc = CaseParams{};
    std::memset(static_cast<void*>(&gp), 0, sizeof gp);
    std::memset(static_cast<void*>(&gb), 0, sizeof gb);
    gobj = Objects{};
}

}  // namespace gen
