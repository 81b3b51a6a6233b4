// Empties cell list k: every cell of the grid gets ibeg = 1, iend = 0 and a
// zero count. The slots are left as they are.
//
// Every program of the solver's units links this one, which therefore also
// holds what the state headers declare once for all of them, compiled once:
// the extension keys of SETTINGS and the taking and sizing of the tables.
// The keys are declared to the settings file in this order, and before
// every other key (constructed ahead of the other units' variables, whose
// order a link-time optimised program does not keep).
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "state.h"
#include "units.h"

namespace sol {

__attribute__((init_priority(1000))) fm::RealSetting density_diffusion_setting{
    "density_diffusion", 0.0, 0.0, 1.0,
    "delta of the density diffusion term (Molteni & Colagrossi 2009) with its hydrostatic part "
    "removed (Antuono et al. 2012); 0 is off, 0.1 the usual value"};

__attribute__((init_priority(1000))) fm::WordSetting wall_force_setting{
    "wall_force", "model", {"model", "kajtar", "lennard_jones", "semi_analytical"},
    "model: the boundary model's own wall force; kajtar: with dynamic boundary particles, the "
    "conservative force of Monaghan & Kajtar (2009) between water and wall particles in addition "
    "to their pressure; lennard_jones: with the repulsive-force model, in place of its force, a "
    "force along the wall normal that derives from a potential and vanishes beyond one spacing "
    "(Monaghan 1994); semi_analytical: with the repulsive-force model, in place of its force, the "
    "wall as the surface where the water ends, taking part in the water's sums: its pressure, its "
    "share of the density rate and of each kernel (Kulasegaram et al. 2004; Ferrand et al. 2013), "
    "the density rate storing exactly the work of the wall's and the water's pressure, "
    "with the lennard_jones force kept as a short-range backstop; fixed walls and one process only"};

__attribute__((init_priority(1000))) fm::RealSetting wall_force_scale_setting{
    "wall_force_scale", 0.25, 0.0, 100.0,
    "strength of the kajtar wall force, K = wall_force_scale * g * h_SWL"};

__attribute__((init_priority(1000))) fm::RealSetting velocity_correction_setting{
    "velocity_correction", 0.5, 0.0, 1.0,
    "eps of the velocity correction (XSPH, Monaghan 1989) in place of the case's (INDAT line 14); "
    "0: the particles move with their own velocity, as the balance of energy assumes"};

__attribute__((init_priority(1000))) fm::RealSetting wall_force_lj_scale_setting{
    "wall_force_lj_scale", 5.0, 0.0, 1000.0,
    "strength of the lennard_jones wall force, D = wall_force_lj_scale * g * h_SWL"};

__attribute__((init_priority(1000))) fm::RealSetting artificial_viscosity_setting{
    "artificial_viscosity", 0.0, 0.0, 1.0,
    "alpha of Monaghan's artificial viscosity (1992) added to the case's viscosity in the pairs of "
    "water particles and, with dynamic boundaries, of water and wall particles; 0 is off, 0.01 a "
    "usual value"};

__attribute__((init_priority(1000))) fm::WordSetting wall_pressure_setting{
    "wall_pressure", "continuity", {"continuity", "extrapolated"},
    "continuity: dynamic boundary particles evolve their density by the continuity equation "
    "(their pressure taken from the water only before the first step); extrapolated: before every "
    "sweep each takes the pressure the water beside it extrapolates to it (Adami et al. 2012)"};

__attribute__((init_priority(1000))) fm::WordSetting wall_density_setting{
    "wall_density", "continuity", {"continuity", "mirrored"},
    "continuity: dynamic boundary particles evolve their density by the continuity equation; "
    "mirrored: at every step each fixed wall particle takes the density of the water at its "
    "ghost point, mirrored across the wall, by a first-order corrected interpolation "
    "(English et al. 2022)"};

// (kernel_correction.h)
__attribute__((init_priority(1000))) fm::WordSetting kernel_gradient_setting{
    "kernel_gradient", "plain", {"plain", "corrected"},
    "plain: the kernel's own gradient; corrected: with dynamic boundary particles, the pressure "
    "term of the water takes the kernel gradient corrected by the inverse of each particle's "
    "moment matrix (Bonet & Lok 1999), so that a linear pressure field has its exact gradient"};

// Output only: the particles move as without it.
fm::WordSetting wall_energy_setting{
    "wall_energy", "none", {"none", "thermal"},
    "none: the boundary particles keep no thermal energy (ENERGY's last field stays 0); thermal: with "
    "dynamic boundary particles, each wall particle integrates the energy equation the water obeys, "
    "half of each water-wall pair's pressure and viscous work, so that the energy the water's "
    "pressure stores in the walls, and they give back, is in ENERGY's total; output only"};

// (particle_shifting.h)
fm::RealSetting particle_shifting_setting{
    "particle_shifting", 0.0, 0.0, 10.0,
    "A of particle shifting (Lind et al. 2012) with dynamic boundary particles: once a step each water "
    "particle moves by -D grad C, C the particle concentration, D = A h c0 dt (0: off; the delta-plus "
    "scheme's value is 0.4), only along the free surface at and near it"};

// Bytes the tables of the given kinds take at the rows of `capacity`.
std::size_t table_bytes_needed(std::initializer_list<Rows> kinds) {
    std::size_t s = 0;
    for_each_table([&](auto*& p, Rows r, const char*) {
        for (Rows k : kinds)
            if (k == r) s += fm::TableStore::bytes_of<std::remove_reference_t<decltype(*p)>>(capacity.rows(r));
    });
    return s;
}

// Frees the tables of the given kinds and takes them again, zero-filled, at
// the rows of `capacity`. `what` names the case in the message that ends
// the program when the memory cannot be had.
void retake_tables(std::initializer_list<Rows> kinds, const std::string& what) {
    auto hit = [&](int kind) {
        for (Rows k : kinds)
            if (static_cast<int>(k) == kind) return true;
        return false;
    };
    table_store().release_unless([&](int kind) { return !hit(kind); });
    const std::size_t need = table_bytes_needed(kinds);
    for_each_table([&](auto*& p, Rows r, const char*) {
        if (hit(static_cast<int>(r)) && !table_store().take(p, capacity.rows(r), static_cast<int>(r)))
            fm::out_of_memory("FLUXMARE_3D", need, what);
    });
    if (hit(static_cast<int>(Rows::slots))) sw.bind_rows(capacity.rows(Rows::particles));
}

void take_all_tables(const std::string& what) {
    retake_tables({Rows::particles, Rows::slots, Rows::boundary, Rows::normals, Rows::cells}, what);
}

// A case loaded under lifted capacities: the particle, slot and boundary
// tables sized from its counts, the normals only under the repulsive-force
// model (their contents are lost; called before any particle is read).
void size_tables_for_case(int np, int nb, int i_BC_kind) {
    if (!capacity.lifted) return;
    capacity.particle_rows = static_cast<std::size_t>(np) + 1;
    capacity.boundary_rows = static_cast<std::size_t>(nb) + 1;
    capacity.normal_rows = i_BC_kind == 1 ? capacity.boundary_rows : 1;
    retake_tables({Rows::particles, Rows::slots, Rows::boundary, Rows::normals},
                  "a case of " + std::to_string(np) + " particles (" + std::to_string(nb) + " boundary particles)");
}

// The cell tables of a lifted grid of nct cells, with room for its top to
// rise to twice its height, and never fewer than the default capacity.
void size_cell_tables_for_grid(long long nct) {
    if (!capacity.lifted) return;
    long long cells = 2 * nct;
    if (cells < ncell_max_default) cells = ncell_max_default;
    if (cells > ncell_lifted_limit) cells = ncell_lifted_limit;
    capacity.ncell_max = static_cast<int>(cells);
    capacity.cell_rows = static_cast<std::size_t>(cells) + 1;
    retake_tables({Rows::cells}, "a grid of " + std::to_string(nct) + " cells (room for " +
                                     std::to_string(cells) + ")");
}

// The pages of the rows the steps use, once the case is loaded and before
// the time loop: a table the loading has written (positions, the boundary
// lists, ...) keeps the pages it has; one it has not touched gets the rows
// from particle nstart (the steps never write the boundary rows below it),
// every slot and every cell. Left to their first writes: the vorticity sums
// (snapshot steps only; a run without one reads them as zeros), the SPS
// stresses of a viscous term without them, and the corrected kernel
// gradient's matrices of a run without it (never touched).
void populate_tables(int np, int nb, int nstart, int nct, bool stresses, int threads) {
    const float* skip[18];
    int nskip = 0;
    for (const float* a : {sw.vor_vz, sw.vor_wy, sw.vor_wx, sw.vor_uz, sw.vor_uy, sw.vor_vx}) skip[nskip++] = a;
    if (!stresses)
        for (const float* a : {sw.tau_xx, sw.tau_xy, sw.tau_xz, sw.tau_yy, sw.tau_yz, sw.tau_zz}) skip[nskip++] = a;
    if (!kc.on)
        for (const float* a : {kc.lxx, kc.lxy, kc.lxz, kc.lyy, kc.lyz, kc.lzz}) skip[nskip++] = a;
    PagesAhead ahead;
    for_each_table([&](auto*& p, Rows r, const char*) {
        for (int k = 0; k < nskip; ++k)
            if (static_cast<const void*>(p) == static_cast<const void*>(skip[k])) return;
        long long first = 0, end = 0;
        switch (r) {
        case Rows::particles: first = nstart, end = np + 1LL; break;
        case Rows::slots: end = np + 8LL; break;
        case Rows::boundary:
        case Rows::normals: end = nb + 1LL; break;
        case Rows::cells: end = nct + 1LL; break;
        }
        ahead.rows(p, first, std::min<long long>(end, static_cast<long long>(capacity.rows(r))), true);
    });
    ahead.take(threads);
}

// Zero-fills the whole state again at the default capacities (tests that
// load several cases in one process start each from a fresh state).
void reset_solver_state() {
    std::memset(static_cast<void*>(&cp), 0, sizeof cp);
    std::memset(static_cast<void*>(&dr), 0, sizeof dr);
    std::memset(static_cast<void*>(&pa), 0, sizeof pa);
    std::memset(static_cast<void*>(&sw), 0, sizeof sw);
    std::memset(static_cast<void*>(&slot_copy), 0, sizeof slot_copy);
    std::memset(static_cast<void*>(&gr), 0, sizeof gr);
    std::memset(static_cast<void*>(&kn), 0, sizeof kn);
    std::memset(static_cast<void*>(&bg), 0, sizeof bg);
    std::memset(static_cast<void*>(&mo), 0, sizeof mo);
    std::memset(static_cast<void*>(&xt), 0, sizeof xt);
    kc.on = false;
    kc.step = 0;
    capacity = Capacity{};
    take_all_tables("the default capacities");
}

void take_default_tables() { take_all_tables("the default capacities"); }

void ini_divide_3D(int k) {
    int* const ibeg = gr.ibeg[k];
    int* const iend = gr.iend[k];
    int* const nc = gr.nc[k];
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int ic = 1; ic <= gr.nct; ++ic) {
        ibeg[ic] = 1;
        iend[ic] = 0;
        nc[ic] = 0;
    }
}

}  // namespace sol
