// The surge front of a dam break: the measurements of Martin & Moyce (1952)
// against what follows from their stations and from shallow-water theory,
// and the front measured from the water's depth over the bed.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "common/martin_moyce.h"
#include "common/surge_front.h"

// The stations are a quarter inch and then every half inch from the face of
// the column (a = 2.25 in): Z = 1 + 1/9, then 1 + 2k/9, to two decimals.
TEST(MartinMoyce, ZAreTheStationsOfTheChannel) {
    const auto& mm = fm::martin_moyce_1952;
    ASSERT_GE(std::size(mm), 12u);
    for (size_t k = 0; k < std::size(mm); ++k) {
        const double z = k == 0 ? 1.0 + 1.0 / 9.0 : 1.0 + 2.0 * double(k) / 9.0;
        EXPECT_NEAR(mm[k].Z, z, 0.005 + 1e-9) << "point " << k + 1;
    }
}

// Times increase, and the front never outruns the ideal dam break of Ritter
// (1892), 2 sqrt(g H) with H = n^2 a: Z <= 1 + 2T, and between stations
// dZ/dT < 2.
TEST(MartinMoyce, FrontStaysBehindRitter) {
    const auto& mm = fm::martin_moyce_1952;
    for (size_t k = 0; k < std::size(mm); ++k) {
        EXPECT_LT(mm[k].Z, 1.0 + 2.0 * mm[k].T) << "point " << k + 1;
        if (k == 0) continue;
        ASSERT_GT(mm[k].T, mm[k - 1].T) << "point " << k + 1;
        EXPECT_LT((mm[k].Z - mm[k - 1].Z) / (mm[k].T - mm[k - 1].T), 2.0) << "points " << k << ", " << k + 1;
    }
}

// Water over a flume 12 spacings wide: columns of `layers` particles at
// x = x0, x0 + dx, ... up to x1, each particle's depth share dx^3 / (width dx).
struct Water {
    std::vector<double> x, dh;
    void columns(double dx, double x0, double x1, int layers) {
        for (double c = x0; c < x1 + 1e-9; c += dx)
            for (int n = 0; n < 12 * layers; ++n) {
                x.push_back(c);
                dh.push_back(dx / 12.0);
            }
    }
};

// A laid block gives its length from the face at the wall, at any spacing.
TEST(SurgeFront, BlockGivesItsLength) {
    std::vector<std::pair<double, double>> ev;
    for (double dx : {0.02, 0.01, 0.004}) {
        Water w;
        w.columns(dx, dx, 0.2, static_cast<int>(std::lround(0.4 / dx)));
        EXPECT_NEAR(fm::surge_front(w.x, w.dh, dx, 0.5 * dx, 0.02, ev), 0.2, 1e-9) << dx;
    }
}

// A nose 0.3 deep up to x = 1 with a film one particle thick 0.5 ahead of it
// (hc = 0.1): the film counts by its depth, dx / hc of its length, so that
// the front tends to the nose as the particles get finer, while the
// farthest particle stays at the film's tip; a lone particle ahead adds its
// volume over hc and the width alone.
TEST(SurgeFront, FilmAndLoneParticleAheadOfTheNose) {
    std::vector<std::pair<double, double>> ev;
    for (double dx : {0.05, 0.02, 0.01}) {
        Water w;
        w.columns(dx, 0.5 * dx, 1.0 - 0.5 * dx, static_cast<int>(std::lround(0.3 / dx)));
        w.columns(dx, 1.0 + 0.5 * dx, 1.5 - 0.5 * dx, 1);
        EXPECT_NEAR(fm::surge_front(w.x, w.dh, dx, 0.0, 0.1, ev), 1.0 + 0.5 * dx / 0.1, 1e-9) << dx;
        w.x.push_back(3.0);
        w.dh.push_back(dx / 12.0);
        EXPECT_NEAR(fm::surge_front(w.x, w.dh, dx, 0.0, 0.1, ev), 1.0 + 0.5 * dx / 0.1 + dx * dx / 12.0 / 0.1, 1e-9)
            << dx;
    }
}
