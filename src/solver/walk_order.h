// The order in which the interaction sweep walks its tiles (2 x 2 cells in
// x and y of one plane z).
//
// A tile writes to the particles of its cells and of the cells x-1..x+1,
// y-1..y+1, z..z+1 of them, so two tiles write to the same particles only
// when they are neighbours (or the same) in each of plane, row of tiles and
// column of tiles. Of two such tiles the one first in the plane's parity
// (odd planes z = 1, 3, ... first), then in the row's parity (even rows of
// tiles first), then in the column's gives its sums first: the order of
// eight phases of parity over the whole domain. Any walk that keeps this
// gives every particle its sums in one order, so the rates are bit for bit
// the same for any such walk, and any number of threads.
//
// Header only: the solver built from a case's FLUXMARE.mak links its listed
// units alone.
#pragma once

namespace sol {

// Items 0 .. n-1 along one axis (planes from 0, rows or columns of tiles)
// taken as a wave: the even item 2j in step j / group, the odd item 2j - 1
// in step j / group + 1. An odd item then comes after the even items on
// both sides of it, and the items of one step are of one parity or at
// least three apart, never neighbours, so the tiles of one step can run at
// once. A group of n or more gives the two steps of parity.
struct Wave {
    int n, group, steps;
    Wave(int items, int g) : n(items), group(g < 1 ? 1 : g), steps((items / 2) / (g < 1 ? 1 : g) + 2) {}
    // the items of a step, the even ones first, stride 2
    struct Items {
        int e0, ne, o0, n;
        int operator[](int k) const { return k < ne ? e0 + 2 * k : o0 + 2 * (k - ne); }
    };
    Items at(int t) const {
        const int e0 = 2 * t * group, e1 = min(2 * (t + 1) * group - 2, n - 1);
        const int o0 = max(2 * (t - 1) * group - 1, 1), o1 = min(2 * t * group - 3, n - 1);
        const int ne = e1 >= e0 ? (e1 - e0) / 2 + 1 : 0, no = o1 >= o0 ? (o1 - o0) / 2 + 1 : 0;
        return {e0, ne, o0, ne + no};
    }

private:
    static int min(int a, int b) { return a < b ? a : b; }
    static int max(int a, int b) { return a > b ? a : b; }
};

// One thread walks steps of one item each: 0, 2, 1, 4, 3, ... (each odd
// item right after the even one beyond it), as close to plain order as the
// order of the sums allows. Step s of n items (s = 0 .. n); -1 for a step
// past the last item.
inline int zigzag(int s, int n) {
    const int k = s == 0 ? 0 : s % 2 == 1 ? s + 1 : s - 1;
    return k < n ? k : -1;
}

}  // namespace sol
