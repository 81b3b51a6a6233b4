// In-process fixture for the generator's wall, fluid and normals builders:
// a fresh state with the dialogue's constants, answers fed to std::cin and
// the console captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "generator/gen_routines.h"
#include "generator/gen_state.h"

namespace gwtest {

using namespace gen;

// Feeds `text` to std::cin for the lifetime of the object.
class Answers {
public:
    explicit Answers(const std::string& text) : s_(text) {
        std::cin.clear();
        old_ = std::cin.rdbuf(s_.rdbuf());
    }
    ~Answers() {
        std::cin.rdbuf(old_);
        std::cin.clear();
    }

private:
    std::istringstream s_;
    std::streambuf* old_;
};

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream s(text);
    std::string l;
    while (std::getline(s, l)) v.push_back(l);
    return v;
}

// The constants of the dialogue, with B from h_SWL and the sound-speed
// coefficient as the dialogue derives it.
inline void set_case(int bc_kind, float h_SWL = 1.0f, float coef = 10.0f, int lattice = 1) {
    gc.g = 9.81f;
    gc.rho0 = 1000.0f;
    gc.gamma = 7.0f;
    gc.expont = 1.0f / gc.gamma;
    gc.h_SWL = h_SWL;
    gc.coef = coef;
    gc.coef2 = coef * coef;
    gc.B = gc.coef2 * gc.rho0 * gc.g * gc.h_SWL / 7.0f;
    gc.i_BC_kind = bc_kind;
    gc.lattice = lattice;
    gc.vnorm_mass = lattice == 1 ? 1.0f : 0.5f;
    gc.i_geometry = 1;
}

inline float deg(float a) { return a * 3.1415927f / 180.0f; }

class GenTest : public ::testing::Test {
protected:
    void SetUp() override { reset_generator_state(); }

    // Runs f with the console captured; returns what it wrote.
    template <class F>
    std::string console(F f) {
        ::testing::internal::CaptureStdout();
        f();
        return ::testing::internal::GetCapturedStdout();
    }
};

struct P3 {
    float x, y, z;
};
inline P3 at(int i) { return {gp.xp[i], gp.yp[i], gp.zp[i]}; }

}  // namespace gwtest
