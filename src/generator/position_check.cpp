// Initial spacing check: warns about every pair of particles closer than a
// tenth of the spacing in all three directions, pairs in the order of the
// plain double loop (ii ascending, then jj ascending).
//
// Particles are hashed into cells at least as wide as the thresholds, so a
// pair that can warn lies in the same or in adjacent cells; each particle
// is compared with the later particles of its 27 cells only.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "../common/tables.h"

#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"

namespace gen {

namespace {

// Hash table of cells (three slots per particle or more, a power of two) and
// the per-particle lists, sized from the case at the check.
struct Slot {
    int kx, ky, kz;
    int head, tail;  // particle list, 0 = empty slot
};

struct CellTable {
    unsigned mask = 0;
    std::vector<Slot> slot;  // one cache line or less per probe
    std::vector<int> next;
    std::vector<std::array<int, 3>> cell_of;
    std::vector<char> in_grid;
    std::vector<int> cand;

    void size_for(int np) {
        std::size_t slots = 64;
        while (slots < 3 * static_cast<std::size_t>(np)) slots *= 2;
        const std::size_t rows = static_cast<std::size_t>(np) + 1;
        try {
            slot.assign(slots, Slot{0, 0, 0, 0, 0});
            next.assign(rows, 0);
            cell_of.assign(rows, {0, 0, 0});
            in_grid.assign(rows, 0);
            cand.assign(rows, 0);
        } catch (const std::bad_alloc&) {
            fm::out_of_memory("FLUXMAREgen_3D", slots * 5 * sizeof(int) + rows * 21,
                              "the spacing check of " + std::to_string(np) + " particles");
        }
        mask = static_cast<unsigned>(slots - 1);
    }
};
CellTable ct;

unsigned slot_hash(int a, int b, int c) {
    std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::int64_t>(a)) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(b)) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(c)) * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    return static_cast<unsigned>(h) & ct.mask;
}

// Slot of cell (a, b, c): the one holding it, or the empty one where it goes.
int find_slot(int a, int b, int c) {
    unsigned s = slot_hash(a, b, c);
    while (ct.slot[s].head != 0 && (ct.slot[s].kx != a || ct.slot[s].ky != b || ct.slot[s].kz != c))
        s = (s + 1) & ct.mask;
    return static_cast<int>(s);
}

// Cell width along one axis: a little wider than the threshold, and wide
// enough that cell numbers stay small for any finite coordinate (beyond
// that width distinct single-precision values are farther apart than the
// threshold anyway). An infinite threshold gives one cell along the axis.
double cell_width(float thresh, float maxabs) {
    if (std::isinf(thresh)) return 0.0;
    return std::max(static_cast<double>(thresh) * (1.0 + 1.0 / (1 << 20)),
                    static_cast<double>(maxabs) / (1 << 26));
}

int cell_index(float x, double w) {
    return w == 0.0 ? 0 : static_cast<int>(std::floor(static_cast<double>(x) / w));
}

void report_pair(int ii, int jj, float ddx, float ddy, float ddz, float dx_thresh,
                 float dy_thresh, float dz_thresh) {
    blank();
    say("WARNING: The following Particles are closer");
    say("than dx_thresh, dy_thresh or dz_thresh", ii, jj);
    say("xp(ii), yp(ii), zp(ii) ", gp.xp[ii], gp.yp[ii], gp.zp[ii]);
    say("xp(jj), yp(jj), zp(jj) ", gp.xp[jj], gp.yp[jj], gp.zp[jj]);
    if (ddz < 0.1f * dz_thresh && ddx < 0.1f * dx_thresh && ddy < 0.1f * dy_thresh) {
        // Under the repulsive-force model coincident boundary particles are
        // harmless; a fluid particle on top of another particle is not.
        if (gc.i_BC_kind == 2 || (gc.i_BC_kind == 1 && (ii > gc.nb || jj > gc.nb))) {
            say("Particles are too close and will cause code");
            say("code to crash");
        }
    }
}

}  // namespace

void POSITION_CHECK(float dx, float dy, float dz) {
    const float dx_thresh = 0.1f * dx;
    const float dy_thresh = 0.1f * dy;
    const float dz_thresh = 0.1f * dz;
    blank();
    say("-- Checking particles initial Positions --");
    say("dx, dy, dz ", dx, dy, dz);
    say("dx_thresh ", dx_thresh);
    say("dy_thresh ", dy_thresh);
    say("dz_thresh ", dz_thresh);

    const int np = std::min(gc.np, capacity.npar);
    // Distances are never below a threshold of zero, a negative one or one
    // that is not a number; nor is a distance to a non-finite coordinate
    // below any threshold.
    const bool any = dx_thresh > 0.0f && dy_thresh > 0.0f && dz_thresh > 0.0f && np > 1;
    if (any) {
        ct.size_for(np);
        float mx = 0.0f, my = 0.0f, mz = 0.0f;
        for (int i = 1; i <= np; ++i) {
            ct.in_grid[i] = std::isfinite(gp.xp[i]) && std::isfinite(gp.yp[i]) &&
                            std::isfinite(gp.zp[i]);
            if (!ct.in_grid[i]) continue;
            mx = std::max(mx, std::fabs(gp.xp[i]));
            my = std::max(my, std::fabs(gp.yp[i]));
            mz = std::max(mz, std::fabs(gp.zp[i]));
        }
        const double wx = cell_width(dx_thresh, mx);
        const double wy = cell_width(dy_thresh, my);
        const double wz = cell_width(dz_thresh, mz);

        for (int i = 1; i <= np; ++i) {
            if (!ct.in_grid[i]) continue;
            const int a = cell_index(gp.xp[i], wx);
            const int b = cell_index(gp.yp[i], wy);
            const int c = cell_index(gp.zp[i], wz);
            ct.cell_of[i][0] = a;
            ct.cell_of[i][1] = b;
            ct.cell_of[i][2] = c;
            const int s = find_slot(a, b, c);
            ct.next[i] = 0;
            Slot& sl = ct.slot[s];
            if (sl.head == 0) {
                sl.kx = a;
                sl.ky = b;
                sl.kz = c;
                sl.head = i;
            } else {
                ct.next[sl.tail] = i;
            }
            sl.tail = i;
        }

        for (int ii = 1; ii < np; ++ii) {
            if (!ct.in_grid[ii]) continue;
            const float xi = gp.xp[ii], yi = gp.yp[ii], zi = gp.zp[ii];
            int ncand = 0;
            for (int oa = -1; oa <= 1; ++oa) {
                for (int ob = -1; ob <= 1; ++ob) {
                    for (int oc = -1; oc <= 1; ++oc) {
                        // Along an axis of one cell the neighbours are that cell.
                        if ((wx == 0.0 && oa != 0) || (wy == 0.0 && ob != 0) ||
                            (wz == 0.0 && oc != 0))
                            continue;
                        const int s = find_slot(ct.cell_of[ii][0] + oa, ct.cell_of[ii][1] + ob,
                                                ct.cell_of[ii][2] + oc);
                        for (int jj = ct.slot[s].head; jj != 0; jj = ct.next[jj]) {
                            if (jj <= ii) continue;
                            const float ddx = std::fabs(gp.xp[jj] - xi);
                            const float ddy = std::fabs(gp.yp[jj] - yi);
                            const float ddz = std::fabs(gp.zp[jj] - zi);
                            if (ddz < dz_thresh && ddx < dx_thresh && ddy < dy_thresh)
                                ct.cand[ncand++] = jj;
                        }
                    }
                }
            }
            if (ncand == 0) continue;
            std::sort(ct.cand.begin(), ct.cand.begin() + ncand);
            for (int c = 0; c < ncand; ++c) {
                const int jj = ct.cand[c];
                report_pair(ii, jj, std::fabs(gp.xp[jj] - xi), std::fabs(gp.yp[jj] - yi),
                            std::fabs(gp.zp[jj] - zi), dx_thresh, dy_thresh, dz_thresh);
            }
        }
    }

    say("--> Particle Positions Okay");
    blank();
}

}  // namespace gen
