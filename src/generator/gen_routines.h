// Routines of the case generator. Integer counters passed as `int& nn` hold
// the number of the last particle laid; builders append from nn+1.
#pragma once

#include <cstdio>

namespace gen {

// Main dialogue (FLUXMAREgen_3D.cpp)
void FLUXMAREGEN_3D();

// Case files (case_files.cpp)
void write_INDAT();
void write_IPART();
void write_matlabin();

// Capacity of the case (case_capacity.cpp): refuses, before any case file
// is written, a case the solver cannot load at its default capacities;
// records a lifted capacity in SETTINGS.
void check_solver_capacity();
void write_SETTINGS();

// Domains (box.cpp, beach.cpp)
void BOX(float g, float expont, float& dx, float& dy, float& dz);
void BEACH(float g, float expont, float& dx, float& dy, float& dz);
void EXTERNAL_GEOMETRY(float& dx, float& dy, float& dz);

// Particle store and wall layers (boundaries.cpp)
void POS_VELOC(int i, float x, float y, float z, float u, float v, float w);
// Stores columns 3..6 of the neighbour table for boundary particle n.
void SET_POINTERS(int n, int c3, int c4, int c5, int c6);
void BOUNDARIES_FRONT(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                      float beta_rad, float theta_rad);
void BOUNDARIES_BACK(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                     float beta_rad, float theta_rad);
void BOUNDARIES_LEFT(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                     float beta_rad, float theta_rad);
void BOUNDARIES_RIGHT(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                      float beta_rad, float theta_rad);
void BOUNDARIES_BOTTOM(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                       float beta_rad, float theta_rad);
// Dynamic boundaries under --wall-layers N > 2: the staggered layers of the
// tank's walls beyond the first two. N1: the last column of the flat bed
// (the floor rises at beta beyond it; the box: N1 = 0 and the floor's own
// inclinations); left: whether the left wall stands.
void EXTRA_WALL_LAYERS(int& nn, int N1, int nx, int ny, int nz, float dx, float dy, float dz,
                       float beta_rad, float theta_rad, bool left);
// The fixed walls of the box or the beach: laid after BEGIN_BOX_WALLS (nn:
// the particles laid so far) until END_BOX_WALLS (--cubic-walls lays them
// on the water's lattice with the water's mass).
void BEGIN_BOX_WALLS(int nn);
void END_BOX_WALLS(int nn);

// Water (fluid_particles.cpp)
void FLUID_PARTICLES(int& nn, int nx, int ny, int nz, float dx, float dy, float dz, float expont,
                     float g, int& i_correct, float& XXmin, float& XXmax, float& YYmin,
                     float& YYmax, float& ZZmin, float& ZZmax, float beta_rad, float theta_rad);
void SET(int& nn, float g, float expont, float& ZZmin, float& ZZmax, float dx, float dy, float dz);
void FILL_PART(int& nn, float& XXmin, float& XXmax, float& YYmin, float& YYmax, float& ZZmin,
               float& ZZmax, float g, float dx, float dy, float dz, float expont, float beta_rad,
               float theta_rad);
// FILL_PART's block: its answers with the extents recalculated to the
// lattice (what the pressure correction of the boundaries reads) and the
// lattice ranges, checked while asking; then laid.
struct WaterBlockAnswers {
    float XXmin, XXmax, YYmin, YYmax, ZZmin, ZZmax;
    float XXmin_initial, XXmax_initial, ZZmin_initial, ZZmax_initial;  // as typed
    int ixmin, ixmax, npx, npy, npz;
};
WaterBlockAnswers ask_water_block(float dx, float dy, float dz, float beta_rad, float theta_rad);
void lay_water_block(int& nn, const WaterBlockAnswers& a, float g, float dx, float dy, float dz, float expont,
                     float beta_rad, float theta_rad);
// Warns when particles first..last of water block `block` lie beyond the
// walls (x 0 to xwall, y 0 to ywall) or above their top ztop.
void warn_water_outside(int block, int first, int last, float xwall, float ywall, float ztop);
void DROP(int& nn, float g, float dx, float dy, float dz, float expont);
void PRESSURE(int i, float zsurf, float dx, float dy, float dz, float expont, float g);
void P_BOUNDARIES(float dx, float dy, float dz);
void CORRECT_P_BOUNDARIES(float expont, float g, float XXmin, float XXmax, float YYmin,
                          float YYmax, float ZZmin, float ZZmax, float dx, float dy, float dz);

// Spacing check (position_check.cpp)
void POSITION_CHECK(float dx, float dy, float dz);

// Interior objects (walls.cpp, obstacle.cpp)
void WALL(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad);
void WALL_SLOT(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad);
void WALL_HOLE(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad);
void OBSTACLE(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad, int answer);
// An obstacle's answers with its fine lattice (spacings divided by
// n_density) and index ranges, checked while asking.
struct ObstacleAnswers {
    int i_obstacleKind, n_density;
    float XMin, Xmax, YMin, Ymax, ZMin, Zmax, obstacle_slope;  // slope in radians
    float ddx, ddy, ddz, cot, xlimit;
    int npx, npy, npz, imin, imax, ibeach, kmax;
};
ObstacleAnswers ask_obstacle(float dx, float dy, float dz);
// Lays the obstacle; returns the base height of its last column.
float lay_obstacle(int& nn, const ObstacleAnswers& a, float beta_rad, float theta_rad);
void write_obstacle_block(std::FILE* f, const ObstacleAnswers& a, int answer, float zbase);
// Offer-and-lay protocols of the domain builders; `domain` is "box" or
// "beach", as their prompts read. They open, head and close the object files.
void OBSTACLES(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad,
               const char* domain);

// Driven objects (gate.cpp, wavemaker.cpp, wedge.cpp). Each builder asks
// (its answers checked, its lattice ranges found), lays its particles and
// writes its block of the object's file; the domain builder opens the file.
struct GateAnswers {
    float XGate, YYMin, YYmax, ZZMin, ZZmax;
    float Vx, Vy, Vz, tgate;
    int M_start, M_finish, L_start, L_finish;  // lattice ranges in y and z
};
GateAnswers ask_gate(float dy, float dz);
// The paddle's own answers; its type, position and components go to the
// shared object state, where the water filler reads them.
struct WavemakerAnswers {
    float YYMin, YYmax, ZZMin, ZZmax, twavemaker;
    int M_start, M_finish, L_start, L_finish;
};
WavemakerAnswers ask_wavemaker(float dx, float dy, float dz);
void lay_wavemaker(int& nn, const WavemakerAnswers& a, float dx, float dy, float dz);
void write_wavemaker_block(std::FILE* f, const WavemakerAnswers& a);
void lay_gate(int& nn, const GateAnswers& a, float dx, float dy, float dz);
void write_gate_block(std::FILE* f);

void GATE(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad);
void WAVEMAKER(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad);
void GATES(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad,
           const char* domain);
void WAVEMAKERS(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad,
                const char* first_prompt, const char* again_prompt);
void VALMERINWEDGE_PARTICLES(int& nn, int N1, int nx, int ny, float dx, float dy, float dz,
                             float beta_rad);
// The wedge's lattice from its answers (its placement goes to the shared
// object state), checked while asking; its four faces laid; its line of
// Tsunami_Landslide.txt (the slope) and its positions file written.
struct WedgeAnswers {
    float dxW, dyW, dzW;
    float x_beach_start, bslope;
    int iS, iE, jS, jE, kS, kT;
    bool pointers;    // model 1: neighbour pointers
    bool companions;  // model 2: a shifted companion after every point
};
WedgeAnswers ask_wedge(int N1, int ny, float dx, float dy, float dz, float beta_rad);
void lay_wedge(int& nn, const WedgeAnswers& w);
void write_wedge_block(std::FILE* tsunami, const WedgeAnswers& w, int first, int last);

// Solitary wave (wave.cpp): its answers with the wave's length L and its
// lattice ranges, checked while asking (every column's surface level and
// the points to be visited); then laid on the lattice, or in columns of the
// still depth's particles under --solitary-columns. Zmax: top of the last
// water block, which caps the body-centred companions.
struct SolitaryWaveAnswers {
    float XMin, Xmax, YMin, Ymax, ZZMin;  // as typed
    float depth, amplitude, x0;
    float L;  // sqrt(3 d^3 / 4A)
    int ny, imin, imax, kmin;
    int kd;   // --solitary-columns: level of the still depth
};
SolitaryWaveAnswers ask_solitary_wave(float dx, float dy, float dz);
void lay_solitary_wave(int& nn, const SolitaryWaveAnswers& w, float Zmax, float g, float dx, float dy,
                       float dz, float expont);
void WAVE(int& nn, float& XMin, float& Xmax, float& YMin, float& Ymax, float& ZZMin, float Zmax,
          float g, float dx, float dy, float dz, float expont);

// Normals (normals.cpp)
void NORMALS_CALC_3D();
void PERIODICITYCHECK(float& ddx, float& ddy, float& ddz, float xa, float xb, float ya, float yb,
                      float za, float zb);
void NORMALS_FILEWRITE_3D();

// Build files (tocompile.cpp)
void TOCOMPILE_GNU();
void TOCOMPILE_INTEL();
void TOCOMPILE_NMAKE();

}  // namespace gen
