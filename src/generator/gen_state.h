// Shared state of the case generator: one zero-filled instance per run.
// Particles, boundary rows and components are numbered from 1 (element 0
// unused).
#pragma once

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "../common/tables.h"

namespace gen {

constexpr int npar = 300000;    // default particle capacity
constexpr int nb_max = 20000;   // default boundary rows (neighbour table, normals) under model 1
constexpr int nfreq_max = 100;  // wavemaker components
// Largest capacity that can be asked for (particle numbers stay within int).
constexpr long long max_particles_limit = 2000000000;

// Capacities in force: the defaults, or N particles and N boundary rows
// under --max-particles N. The case the solver accepts by default has
// np < 300000 and nb < 20000.
struct Capacity {
    int npar = gen::npar;
    int nb_max = gen::nb_max;
    bool lifted = false;
};
inline Capacity capacity;

// Laying chosen on the command line: the staggered layers, half a spacing
// apart, of the fixed walls of dynamic boundary particles (--wall-layers;
// the dialogue's walls have two), or with --cubic-walls as many layers a
// whole spacing apart on the water's lattice, each particle with the
// water's mass (box_first .. box_last: the particles of those walls), and
// the solitary wave laid in columns stretched to its surface
// (--solitary-columns) and with the length of a solitary wave
// (--solitary-boussinesq).
struct Laying {
    int wall_layers = 2;
    bool cubic_walls = false;
    bool solitary_columns = false;
    bool solitary_boussinesq = false;
    bool in_box = false;  // laying the box's or the beach's walls now
    int box_first = 0, box_last = -1;
    std::set<std::array<float, 3>> laid;  // the cubic walls' points so far, each laid once
};
inline Laying laying;

// Case parameters of the dialogue and derived constants.
struct CaseParams {
    int i_kernel, i_algorithm, i_shepard;
    float g, rho0;  // pi is fm::pi (common/constants.h)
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

// The particle set: tables of npar + 1 rows.
struct Particles {
    float *xp, *yp, *zp;
    float *up, *vp, *wp;
    float *rhop, *p, *pm;

    template <class F>
    void tables(F&& f) {
        for (float** t : {&xp, &yp, &zp, &up, &vp, &wp, &rhop, &p, &pm}) f(*t);
    }
};

// Boundary neighbour table and the geometry of the normals step: tables of
// nb_max + 1 rows.
struct BoundaryGeometry {
    int (*iBP_Pointer_Info)[7];  // [i][1..6]
    float *xn, *yn, *zn;
    float *xt1, *yt1, *zt1;
    float *xt2, *yt2, *zt2;
    float *dist1m, *dist1p, *dist2m, *dist2p;
    float *xb0, *yb0, *zb0;

    template <class F>
    void tables(F&& f) {
        f(iBP_Pointer_Info);
        for (float** t : {&xn, &yn, &zn, &xt1, &yt1, &zt1, &xt2, &yt2, &zt2, &dist1m, &dist1p, &dist2m, &dist2p,
                          &xb0, &yb0, &zb0})
            f(*t);
    }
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

inline fm::TableStore& table_store() {
    static fm::TableStore s;
    return s;
}

// Frees the tables and takes them again, zero-filled, at the capacities in
// force. Only the pages a case fills cost memory.
inline void take_generator_tables() {
    table_store().release_unless([](int) { return false; });
    const std::size_t prow = static_cast<std::size_t>(capacity.npar) + 1;
    const std::size_t brow = static_cast<std::size_t>(capacity.nb_max) + 1;
    const std::size_t need = 9 * fm::TableStore::bytes_of<float>(prow) + 16 * fm::TableStore::bytes_of<float>(brow) +
                             fm::TableStore::bytes_of<int[7]>(brow);
    const std::string what = std::to_string(capacity.npar) + " particles";
    gp.tables([&](auto*& t) {
        if (!table_store().take(t, prow, 0)) fm::out_of_memory("FLUXMAREgen_3D", need, what);
    });
    gb.tables([&](auto*& t) {
        if (!table_store().take(t, brow, 1)) fm::out_of_memory("FLUXMAREgen_3D", need, what);
    });
}

// Lifts the capacities to n particles and n boundary rows.
inline void lift_capacity(long long n) {
    capacity.npar = static_cast<int>(n);
    capacity.nb_max = static_cast<int>(n);
    capacity.lifted = true;
    take_generator_tables();
}

// Lattice points the builders' loops have visited in this dialogue, and
// the points allowed beyond 8 per particle of the capacity (see
// visit_lattice; a harness running many small dialogues lowers it).
inline long long& lattice_visits() {
    static long long n = 0;
    return n;
}
inline long long& lattice_visit_allowance() {
    static long long n = 200000000LL;
    return n;
}

// Zero-fills the whole state again at the default capacities (tests that
// build several cases in one process start each from a fresh state).
inline void reset_generator_state() {
    gc = CaseParams{};
    gobj = Objects{};
    capacity = Capacity{};
    lattice_visits() = 0;
    laying = Laying{};
    take_generator_tables();
}

// Zero-fills the state again keeping the capacities and tables in force
// (a harness running many dialogues in one process at a small capacity).
inline void clear_generator_state() {
    gc = CaseParams{};
    gobj = Objects{};
    lattice_visits() = 0;
    const std::size_t prow = static_cast<std::size_t>(capacity.npar) + 1;
    const std::size_t brow = static_cast<std::size_t>(capacity.nb_max) + 1;
    gp.tables([&](float* t) { std::memset(t, 0, prow * sizeof(float)); });
    gb.tables([&](auto* t) { std::memset(t, 0, brow * sizeof(*t)); });
}

// The tables at the default capacities exist from the start of the program.
inline const bool default_tables_taken = (take_generator_tables(), true);

}  // namespace gen
