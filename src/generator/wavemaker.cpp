// Wavemaker paddle across x: a piston, or a piston-flap hinged flap_length
// below the bed. Model 2 lays two staggered layers at the paddle's centre
// plus half its stroke; model 1 lays one layer along the paddle's face
// with its in-plane neighbours. One block per paddle in "wavemaker".
#include <algorithm>
#include <cmath>
#include <string>

#include "../common/freeformat.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

namespace {

// The paddle's reach toward +x while the solver drives it: a piston moves
// by a blend of two of its components (at most the largest amplitude), a
// flap by its stroke profile f(z) times cos(omega t) about the pivot.
float paddle_reach(const WavemakerAnswers& a, float dx, float dz) {
    const Objects& o = gobj;
    if (o.i_paddleType == 1) {
        float amax = 0.0f;
        for (int i = 1; i <= o.nfreq; ++i) amax = std::max(amax, std::fabs(o.Amplitude[i]));
        const float x0 = gc.i_BC_kind == 2 ? o.X_PaddleCentre + 0.5f * o.stroke + 0.5f * dx : o.X_PaddleCentre;
        return x0 + amax;
    }
    float fmax = 0.0f;
    for (int k : {a.L_start, a.L_finish}) {
        const float z = static_cast<float>(k) * dz;
        const float f = ((z - o.paddle_SWL) / (o.paddle_SWL + o.flap_length) + 1.0f) * 0.5f * o.stroke;
        fmax = std::max(fmax, std::fabs(f));
    }
    return o.X_PaddleCentre + fmax;
}

}  // namespace

WavemakerAnswers ask_wavemaker(float dx, float dy, float dz) {
    Objects& o = gobj;
    WavemakerAnswers a{};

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
    ask_echo(a.YYMin, a.YYmax);
    say(" Start and end of the wavemaker in Z ??");
    say(" ZZMin, ZZmax ??");
    ask_echo(a.ZZMin, a.ZZmax);
    say(" Initial time of wavemaker ??");
    say(" twavemaker ??");
    ask_echo(a.twavemaker);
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

    if (gc.i_periodicOBs[2] == 1) {
        // Periodic in y: the column at YYmax is the image of the first.
        a.M_start = lattice_index(static_cast<double>(a.YYMin) / dy, "wavemaker", " YYMin, YYmax ??", true);
        a.M_finish = lattice_index(static_cast<double>(a.YYmax) / dy, "wavemaker", " YYMin, YYmax ??", true) - 1;
    } else {
        a.M_start = lattice_index(static_cast<double>(a.YYMin) / dy, "wavemaker", " YYMin, YYmax ??");
        a.M_finish = lattice_index(static_cast<double>(a.YYmax) / dy, "wavemaker", " YYMin, YYmax ??");
    }
    a.L_start = lattice_index(static_cast<double>(a.ZZMin) / dz, "wavemaker", " ZZMin, ZZmax ??");
    a.L_finish = lattice_index(static_cast<double>(a.ZZmax) / dz, "wavemaker", " ZZMin, ZZmax ??");

    // A paddle driven through the far wall of the tank sweeps the water out
    // at any speed it likes: no run of it can be right.
    const float xwall = static_cast<float>(domain_index(gc.vlx, dx, "x")) * dx;
    const float reach = paddle_reach(a, dx, dz);
    if (o.nfreq >= 1 && !(reach <= xwall)) {
        float asked = o.stroke;
        if (!flap)
            for (int i = 1; i <= o.nfreq; ++i) asked = std::max(asked, std::fabs(o.Amplitude[i]));
        refuse_answer(flap ? " Wavemaker Stroke = 2*Amplitude   ?? " : " Amplitude   ?? ",
                      fm::fmt_real(flap ? o.stroke : asked),
                      "a paddle that stays in the tank, but it would reach x = " + fm::fmt_real(reach) +
                          ", beyond the right wall at x = " + fm::fmt_real(xwall));
    }
    return a;
}

void lay_wavemaker(int& nn, const WavemakerAnswers& a, float dx, float dy, float dz) {
    Objects& o = gobj;
    const bool flap = o.i_paddleType == 2;
    const int M_start = a.M_start, M_finish = a.M_finish, L_start = a.L_start, L_finish = a.L_finish;
    const float YYmax = a.YYmax, ZZmax = a.ZZmax;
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
}

void write_wavemaker_block(std::FILE* f, const WavemakerAnswers& a) {
    const Objects& o = gobj;
    const float half_stroke = 0.5f * o.stroke;
    put_aux_lines(f, "wavemaker", o.i_paddleType, o.paddle_start, o.paddle_end, o.X_PaddleCentre, half_stroke,
                  o.paddle_SWL, o.flap_length, o.stroke, a.twavemaker, o.nfreq);
    for (int i = 1; i <= o.nfreq; ++i)
        put_aux_lines(f, "wavemaker", o.Amplitude[i], o.Period[i], o.Phase[i], o.twinitial[i]);
}

void WAVEMAKER(int& nn, float dx, float dy, float dz, float /*beta_rad*/, float /*theta_rad*/) {
    const WavemakerAnswers a = ask_wavemaker(dx, dy, dz);
    lay_wavemaker(nn, a, dx, dy, dz);
    write_wavemaker_block(object_file(gobj.f_wavemaker, "wavemaker"), a);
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
