// FLUXMAREpost front: the surge front of a dam break in every snapshot,
// scaled by the water column of IPART, for comparison with Martin & Moyce
// (1952).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../common/options.h"
#include "../common/output_file.h"
#include "../common/surge_front.h"
#include "commands.h"
#include "run_files.h"

namespace post {

// Measures how far the water of a dam break has run along x. initial_column takes the box around
// the water in IPART as the scales; front_series needs that column to turn each snapshot into one
// scaled row; cmd_front calls them in this order and writes the rows as CSV. Both loops start at
// index nb, past the boundary particles, and read f[0] as x and f[8] as mass.
Column initial_column() {
    const CaseInfo ci = read_indat();
    if (!std::filesystem::exists("IPART")) fm::die("FLUXMAREpost: the dam-break front needs IPART here");
    Snapshot s;
    std::vector<char> buf;
    read_snapshot("IPART", ci.np, ci.nb, ci.nbf, s, buf);
    // Without water the extremes below would keep their 1e30 starting values and give a
    // meaningless column.
    if (ci.nb >= ci.np) fm::die("FLUXMAREpost: IPART holds no water");
    double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30, z0 = 1e30, z1 = -1e30, mass = 0;
    for (int i = ci.nb; i < ci.np; ++i) {
        const size_t k = static_cast<size_t>(i);
        const double x = s.f[0][k], y = s.f[1][k], z = s.f[2][k];
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        z0 = std::min(z0, z);
        z1 = std::max(z1, z);
        mass += s.f[8][k];
    }
    // Each particle stands for a cell of one spacing around it.
    Column c;
    c.dx = ci.dx;
    c.x_wall = x0 - 0.5 * ci.dx;
    // The centres span one spacing less than the water: centres from 0.05 to 0.95 at dx = 0.1 give
    // x_wall = 0 and a = 0.9 + 0.1 = 1.
    c.a = x1 - x0 + ci.dx;
    c.width = y1 - y0 + ci.dy;
    c.height = z1 - z0 + ci.dz;
    c.rho = mass / (c.a * c.width * c.height);
    return c;
}

std::vector<FrontRow> front_series(const Column& col, double depth) {
    const CaseInfo ci = read_indat();
    std::vector<SnapshotRef> refs;
    // IPART goes first at time 0, so the rows begin with the undisturbed column and the container
    // is sought there first.
    refs.push_back({"IPART", 0, 0.0f, ci.np, ci.nb, ci.nbf, ci.h});
    for (const SnapshotRef& r : list_series("PART_", "SCAL")) refs.push_back(r);
    for (const SnapshotRef& r : list_final()) refs.push_back(r);
    Snapshot s;
    std::vector<char> buf;
    Container box;
    std::vector<double> x, dh;
    std::vector<std::pair<double, double>> ev;
    const double g = 9.81, tscale = col.a / std::sqrt(g * col.height);
    std::vector<FrontRow> out;
    for (const SnapshotRef& r : refs) {
        read_snapshot(r.file, r.np, r.nb, r.nbf, s, buf);
        // Once a container is known it is kept for all later snapshots.
        if (!box.known) box = container_of(s, ci.periodic_y);
        // The flag is false for IPART, and also for an EPART whose itime is 0.
        classify(s, box, r.file != "IPART" && (r.file != "EPART" || r.itime > 0));
        x.clear();
        dh.clear();
        double far = -1e30;
        for (int i = s.nb; i < s.np; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (s.kind[k] != fm::fluid) continue;
            x.push_back(s.f[0][k]);
            // Depth this particle adds when its mass is spread over one spacing in x and the full
            // width: with rho = 1000, width = 0.5 and dx = 0.01, a mass of 0.05 gives 0.05 / 5 =
            // 0.01.
            dh.push_back(s.f[8][k] / (col.rho * col.width * col.dx));
            far = std::max(far, double(s.f[0][k]));
        }
        FrontRow p;
        p.t = r.time;
        p.T = r.time / tscale;
        p.Z = fm::surge_front(x, dh, col.dx, col.x_wall, depth * col.a, ev) / col.a;
        // Half a spacing leads from the particle's centre to its face, matching x_wall, so the
        // full initial column gives 1. With no fluid particle, far is still -1e30 and 0 is written
        // instead.
        p.Z_far = x.empty() ? 0.0 : (far + 0.5 * col.dx - col.x_wall) / col.a;
        out.push_back(p);
    }
    return out;
}

int cmd_front(const Args& args) {
    fm::OptionSet opts;
    fm::RealOption depth_opt{"--depth", "F", 0.001, 1.0,
                             "the depth that counts as the surge, as a fraction of the column's width a (default 0.1)",
                             opts};
    fm::TextOption output{"--output", "FILE", "the table's name (default FRONT.csv)", fm::ValueNeed::required, opts};
    opts.parse(args, "FLUXMAREpost front",
               "Measures the surge front of a dam break in every snapshot (IPART, PART_nnnn,\n"
               "EPART), scaled by the water column of IPART (width a, height H, its face\n"
               "at the wall x_wall), into a CSV table: time_s, T = t sqrt(g H) / a, Z = the\n"
               "front's distance from x_wall over a, from the water's depth over the bed\n"
               "(the length of bed covered at least F a deep, shallower water counting by\n"
               "its depth over F a), and Z_farthest, the same of the farthest water\n"
               "particle's face.\n");
    // A fraction of the width a, not of the height: 0.1 with a = 0.5 m means 0.05 m of water.
    const double depth = depth_opt.given() ? depth_opt.value() : 0.1;
    const Column col = initial_column();
    const std::vector<FrontRow> pts = front_series(col, depth);
    const std::string name = output.given() ? output.value() : "FRONT.csv";
    // Opened only after every snapshot has been measured, so a run that stops while reading has
    // not begun the table.
    fm::OutputFile f(name, fm::OutputFile::Mode::staged);
    f.text("time_s,T,Z,Z_farthest\n");
    char b[160];
    for (const FrontRow& p : pts) {
        std::snprintf(b, sizeof b, "%.9g,%.6f,%.6f,%.6f\n", p.t, p.T, p.Z, p.Z_far);
        f.text(b);
    }
    f.close();
    std::printf("%s: %zu rows, a = %.6g m, H = %.6g m, depth %.3g a\n", name.c_str(), pts.size(), col.a, col.height,
                depth);
    return 0;
}

}  // namespace post
