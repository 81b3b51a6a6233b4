// FLUXMAREpost vtk: the snapshots of a run as VTK pieces and collections.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/options.h"
#include "../common/output_file.h"
#include "../common/vtk.h"
#include "commands.h"
#include "run_files.h"

namespace post {

namespace {

// One row of a .pvd collection: the time and the name of its piece. The rows are written in vector
// order, so the order in which entries are added is the order in the collection.
struct Entry {
    double time;
    std::string file;
};

void write_piece(const Snapshot& s, double time, const std::string& name) {
    fm::OutputFile f(name, fm::OutputFile::Mode::staged);
    if (!fm::vtk::write_vtp(f.stream(), s.view(), time)) f.flush();
    f.close();
}

void write_collection(const std::string& name, const std::vector<Entry>& entries) {
    fm::OutputFile f(name, fm::OutputFile::Mode::staged);
    f.text(fm::vtk::pvd_head());
    for (const Entry& e : entries)
        if (!fm::vtk::pvd_entry(f.stream(), e.time, e.file)) f.flush();
    f.text(fm::vtk::pvd_tail());
    f.close();
}

}  // namespace

int cmd_vtk(const Args& args) {
    fm::OptionSet opts;
    fm::TextOption series{"--series", "all|part|det",
                          "which series to convert: part (IPART, PART_nnnn, EPART into PART.pvd), det "
                          "(DETPART_nnnn into DETPART.pvd) or all (default)",
                          fm::ValueNeed::required, opts};
    opts.parse(args, "FLUXMAREpost vtk",
               "Converts the snapshots of the run in the working directory to VTK\n"
               "pieces (NAME.vtp beside each snapshot NAME) and writes the collections\n"
               "PART.pvd and DETPART.pvd, which ParaView opens as animations with the\n"
               "times of SCAL, ESCAL and DETSCAL (IPART is the piece at time 0).\n");
    const std::string which = series.given() ? series.value() : "all";
    // Checked before any file is read, since the tests below only compare against det and part: an
    // unknown word would pass both and convert everything.
    if (which != "all" && which != "part" && which != "det")
        fm::die("FLUXMAREpost vtk: option --series: expected all, part or det, found \"" + which + "\"");

    const CaseInfo ci = read_indat();
    // The snapshot and its read buffer are shared by all reads below, so each read replaces the
    // previous one and a piece must be written before the next read.
    Snapshot s;
    std::vector<char> buf;
    Container box;
    bool have_ipart = std::filesystem::exists("IPART");
    // IPART is read even for --series det, because its container is the one the later snapshots
    // are classified against.
    if (have_ipart) {
        read_snapshot("IPART", ci.np, ci.nb, ci.nbf, s, buf);
        box = container_of(s, ci.periodic_y);
    }

    auto convert = [&](const std::vector<SnapshotRef>& refs, std::vector<Entry>& entries) {
        for (const SnapshotRef& r : refs) {
            read_snapshot(r.file, r.np, r.nb, r.nbf, s, buf);
            // Without IPART the first snapshot converted supplies the container; once known it is
            // kept for both series.
            if (!box.known) box = container_of(s, ci.periodic_y);
            // The flag is false only for an EPART with itime 0 or less, which is then classified
            // like IPART below; PART_0003 or an EPART at itime 500 gives true.
            classify(s, box, r.file != "EPART" || r.itime > 0);
            write_piece(s, r.time, r.file + ".vtp");
            entries.push_back({r.time, r.file + ".vtp"});
        }
    };
    // Reads the first and last entry, so the list must not be empty; both callers test that first.
    auto report = [](const std::string& name, const std::vector<Entry>& e) {
        std::printf("%s: %zu pieces, t = %.9g to %.9g s\n", name.c_str(), e.size(), e.front().time, e.back().time);
    };

    int written = 0;
    if (which != "det") {
        std::vector<Entry> entries;
        if (have_ipart) {
            read_snapshot("IPART", ci.np, ci.nb, ci.nbf, s, buf);
            classify(s, box, false);
            write_piece(s, 0.0, "IPART.vtp");
            entries.push_back({0.0, "IPART.vtp"});
        }
        // The final state goes after the numbered snapshots, so the last time reported is that of
        // EPART when there is one.
        std::vector<SnapshotRef> refs = list_series("PART_", "SCAL");
        for (const SnapshotRef& r : list_final()) refs.push_back(r);
        convert(refs, entries);
        if (!entries.empty()) {
            // Written after its pieces, so the collection names only files that convert has
            // already finished.
            write_collection("PART.pvd", entries);
            report("PART.pvd", entries);
            ++written;
        }
    }
    if (which != "part") {
        std::vector<Entry> entries;
        convert(list_series("DETPART_", "DETSCAL"), entries);
        if (!entries.empty()) {
            write_collection("DETPART.pvd", entries);
            report("DETPART.pvd", entries);
            ++written;
        }
    }
    // Counts collections, not snapshots: --series det with only IPART present ends here too.
    if (written == 0)
        fm::die("FLUXMAREpost vtk: no snapshots to convert here (expected IPART, or PART_nnnn listed in SCAL, "
                "EPART with ESCAL, DETPART_nnnn listed in DETSCAL)");
    return 0;
}

}  // namespace post
