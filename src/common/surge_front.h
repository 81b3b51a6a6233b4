// The surge front of a dam break from the water's depth over the bed.
//
// Martin & Moyce (1952) timed the leading edge of the surge, the nose of
// water running over the dry bed; a real surge carries no film ahead of its
// nose (water thinner than its capillary length, 2.7 mm, does not spread as
// a sheet). With particles, the farthest particle, or the farthest layer of
// them, is a film that thins as the spacing falls and so runs further ahead
// the finer the particles. Here the depth over the bed, h(x), spreads each
// particle's volume over its own cell, one spacing long, and over the
// flume's width; the front's distance from the water's face at the wall is
// the length of bed covered at least hc deep, shallower water counting by
// its depth over hc:
//     X = integral from x_face of min(h(x) / hc, 1) dx.
// A blunt nose gives its face; a lone particle or a film thinner than hc
// ahead of it adds only its volume over hc times the width, at any spacing.
// X is continuous in the positions and, for a block laid from x_face, is
// the block's length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace fm {

// x: the particles' positions along the flume; dh: each one's depth share,
// volume / (width * dx); ev: scratch, reused between calls.
inline double surge_front(const std::vector<double>& x, const std::vector<double>& dh, double dx, double x_face,
                          double hc, std::vector<std::pair<double, double>>& ev) {
    ev.clear();
    for (size_t i = 0; i < x.size(); ++i) {
        ev.emplace_back(x[i] - 0.5 * dx, dh[i]);
        ev.emplace_back(x[i] + 0.5 * dx, -dh[i]);
    }
    std::sort(ev.begin(), ev.end());
    double length = 0.0, h = 0.0, x0 = x_face;
    for (const auto& [xe, d] : ev) {
        if (xe > x0) {
            length += (xe - x0) * std::min(h / hc, 1.0);
            x0 = xe;
        }
        h += d;
    }
    return length;
}

}  // namespace fm
