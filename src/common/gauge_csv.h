// Gauge points, their SETTINGS keys and the CSV table the gauges write,
// shared by the solver (gauges during a run) and FLUXMAREpost (gauges from
// the snapshots of any run).
//
// SETTINGS keys:
//   gauge_elevation = x y; x y; ...    water-surface elevation lines (m)
//   gauge_pressure  = x y z; ...       pressure points (m)
//   gauge_interval  = T                seconds between records during a run
//                                      (0: no gauges during the run)
//   vtk_output      = true             a VTK piece beside every snapshot
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "freeformat.h"
#include "gauges.h"
#include "settings.h"

namespace fm {

struct GaugePoint {
    double c[3] = {0, 0, 0};
};

// Parses "x y; x y z; ..." into points of `dims` coordinates (blanks or
// commas between coordinates, ';' between points). False on any fault.
inline bool parse_points(const std::string& text, int dims, std::vector<GaugePoint>& out) {
    out.clear();
    size_t b = 0;
    while (b <= text.size()) {
        size_t e = text.find(';', b);
        if (e == std::string::npos) e = text.size();
        const std::string part = text.substr(b, e - b);
        std::vector<std::string> tok;
        size_t i = 0;
        while (i < part.size()) {
            while (i < part.size() && (part[i] == ' ' || part[i] == '\t' || part[i] == ',')) ++i;
            const size_t s = i;
            while (i < part.size() && part[i] != ' ' && part[i] != '\t' && part[i] != ',') ++i;
            if (i > s) tok.push_back(part.substr(s, i - s));
        }
        if (!tok.empty()) {
            if (static_cast<int>(tok.size()) != dims) return false;
            GaugePoint p;
            for (int k = 0; k < dims; ++k) {
                double v;
                if (!parse_real(tok[static_cast<size_t>(k)], v) || !std::isfinite(v)) return false;
                p.c[k] = v;
            }
            out.push_back(p);
        } else if (e < text.size() || b > 0) {
            return false;  // an empty point between or after ';'
        }
        b = e + 1;
    }
    return !out.empty();
}

// A SETTINGS key holding a list of points.
class PointsSetting : public SettingBase {
public:
    PointsSetting(std::string name, int dims, std::string help, SettingSet& set = case_settings())
        : SettingBase(std::move(name), std::move(help)), dims_(dims), set_(&set) {
        set_->declare(this);
    }
    ~PointsSetting() override { set_->forget(this); }
    bool parse(const std::string& t) override { return parse_points(t, dims_, v_); }
    std::string expected() const override {
        return dims_ == 2 ? "points \"x y; x y; ...\" (m)" : "points \"x y z; x y z; ...\" (m)";
    }
    std::string value_text() const override {
        std::string s;
        for (const GaugePoint& p : v_) {
            if (!s.empty()) s += "; ";
            for (int k = 0; k < dims_; ++k) s += (k ? " " : "") + fmt_real(static_cast<float>(p.c[k]));
        }
        return s.empty() ? "none" : s;
    }
    std::string default_text() const override { return "none"; }
    void reset() override {
        v_.clear();
        given_ = false;
    }
    const std::vector<GaugePoint>& value() const { return v_; }

private:
    int dims_;
    SettingSet* set_;
    std::vector<GaugePoint> v_;
};

inline BoolSetting vtk_output_setting{
    "vtk_output", false,
    "write a VTK piece (.vtp) beside every snapshot and the collections PART.pvd and DETPART.pvd for ParaView"};
inline RealSetting gauge_interval_setting{
    "gauge_interval", 0.0, 0.0, 1.0e30,
    "seconds of simulated time between the records of GAUGES.csv during the run (0: none)"};
inline PointsSetting gauge_elevation_setting{"gauge_elevation", 2,
                                             "water-surface elevation gauges at these (x, y) in GAUGES.csv"};
inline PointsSetting gauge_pressure_setting{"gauge_pressure", 3,
                                            "pressure gauges at these (x, y, z) in GAUGES.csv"};

// The header line of a gauge table.
inline std::string gauge_header(const std::vector<GaugePoint>& eta, const std::vector<GaugePoint>& pr) {
    std::string s = "time_s,itime,front_x_m,top_z_m,Ek_J,Ep_J,n_fluid,n_out";
    auto num = [](double v) { return fmt_real(static_cast<float>(v)); };
    for (const GaugePoint& p : eta) s += ",eta_m(" + num(p.c[0]) + ";" + num(p.c[1]) + ")";
    for (const GaugePoint& p : pr) s += ",p_Pa(" + num(p.c[0]) + ";" + num(p.c[1]) + ";" + num(p.c[2]) + ")";
    return s;
}

// One row of the table for a snapshot at `time` after `itime` steps. A
// gauge without water (a dry line or point) leaves its field empty. `idx`
// has room for a.n entries.
inline std::string gauge_row(const ParticleView& a, float time, int itime, double h, double g,
                             const std::vector<GaugePoint>& eta, const std::vector<GaugePoint>& pr, int* idx) {
    const gauge::Summary s = gauge::summary(a, g);
    char b[64];
    std::string r = fmt_real(time);
    r += ',' + std::to_string(itime);
    auto add = [&](double v) {
        std::snprintf(b, sizeof b, ",%.9g", v);
        r += b;
    };
    if (s.n_fluid > 0) {
        add(s.front_x);
        add(s.top_z);
    } else {
        r += ",,";
    }
    add(s.ek);
    add(s.ep);
    r += ',' + std::to_string(s.n_fluid) + ',' + std::to_string(s.n_out);
    for (const GaugePoint& p : eta) {
        double e;
        if (gauge::elevation(a, p.c[0], p.c[1], h, idx, e)) add(e);
        else r += ',';
    }
    for (const GaugePoint& p : pr) {
        double v;
        if (gauge::pressure(a, p.c[0], p.c[1], p.c[2], h, v)) add(v);
        else r += ',';
    }
    return r;
}

}  // namespace fm
