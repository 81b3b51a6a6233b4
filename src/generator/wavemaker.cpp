// Wavemaker paddle across x: a piston, or a piston-flap hinged flap_length
// below the bed. Model 2 lays two staggered layers at the paddle's centre
// plus half its stroke; model 1 lays one layer along the paddle's face
// with its in-plane neighbours. One block per paddle in "wavemaker".
#include <string>

#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

void WAVEMAKER(int& nn, float dx, float dy, float dz, float /*beta_rad*/, float /*theta_rad*/) {
    Objects& o = gobj;
    float YYMin, YYmax, ZZMin, ZZmax, twavemaker;

    blank();
    say("--- Generating Wavemaker ---");
    blank();
    say(" Enter Paddle Type  ??");
    say(" 1: Piston ");
    say(" 2: Piston-Flap (see Schafer et al. 1996)");
    ask_echo(o.i_paddleType);
    if (o.i_paddleType != 1 && o.i_paddleType != 2) {
        say("Incorrect Paddle Type");
        end_program();
    }
    const bool flap = o.i_paddleType == 2;
    say(" Wavemaker Centre position in X coordinates ??");
    say(" (Generally X_PaddleCentre = 0.5*stroke)");
    ask_echo(o.X_PaddleCentre);
    if (flap) {
        say(" Info Needed for piston-flap paddle ");
        say(" Enter paddle Still Water Level (SWL)");
        ask_echo(o.paddle_SWL);
        say(" Enter piston-flap flap_length");
        say(" (distance under the bed of the pivot point");
        ask_echo(o.flap_length);
        // The flap turns about a pivot flap_length below the bed: its lean is
        // stroke / (flap_length + paddle_SWL), which needs a nonzero height.
        if (o.flap_length + o.paddle_SWL == 0.0f)
            fm::die("FLUXMAREgen_3D: answer to \" (distance under the bed of the pivot point\" "
                    "puts the pivot at the still water level: expected flap_length + paddle_SWL "
                    "not 0");
    }
    say(" Start and end of the wavemaker in Y ??");
    say(" YYMin, YYmax ??");
    ask_echo(YYMin, YYmax);
    say(" Start and end of the wavemaker in Z ??");
    say(" ZZMin, ZZmax ??");
    ask_echo(ZZMin, ZZmax);
    say(" Initial time of wavemaker ??");
    say(" twavemaker ??");
    ask_echo(twavemaker);
    say(" Number of frequencies  ?? ");
    int nfreq;
    ask_echo(nfreq);
    if (nfreq > nfreq_max)
        fm::die("FLUXMAREgen_3D: answer to \" Number of frequencies  ?? \" is " +
                std::to_string(nfreq) + ": a paddle takes at most " + std::to_string(nfreq_max) +
                " frequency components");
    o.nfreq = nfreq;
    for (int i = 1; i <= nfreq; ++i) {
        if (flap) {
            // One stroke for the whole paddle: the last answer stays.
            say(" Wavemaker Stroke = 2*Amplitude   ?? ");
            ask_echo(o.stroke);
        } else {
            say(" Amplitude   ?? ");
            ask_echo(o.Amplitude[i]);
            o.stroke = 2.0f * o.Amplitude[i];
        }
        say(" Period  ?? ");
        ask_echo(o.Period[i]);
        say(" Phase  ?? ");
        ask_echo(o.Phase[i]);
        say(" twinitial  ?? ");
        ask_echo(o.twinitial[i]);
    }

    int M_start, M_finish;
    if (gc.i_periodicOBs[2] == 1) {
        // Periodic in y: the column at YYmax is the image of the first.
        M_start = lattice_index(static_cast<double>(YYMin) / dy, "wavemaker", " YYMin, YYmax ??", true);
        M_finish = lattice_index(static_cast<double>(YYmax) / dy, "wavemaker", " YYMin, YYmax ??", true) - 1;
    } else {
        M_start = lattice_index(static_cast<double>(YYMin) / dy, "wavemaker", " YYMin, YYmax ??");
        M_finish = lattice_index(static_cast<double>(YYmax) / dy, "wavemaker", " YYMin, YYmax ??");
    }
    const int L_start = lattice_index(static_cast<double>(ZZMin) / dz, "wavemaker", " ZZMin, ZZmax ??");
    const int L_finish = lattice_index(static_cast<double>(ZZmax) / dz, "wavemaker", " ZZMin, ZZmax ??");
    say("M_start, M_finish ", M_start, M_finish);
    say("L_start, L_finish ", L_start, L_finish);
    say("Start of wavemaker at ", nn + 1);
    o.paddle_start = nn + 1;
    const float half_stroke = 0.5f * o.stroke;

    if (gc.i_BC_kind == 2) {
        const float xa = o.X_PaddleCentre + half_stroke;
        for (int j = M_start; j <= M_finish; ++j) {
            for (int k = L_start; k <= L_finish; ++k) {
                ++nn;
                POS_VELOC(nn, xa, static_cast<float>(j) * dy, static_cast<float>(k) * dz, 0.0f,
                          0.0f, 0.0f);
                const float y2 = (static_cast<float>(j) + 0.5f) * dy;
                const float z2 = (static_cast<float>(k) + 0.5f) * dz;
                if (y2 <= YYmax && z2 <= ZZmax) {
                    ++nn;
                    POS_VELOC(nn, xa + 0.5f * dx, y2, z2, 0.0f, 0.0f, 0.0f);
                }
            }
        }
    } else if (gc.i_BC_kind == 1) {
        // Rows along y, row by row upward. (P3 - P4) x (P5 - P6) points in +x,
        // into the water; at an edge the particle stands in for its missing
        // neighbour, and a neighbour never lies outside the paddle.
        const int nrow = M_finish - M_start + 1;
        for (int k = L_start; k <= L_finish; ++k) {
            const float z = static_cast<float>(k) * dz;
            float x = o.X_PaddleCentre;
            if (flap)
                x = o.X_PaddleCentre +
                    half_stroke * (1.0f + (z - o.paddle_SWL) / (o.flap_length + o.paddle_SWL));
            for (int j = M_start; j <= M_finish; ++j) {
                ++nn;
                POS_VELOC(nn, x, static_cast<float>(j) * dy, z, 0.0f, 0.0f, 0.0f);
                int c3, c4, c5, c6;
                if (j == M_start) {
                    c5 = nn;
                    c6 = j == M_finish ? nn : nn + 1;
                } else if (j == M_finish) {
                    c5 = nn - 1;
                    c6 = nn;
                } else {
                    c5 = nn - 1;
                    c6 = nn + 1;
                }
                if (k == L_start) {
                    c3 = k == L_finish ? nn : nn + nrow;
                    c4 = nn;
                } else if (k == L_finish) {
                    c3 = nn;
                    c4 = nn - nrow;
                } else {
                    c3 = nn + nrow;
                    c4 = nn - nrow;
                }
                SET_POINTERS(nn, c3, c4, c5, c6);
            }
        }
    }
    say("  End of wavemaker at ", nn);
    o.paddle_end = nn;

    std::FILE* f = object_file(o.f_wavemaker, "wavemaker");
    fm::put_line(f, o.i_paddleType);
    fm::put_line(f, o.paddle_start);
    fm::put_line(f, o.paddle_end);
    fm::put_line(f, o.X_PaddleCentre);
    fm::put_line(f, half_stroke);
    fm::put_line(f, o.paddle_SWL);
    fm::put_line(f, o.flap_length);
    fm::put_line(f, o.stroke);
    fm::put_line(f, twavemaker);
    fm::put_line(f, o.nfreq);
    for (int i = 1; i <= o.nfreq; ++i) {
        fm::put_line(f, o.Amplitude[i]);
        fm::put_line(f, o.Period[i]);
        fm::put_line(f, o.Phase[i]);
        fm::put_line(f, o.twinitial[i]);
    }
}

// The domain builder's paddle protocol. The first answer (asked here with
// first_prompt, or already in iopt_wavemaker when that is null) heads the
// file and is kept; later answers only steer the loop.
void WAVEMAKERS(int& nn, float dx, float dy, float dz, float beta_rad, float theta_rad,
                const char* first_prompt, const char* again_prompt) {
    gobj.f_wavemaker = open_aux("wavemaker");
    if (first_prompt) {
        say(first_prompt);
        ask_echo(gobj.iopt_wavemaker);
    }
    fm::put_line(gobj.f_wavemaker, gobj.iopt_wavemaker);
    int answer = gobj.iopt_wavemaker;
    while (answer == 1) {
        say(" Just in Y direction");
        WAVEMAKER(nn, dx, dy, dz, beta_rad, theta_rad);
        say(again_prompt);
        ask_echo(answer);
    }
    close_aux(gobj.f_wavemaker, "wavemaker");
}

}  // namespace gen
