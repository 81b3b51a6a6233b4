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
// Kernel unit: sets kn.Wab, kn.frx/fry/frz and kn.i_tensile, adds to the
// Shepard sums.
void kernel_3D(float dx, float dy, float dz, int i, int j, int icell, int jcell, int k,
               float rr2);
// Viscous pair term: adds to the accelerations, returns e_visc.
float viscosity_3D(float dot, float dx, float dy, float dz, float du, float dv, float dw, int k,
                   float rr2, float cbar, float rhobar, float rhoinv, int i, int j, int icell,
                   int jcell);
// Closing unit, after every sweep: gravity, position rates (and stresses).
void correct_rates_3D();
// Boundary-model pair units.
void celij_BC_3D(int icell, int jcell, int k, int list_i, int list_j_first, int jrow);
void self_BC_3D(int icell, int k, int list_i, int list_j_first);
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
