// Outputs of a run that the case's SETTINGS file asks for, beside the
// specified ones: a VTK piece beside every snapshot with the collections
// PART.pvd and DETPART.pvd (vtk_output), and the gauge table GAUGES.csv
// every gauge_interval of simulated time. Without those keys nothing here
// writes or prints anything.
//
// Header only: the solver built from a case's FLUXMARE.mak links its listed
// units alone.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../common/gauge_csv.h"
#include "../common/output_file.h"
#include "../common/particle_view.h"
#include "../common/vtk.h"
#include "state_case.h"
#include "state_particles.h"

namespace sol {

class RunOutput {
public:
    bool vtk() const { return vtk_; }
    bool gauges() const { return gauges_; }

    // After the case is loaded (the particles hold IPART): opens the
    // collections with the piece IPART.vtp at time 0, and the gauge table
    // with its first row.
    void start() {
        if (!configure()) return;
        if (vtk_) {
            piece("IPART", 0.0f);
            part_.add(0.0, "IPART.vtp");
        }
        if (gauges_) {
            table_.open("GAUGES.csv");
            table_.text(header() + "\n");
            row(0.0f, 0, 0);
        }
    }

    // After the state of a restart point is loaded, with the driver's clock
    // `time` of that state: the collections and the gauge table keep what
    // the earlier run wrote before that time (not its final piece EPART.vtp)
    // and go on from there. A table with other gauges is begun anew.
    void resume(float time) {
        if (!configure()) return;
        if (vtk_) {
            part_.keep_before(time);
            det_.keep_before(time);
        }
        if (gauges_) {
            since_ = carried_since_;  // the schedule of the run goes on
            steps_ = carried_steps_;
            std::vector<std::string> rows;
            std::ifstream in("GAUGES.csv");
            std::string line;
            if (std::getline(in, line) && line == header())
                while (std::getline(in, line))
                    if (static_cast<float>(std::strtod(line.c_str(), nullptr)) < time) rows.push_back(line);
            in.close();
            table_.open("GAUGES.csv");
            table_.text(header() + "\n");
            for (const std::string& r : rows) table_.text(r + "\n");
            table_.flush();
        }
    }

    // After the snapshot `name` ("PART_0007", "DETPART_0002", "EPART") is
    // written with the time of its scalar record.
    void snapshot(const std::string& name, float time) {
        if (!vtk_) return;
        piece(name, time);
        Collection& c = name.compare(0, 3, "DET") == 0 ? det_ : part_;
        c.add(time, name + ".vtp");
    }

    // After each step, with the driver's time of the step's start and its
    // count of earlier steps (the values a snapshot records), and the time
    // step that the driver adds next. The state after the first step would
    // carry the labels of the start (time 0, no earlier step) and gets no
    // row of its own.
    void after_step(float time, int itime, float dt) {
        if (!gauges_) return;
        since_ += dt;
        if (since_ >= interval_ && itime > 0) {
            row(time, itime, itime + 1);
            since_ = 0.0;
        }
    }

    // A gauge row is due after the step of time step dt (after_step then
    // reads the state).
    bool row_due(int itime, float dt) const { return gauges_ && since_ + dt >= interval_ && itime > 0; }

    // After the final snapshot, with the time and step count of its record:
    // its piece, a gauge row unless the last one shows the same state, and
    // closing.
    void finish(float time, int itime) {
        snapshot("EPART", time);
        if (gauges_) {
            if (itime != steps_) row(time, itime, itime);
            table_.close();
        }
        if (vtk_) {
            part_.close();
            det_.close();
        }
    }

    // The gauge schedule a restart point keeps: simulated time since the
    // last row, and the steps of the state that row shows.
    double since() const { return since_; }
    int steps() const { return steps_; }
    // Before resume(): the schedule of the restart point.
    void carry_schedule(double since, int steps) {
        carried_since_ = since;
        carried_steps_ = steps;
    }

private:
    // The keys of SETTINGS; tables sized for the case. False when no added
    // output is asked for.
    bool configure() {
        vtk_ = fm::vtk_output_setting.value();
        interval_ = fm::gauge_interval_setting.value();
        gauges_ = interval_ > 0.0;
        if (!vtk_ && !gauges_) return false;
        kind_.assign(static_cast<size_t>(cp.np) + 1, fm::fluid);
        if (vtk_) {
            part_.begin("PART.pvd");
            det_.begin("DETPART.pvd");
        }
        if (gauges_) idx_.assign(static_cast<size_t>(cp.np) + 1, 0);
        since_ = 0.0;
        return true;
    }

    std::string header() const {
        return fm::gauge_header(fm::gauge_elevation_setting.value(), fm::gauge_pressure_setting.value());
    }

    // A collection file kept valid after every entry: the closing lines are
    // written after each entry and overwritten by the next. The file is
    // created with its first entry.
    class Collection {
    public:
        void begin(const std::string& name) { name_ = name; }
        void add(double time, const std::string& file) {
            if (!f_.is_open()) create();
            if (std::fseek(f_.stream(), end_, SEEK_SET) != 0) f_.flush();
            if (!fm::vtk::pvd_entry(f_.stream(), time, file)) f_.flush();
            end_ = std::ftell(f_.stream());
            f_.text(fm::vtk::pvd_tail());
            f_.flush();
        }
        void close() { f_.close(); }

        // Rewrites an existing collection with its entries before `time`,
        // the final piece left out.
        void keep_before(float time) {
            std::vector<std::pair<double, std::string>> kept;
            std::ifstream in(name_);
            for (std::string l; std::getline(in, l);) {
                const size_t t = l.find("timestep=\""), f = l.find("file=\"");
                if (l.find("<DataSet") == std::string::npos || t == std::string::npos || f == std::string::npos)
                    continue;
                const double at = std::strtod(l.c_str() + t + 10, nullptr);
                const std::string file = l.substr(f + 6, l.find('"', f + 6) - (f + 6));
                if (static_cast<float>(at) < time && file != "EPART.vtp") kept.push_back({at, file});
            }
            in.close();
            std::remove(name_.c_str());
            for (const auto& e : kept) add(e.first, e.second);
        }

    private:
        void create() {
            f_.open(name_);
            f_.text(fm::vtk::pvd_head());
            end_ = std::ftell(f_.stream());
            f_.text(fm::vtk::pvd_tail());
            f_.flush();
        }

        std::string name_;
        fm::OutputFile f_;
        long end_ = 0;
    };

    fm::ParticleView view() {
        for (int i = 1; i <= cp.np; ++i)
            kind_[static_cast<size_t>(i)] = i <= cp.nbf   ? fm::fixed_boundary
                                            : i <= cp.nb  ? fm::moving_boundary
                                            : pa.iflag[i] ? fm::fluid
                                                          : fm::taken_out;
        fm::ParticleView v;
        v.n = cp.np;
        v.x = pa.xp + 1, v.y = pa.yp + 1, v.z = pa.zp + 1;
        v.u = pa.up + 1, v.v = pa.vp + 1, v.w = pa.wp + 1;
        v.rho = pa.rhop + 1, v.p = pa.p + 1, v.m = pa.pm + 1;
        v.ox = pa.vort_x + 1, v.oy = pa.vort_y + 1, v.oz = pa.vort_z + 1;
        v.kind = kind_.data() + 1;
        return v;
    }

    void piece(const std::string& name, float time) {
        fm::OutputFile f(name + ".vtp", fm::OutputFile::Mode::staged);
        if (!fm::vtk::write_vtp(f.stream(), view(), time)) f.flush();
        f.close();
    }

    // A gauge row of the state after `steps` steps.
    void row(float time, int itime, int steps) {
        table_.text(fm::gauge_row(view(), time, itime, cp.h, 9.81, fm::gauge_elevation_setting.value(),
                                  fm::gauge_pressure_setting.value(), idx_.data()) +
                    "\n");
        table_.flush();
        steps_ = steps;
    }

    bool vtk_ = false, gauges_ = false;
    double interval_ = 0.0, since_ = 0.0, carried_since_ = 0.0;
    int steps_ = -1, carried_steps_ = -1;
    std::vector<unsigned char> kind_;
    std::vector<int> idx_;
    Collection part_, det_;
    fm::OutputFile table_;
};

inline RunOutput run_output;

}  // namespace sol
