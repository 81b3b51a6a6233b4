// Capacities: the default ones refuse, in the generator before any case
// file and in the solver with the fixed messages, a case beyond 299999
// particles or 19999 boundary particles; --max-particles lifts them on both
// programs, the generator records the capacity in the case's SETTINGS, and
// cases of over 300000 particles under both boundary models are generated,
// loaded and stepped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/fixedformat.h"
#include "common/run.h"

namespace {

using namespace fmtest;

// A bundled example with its spacing and its tmax/out answers replaced.
std::string example(const char* name, const std::string& spacing, const std::string& times) {
    std::string a = slurp(fs::path(FM_SOURCE_DIR) / "examples" / name);
    auto swap_line = [&](const std::string& starts, const std::string& by) {
        const size_t p = a.find("\n" + starts);
        EXPECT_NE(p, std::string::npos) << starts;
        const size_t e = a.find(' ', p + 1 + starts.size());
        a.replace(p + 1, e - p - 1, by);
    };
    swap_line("0.02 0.02 0.02", spacing + " " + spacing + " " + spacing);
    swap_line("0.15 0.03", times);
    return a;
}

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

int indat(const ScratchDir& d, int line) { return std::stoi(lines_of(d / "INDAT").at(line - 1)); }

// A model-1 dam break at 6 mm: 314616 particles, 65016 boundary rows.
const char* kWide = "0.006";
// The dynamic-boundary dam break at 6.5 mm: 300332 particles, 110252 boundary.
const char* kWideDbc = "0.0065";

struct Rec {
    float v[12];
};

std::vector<Rec> records(const fs::path& p) {
    std::vector<Rec> r;
    for (const std::string& l : lines_of(p)) {
        Rec rec{};
        for (int c = 0; c < 12; ++c) EXPECT_TRUE(fm::parse_field(l.data() + 16 * c, 16, rec.v[c])) << p << ": " << l;
        r.push_back(rec);
    }
    return r;
}

}  // namespace

TEST(Capacity, GeneratorRefusesBeforeInDatWhatTheSolverWouldRefuse) {
    // Dynamic boundaries lay no neighbour table: at 1 cm the generator laid
    // 46995 boundary particles and wrote a case the solver refuses.
    ScratchDir d("capacity-gen-refusal");
    RunResult r = run_generator(d.path(), example("dynamic_boundary.answers", "0.01", "0.00015 0.03"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("nb_max"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nb = 46995"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--max-particles N"), std::string::npos) << r.err;
    for (const char* f : {"INDAT", "IPART", "NORMALS.init", "matlabin", "FLUXMARE.mak", "SETTINGS"})
        EXPECT_FALSE(d.has(f)) << f;
}

TEST(Capacity, SolverMessagesNameTheOption) {
    ScratchDir d("capacity-solver-messages");
    ASSERT_EQ(run_generator(d.path(), slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers")).status, 0);
    auto set = [&](int line, const std::string& v) {
        auto l = lines_of(d / "INDAT");
        l.at(line - 1) = v;
        std::string s;
        for (auto& x : l) s += x + "\n";
        spit(d / "INDAT", s);
    };
    set(25, "300000");
    RunResult r = run_in(d.path(), FM_SOLVER_EXE);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, "Number of particles exceeds npar in common!")) << r.out;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("INDAT: line 25: np = 300000 is beyond the default capacity (np < 300000); run "
                         "FLUXMARE_3D --max-particles N"),
              std::string::npos)
        << r.err;

    // A lifted capacity too small for the case names itself.
    RunResult small = run_in(d.path(), FM_SOLVER_EXE, "", "--max-particles 299999");
    EXPECT_EQ(small.status, 1);
    EXPECT_TRUE(has_line(small.out, "Number of particles exceeds npar in common!"));
    EXPECT_NE(small.err.find("np = 300000 is more than the capacity of 299999 set by --max-particles 299999"),
              std::string::npos)
        << small.err;

    set(25, "25000");
    set(26, "20000");
    RunResult b = run_in(d.path(), FM_SOLVER_EXE);
    EXPECT_EQ(b.status, 1);
    EXPECT_TRUE(has_line(b.out, "nb_max in common!")) << b.out;
    EXPECT_NE(b.err.find("INDAT: line 26: nb = 20000 is beyond the default capacity (nb < 20000)"),
              std::string::npos)
        << b.err;
}

TEST(Capacity, MemoryThatCannotBeHadIsNamed) {
    // 200 million particles under an address-space limit of 1 GB: the
    // tables are sized from INDAT before any particle is read.
    ScratchDir d("capacity-memory");
    ASSERT_EQ(run_generator(d.path(), slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers")).status, 0);
    auto l = lines_of(d / "INDAT");
    l.at(24) = "200000000";
    std::string s;
    for (auto& x : l) s += x + "\n";
    spit(d / "INDAT", s);
    const std::string limit = "-c \"ulimit -v 1000000; exec '";
    RunResult r = run_in(d.path(), "sh", "", limit + FM_SOLVER_EXE + "' --max-particles 2000000000\"");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("FLUXMARE_3D: cannot obtain "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("of memory for the tables of a case of 200000000 particles"), std::string::npos) << r.err;

    ScratchDir g("capacity-memory-gen");
    RunResult rg = run_in(g.path(), "sh", slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers"),
                          limit + FM_GEN_EXE + "' --max-particles 2000000000\"");
    EXPECT_EQ(rg.status, 1);
    EXPECT_EQ(lines(rg.err), 1) << rg.err;
    EXPECT_NE(rg.err.find("FLUXMAREgen_3D: cannot obtain "), std::string::npos) << rg.err;
    EXPECT_NE(rg.err.find("for the tables of 2000000000 particles"), std::string::npos) << rg.err;
    EXPECT_FALSE(g.has("INDAT"));
}

TEST(Capacity, RecordedInSettingsKeepingTheOtherLines) {
    ScratchDir d("capacity-settings");
    spit(d / "SETTINGS", "# large runs\nmax_particles = 10   # too small\n\n");
    RunResult r = run_in(d.path(), FM_GEN_EXE, slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers"),
                         "--max-particles 400000");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(d / "SETTINGS"), "# large runs\nmax_particles = 400000\n\n");
    // A small case keeps its console and files: only SETTINGS is added.
    ScratchDir p("capacity-settings-plain");
    RunResult plain = run_generator(p.path(), slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers"));
    EXPECT_EQ(plain.out, r.out);
    for (const char* f : {"INDAT", "IPART", "NORMALS.init", "FLUXMARE.mak"}) EXPECT_EQ(slurp(p / f), slurp(d / f)) << f;
    EXPECT_FALSE(p.has("SETTINGS"));
}

struct LargeCase {
    const char* name;
    const char* answers;
    const char* spacing;
    const char* solver;
    int np, nb;
};
void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeDamBreak : public testing::TestWithParam<LargeCase> {};

TEST_P(LargeDamBreak, GeneratedLoadedAndSteppedBeyondTheDefaultCapacity) {
    const LargeCase& c = GetParam();
    ScratchDir d(std::string("capacity-large-") + c.name);
    RunResult g = run_in(d.path(), FM_GEN_EXE, example(c.answers, c.spacing, "0.00015 0.03"), "--max-particles 1000000");
    ASSERT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.err, "");
    ASSERT_EQ(indat(d, 25), c.np);
    ASSERT_EQ(indat(d, 26), c.nb);
    EXPECT_EQ(slurp(d / "SETTINGS"), "max_particles = 1000000\n");

    // The solver takes the capacity from SETTINGS.
    RunResult s = run_in(d.path(), c.solver, "", "");
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.err, "");
    EXPECT_NE(s.out.find(" Settings of SETTINGS:\n"), std::string::npos);
    EXPECT_NE(s.out.find("\n   max_particles = 1000000\n"), std::string::npos);
    const size_t t = s.out.find(" Tables sized from the case: ");
    ASSERT_NE(t, std::string::npos) << s.out;
    // The goal of at most 400 bytes per particle holds for the memory the
    // run really uses (every table it touches); tables these options never
    // touch cost no memory.
    const double per_particle = std::stod(s.out.substr(s.out.find(", ", t) + 2));
    const size_t m = s.out.find(" Peak memory: ");
    ASSERT_NE(m, std::string::npos) << s.out;
    const double peak = std::stod(s.out.substr(s.out.find(", ", m) + 2));
    std::printf("%s: %d particles, tables %.0f bytes per particle, peak memory %.0f bytes per particle\n", c.name,
                c.np, per_particle, peak);
    EXPECT_LE(peak, 400.0);

    // A few steps: every particle kept with its mass, inside the tank.
    const std::vector<Rec> in = records(d / "IPART"), out = records(d / "EPART");
    ASSERT_EQ(out.size(), size_t(c.np));
    EXPECT_NE(s.out.find("In poute_3D, itime = "), std::string::npos);
    double m_in = 0, m_out = 0;
    int outside = 0, bad = 0;
    for (int i = 0; i < c.np; ++i) {
        m_in += in[i].v[8];
        m_out += out[i].v[8];
        for (float v : out[i].v) bad += std::isfinite(v) ? 0 : 1;
        if (out[i].v[0] < -0.05f || out[i].v[0] > 1.05f || out[i].v[2] < -0.05f || out[i].v[2] > 0.65f) ++outside;
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(m_out, m_in);

    // Without the settings file the solver refuses the case with the fixed
    // messages; its own --max-particles then runs it too.
    fs::remove(d / "SETTINGS");
    RunResult refused = run_in(d.path(), c.solver);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(has_line(refused.out, "Number of particles exceeds npar in common!")) << refused.out;
    EXPECT_NE(refused.err.find("--max-particles"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Capacity, LargeDamBreak,
    testing::Values(LargeCase{"repulsive_walls", "dambreak.answers", kWide, FM_SOLVER_EXE, 314616, 65016},
                    LargeCase{"dynamic_boundaries", "dynamic_boundary.answers", kWideDbc, FM_DBC_SOLVER_EXE, 300332,
                              110252}),
    [](const auto& info) { return std::string(info.param.name); });
