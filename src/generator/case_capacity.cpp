// Capacity of a case: the refusal of a case the solver could not load, and
// the record of a lifted capacity in the case's SETTINGS file.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/output_file.h"
#include "dialogue.h"
#include "gen_routines.h"
#include "gen_state.h"

namespace gen {

void check_solver_capacity() {
    // At its default capacities the solver needs np < 300000 and nb < 20000
    // under either boundary model.
    if (capacity.lifted) return;
    if (gc.np >= npar)
        capacity_exceeded("Number of particles exceeds npar in common! (np = " + std::to_string(gc.np) +
                          "; the solver runs cases of np < " + std::to_string(npar) + ")");
    if (gc.nb >= nb_max)
        capacity_exceeded("Number of Boundary particles exceeds nb_max in common! (nb = " + std::to_string(gc.nb) +
                          "; the solver runs cases of nb < " + std::to_string(nb_max) + ")");
}

void write_SETTINGS() {
    if (!capacity.lifted) return;
    // Keeps every other line of an existing file; the key is replaced where
    // it stands, or added at the end.
    std::vector<std::string> lines;
    {
        std::ifstream in("SETTINGS");
        std::string l;
        while (in && std::getline(in, l)) lines.push_back(l);
    }
    const std::string entry = "max_particles = " + std::to_string(capacity.npar);
    bool placed = false;
    for (std::string& l : lines) {
        std::string body = l.substr(0, l.find('#'));
        const size_t eq = body.find('=');
        if (eq == std::string::npos) continue;
        body = body.substr(0, eq);
        const size_t b = body.find_first_not_of(" \t"), e = body.find_last_not_of(" \t\r");
        if (b == std::string::npos || body.substr(b, e - b + 1) != "max_particles") continue;
        if (placed) {
            l.clear();  // a repeated key would be refused by the solver
            continue;
        }
        l = entry;
        placed = true;
    }
    if (!placed) lines.push_back(entry);
    fm::OutputFile f("SETTINGS", fm::OutputFile::Mode::staged);
    for (const std::string& l : lines) f.text(l + "\n");
    f.close();
}

}  // namespace gen
