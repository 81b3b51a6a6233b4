// Sliding wedge: a block resting on the beach slope, with a horizontal top
// and a vertical face toward the deep water, laid as its four visible faces.
#include <cmath>
#include <cstdio>
#include <string>

#include "../common/fixedformat.h"
#include "../common/freeformat.h"
#include "../common/output_file.h"
#include "../common/rounding.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"
#include "object_common.h"

namespace gen {

namespace {

using WedgeLattice = WedgeAnswers;

// Truncated lattice index of a quotient; a slope so gentle that the block
// lies beyond the integer range ends the program with a message.
int wedge_index(double q) {
    return lattice_index(q, "sliding wedge", "Enter block_length, block_height, block_width", true);
}

// First lattice level above the slope in column i.
int kbot(const WedgeLattice& w, int i) {
    visit_lattice("sliding wedge");  // a column, laid or empty
    const float zs = ((float)i * w.dxW - w.x_beach_start) * w.bslope;
    return wedge_index((double)zs / w.dzW) + 1;
}

void lay(int& nn, float x, float y, float z) {
    nn = nn + 1;
    POS_VELOC(nn, x, y, z, 0.0f, 0.0f, 0.0f);
}

void lay_companion(int& nn, const WedgeLattice& w, float x, float y, float z, float ysign) {
    if (w.companions) lay(nn, x + 0.5f * w.dxW, y + ysign * 0.5f * w.dyW, z + 0.5f * w.dzW);
}

// Neighbours of point nn along a run of points `stride` apart: the point
// itself stands in at the first (tested first) and at the last of the run.
void along(int nn, int stride, bool first, bool last, int& behind, int& ahead) {
    if (first) {
        behind = nn;
        ahead = nn + stride;
    } else if (last) {
        behind = nn - stride;
        ahead = nn;
    } else {
        behind = nn - stride;
        ahead = nn + stride;
    }
}

// One side face (columns along x, points along z from the slope to the
// top). The first face (low y) has its x pointers ahead in column 4, the
// second face the reverse, so both normals point away from the block.
void side_face(int& nn, const WedgeLattice& w, float y, bool far_side) {
    const int face_start = nn;
    for (int i = w.iS; i <= w.iE; ++i) {
        const int kb = kbot(w, i);
        const int h = w.kT - kb;
        const int s = (i == w.iE || kbot(w, i + 1) == kb) ? 0 : 1;
        for (int k = kb; k <= w.kT; ++k) {
            lay(nn, (float)i * w.dxW, y, (float)k * w.dzW);
            if (w.pointers) {
                int c5, c6;
                if (k == kb) {
                    c5 = nn;
                    c6 = nn + 1;
                    if (w.kT == kb) {
                        // A column of one point has no neighbour along z:
                        // take the point one level down in the nearest
                        // earlier column that reaches that level (nn-2
                        // when the previous column holds two points or
                        // more). Two points of one level would give a
                        // tangent along x and no normal at all.
                        // A face of one level has no such point; the
                        // pointer then stays on the face.
                        c5 = nn - 2 > face_start ? nn - 2 : nn;
                        c6 = nn;
                        int top = nn - 1;  // top of column ii
                        for (int ii = i - 1; ii >= w.iS && top > face_start; --ii) {
                            const int hh = w.kT - kbot(w, ii);
                            if (hh >= 1) {
                                c5 = top - 1;
                                break;
                            }
                            if (hh == 0) top -= 1;  // a one-point column (an empty one holds none)
                        }
                    }
                } else if (k == w.kT) {
                    c5 = nn - 1;
                    c6 = nn;
                } else {
                    c5 = nn - 1;
                    c6 = nn + 1;
                }
                int behind, ahead;
                if (i == w.iS) {
                    behind = nn;
                    ahead = (k == kb) ? nn + h + 1 : nn + h - s + 1;
                } else if (i == w.iE) {
                    behind = nn - h - 1;
                    ahead = nn;
                } else {
                    behind = nn - h - 1;
                    ahead = (k == kb) ? nn + h + 1 : nn + h - s + 1;
                }
                if (far_side)
                    SET_POINTERS(nn, ahead, behind, c5, c6);
                else
                    SET_POINTERS(nn, behind, ahead, c5, c6);
            }
            lay_companion(nn, w, (float)i * w.dxW, y, (float)k * w.dzW, far_side ? 1.0f : -1.0f);
        }
    }
}

// The vertical face toward the deep water, at x = iS*dxW.
void vertical_face(int& nn, const WedgeLattice& w) {
    const float x = (float)w.iS * w.dxW;
    const int h = w.kT - w.kS;
    for (int j = w.jS; j <= w.jE; ++j) {
        for (int k = w.kS; k <= w.kT; ++k) {
            lay(nn, x, (float)j * w.dyW, (float)k * w.dzW);
            if (w.pointers) {
                // along y the point ahead goes in column 3
                int c3, c4, c5, c6;
                along(nn, 1, k == w.kS, k == w.kT, c5, c6);
                along(nn, h + 1, j == w.jS, j == w.jE, c4, c3);
                SET_POINTERS(nn, c3, c4, c5, c6);
            }
            lay_companion(nn, w, x, (float)j * w.dyW, (float)k * w.dzW, 1.0f);
        }
    }
}

// The horizontal top at z = kT*dzW.
void top_face(int& nn, const WedgeLattice& w) {
    const float z = (float)w.kT * w.dzW;
    const int iE4 = w.iE + 1;
    const int wd = w.jE - w.jS;
    for (int i = w.iS; i <= iE4; ++i) {
        for (int j = w.jS; j <= w.jE; ++j) {
            lay(nn, (float)i * w.dxW, (float)j * w.dyW, z);
            if (w.pointers) {
                int c3, c4, c5, c6;
                along(nn, 1, j == w.jS, j == w.jE, c5, c6);
                along(nn, wd + 1, i == w.iS, i == iE4, c3, c4);
                SET_POINTERS(nn, c3, c4, c5, c6);
            }
            lay_companion(nn, w, (float)i * w.dxW, (float)j * w.dyW, z, 1.0f);
        }
    }
}

}  // namespace

WedgeAnswers ask_wedge(int N1, int ny, float dx, float dy, float dz, float beta_rad) {
    float top_elevation = 0.0f, specific_weight = 0.0f;
    say("Enter block-top elevation above SWL");
    ask_echo(top_elevation);
    say("Enter specific Weight");
    ask_echo(specific_weight);
    say("Enter block_length, block_height, block_width");
    ask_echo(gobj.block_length, gobj.block_height, gobj.block_width);

    // Placement on the slope from the still water depth.
    const float bslope = std::tan(beta_rad);
    // The block is placed from where the still water meets the slope: a
    // flat bed divides by zero and gives no placement. A falling beach
    // gives finite numbers and is laid as asked.
    if (bslope == 0.0f || !std::isfinite(bslope))
        fm::die("FLUXMAREgen_3D: a sliding wedge needs a sloping beach, but the slope gives "
                "tan(beta) = " + fm::fmt_real(bslope));
    gobj.bslope = bslope;
    gobj.x_beach_start = (float)(lattice_index((double)gobj.vlx1 / dx, "sliding wedge", " Length of the flat bed before beach ?? ", true) + 1) * dx;
    const float h_SWL = gc.h_SWL;
    const float shoreline_position = h_SWL / bslope + gobj.x_beach_start;
    gobj.block_top = h_SWL + top_elevation;
    gobj.block_xstart_point =
        shoreline_position - (gobj.block_height - top_elevation) / bslope;
    gobj.block_xfinish_point = gobj.block_xstart_point + gobj.block_length;
    const float ymid = 0.5f * (float)ny * dy;
    gobj.block_ystart_point = ymid - 0.5f * gobj.block_width;
    gobj.block_yfinish_point = ymid + 0.5f * gobj.block_width;
    const float block_zstart_point = (gobj.block_xstart_point - gobj.x_beach_start) * bslope;

    WedgeLattice w{};
    if (gc.i_BC_kind == 1) {
        say("Enter block discretisation size");
        ask_echo(w.dxW, w.dyW, w.dzW);
        // A zero spacing leaves the lattice indices without a number.
        auto no_lattice = [](float v) { return v == 0.0f || !std::isfinite(v); };
        if (no_lattice(w.dxW) || no_lattice(w.dyW) || no_lattice(w.dzW))
            fm::die("FLUXMAREgen_3D: answer to \"Enter block discretisation size\" must be "
                    "three nonzero spacings");
    } else {
        w.dxW = dx;
        w.dyW = dy;
        w.dzW = dz;
    }
    w.x_beach_start = gobj.x_beach_start;
    w.bslope = bslope;
    w.pointers = gc.i_BC_kind == 1;
    w.companions = gc.i_BC_kind == 2;

    blank();
    say("-- Generating Sliding Wedge --");
    say("N1 ", N1);
    say("N1*dx ", (float)N1 * dx);
    say("x_beach_start ", gobj.x_beach_start);
    say("bslope ", bslope);
    say("h_SWL  ", h_SWL);
    say("shoreline_position", shoreline_position);
    say("block_top", gobj.block_top);
    say("block_xstart_point ", gobj.block_xstart_point);
    say("block_xfinish_point", gobj.block_xfinish_point);
    say("block_ystart_point", gobj.block_ystart_point);
    say("block_yfinish_point", gobj.block_yfinish_point);
    say("block_zstart_point", block_zstart_point);
    say("dxW", w.dxW);
    say("dyW", w.dyW);
    say("dzW", w.dzW);
    blank();

    w.iS = wedge_index((double)gobj.block_xstart_point / w.dxW) + 1;
    w.iE = wedge_index((double)gobj.block_xfinish_point / w.dxW);
    w.jS = wedge_index((double)gobj.block_ystart_point / w.dyW) + 1;
    w.jE = wedge_index((double)gobj.block_yfinish_point / w.dyW) + 1;
    w.kS = wedge_index((double)block_zstart_point / w.dzW) + 1;
    w.kT = wedge_index((double)gobj.block_top / w.dzW) + 1;
    // The columns the side faces visit (twice, as two faces), and the slope's
    // level under the first and last of them (the slope is a straight line),
    // must be within reach: refused here, before anything is laid.
    if (w.iS <= w.iE) {
        reserve_lattice_visits("sliding wedge", 4 * (static_cast<long long>(w.iE) - w.iS + 1));
        for (int i : {w.iS, w.iE}) wedge_index((double)(((float)i * w.dxW - w.x_beach_start) * w.bslope) / w.dzW);
    }
    return w;
}

void lay_wedge(int& nn, const WedgeAnswers& w) {
    side_face(nn, w, gobj.block_ystart_point, false);
    side_face(nn, w, gobj.block_yfinish_point, true);
    vertical_face(nn, w);
    top_face(nn, w);
}

void write_wedge_block(std::FILE* tsunami, const WedgeAnswers& w, int first, int last) {
    if (tsunami) fm::put_line(tsunami, w.bslope);
    std::string positions;
    for (int i = first; i <= last; ++i)
        positions += fm::e18(gp.xp[i]) + fm::e18(gp.yp[i]) + fm::e18(gp.zp[i]) + "\n";
    pending_text("Benchmark_4_initialPositions.dat", positions);
}

void VALMERINWEDGE_PARTICLES(int& nn, int N1, int /*nx*/, int ny, float dx, float dy, float dz,
                             float beta_rad) {
    const WedgeAnswers w = ask_wedge(N1, ny, dx, dy, dz, beta_rad);
    const int wedge_start = nn;
    lay_wedge(nn, w);

    blank();
    say("no. of Wedge particles: ", nn - wedge_start);
    blank();

    write_wedge_block(gobj.f_tsunami, w, wedge_start + 1, nn);
}

}  // namespace gen
