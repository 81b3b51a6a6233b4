// Entry points of the solver's units. Variant units of one kind (kernel,
// viscous pair term, closing unit, boundary pair units, time step) all
// define the same entry points; the build links exactly one of each kind.
#pragma once

#include <cstdio>

namespace fm {
class OutputFile;
}

namespace sol {

// ---- fixed units ----
void getdata_3D();                              // case loading
// One ENERGY record.
void energy_3D(float g, fm::OutputFile& energy);
// One snapshot: scalar record to iscal, particle records to part, the
// time-step record to dt_file.
void poute_3D(fm::OutputFile& iscal, fm::OutputFile& part, fm::OutputFile& dt_file);
void check_limits_3D();
void ini_divide_3D(int k);
void divide_3D(int i_first, int i_last, int k);
void keep_list_3D();
void recover_list_3D();
void ac_3D();                                   // the interaction sweep
void variable_time_step_3D();
void shepard_3D(int k);
void movingObjects_3D();
void movingPaddle_3D();
void movingWedge_3D();
void updateNormals_3D(int first, int last);
// Repulsive boundary force on fluid particle a from boundary particle b
// (repulsive-force model only).
void MonaghanBC_3D(int a, int b, float dx, float dy, float dz, float dot, float du, float dv,
                   float dw, float& fxbp, float& fybp, float& fzbp);

// ---- variant entry points ----
// Quantities of one pair (i, j) that passed the support test, shared by all
// its terms. Pair vectors are i minus j; the kernel gradient is taken at i.
// The masses and, for a viscous term with viscosity_stresses, the sums of
// the two particles' SPS stresses tau/rho are carried here: the viscous term
// reads no table (the sweep takes them from its cell-ordered copies). i and
// j are particle numbers; the boundary model reads its tables by them.
struct PairQ {
    int i, j, k;
    float dx, dy, dz, rr2;
    float du, dv, dw;
    float Wab, frx, fry, frz;
    float rhobar, rhoinv, cbar, dot, dvfr, pcorr;
    float pmi, pmj;
    float txx, txy, txz, tyy, tyz, tzz;
};

// Kernel unit: the kernel value and its gradient at i, W and F*(dx, dy, dz),
// of the pair vector (dx, dy, dz) with rr2 = |d|^2 for parameter set k.
struct KernelValue {
    float W, frx, fry, frz;
};
KernelValue kernel_3D(float dx, float dy, float dz, float rr2, int k);
// The kernel asks for the tensile correction of the pressure term.
extern const bool kernel_tensile;

// Viscous pair term: the accelerations of i and of j from the pair, up to
// two terms each, to be added in order (an unused term is -0, which leaves
// any sum unchanged), and the pair's viscous share e of the thermal-energy
// rate (each particle gains e times the partner's mass). Reads the masses
// (and stresses) of i and j; changes nothing.
struct ViscousPair {
    float ai[2][3], aj[2][3];
    float e;
};
ViscousPair viscosity_3D(const PairQ& q);
// The closing unit of this viscous term reads the velocity-gradient sums.
extern const bool viscosity_gradients;
// The viscous term reads the summed stresses of PairQ.
extern const bool viscosity_stresses;

// Boundary-model pair unit: what a fluid particle a and a boundary particle
// b receive from their pair, q taken from a (q.i = a, q.j = b): a's
// acceleration, density rate and thermal-energy rate, b's density rate,
// and the share of a's kernel that b's patch of wall cuts off (0 but with
// SETTINGS wall_force = semi_analytical). Changes nothing. (The model's
// other unit names it for case loading.)
struct BoundaryPair {
    float ax, ay, az, ar_a, te_a, ar_b, deficit;
    float te_b;  // b's share of the thermal-energy rate (SETTINGS wall_energy = thermal)
};
BoundaryPair celij_BC_3D(const PairQ& q);
// What the sweep hands the boundary model besides q for its vector lanes,
// taken from its cell-ordered copies: a's sound speed, height and volume,
// b's velocity, and (repulsive-force model) b's patch of wall: its normal,
// its two tangents, the distances to its neighbours along them (+, -) and
// its height.
struct WallPatch {
    float xn, yn, zn, xt1, yt1, zt1, xt2, yt2, zt2, d1p, d1m, d2p, d2m, z, unused[2];
};
struct PairSides {
    float cs_a, z_a, vol_a, u_b, v_b, w_b;
    WallPatch patch;
};
// The same pair as celij_BC_3D without the wall-force terms of SETTINGS
// (wall_force), the model's own terms only, free of branches and calls once
// inlined, so that the sweep evaluates it in vector lanes while no such
// term is on.
BoundaryPair celij_BC_3D_plain(const PairQ& q, const PairSides& s);
// Closing unit, after every sweep: gravity, position rates (and stresses).
void correct_rates_3D();
// Time-stepping unit: one step.
void step_3D();

// Each variant unit names itself and the INDAT option values it serves, so
// that case loading can refuse a case built with the wrong units.
struct LinkedUnit {
    const char* unit;    // e.g. "kernel_quadratic_3D"
    const char* option;  // e.g. "i_kernel"
    bool (*accepts)(int value);
};
extern const LinkedUnit linked_kernel;
extern const LinkedUnit linked_viscosity;
extern const LinkedUnit linked_closing;
extern const LinkedUnit linked_boundary;
extern const LinkedUnit linked_step;

}  // namespace sol
