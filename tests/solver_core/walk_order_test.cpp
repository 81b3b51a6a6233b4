// The sweep's walk orders (walk_order.h) against the eight phases of parity
// over the whole domain: on grids of several shapes, every tile visited
// once, no two tiles of one phase writing to the same cell, and every cell
// receiving the writes of the same tiles in the same order, on one thread
// (zigzag) and on several (waves of planes of any group).
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "solver/walk_order.h"

namespace {

using sol::Wave;

struct Grid {
    int ncx, ncy, ncz;
};

struct Tile {
    int tx, ty, pz;
    bool operator==(const Tile& o) const { return tx == o.tx && ty == o.ty && pz == o.pz; }
};

// The tiles writing to each cell, in the order of a walk given as phases
// (lists of tiles); fails if two tiles of one phase write to one cell or a
// tile is visited twice.
class Writes {
public:
    explicit Writes(Grid g) : g_(g), by_cell_(static_cast<size_t>(g.ncx) * g.ncy * g.ncz) {}
    void phase(const std::vector<Tile>& tiles) {
        std::vector<int> hit(by_cell_.size(), 0);
        for (const Tile& t : tiles) {
            ASSERT_TRUE(seen_.emplace(std::make_tuple(t.tx, t.ty, t.pz), true).second) << "tile visited twice";
            // the tile's cells and their stencil: x-1..x+1, y-1..y+1, z..z+1
            for (int z = t.pz; z <= t.pz + 1 && z < g_.ncz; ++z)
                for (int y = 2 * t.ty - 1; y <= 2 * t.ty + 2; ++y)
                    for (int x = 2 * t.tx - 1; x <= 2 * t.tx + 2; ++x) {
                        if (x < 0 || y < 0 || x >= g_.ncx || y >= g_.ncy) continue;
                        const size_t c = x + static_cast<size_t>(g_.ncx) * (y + static_cast<size_t>(g_.ncy) * z);
                        ASSERT_EQ(hit[c]++, 0) << "two tiles of a phase write to cell " << x << " " << y << " " << z;
                        by_cell_[c].push_back(t);
                    }
        }
    }
    size_t tiles() const { return seen_.size(); }
    const std::vector<std::vector<Tile>>& by_cell() const { return by_cell_; }

private:
    Grid g_;
    std::vector<std::vector<Tile>> by_cell_;
    std::map<std::tuple<int, int, int>, bool> seen_;
};

int tiles_along(int n) { return (n + 1) / 2; }

// The tiles of column and row parities (px, py) in the planes given.
std::vector<Tile> of_parity(Grid g, int px, int py, const std::vector<int>& planes) {
    std::vector<Tile> v;
    for (int pz : planes)
        for (int ty = py; ty < tiles_along(g.ncy); ty += 2)
            for (int tx = px; tx < tiles_along(g.ncx); tx += 2) v.push_back({tx, ty, pz});
    return v;
}

// The eight phases over the whole domain: odd planes z (pz = 0, 2, ...)
// first, then rows, then columns by parity.
Writes by_parity(Grid g) {
    Writes w(g);
    for (int k = 0; k < 8; ++k) {
        std::vector<int> planes;
        for (int pz = k / 4; pz < g.ncz; pz += 2) planes.push_back(pz);
        w.phase(of_parity(g, k % 2, k / 2 % 2, planes));
    }
    return w;
}

// Several threads: waves of planes, the four parities of row and column
// inside each step.
Writes by_waves(Grid g, int group) {
    Writes w(g);
    const Wave planes(g.ncz, group);
    for (int t = 0; t < planes.steps; ++t) {
        const Wave::Items it = planes.at(t);
        std::vector<int> pz;
        for (int k = 0; k < it.n; ++k) pz.push_back(it[k]);
        for (int k = 0; k < 4; ++k) w.phase(of_parity(g, k % 2, k / 2, pz));
    }
    return w;
}

// One thread: planes, rows and columns in zigzag, a tile at a time.
Writes by_zigzag(Grid g) {
    Writes w(g);
    const int ntx = tiles_along(g.ncx), nty = tiles_along(g.ncy);
    for (int sz = 0; sz <= g.ncz; ++sz)
        for (int sy = 0; sy <= nty; ++sy)
            for (int sx = 0; sx <= ntx; ++sx) {
                const int pz = sol::zigzag(sz, g.ncz), ty = sol::zigzag(sy, nty), tx = sol::zigzag(sx, ntx);
                if (pz >= 0 && ty >= 0 && tx >= 0) w.phase({{tx, ty, pz}});
            }
    return w;
}

void same_writes(const Writes& a, const Writes& want) {
    ASSERT_EQ(a.tiles(), want.tiles());
    for (size_t c = 0; c < want.by_cell().size(); ++c) ASSERT_TRUE(a.by_cell()[c] == want.by_cell()[c]) << "cell " << c;
}

TEST(WalkOrder, EveryCellTakesItsWritesInTheOrderOfTheParityPhases) {
    // one cell; one plane; odd and even counts; the 88k dam break's grid
    const Grid grids[] = {{1, 1, 1}, {2, 3, 1}, {5, 3, 4}, {7, 2, 9}, {4, 6, 5}, {3, 5, 2}, {32, 10, 16}};
    for (const Grid g : grids) {
        SCOPED_TRACE(testing::Message() << g.ncx << " x " << g.ncy << " x " << g.ncz << " cells");
        const Writes want = by_parity(g);
        ASSERT_EQ(want.tiles(), static_cast<size_t>(tiles_along(g.ncx)) * tiles_along(g.ncy) * g.ncz);
        {
            SCOPED_TRACE("one thread");
            same_writes(by_zigzag(g), want);
        }
        for (int group : {1, 2, 3, g.ncz}) {
            SCOPED_TRACE(testing::Message() << "planes in groups of " << group);
            same_writes(by_waves(g, group), want);
        }
    }
}

}  // namespace
