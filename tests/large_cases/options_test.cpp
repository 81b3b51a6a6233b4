// Both programs' command lines and the solver's SETTINGS file: --help, the
// refusal of unknown options and bad settings, and the settings listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/run.h"

namespace {

using namespace fmtest;

// The answers of the bundled dam break, given to the generator on its standard input.
std::string answers() { return slurp(fs::path(FM_SOURCE_DIR) / "examples/dambreak.answers"); }

// Counts newline characters, so a result of 1 for an error text also means that its line was
// ended; text without a final newline counts one less.
int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Splits at newlines and drops them. A final newline adds no empty element, so sizes measured on
// the result are the visible widths.
std::vector<std::string> lines_of_text(const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    std::string l;
    while (std::getline(in, l)) v.push_back(l);
    return v;
}

}  // namespace

TEST(ProgramOptions, HelpDocumentsTheProgramAndEnds) {
    ScratchDir d("options-help");
    for (const char* exe : {FM_GEN_EXE, FM_SOLVER_EXE}) {
        RunResult r = run_in(d.path(), exe, "", "--help");
        EXPECT_EQ(r.status, 0) << exe << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("Usage: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("  --help\n"), std::string::npos) << r.out;
        // paragraphs wrapped for a terminal, each line filled before it breaks
        const auto help = lines_of_text(r.out);
        for (size_t k = 0; k < help.size(); ++k) {
            EXPECT_LE(help[k].size(), 80u) << exe << ": " << help[k];
            // rfind with position 0 can match only at the start, so this is a test for a prefix of
            // six blanks.
            const bool described = help[k].rfind("      ", 0) == 0;  // an option's or key's description
            if (described && k + 1 < help.size() && help[k + 1].rfind("      ", 0) == 0) {
                const std::string next = help[k + 1].substr(6);
                // The first word of the next line must not have fitted within 76 columns. A
                // 70-column line followed by "time" gives 70 + 1 + 4 = 75 and fails; followed by
                // "number" it gives 77 and passes. If the next line is a single word, find returns
                // npos and substr takes all of it.
                EXPECT_GT(help[k].size() + 1 + next.substr(0, next.find(' ')).size(), 76u)
                    << exe << ": a line broken before it was full:\n" << help[k] << "\n" << help[k + 1];
            }
        }
    }
    RunResult s = run_in(d.path(), FM_SOLVER_EXE, "", "--help");
    EXPECT_NE(s.out.find("Settings: the optional file SETTINGS"), std::string::npos) << s.out;
    // Both programs ran in this one directory, so the check covers each of them.
    EXPECT_TRUE(fs::is_empty(d.path())) << "--help wrote files";
}

TEST(ProgramOptions, UnknownOptionsEndBeforeAnythingIsWritten) {
    ScratchDir d("options-unknown");
    for (const char* exe : {FM_GEN_EXE, FM_SOLVER_EXE}) {
        // The option is misspelt on purpose. Valid answers are on standard input, so the refusal
        // can only come from the command line.
        RunResult r = run_in(d.path(), exe, answers(), "--max-partcles 5");
        EXPECT_EQ(r.status, 1) << exe;
        EXPECT_EQ(lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("unknown option --max-partcles (see --help)"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(fs::is_empty(d.path())) << exe;
    }
}

TEST(CaseSettings, BadSettingsEndTheSolverBeforeItWritesAnything) {
    ScratchDir d("settings-bad");
    ASSERT_EQ(run_generator(d.path(), answers()).status, 0);
    spit(d / "SETTINGS", "# settings\n\nno_such_key = 3\n");
    RunResult r = run_in(d.path(), FM_SOLVER_EXE);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("SETTINGS: line 3: unknown key \"no_such_key\"", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(d.has("SCAL"));
}

TEST(CaseSettings, ListedAfterTheHeaderOnlyWhenTheFileExists) {
    ScratchDir d("settings-listed");
    ASSERT_EQ(run_generator(d.path(), answers()).status, 0);
    // End the run at once: the header and loading are what is looked at.
    auto l = lines_of(d / "INDAT");
    l.at(29) = "0.0";  // tmax
    std::string s;
    for (auto& x : l) s += x + "\n";
    spit(d / "INDAT", s);

    // This run has to come before SETTINGS is written, since both runs share the directory.
    RunResult plain = run_in(d.path(), FM_SOLVER_EXE);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("Settings of"), std::string::npos);

    // A file with only a comment is enough to bring out the listing while setting no key, so the
    // rest of the console can be compared with the plain run.
    spit(d / "SETTINGS", "# nothing set\n");
    RunResult listed = run_in(d.path(), FM_SOLVER_EXE);
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::string header = "\n ---     FLUXMARE_3D       ---\n ---   ADD something here    ---\n"
                               " ---   about GPL License     ---\n\n";
    ASSERT_EQ(listed.out.rfind(header + " Settings of SETTINGS:\n", 0), 0u) << listed.out;
    // The header itself ends in a blank line, so the search starts behind it; the 2 takes in the
    // blank line that closes the listing.
    const size_t listing_end = listed.out.find("\n\n", header.size()) + 2;
    // the physics keys first, in their order of declaration
    const std::string listing = listed.out.substr(0, listing_end);
    size_t at = 0;
    for (const char* k : {"density_diffusion", "wall_force", "wall_force_scale", "velocity_correction",
                          "wall_force_lj_scale", "artificial_viscosity", "wall_pressure", "wall_density",
                          "kernel_gradient", "vtk_output"}) {
        // The blanks before and the " = " after make the whole key match, so wall_force is not
        // found in wall_force_scale. Starting at the previous match enforces the order.
        const size_t p = listing.find("   " + std::string(k) + " = ", at);
        EXPECT_NE(p, std::string::npos) << k << " missing or out of order:\n" << listing;
        // A missing key leaves the position alone, so the keys after it are still looked for from
        // the last one found.
        if (p != std::string::npos) at = p;
    }
    // The rest of the console is the run without settings, less the timings.
    auto untimed = [](const std::string& out) { return out.substr(0, out.find("bdr_t2")); };
    // With the listing cut out and the header put back, both texts are compared up to the first
    // "bdr_t2".
    EXPECT_EQ(untimed(header + listed.out.substr(listing_end)), untimed(plain.out));
}
