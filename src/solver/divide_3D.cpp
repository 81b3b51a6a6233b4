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
#include <cstring>

#include "grid_setup.h"
#include "state.h"
#include "units.h"

namespace sol {

void divide_3D(int i_first, int i_last, int k) {
    if (i_last < i_first) return;
    const int nct = gr.nct;
    int* ibeg = gr.ibeg[k];
    int* iend = gr.iend[k];
    int* nc = gr.nc[k];
    int* ilist = gr.ilist[k];
    int* cell_of = gr.cell_of;  // cell of each inserted particle
    int* cursor = gr.cursor;    // new particles per cell, then next free slot

    std::memset(cursor + 1, 0, sizeof(int) * static_cast<size_t>(nct));
#pragma omp parallel for simd schedule(static) num_threads(threads_in_use)
    for (int i = i_first; i <= i_last; ++i)
        cell_of[i] = pa.iflag[i] == 0 ? 0 : cell_of_3D(pa.xp[i], pa.yp[i], pa.zp[i]);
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
