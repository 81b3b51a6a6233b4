// Inserts particles i_first..i_last (active ones only) into cell list k.
//
// The result is that of inserting them one by one at the end of their
// cell's run, shifting the rest of the list up: cells in increasing number,
// within a cell the particles already listed first, then the new ones in
// increasing number. It is built in time linear in particles plus cells by
// counting the new particles per cell, moving the existing runs up by the
// number of new particles in the cells below them, and filling the gaps.
// The existing list is taken from its counts alone (runs from slot 1 in
// cell order), so cells that were added to the grid with a zero count need
// no valid ibeg/iend.
//
// An empty list (every stage's fluid list) of many particles is built on
// all threads: each thread owns an equal share of the cells, counts and
// places the particles of its cells in particle order, and its runs follow
// those of the threads before it, so the list is the same for any number of
// threads. When the threads sleep at their waits (a busy machine), waking
// them twice costs more than the serial fill (a few ns a particle) below
// 262144 particles; spinning threads answer at once, and would only hold
// their cores through a serial fill of any length.
#include <cstring>

#include "grid_setup.h"
#include "state.h"
#include "threads.h"
#include "units.h"

namespace sol {

namespace {

// Particles counted by each thread (a line of its own per thread).
struct alignas(64) ThreadRun {
    int n;
};
ThreadRun thread_runs[max_counting_threads];

inline int parallel_list() { return threads_spin() ? 1 << 10 : 1 << 18; }

// The empty list k filled on all threads; false (and nothing changed but
// the cells of the particles) when the list is not empty or short.
bool divide_empty_list(int i_first, int i_last, int k) {
    if (i_last - i_first + 1 < parallel_list()) {
        int* const cell_of = gr.cell_of;
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
        for (int i = i_first; i <= i_last; ++i)
            cell_of[i] = pa.iflag[i] == 0 ? 0 : cell_of_3D(pa.xp[i], pa.yp[i], pa.zp[i]);
        std::memset(gr.cursor + 1, 0, sizeof(int) * static_cast<size_t>(gr.nct > 0 ? gr.nct : 0));
        return false;
    }
    const int nct = gr.nct;
    int* const ibeg = gr.ibeg[k];
    int* const iend = gr.iend[k];
    int* const nc = gr.nc[k];
    int* const ilist = gr.ilist[k];
    int* const cell_of = gr.cell_of;
    int* const cursor = gr.cursor;
    bool empty = true;
#pragma omp parallel num_threads(counting_threads())
    {
        const int t = thread_number(), nt = region_threads();
        const Share ps = share_of(i_first, i_last - i_first + 1, t, nt);
        for (int i = ps.lo; i < ps.hi; ++i)
            cell_of[i] = pa.iflag[i] == 0 ? 0 : cell_of_3D(pa.xp[i], pa.yp[i], pa.zp[i]);
        const Share cs = share_of(1, nct, t, nt);
        bool mine = true;
        for (int c = cs.lo; c < cs.hi; ++c) {
            mine = mine && nc[c] == 0;
            cursor[c] = 0;
        }
        if (!mine) {
#pragma omp atomic write
            empty = false;
        }
#pragma omp barrier
        bool go;
#pragma omp atomic read
        go = empty;
        if (go) {
            // the particles of this thread's cells, in particle order
            const unsigned lo = static_cast<unsigned>(cs.lo), width = static_cast<unsigned>(cs.hi - cs.lo);
            int n = 0;
            for (int i = i_first; i <= i_last; ++i) {
                const unsigned c = static_cast<unsigned>(cell_of[i]);
                if (c - lo < width) ++cursor[c], ++n;
            }
            thread_runs[t].n = n;
#pragma omp barrier
            int run = 0;
            for (int u = 0; u < t; ++u) run += thread_runs[u].n;
            for (int c = cs.lo; c < cs.hi; ++c) {
                const int m = cursor[c];
                ibeg[c] = run + 1;
                nc[c] = m;
                cursor[c] = run + 1;
                run += m;
                iend[c] = run;
            }
            for (int i = i_first; i <= i_last; ++i) {
                const unsigned c = static_cast<unsigned>(cell_of[i]);
                if (c - lo < width) ilist[cursor[c]++] = i;
            }
        }
    }
    return empty;
}

}  // namespace

void divide_3D(int i_first, int i_last, int k) {
    if (i_last < i_first) return;
    if (divide_empty_list(i_first, i_last, k)) return;
    const int nct = gr.nct;
    int* ibeg = gr.ibeg[k];
    int* iend = gr.iend[k];
    int* nc = gr.nc[k];
    int* ilist = gr.ilist[k];
    int* cell_of = gr.cell_of;  // cell of each inserted particle
    int* cursor = gr.cursor;    // new particles per cell, then next free slot

    // cursor is zero and cell_of set (divide_empty_list)
    int added = 0;
    for (int i = i_first; i <= i_last; ++i) {
        if (pa.iflag[i] == 0) continue;
        ++cursor[cell_of[i]];
        ++added;
    }
    if (added == 0) return;

    // New counters; cursor becomes the first slot of each cell's new part.
    int run = 0, old_len = 0;
    for (int ic = 1; ic <= nct; ++ic) {
        const int n0 = nc[ic];
        const int a = cursor[ic];
        ibeg[ic] = run + 1;
        nc[ic] = n0 + a;
        run += n0 + a;
        iend[ic] = run;
        cursor[ic] = ibeg[ic] + n0;
        old_len += n0;
    }

    // Move the existing runs up, from the top cell down; the shift falls
    // with the cell number and is zero below the first cell that grew.
    int tail = old_len;  // last old slot of the cells not yet moved
    for (int ic = nct; ic >= 1 && tail > 0; --ic) {
        const int n0 = cursor[ic] - ibeg[ic];
        const int from = tail - n0 + 1;
        if (from == ibeg[ic]) break;
        if (n0 > 0)
            std::memmove(ilist + ibeg[ic], ilist + from, sizeof(int) * static_cast<size_t>(n0));
        tail -= n0;
    }

    for (int i = i_first; i <= i_last; ++i) {
        if (pa.iflag[i] == 0) continue;
        ilist[cursor[cell_of[i]]++] = i;
    }
}

}  // namespace sol
