// FLUXMAREpost plot and image: PNG plots of a gauge table and a side view
// of a snapshot, drawn by gnuplot from a script left beside the picture.
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "../common/martin_moyce.h"
#include "../common/options.h"
#include "../common/output_file.h"
#include "commands.h"
#include "run_files.h"

namespace post {

namespace {

// Inside a single-quoted gnuplot string a quote is written twice: it's becomes 'it''s'. No other
// character needs care there, backslashes included.
std::string gp_quote(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

// Runs gnuplot on a script file; a missing gnuplot or a failed plot ends
// the program.
void run_gnuplot(const std::string& script) {
    // The shell's own lookup tells a missing gnuplot apart from a failed plot, so that each gets
    // its own message.
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0)
        fm::die("FLUXMAREpost: gnuplot is not installed (Debian: apt-get install gnuplot-nox; "
                "scripts/ensure-tools.sh installs it)");
    const std::string cmd = "gnuplot '" + script + "'";
    const int rc = std::system(cmd.c_str());
    // std::system gives a wait status, not the exit code: exit code 1 arrives as 256 on Linux. -1
    // means that no shell could be started, and a shell killed by a signal fails WIFEXITED.
    if (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) != 0)
        fm::die("FLUXMAREpost: gnuplot failed on " + script + " (its messages are above)");
}

// The file is closed before returning, because run_gnuplot opens the script by name straight
// afterwards.
void write_text(const std::string& name, const std::string& text) {
    fm::OutputFile f(name, fm::OutputFile::Mode::staged);
    f.text(text);
    f.close();
}

// Empty fields are kept, so that the position of a field always matches its header: "a,,b" gives
// three fields, "a," two, and an empty line one empty field. Quotes have no special meaning.
std::vector<std::string> split_csv(const std::string& line) {
    std::vector<std::string> v;
    size_t b = 0;
    for (;;) {
        const size_t e = line.find(',', b);
        v.push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 1;
    }
    // Lines ended by CR LF keep the CR after getline; left in place it would end up in the last
    // gauge's plot title.
    if (!v.empty() && !v.back().empty() && v.back().back() == '\r') v.back().pop_back();
    return v;
}

}  // namespace

// The table is read here only to check its shape and to pick up two values; gnuplot reads it again
// by itself, by column number. All plots are collected in one script, gp, and drawn in a single
// run, while made lists the pictures to report.
int cmd_plot(const Args& args) {
    fm::OptionSet opts;
    fm::TextOption csv{"--csv", "FILE", "the gauge table (default GAUGES_PART.csv)", fm::ValueNeed::required, opts};
    fm::FlagOption mm{"--martin-moyce",
                      "also plot the surge front of a dam break against the measurements of Martin & "
                      "Moyce (1952), scaled by the water column of IPART, into FRONT_martin_moyce.png: the "
                      "front of FLUXMAREpost front from the snapshots, and the farthest water particle of "
                      "the table",
                      opts};
    opts.parse(args, "FLUXMAREpost plot",
               "Draws a gauge table (FLUXMAREpost gauges, or GAUGES.csv of a run) as PNG\n"
               "plots beside it: NAME_front.png, NAME_energy.png and, when the table has\n"
               "them, NAME_elevation.png and NAME_pressure.png. Each plot's gnuplot script\n"
               "is kept as NAME.gp.\n");
    const std::string table = csv.given() ? csv.value() : "GAUGES_PART.csv";
    std::ifstream in(table);
    if (!in) fm::die("FLUXMAREpost plot: " + table + ": cannot open the gauge table (run FLUXMAREpost gauges first)");
    std::string header, first;
    std::getline(in, header);
    const std::vector<std::string> cols = split_csv(header);
    // The first eight columns are fixed and the gauge columns start at index 8, hence the lower
    // limit on the count. Indexes here count from 0 and gnuplot's from 1: the front is cols[2]
    // here and column 3 in the script.
    if (cols.size() < 8 || cols[0] != "time_s" || cols[2] != "front_x_m")
        fm::die("FLUXMAREpost plot: " + table + ": line 1: expected the header of a gauge table, found \"" + header +
                "\"");
    double ep0 = 0, front_max = 0;
    int rows = 0;
    // Despite its name, first holds each row in turn.
    while (std::getline(in, first)) {
        const std::vector<std::string> v = split_csv(first);
        if (v.size() != cols.size())
            fm::die("FLUXMAREpost plot: " + table + ": line " + std::to_string(rows + 2) + ": expected " +
                    std::to_string(cols.size()) + " fields, found " + std::to_string(v.size()));
        // Index 5 is the potential energy, gnuplot's $6. Its value in the first row is subtracted
        // in the energy plot, so that the potential curve starts at zero and can be compared with
        // the kinetic one.
        if (rows == 0) ep0 = std::atof(v[5].c_str());
        // A row may have no front. The maximum starts from 0 and is used only for the y range of
        // the Martin & Moyce plot.
        if (!v[2].empty()) front_max = std::max(front_max, std::atof(v[2].c_str()));
        ++rows;
    }
    if (rows == 0) fm::die("FLUXMAREpost plot: " + table + ": the table has no rows");

    std::string stem = table;
    // Only a .csv ending is removed: GAUGES.csv gives GAUGES_front.png, while t.txt gives
    // t.txt_front.png.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".csv") == 0) stem.resize(stem.size() - 4);
    const std::string q = gp_quote(table);
    std::vector<std::string> made;
    // The comma separator also holds for the data blocks written into the script further down, so
    // their rows must use commas too. With noenhanced, an underscore in a title is printed as it
    // stands instead of making a subscript.
    std::string gp = "set datafile separator ','\nset terminal pngcairo size 1000,640 font 'sans,12' noenhanced\n"
                     "set grid\nset key top left\nset xlabel 'time (s)'\n";
    gp += "set output " + gp_quote(stem + "_front.png") + "\nset ylabel 'surge front: largest x of the water (m)'\n"
          "plot " + q + " using 1:3 with linespoints pt 7 ps 0.5 title 'front'\n";
    made.push_back(stem + "_front.png");
    char e0[64];
    std::snprintf(e0, sizeof e0, "%.9g", ep0);
    gp += "set output " + gp_quote(stem + "_energy.png") + "\nset ylabel 'energy of the water (J)'\n"
          "plot " + q + " using 1:5 with lines lw 2 title 'kinetic', " + q + " using 1:($6-" + e0 +
          ") with lines lw 2 title 'potential - initial', " + q + " using 1:($5+$6-" + e0 +
          ") with lines lw 2 title 'sum'\n";
    made.push_back(stem + "_energy.png");
    // Draws one curve for each column whose header begins with prefix; the rest of the header, the
    // gauge's position, becomes the title. Index 8 is gnuplot's column 9, hence c + 1.
    auto series_plot = [&](const std::string& prefix, const std::string& file, const std::string& ylabel) {
        std::string p;
        for (size_t c = 8; c < cols.size(); ++c) {
            if (cols[c].compare(0, prefix.size(), prefix) != 0) continue;
            const std::string where = cols[c].substr(prefix.size());
            p += std::string(p.empty() ? "plot " : ", ") + q + " using 1:" + std::to_string(c + 1) +
                 " with lines lw 2 title " + gp_quote(where);
        }
        // A table without such gauges adds nothing to the script or to made, so no picture is
        // promised that gnuplot would not draw.
        if (p.empty()) return;
        gp += "set output " + gp_quote(file) + "\nset ylabel " + gp_quote(ylabel) + "\n" + p + "\n";
        made.push_back(file);
    };
    series_plot("eta_m", stem + "_elevation.png", "water-surface elevation (m) at (x; y)");
    series_plot("p_Pa", stem + "_pressure.png", "pressure (Pa) at (x; y; z)");

    // This part has to stay last in the script: its ranges, labels and title remain set for
    // whatever plot follows them.
    if (mm.value()) {
        const Column col = initial_column();
        const double g = 9.81;
        const std::vector<FrontRow> fr = front_series(col, 0.1);
        // The y range must hold the last measured point, the farthest particle and every computed
        // front. Half a spacing is added because a particle's position is its centre: with
        // front_max 0.39, dx 0.02, the wall at 0 and a = 0.1, Z is (0.39 + 0.01) / 0.1 = 4.
        double zmax = std::max(std::end(fm::martin_moyce_1952)[-1].Z, (front_max + 0.5 * col.dx - col.x_wall) / col.a);
        for (const FrontRow& r : fr) zmax = std::max(zmax, r.Z);
        char b[2048];
        // Z = 1 is the front of the column at rest. A tenth of the range is left free above: zmax
        // 4 gives [1:4.3].
        std::snprintf(b, sizeof b, "set xrange [0:*]\nset yrange [1:%.4g]\n", 1.0 + 1.1 * (zmax - 1.0));
        gp += b;
        std::snprintf(b, sizeof b,
                      "set output 'FRONT_martin_moyce.png'\nset key top left\n"
                      "set xlabel 'T = t sqrt(g H) / a'\nset ylabel 'Z = front distance from the wall / a'\n"
                      "set title 'dam break: a = %.4g m, H = %.4g m (H/a = %.3g; measurements for H/a = 2)'\n",
                      col.a, col.height, col.height / col.a);
        gp += b;
        // Named data blocks keep both point sets inside the script, so that it can be run again
        // without further files for them. Each block ends at the line EOD, so the newline before
        // it matters.
        gp += "$mm << EOD\n";
        for (const fm::FrontPoint& r : fm::martin_moyce_1952) {
            std::snprintf(b, sizeof b, "%.2f,%.2f\n", r.T, r.Z);
            gp += b;
        }
        gp += "EOD\n$sph << EOD\n";
        for (const FrontRow& r : fr) {
            std::snprintf(b, sizeof b, "%.6f,%.6f\n", r.T, r.Z);
            gp += b;
        }
        gp += "EOD\n";
        // Ritter (1892): the front of an ideal dam break on a dry bed runs at
        // 2 sqrt(g H), Z = 1 + 2 T.
        std::snprintf(b, sizeof b,
                      "plot $mm using 1:2 with points pt 7 ps 1.5 title 'Martin & Moyce (1952)', 1 + 2 * x with "
                      "lines dt 2 lw 1.5 title 'Ritter (1892): Z = 1 + 2T', $sph using 1:2 with linespoints pt 7 "
                      "ps 0.5 lw 2 title 'FLUXMARE: water 0.1 a deep (FLUXMAREpost front)', %s using "
                      "($1*%.9g):(($3+%.9g)/%.9g) with lines dt 3 lw 1.5 title 'FLUXMARE: farthest water particle'"
                      "\nunset title\n",
                      q.c_str(), std::sqrt(g * col.height) / col.a, 0.5 * col.dx - col.x_wall, col.a);
        gp += b;
        made.push_back("FRONT_martin_moyce.png");
    }
    write_text(stem + ".gp", gp);
    // A failure ends the program here, so the names below are printed only after gnuplot has
    // succeeded.
    run_gnuplot(stem + ".gp");
    for (const std::string& m : made) std::printf("%s\n", m.c_str());
    return 0;
}

int cmd_image(const Args& args) {
    fm::OptionSet opts;
    fm::TextOption snap{"--snapshot", "NAME", "the snapshot to draw (default EPART; IPART, PART_0007, ...)",
                        fm::ValueNeed::required, opts};
    fm::TextOption output{"--output", "FILE", "the picture (default NAME.png)", fm::ValueNeed::required, opts};
    opts.parse(args, "FLUXMAREpost image",
               "Draws the particles of a snapshot seen from the side (x across, z up,\n"
               "looking along +y): water coloured by speed, boundaries grey, particles\n"
               "taken out left away.\n");
    const std::string name = snap.given() ? snap.value() : "EPART";
    const std::string png = output.given() ? output.value() : name + ".png";
    const CaseInfo ci = read_indat();

    SnapshotRef ref;
    ref.file = name;
    bool found = false;
    // IPART stands in no history, so its counts come from INDAT.
    if (name == "IPART") {
        ref.np = ci.np, ref.nb = ci.nb, ref.nbf = ci.nbf, ref.time = 0, ref.itime = 0;
        found = std::filesystem::exists("IPART");
    } else {
        std::vector<SnapshotRef> all = list_final();
        for (const SnapshotRef& r : list_series("PART_", "SCAL")) all.push_back(r);
        for (const SnapshotRef& r : list_series("DETPART_", "DETSCAL")) all.push_back(r);
        // The lists leave out files that do not exist, so a match also means that the snapshot was
        // there.
        for (const SnapshotRef& r : all)
            if (r.file == name) {
                ref = r;
                found = true;
            }
    }
    if (!found)
        fm::die("FLUXMAREpost image: " + name +
                ": no such snapshot here (expected IPART, EPART with ESCAL, or a PART_/DETPART_ file listed in its "
                "history)");

    Snapshot s;
    std::vector<char> buf;
    Container box;
    if (std::filesystem::exists("IPART")) {
        // IPART goes through the same s as the wanted snapshot, so its container must be taken
        // before the next read overwrites the particles.
        read_snapshot("IPART", ci.np, ci.nb, ci.nbf, s, buf);
        box = container_of(s, ci.periodic_y);
    }
    read_snapshot(ref.file, ref.np, ref.nb, ref.nbf, s, buf);
    if (!box.known) box = container_of(s, ci.periodic_y);
    // The zero-velocity rule is left off for IPART and for an EPART at step 0, where resting water
    // would otherwise vanish from the picture.
    classify(s, box, name != "IPART" && (name != "EPART" || ref.itime > 0));

    // Walls behind everything; water far to near, so that the nearest (the
    // smallest y) is drawn on top.
    std::vector<int> order(static_cast<size_t>(s.np));
    std::iota(order.begin(), order.end(), 0);
    // Only the indexes are sorted; the arrays keep their numbering, on which classify and the
    // kinds depend.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return s.f[1][static_cast<size_t>(a)] > s.f[1][static_cast<size_t>(b)];
    });
    std::vector<float> water, walls;
    // The limits start inside out; if no particle is drawn, xmax stays below xmin, which is the
    // test for an empty picture.
    double xmin = 1e30, xmax = -1e30, zmin = 1e30, zmax = -1e30, vmax = 0;
    for (int i : order) {
        const size_t k = static_cast<size_t>(i);
        // Skipped before the limits are updated, as a single particle far outside would otherwise
        // shrink the rest of the picture.
        if (s.kind[k] == fm::taken_out) continue;
        const float x = s.f[0][k], z = s.f[2][k];
        xmin = std::min(xmin, double(x));
        xmax = std::max(xmax, double(x));
        zmin = std::min(zmin, double(z));
        zmax = std::max(zmax, double(z));
        if (s.kind[k] == fm::fluid) {
            const float sp = std::sqrt(s.f[3][k] * s.f[3][k] + s.f[4][k] * s.f[4][k] + s.f[5][k] * s.f[5][k]);
            vmax = std::max(vmax, double(sp));
            // Three floats per water particle and two per boundary particle: the binary formats in
            // the plot command must match these layouts.
            water.insert(water.end(), {x, z, sp});
        } else {
            walls.insert(walls.end(), {x, z});
        }
    }
    if (xmax < xmin) fm::die("FLUXMAREpost image: " + name + ": no particle to draw");
    const std::string wfile = png + ".water.bin", bfile = png + ".walls.bin";
    auto dump = [](const std::string& f, const std::vector<float>& v) {
        fm::OutputFile o(f);
        o.write(v.data(), v.size() * sizeof(float));
        o.close();
    };
    dump(wfile, water);
    dump(bfile, walls);

    // A picture 1200 pixels wide; particles drawn about one spacing across.
    const double span_x = std::max(xmax - xmin, 1e-6), span_z = std::max(zmax - zmin, 1e-6);
    const int width = 1200;
    // The height follows the shape of the case, plus 160 pixels for title and axis: spans of 4 m
    // by 2 m give 600 + 160 = 760. The limits 300 and 1600 hold for very flat or very tall cases.
    const int height = std::max(300, std::min(1600, static_cast<int>(width * span_z / span_x) + 160));
    const double px_per_m = (width - 200) / span_x;
    // With 1000 pixels for 4 m, one metre is 250 pixels; dx = 0.02 then gives 0.95 * 0.02 * 250 /
    // 7 = 0.68. The lower limit keeps fine particles visible.
    const double ps = std::max(0.15, 0.95 * ci.dx * px_per_m / 7.0);
    char b[2048];
    // The ratio -1 gives x and z the same scale. Water at rest has vmax 0, which would make an
    // empty colour range, so 1 is used instead.
    std::snprintf(b, sizeof b,
                  "set terminal pngcairo size %d,%d font 'sans,12' noenhanced\nset output %s\n"
                  "set size ratio -1\nset xrange [%.9g:%.9g]\nset yrange [%.9g:%.9g]\n"
                  "set xlabel 'x (m)'\nset ylabel 'z (m)'\nset cblabel 'speed (m/s)'\n"
                  "set cbrange [0:%.9g]\nset palette rgbformulae 22,13,-31\nunset key\n"
                  "set title '%s   t = %.6g s'\n",
                  width, height, gp_quote(png).c_str(), xmin - 0.02 * span_x, xmax + 0.02 * span_x,
                  zmin - 0.02 * span_z, zmax + 0.02 * span_z, vmax > 0 ? vmax : 1.0, name.c_str(), ref.time);
    std::string gp = b;
    std::string plots;
    // gnuplot draws in the order listed, so the walls come first and the water covers them. An
    // empty set is left out; the check above ensures that at least one remains.
    if (!walls.empty())
        plots += gp_quote(bfile) + " binary format='%float%float' using 1:2 with points pt 7 ps " +
                 std::to_string(0.6 * ps) + " lc rgb '#c8c8c8'";
    if (!water.empty())
        plots += std::string(plots.empty() ? "" : ", ") + gp_quote(wfile) +
                 " binary format='%float%float%float' using 1:2:3 with points pt 7 ps " + std::to_string(ps) +
                 " lc palette";
    gp += "plot " + plots + "\n";
    write_text(png + ".gp", gp);
    run_gnuplot(png + ".gp");
    // Reached only when gnuplot succeeded; after a failure the data and the script stay for
    // inspection. Unlike cmd_plot, a successful run leaves just the picture.
    std::filesystem::remove(wfile);
    std::filesystem::remove(bfile);
    std::filesystem::remove(png + ".gp");
    std::printf("%s\n", png.c_str());
    return 0;
}

}  // namespace post
