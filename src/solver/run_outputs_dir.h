// The output files of a run in the case directory, and moving those of an
// earlier run aside so that they never look like part of the new one.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "../common/output_file.h"

namespace sol {

// Directory that receives the outputs of the earlier run.
constexpr const char* earlier_run_dir = "previous_run";

// Number n of a name PREFIXnnnn (four or more digits), or -1.
inline long numbered(const std::string& name, const std::string& prefix) {
    if (name.size() < prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) return -1;
    long n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || n > 100000000) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// A name without the ".vtp" of the VTK piece written beside a snapshot.
inline std::string without_vtp(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".vtp") == 0 ? name.substr(0, name.size() - 4) : name;
}

// True for a file the solver writes in the case directory (a staged
// temporary ".NAME.part" of one included), with the VTK series and gauge
// tables of the run and of FLUXMAREpost.
inline bool is_run_output(std::string name) {
    if (name.size() > 6 && name[0] == '.' && name.compare(name.size() - 5, 5, ".part") == 0)
        name = name.substr(1, name.size() - 6);
    for (const char* f : {"SCAL", "DETSCAL", "ESCAL", "ENERGY", "DT", "EPART", "RESTART", "EPART.failed", "ESCAL.failed", "IPART.vtp", "EPART.vtp",
                          "PART.pvd", "DETPART.pvd", "GAUGES.csv", "GAUGES_PART.csv", "GAUGES_DETPART.csv"})
        if (name == f) return true;
    name = without_vtp(name);
    return numbered(name, "PART_") >= 0 || numbered(name, "DETPART_") >= 0 || numbered(name, "RESTART_") >= 0;
}

// Moves the files of the case directory that `pick` chooses into
// previous_run/ (emptied first when `fresh`); returns how many were moved.
inline int move_outputs_aside(const std::function<bool(const std::string&)>& pick, bool fresh) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(".", ec)) {
        const std::string n = e.path().filename().string();
        if (e.is_regular_file(ec) && pick(n)) names.push_back(n);
    }
    if (ec) fm::die_io(".", "list the case directory", ec.value());
    if (names.empty()) return 0;
    if (fresh) fs::remove_all(earlier_run_dir, ec);
    fs::create_directory(earlier_run_dir, ec);
    if (ec) fm::die_io(std::string(earlier_run_dir) + "/", "create the directory", ec.value());
    for (const std::string& n : names) {
        fs::rename(n, fs::path(earlier_run_dir) / n, ec);
        if (ec) fm::die_io(n, std::string("move the file to ") + earlier_run_dir + "/", ec.value());
    }
    return static_cast<int>(names.size());
}

}  // namespace sol
