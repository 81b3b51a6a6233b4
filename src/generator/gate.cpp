// Gate: two staggered particle layers across x, moved by the solver with a
// constant velocity from tgate on. One block per gate in the file "gate".
#include <string>

#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

// Asks for one or more gates, lays each as boundary points on the y-z lattice and appends its
// block to an auxiliary file composed in memory. GATES opens that file and repeats GATE while the
// answer is 1. Within GATE the answers pass by value into the laying step, which copies velocity,
// start time and particle range into gobj. The block is written from gobj, so it must follow the
// laying and precede the next gate.
GateAnswers ask_gate(float dy, float dz) {
    GateAnswers a{};
    say(" Gate position in X coordinates ??");
    say(" X Wall ??");
    ask_echo(a.XGate);
    say(" Start and end of the gate in Y ??");
    say(" YYMin, YYmax ??");
    ask_echo(a.YYMin, a.YYmax);
    say(" Start and end of the gate in Z ??");
    say(" ZZMin, ZZmax ??");
    ask_echo(a.ZZMin, a.ZZmax);
    say(" GATE Velocity  ?? ");
    say(" Vx,Vy,Vz??");
    ask_echo(a.Vx, a.Vy, a.Vz);
    say(" Initial time to start gate movement??");
    say(" tgate ??");
    ask_echo(a.tgate);

    // Rounding moves the edges to the nearest lattice line: YYMin 0.26 with dy 0.1 gives index 3,
    // so the first row lies at 0.3.
    a.M_start = lattice_index(static_cast<double>(a.YYMin) / dy, "gate", " YYMin, YYmax ??");
    a.M_finish = lattice_index(static_cast<double>(a.YYmax) / dy, "gate", " YYMin, YYmax ??");
    a.L_start = lattice_index(static_cast<double>(a.ZZMin) / dz, "gate", " ZZMin, ZZmax ??");
    a.L_finish = lattice_index(static_cast<double>(a.ZZmax) / dz, "gate", " ZZMin, ZZmax ??");
    return a;
}

void lay_gate(int& nn, const GateAnswers& a, float dx, float dy, float dz) {
    say(a.M_finish, a.M_start, a.L_finish, a.L_start);
    say("Begining of gate at ", nn + 1);
    gobj.Vx = a.Vx;
    gobj.Vy = a.Vy;
    gobj.Vz = a.Vz;
    gobj.tgate = a.tgate;
    // Set before the loops; reversed extents lay nothing and leave gate_end at gate_start - 1, a
    // count of 0.
    gobj.gate_start = nn + 1;
    for (int j = a.M_start; j <= a.M_finish; ++j) {
        for (int k = a.L_start; k <= a.L_finish; ++k) {
            ++nn;
            POS_VELOC(nn, a.XGate, static_cast<float>(j) * dy, static_cast<float>(k) * dz, 0.0f,
                      0.0f, 0.0f);
            const float y2 = (static_cast<float>(j) + 0.5f) * dy;
            const float z2 = (static_cast<float>(k) + 0.5f) * dz;
            // The second layer is tested against the typed limits, not the rounded ones. With
            // YYmax 1.0 and dy 0.1, j = 9 gives 0.95 and is kept, while j = 10 gives 1.05 and is
            // dropped.
            if (y2 <= a.YYmax && z2 <= a.ZZmax) {
                ++nn;
                POS_VELOC(nn, a.XGate + 0.5f * dx, y2, z2, 0.0f, 0.0f, 0.0f);
            }
        }
    }
    say("End of gate at ", nn);
    gobj.gate_end = nn;
    warn_no_normals("gate", gobj.gate_end - gobj.gate_start + 1);
}

void write_gate_block(std::FILE* f) {
    put_aux(f, "gate", gobj.gate_start);
    put_aux(f, "gate", gobj.gate_end);
    put_aux(f, "gate", gobj.Vx, gobj.Vy, gobj.Vz);
    put_aux(f, "gate", gobj.tgate);
}

void GATE(int& nn, float dx, float dy, float dz, float /*beta_rad*/, float /*theta_rad*/) {
    const GateAnswers a = ask_gate(dy, dz);
    lay_gate(nn, a, dx, dy, dz);
    write_gate_block(object_file(gobj.f_gate, "gate"));
}

// The domain builder's gate protocol: the file keeps the first answer,
// i_gate the last ("box" or "beach").
void GATES(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad,
           const char* domain) {
    gobj.f_gate = open_aux("gate");
    say(std::string(" Add gate inside the ") + domain + " (1=y)");
    ask_echo(gobj.i_gate);
    fm::put_line(gobj.f_gate, gobj.i_gate);
    while (gobj.i_gate == 1) {
        say(" Just in Y direction");
        GATE(nn, dx, dy, dz, beta_rad, theta_rad);
        say(std::string(" Add another gate inside the ") + domain + " (1=y)");
        ask_echo(gobj.i_gate);
    }
    // Also nulls f_gate, so a later GATE call without reopening ends in object_file.
    close_aux(gobj.f_gate, "gate");
}

}  // namespace gen
