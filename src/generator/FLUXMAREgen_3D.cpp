// Main dialogue of the case generator: physical and numerical options,
// equation-of-state constants, the geometry builder, the time parameters
// with their stability checks, and the case files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../common/freeformat.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

namespace {

// Set while the case files are being written: a run that ends on an error
// in that stretch leaves no case files behind (an older FLUXMARE.mak would
// no longer match the new INDAT either).
bool writing_case = false;
bool wrote_normals = false;

void remove_unfinished_case() {
    discard_pending_files();
    gobj.f_obstacle = gobj.f_wavemaker = gobj.f_gate = gobj.f_tsunami = nullptr;
    remove_files_written();
    if (!writing_case) return;
    for (const char* f : {"INDAT", "IPART", "matlabin", "FLUXMARE.mak"}) std::remove(f);
    if (wrote_normals) std::remove("NORMALS.init");
}

// Every value of INDAT and IPART must be a number: a case with infinities
// or NaN cannot be stepped. (Undefined normals of NORMALS.init are written
// as NaN by design.)
void check_finite_case() {
    struct Named {
        const char* name;
        float v;
    };
    const Named indat[] = {{"h_SWL", gc.h_SWL},   {"B", gc.B},           {"coef", gc.coef},
                           {"viscos_val", gc.viscos_val}, {"visc_wall", gc.visc_wall},
                           {"vlx", gc.vlx},       {"vly", gc.vly},       {"vlz", gc.vlz},
                           {"dx", gc.dx},         {"dy", gc.dy},         {"dz", gc.dz},
                           {"h", gc.h},           {"dt", gc.dt},         {"tmax", gc.tmax},
                           {"out", gc.out},       {"trec_ini", gc.trec_ini},
                           {"dtrec_det", gc.dtrec_det}, {"t_ini_det", gc.t_ini_det},
                           {"t_end_det", gc.t_end_det}};
    for (const Named& n : indat)
        if (!std::isfinite(n.v))
            fm::die(std::string("FLUXMAREgen_3D: the answers give ") + n.name + " = " + fm::fmt_real(n.v) +
                    ": expected a finite value for INDAT; no case files written");
    static const char* const field[9] = {"xp", "yp", "zp", "up", "vp", "wp", "rhop", "p", "pm"};
    for (int i = 1; i <= gc.np; ++i) {
        const float v[9] = {gp.xp[i], gp.yp[i], gp.zp[i], gp.up[i], gp.vp[i],
                            gp.wp[i], gp.rhop[i], gp.p[i], gp.pm[i]};
        for (int k = 0; k < 9; ++k)
            if (!std::isfinite(v[k]))
                fm::die("FLUXMAREgen_3D: the answers give particle " + std::to_string(i) + " " + field[k] +
                        " = " + fm::fmt_real(v[k]) + ": expected finite values for IPART; no case files written");
    }
}

// Asks a question whose menu lines follow its title: read errors name the
// title, not the last menu line.
template <class... T>
void ask_menu(const char* title, T&... vals) {
    console.last_prompt = title;
    ask(vals...);
}

// Courant limit of the speed of sound (with a 10 % margin on the sound
// speed) and the viscous limit of the fixed diffusivity 1.01e-4.
void stability_checks() {
    const float mn = std::min(std::min(gc.dx, gc.dy), gc.dz);

    gc.Cr = 0.1f;
    gc.cs0 = std::sqrt(gc.B * gc.gamma / gc.rho0);
    gc.Cmax = std::max(1.1f * gc.cs0, gc.cs0);
    gc.dtmax = gc.Cr * mn / gc.Cmax;
    blank();
    say("--- Courant Stability Check ---");
    say("Courant No. Cr = ", gc.Cr);
    say("B    =           ", gc.B);
    say("Cmax =           ", gc.cs0);
    say("dtmax: ", gc.dtmax);
    if (gc.dtmax < gc.dt) {
        say("dt is TOO big!!!!");
        say("suggest: ", gc.dtmax);
    }

    blank();
    say("--- Viscous Stability Check ---");
    say("Kinematic Viscosity", 1.0e-6f);
    say("Visc =           ", 1.0e-6f);
    gc.dtmax = gc.Cr * (mn * mn) / 0.000101f;
    say("dtmax: ", gc.dtmax);
    if (gc.dtmax < gc.dt) {
        say("dt is TOO big!!!!");
        say("suggest: ", gc.dtmax);
    }
    blank();
    say("dt: ", gc.dt);
    blank();
}

}  // namespace

void FLUXMAREGEN_3D() {
    writing_case = wrote_normals = false;
    discard_pending_files();
    fm::on_quit(remove_unfinished_case);
    blank();
    say(" ---     FLUXMAREgen_3D       ---");
    say(" ---   GENERATING GEOMETRY   ---");
    blank();

    say("Choose KERNEL");
    say("Gaussian\t\t   = 1");
    say("Quadratic       = 2");
    say("Cubic- Spline   = 3");
    say("Quartic Wendland= 5");
    ask_menu("Choose KERNEL", gc.i_kernel);
    echo(gc.i_kernel);

    say("Choose ALGORITHM");
    say("Predictor- Corrector = 1");
    say("Verlet               = 2");
    ask_menu("Choose ALGORITHM", gc.i_algorithm);
    echo(gc.i_algorithm);

    say(" Do you want to use shepard filter (1=y) ??");
    ask_echo(gc.i_shepard);

    gc.g = 9.81f;
    gc.rho0 = 1000.0f;
    gc.i_periodicOBs[1] = gc.i_periodicOBs[2] = gc.i_periodicOBs[3] = 0;
    gc.gamma = 7.0f;
    gc.expont = 1.0f / gc.gamma;

    say("Kind of viscosity  ??");
    say(" (1) Artificial (2) Laminar (3) Laminar +SPS");
    ask_menu("Kind of viscosity  ??", gc.i_visc);
    echo(gc.i_visc);
    if (gc.i_visc == 1)
        say("Alpha  ??");
    else
        say("Laminar Viscosity Nu  ??");
    ask_echo(gc.viscos_val);

    say(" Maximum Depth, h_SWL, to calculate B");
    ask_echo(gc.h_SWL);
    // The sound speed and every hydrostatic density take the root of B.
    if (!(gc.h_SWL > 0.0f))
        refuse_answer(" Maximum Depth, h_SWL, to calculate B", fm::fmt_real(gc.h_SWL), "a positive depth");

    say(" Coefficient of Speed of sound ( 10 , 40 ) ??");
    ask_echo(gc.coef);
    gc.coef2 = gc.coef * gc.coef;
    gc.B = gc.coef2 * gc.rho0 * gc.g * gc.h_SWL / 7.0f;
    gc.Co = std::sqrt(gc.B * 7.0f / gc.rho0);
    // B = 0 gives infinite densities and masses; B beyond float range none.
    if (!(gc.B > 0.0f) || !std::isfinite(gc.B))
        refuse_answer(" Coefficient of Speed of sound ( 10 , 40 ) ??", fm::fmt_real(gc.coef),
                      "a nonzero coefficient giving a finite B = coef2*rho0*g*h_SWL/7 (found B = " +
                          fm::fmt_real(gc.B) + ")");
    say(" B=coef2*rho0*g*(h_SWL)/7.0 =", gc.B);
    say(" Co=", gc.coef, "*V=", gc.Co);

    say("Choose Boundary Type");
    say("Monaghan & Kos (1999) = 1");
    say("Dalrymple & Knio (2001) = 2");
    ask_menu("Choose Boundary Type", gc.i_BC_kind);
    echo(gc.i_BC_kind);
    if (gc.i_BC_kind == 1) {
        say(" Enter wall viscosity value ");
        ask(gc.visc_wall);
        say(" visc_wall = ", gc.visc_wall);
    } else {
        gc.visc_wall = 0.0f;
    }

    say(" Geometry of the zone");
    say(" (1) BOX ");
    say(" (2) BEACH ");
    say(" (3) EXTERNALLY FIXED GEOMETRY ");
    ask_menu(" Geometry of the zone", gc.i_geometry);
    echo(gc.i_geometry);

    if (gc.i_geometry != 3) {
        say("Fluid Particle Lattice Structure ??");
        say(" (1) SC; (2) BCC");
        ask_menu("Fluid Particle Lattice Structure ??", gc.lattice);
        say("Lattice Type = ", gc.lattice);
        gc.vnorm_mass = gc.lattice == 1 ? 1.0f : 0.5f;
    }

    if (gc.i_geometry == 1) {
        BOX(gc.g, gc.expont, gc.dx, gc.dy, gc.dz);
    } else if (gc.i_geometry == 2) {
        BEACH(gc.g, gc.expont, gc.dx, gc.dy, gc.dz);
    } else if (gc.i_geometry == 3) {
        EXTERNAL_GEOMETRY(gc.dx, gc.dy, gc.dz);
    } else {
        say(gc.i_geometry, " is not a valid Geometry");
        end_program();
    }

    // A box or beach without water has nothing for the solver to move.
    if ((gc.i_geometry == 1 || gc.i_geometry == 2) && gc.np <= gc.nb)
        fm::die("FLUXMAREgen_3D: the answers to the water questions lay no fluid particle (np = nb = " +
                std::to_string(gc.nb) + "): expected at least one water particle inside the tank");
    check_solver_capacity();
    POSITION_CHECK(gc.dx, gc.dy, gc.dz);
    gc.eps = 0.5f;

    say(" please input the tmax and out:");
    ask_echo(gc.tmax, gc.out);
    if (gc.tmax < 0.0f)
        refuse_answer(" please input the tmax and out:", fm::fmt_real(gc.tmax), "an end time tmax of 0 or more");
    say(" intial recording time");
    ask_echo(gc.trec_ini);
    say(" For detailed recording during RUN");
    say(" step, start, end");
    ask_menu(" For detailed recording during RUN", gc.dtrec_det, gc.t_ini_det, gc.t_end_det);
    echo(gc.dtrec_det, gc.t_ini_det, gc.t_end_det);
    say("input dt:, Variable time step (1=y)");
    ask_echo(gc.dt, gc.ivar_dt);
    if (!(gc.dt > 0.0f))
        refuse_answer("input dt:, Variable time step (1=y)", fm::fmt_real(gc.dt), "a positive time step dt");
    say(" h=coefficient*sqrt(dx*dx+dy*dy+dz*dz)");
    say(" Coefficient ??");
    ask_echo(gc.coef_h);
    if (!(gc.coef_h > 0.0f))
        refuse_answer(" Coefficient ??", fm::fmt_real(gc.coef_h), "a positive coefficient of the smoothing length");
    gc.h = gc.coef_h * std::sqrt(gc.dx * gc.dx + gc.dy * gc.dy + gc.dz * gc.dz);

    stability_checks();

    check_finite_case();
    writing_case = true;
    write_auxiliary_files();  // every answer is checked: the objects' files first
    write_INDAT();
    gb.dom_dx = gc.dx;
    gb.dom_dy = gc.dy;
    gb.dom_dz = gc.dz;
    gb.dom_xmin = 0.0f;
    gb.dom_xmax = gc.vlx;
    gb.dom_ymin = 0.0f;
    gb.dom_ymax = gc.vly;
    gb.dom_zmin = 0.0f;
    gb.dom_zmax = gc.vlz;
    gb.dom_h = gc.h;
    if (gc.i_BC_kind == 1) {
        wrote_normals = true;
        NORMALS_CALC_3D();
        NORMALS_FILEWRITE_3D();
    }

    blank();
    write_IPART();
    write_matlabin();

    say(" Which toolchain will build the solver ??");
    say(" (1) GNU make (2) Intel make (3) Windows IDE project (NMAKE)");
    ask_menu(" Which toolchain will build the solver ??", gc.i_toolchain);
    echo(gc.i_toolchain);
    if (gc.i_toolchain == 1)
        TOCOMPILE_GNU();
    else if (gc.i_toolchain == 2)
        TOCOMPILE_INTEL();
    else
        TOCOMPILE_NMAKE();
    write_SETTINGS();
    // The dialogue's own lines stay as they are; the notice goes to stderr.
    if (gc.i_kernel != 1 && gc.i_kernel != 2 && gc.i_kernel != 3 && gc.i_kernel != 5)
        std::fprintf(stderr,
                     "FLUXMAREgen_3D: warning: kernel %d has no solver unit; the solver cannot be "
                     "linked from FLUXMARE.mak\n",
                     gc.i_kernel);

    say("nbf ", gc.nbf);
    say("nb  ", gc.nb);
    say("np  ", gc.np);
    // The case is finished once its console report is out.
    fm::flush_console();
    writing_case = false;
    files_written().clear();
}

}  // namespace gen
