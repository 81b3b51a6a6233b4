// Reading a finished or running case directory: INDAT, the snapshot
// histories SCAL, DETSCAL and ESCAL, and the snapshots they list.
#pragma once

#include <string>
#include <vector>

#include "../common/particle_view.h"

namespace post {

// What the post-processing takes from INDAT.
struct CaseInfo {
    int i_BC_kind = 1;
    bool periodic_y = false;
    float dx = 0, dy = 0, dz = 0, h = 0;
    int np = 0, nb = 0, nbf = 0;
    float tmax = 0;
};

// Reads INDAT in the working directory; a fault ends the program.
CaseInfo read_indat(const std::string& path = "INDAT");

// One snapshot of a series and its record in the scalar history.
struct SnapshotRef {
    std::string file;
    int itime = 0;
    float time = 0;
    int np = 0, nb = 0, nbf = 0;
    float h = 0;
};

// The snapshots of a series: `prefix` PART_ or DETPART_ with the history
// SCAL or DETSCAL (line n describes prefix + n in four or more digits), or
// EPART with ESCAL. Snapshots listed but missing are left out with a note
// on standard error; a history that is missing gives an empty series.
std::vector<SnapshotRef> list_series(const std::string& prefix, const std::string& history);
std::vector<SnapshotRef> list_final();

// The name of snapshot n of a series ("PART_0007", "PART_12345").
std::string snapshot_name(const std::string& prefix, int n);

// The box the solver keeps fluid in: extremes of the boundary particles.
struct Container {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0;
    bool periodic_y = false;
    bool known = false;
};

// One snapshot held in memory, arrays from element 0.
struct Snapshot {
    int np = 0, nb = 0, nbf = 0;
    std::vector<float> f[12];  // x y z u v w rho p m vort_x vort_y vort_z
    std::vector<unsigned char> kind;
    fm::ParticleView view() const;
};

// Reads the np records of a snapshot (or IPART) file; a fault ends the
// program naming the file and line. `buf` is reused between calls.
void read_snapshot(const std::string& file, int np, int nb, int nbf, Snapshot& s, std::vector<char>& buf);

// The container from the boundary particles of a snapshot.
Container container_of(const Snapshot& s, bool periodic_y);

// Particle kinds from the numbering and, for fluid, the solver's rule for
// particles taken out: outside the container, or, after the first step,
// left with exactly zero velocity (a particle taken out in the second stage
// of a step is put back where the step began, at rest).
void classify(Snapshot& s, const Container& c, bool after_first_step);

}  // namespace post
