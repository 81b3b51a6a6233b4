// FLUXMAREpost gauges: the gauge table of every snapshot of a series.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/gauge_csv.h"
#include "../common/options.h"
#include "../common/output_file.h"
#include "commands.h"
#include "run_files.h"

namespace post {

// The whole file is read, filtered line by line, and only the filtered text reaches parse_text.
// Without SETTINGS the result is false; cmd_gauges does not test it and goes on with what the
// gauge settings already hold.
bool load_settings() {
    std::ifstream f("SETTINGS", std::ios::binary);
    if (!f) return false;
    std::stringstream all;
    all << f.rdbuf();
    // Lines with keys of the solver alone are blanked (line numbers stay).
    std::istringstream in(all.str());
    std::string line, kept;
    while (std::getline(in, line)) {
        // The comment is cut off only for the key search: "# a = 1" leaves an empty t without '=',
        // so that line passes on unchanged.
        std::string t = line.substr(0, line.find('#'));
        const size_t eq = t.find('=');
        if (eq != std::string::npos) {
            std::string key = t.substr(0, eq);
            const size_t b = key.find_first_not_of(" \t"), e = key.find_last_not_of(" \t\r");
            // A key of blanks alone has b at npos, where substr would throw; it becomes an empty
            // key and its line is kept for parse_text.
            key = b == std::string::npos ? std::string() : key.substr(b, e - b + 1);
            if (!key.empty() && !fm::case_settings().find(key)) line.clear();
        }
        kept += line + "\n";
    }
    fm::case_settings().parse_text(kept, "SETTINGS");
    return true;
}

int cmd_gauges(const Args& args) {
    fm::OptionSet opts;
    fm::TextOption series{"--series", "part|det",
                          "the snapshots to measure: part (IPART, PART_nnnn, EPART; default) or det (DETPART_nnnn)",
                          fm::ValueNeed::required, opts};
    fm::TextOption elev{"--elevation", "\"x y; x y; ...\"",
                        "surface-elevation gauges (m), in place of gauge_elevation of SETTINGS",
                        fm::ValueNeed::required, opts};
    fm::TextOption pres{"--pressure", "\"x y z; ...\"",
                        "pressure gauges (m), in place of gauge_pressure of SETTINGS", fm::ValueNeed::required,
                        opts};
    fm::TextOption output{"--output", "FILE", "the table's name (default GAUGES_PART.csv or GAUGES_DETPART.csv)",
                          fm::ValueNeed::required, opts};
    opts.parse(args, "FLUXMAREpost gauges",
               "Measures every snapshot of the run in the working directory and writes\n"
               "one CSV row per snapshot: time (of SCAL/ESCAL/DETSCAL), steps, the surge\n"
               "front (largest x of the water), the highest water, kinetic and potential\n"
               "energy of the water, the counts of water particles in and taken out,\n"
               "then the elevation and pressure gauges (from SETTINGS unless given here).\n");
    const std::string which = series.given() ? series.value() : "part";
    if (which != "part" && which != "det")
        fm::die("FLUXMAREpost gauges: option --series: expected part or det, found \"" + which + "\"");
    load_settings();
    // These must be taken after load_settings has run; the two options are then parsed into the
    // same vectors.
    std::vector<fm::GaugePoint> eta = fm::gauge_elevation_setting.value(), pr = fm::gauge_pressure_setting.value();
    if (elev.given() && !fm::parse_points(elev.value(), 2, eta))
        fm::die("FLUXMAREpost gauges: option --elevation: expected points \"x y; x y; ...\", found \"" +
                elev.value() + "\"");
    if (pres.given() && !fm::parse_points(pres.value(), 3, pr))
        fm::die("FLUXMAREpost gauges: option --pressure: expected points \"x y z; ...\", found \"" + pres.value() +
                "\"");

    const CaseInfo ci = read_indat();
    // s, buf and idx are reused for every snapshot. The lambda row reads s, so s must be read and
    // classified before each call.
    Snapshot s;
    std::vector<char> buf;
    std::vector<int> idx;
    Container box;
    const bool have_ipart = std::filesystem::exists("IPART");
    if (have_ipart) {
        read_snapshot("IPART", ci.np, ci.nb, ci.nbf, s, buf);
        // The container of IPART serves the whole table, also for the det series, so that every
        // row judges the water by the same box.
        box = container_of(s, ci.periodic_y);
    }
    std::vector<SnapshotRef> refs;
    if (which == "part") {
        refs = list_series("PART_", "SCAL");
        // EPART goes last, after the numbered snapshots; list_final gives one entry at most.
        for (const SnapshotRef& r : list_final()) refs.push_back(r);
    } else {
        refs = list_series("DETPART_", "DETSCAL");
    }
    // IPART is in no list, yet it alone is enough for a part table of one row.
    if (refs.empty() && !(which == "part" && have_ipart))
        fm::die("FLUXMAREpost gauges: no snapshots of the series here");

    const std::string name = output.given() ? output.value() : which == "part" ? "GAUGES_PART.csv" : "GAUGES_DETPART.csv";
    const double g = 9.81;
    fm::OutputFile f(name, fm::OutputFile::Mode::staged);
    f.text(fm::gauge_header(eta, pr) + "\n");
    int rows = 0;
    auto row = [&](float time, int itime, float h) {
        // np can differ between snapshots, so the index array is sized anew for each row.
        idx.resize(static_cast<size_t>(s.np) + 1);
        f.text(fm::gauge_row(s.view(), time, itime, h, g, eta, pr, idx.data()) + "\n");
        ++rows;
    };
    if (which == "part" && have_ipart) {
        // Water that starts at rest has exactly zero velocity; passing true here would count it as
        // taken out.
        classify(s, box, false);
        row(0.0f, 0, ci.h);
    }
    for (const SnapshotRef& r : refs) {
        read_snapshot(r.file, r.np, r.nb, r.nbf, s, buf);
        // Without IPART, the first snapshot with boundary particles sets the container, which then
        // stays.
        if (!box.known) box = container_of(s, ci.periodic_y);
        // An EPART with itime 0 is also treated as a start state, so its resting water still
        // counts as water.
        classify(s, box, r.file != "EPART" || r.itime > 0);
        row(r.time, r.itime, r.h);
    }
    f.close();
    std::printf("%s: %d rows, %zu elevation and %zu pressure gauges\n", name.c_str(), rows, eta.size(), pr.size());
    return 0;
}

}  // namespace post
