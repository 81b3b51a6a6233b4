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

void GATE(int& nn, float dx, float dy, float dz, float /*beta_rad*/, float /*theta_rad*/) {
    float XGate, YYMin, YYmax, ZZMin, ZZmax;
    say(" Gate position in X coordinates ??");
    say(" X Wall ??");
    ask_echo(XGate);
    say(" Start and end of the gate in Y ??");
    say(" YYMin, YYmax ??");
    ask_echo(YYMin, YYmax);
    say(" Start and end of the gate in Z ??");
    say(" ZZMin, ZZmax ??");
    ask_echo(ZZMin, ZZmax);
    say(" GATE Velocity  ?? ");
    say(" Vx,Vy,Vz??");
    ask_echo(gobj.Vx, gobj.Vy, gobj.Vz);
    say(" Initial time to start gate movement??");
    say(" tgate ??");
    ask_echo(gobj.tgate);

    const int M_start = lattice_index(static_cast<double>(YYMin) / dy, "gate", " YYMin, YYmax ??");
    const int M_finish = lattice_index(static_cast<double>(YYmax) / dy, "gate", " YYMin, YYmax ??");
    const int L_start = lattice_index(static_cast<double>(ZZMin) / dz, "gate", " ZZMin, ZZmax ??");
    const int L_finish = lattice_index(static_cast<double>(ZZmax) / dz, "gate", " ZZMin, ZZmax ??");
    say(M_finish, M_start, L_finish, L_start);

    say("Begining of gate at ", nn + 1);
    gobj.gate_start = nn + 1;
    for (int j = M_start; j <= M_finish; ++j) {
        for (int k = L_start; k <= L_finish; ++k) {
            ++nn;
            POS_VELOC(nn, XGate, static_cast<float>(j) * dy, static_cast<float>(k) * dz, 0.0f,
                      0.0f, 0.0f);
            const float y2 = (static_cast<float>(j) + 0.5f) * dy;
            const float z2 = (static_cast<float>(k) + 0.5f) * dz;
            if (y2 <= YYmax && z2 <= ZZmax) {
                ++nn;
                POS_VELOC(nn, XGate + 0.5f * dx, y2, z2, 0.0f, 0.0f, 0.0f);
            }
        }
    }
    say("End of gate at ", nn);
    gobj.gate_end = nn;
    warn_no_normals("gate", gobj.gate_end - gobj.gate_start + 1);

    std::FILE* f = object_file(gobj.f_gate, "gate");
    fm::put_line(f, gobj.gate_start);
    fm::put_line(f, gobj.gate_end);
    fm::put_line(f, gobj.Vx, gobj.Vy, gobj.Vz);
    fm::put_line(f, gobj.tgate);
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
    close_aux(gobj.f_gate, "gate");
}

}  // namespace gen
