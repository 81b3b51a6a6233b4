// FLUXMARE.mak in its three styles, from the options of the dialogue.
#include <gtest/gtest.h>

#include <cstdlib>

#include "case_dialogue.h"

using namespace fmtest;
using namespace gmtest;

namespace {

// Runs the generator on scripted dialogues and compares the build file it writes with text
// assembled from tables in this file. Each row of kVariants pairs a set of menu answers with the
// solver units they must select. build_file turns the answers into a FLUXMARE.mak and returns its
// lines, and the make and nmake helpers build the expected lines from the same row. The toolchain
// answer picks the style: "1" and "2" give a make file, other values an nmake project. The last
// test instead hands the generated make file to make itself, as a dry run.
struct Options {
    // The order matters, because the tables fill these by position: {"1", "3", "2", "1", ""} is bc
    // 1, visc 3, kernel 2, algorithm 1. They are strings so that an answer reaches the dialogue
    // exactly as typed, including values outside the menus.
    std::string bc, visc, kernel, algorithm, toolchain;
};

// Plays one whole dialogue in its own scratch directory and reads the result into memory before
// that directory's object goes out of scope. A non-empty `old` is placed there first as an earlier
// build file.
std::vector<std::string> build_file(const Options& o, const std::string& old = "") {
    ScratchDir d("build-file");
    if (!old.empty()) spit(d / "FLUXMARE.mak", old);
    // The external geometry asks for no lattice, box, objects or water, so the dialogue stays
    // short while the option answers are still all given.
    Case c = external_case();
    c.bc = o.bc;
    c.visc = o.visc;
    c.kernel = o.kernel;
    c.algorithm = o.algorithm;
    c.toolchain = o.toolchain;
    RunResult r = run_generator(d.path(), c.text());
    // Has to be EXPECT: the ASSERT macros return without a value and do not compile in a function
    // that returns a vector.
    EXPECT_EQ(r.status, 0) << r.err;
    return lines_of(d / "FLUXMARE.mak");
}

// The last entry ends in a backslash, so the object lines that make_file puts after it still
// belong to the `objects` variable.
const std::vector<std::string> kMakeHead = {
    "OPTIONS= -O3",
    "srcdir=.",
    "idir=../../execs",
    "bakdir=../../execs.bak",
    "objects=energy_3D.o recover_list_3D.o ini_divide_3D.o \\",
    "\tkeep_list_3D.o shepard_3D.o FLUXMARE_3D.o \\",
    "\tgetdata_3D.o check_limits_3D.o poute_3D.o \\",
    "\tdivide_3D.o variable_time_step_3D.o ac_3D.o \\",
    "\tmovingObjects_3D.o updateNormals_3D.o \\",
    "\tmovingPaddle_3D.o movingWedge_3D.o \\",
};

// Recipe lines need their leading tab. The "#" lines between them are make comments and do not end
// the recipe of FLUXMARE_3D.
const std::vector<std::string> kMakeTail = {
    "#",
    "FLUXMARE_3D: $(objects)",
    "\t$(FC) $(OPTIONS) -o FLUXMARE_3D $(objects)",
    "#",
    "\tif [ -d $(bakdir) ]; then \\",
    "\techo \"execs.bak Directory Exists\"; else \\",
    "\tmkdir $(bakdir); \\",
    "\techo \"execs.bak Directory Created\"; \\",
    "\tfi",
    "#",
    "\tif [ -d $(idir) ]; then \\",
    "\techo \"execs Directory Exists\"; else \\",
    "\tmkdir $(idir); \\",
    "\techo \"execs Directory Created\"; \\",
    "\tfi",
    "#",
    "\t-if [ -f $(idir)/FLUXMARE_3D ]; then \\",
    "\tmv $(idir)/FLUXMARE_3D $(bakdir)/; \\",
    "\techo Old FLUXMARE_3D moved to execs.bak from execs; \\",
    "\tfi",
    "#",
    "\tmv FLUXMARE_3D $(idir)",
    "\techo New FLUXMARE_3D moved to execs",
    "#",
    "clean:",
    "\trm *.o",
    "\trm *~",
};

std::vector<std::string> make_file(const std::string& fc, const std::vector<std::string>& chosen) {
    // FC has to come first; RunningAgainReplacesTheFile also relies on it as the front line.
    std::vector<std::string> f = {"FC=" + fc};
    f.insert(f.end(), kMakeHead.begin(), kMakeHead.end());
    f.insert(f.end(), chosen.begin(), chosen.end());
    f.insert(f.end(), kMakeTail.begin(), kMakeTail.end());
    return f;
}

// Object lines of the chosen units: tab-led, all but the last continued.
std::vector<std::string> make_objects(const std::vector<std::string>& units) {
    std::vector<std::string> l;
    // For units {a, b} this gives "\ta.o \" and "\tb.o ": the last line drops the backslash but
    // keeps the blank after ".o", which the exact comparison includes.
    for (size_t k = 0; k < units.size(); ++k)
        l.push_back("\t" + units[k] + ".o " + (k + 1 < units.size() ? "\\" : ""));
    return l;
}

// Leaves out the ending, since the caller adds " \" to continue the list or a single blank to
// close it.
std::string nmake_obj(const std::string& u) { return "     \"$(INTDIR)\\" + u + ".obj\""; }

// Gives two lines per unit, the SOURCE assignment and the dependency that uses it, so a list of 7
// units makes 14 lines. The first `wide` units get two blanks after the colon and the others one.
std::vector<std::string> nmake_sources(const std::vector<std::string>& units, size_t wide) {
    std::vector<std::string> l;
    for (size_t k = 0; k < units.size(); ++k) {
        l.push_back("SOURCE=.\\" + units[k] + ".cpp");
        l.push_back("\"$(INTDIR)\\" + units[k] + ".obj\" :" + (k < wide ? "  " : " ") +
                    "$(SOURCE) \"$(INTDIR)\"");
    }
    return l;
}

const std::vector<std::string> kNmakeHead = {
    "OUTDIR=..\\..\\execs",
    "INTDIR=.\\Release",
    "ALL : \"$(OUTDIR)\\FLUXMARE_3D.exe\"",
    "\"$(OUTDIR)\" :",
    "    if not exist \"$(OUTDIR)/$(NULL)\" mkdir \"$(OUTDIR)\"",
};

const std::vector<std::string> kNmakeFixed = {
    "energy_3D",     "recover_list_3D",  "ini_divide_3D",   "keep_list_3D",
    "shepard_3D",    "FLUXMARE_3D",      "getdata_3D",      "check_limits_3D",
    "poute_3D",      "divide_3D",        "variable_time_step_3D", "ac_3D",
    "movingObjects_3D", "movingPaddle_3D", "movingWedge_3D", "updateNormals_3D"};

// The same 16 units as in kNmakeFixed but in another order: the link list and the source section
// are each compared in their own sequence, so a new fixed unit has to be added to both.
const std::vector<std::string> kNmakeSourcesFixed = {
    "FLUXMARE_3D",      "energy_3D",       "recover_list_3D", "ini_divide_3D",
    "keep_list_3D",     "shepard_3D",      "getdata_3D",      "check_limits_3D",
    "variable_time_step_3D", "divide_3D",  "poute_3D",        "updateNormals_3D",
    "ac_3D",            "movingObjects_3D", "movingPaddle_3D", "movingWedge_3D"};

std::vector<std::string> slice(const std::vector<std::string>& v, size_t from, size_t n) {
    // A range past the end gives an empty vector, so a file that is too short shows up as a failed
    // comparison and not as a read out of bounds.
    if (from + n > v.size()) return {};
    return std::vector<std::string>(v.begin() + from, v.begin() + from + n);
}

struct Variant {
    Options o;
    // The two lists of a row differ only in spelling: monaghanBC_3D against MonaghanBC_3D, and
    // step_verlet_3D against verlet_3D.
    std::vector<std::string> make_units, nmake_units;
    // Counted from the front of nmake_units, so the boundary units must stay first in that list: 3
    // in the rows with bc "1", 0 in the others.
    size_t wide;  // units of the repulsive-force boundary
};

// The toolchain is left empty here and set by the tests. Across the rows, any bc but "1" selects
// the Dalrymple units and any algorithm but "1" the Verlet step, while correct_SPS_3D needs visc
// to be exactly "3".
const Variant kVariants[] = {
    {{"1", "3", "2", "1", ""},
     {"self_BC_Monaghan_3D", "celij_BC_Monaghan_3D", "monaghanBC_3D", "viscosity_laminar+SPS_3D",
      "correct_SPS_3D", "kernel_quadratic_3D", "step_predictor_corrector_3D"},
     {"self_BC_Monaghan_3D", "celij_BC_Monaghan_3D", "MonaghanBC_3D", "viscosity_laminar+SPS_3D",
      "correct_SPS_3D", "kernel_quadratic_3D", "step_predictor_corrector_3D"},
     3},
    {{"2", "2", "3", "2", ""},
     {"self_BC_Dalrymple_3D", "celij_BC_Dalrymple_3D", "viscosity_laminar_3D", "correct_3D",
      "kernel_cubic_3D", "step_verlet_3D"},
     {"self_BC_Dalrymple_3D", "celij_BC_Dalrymple_3D", "viscosity_laminar_3D", "correct_3D",
      "kernel_cubic_3D", "verlet_3D"},
     0},
    {{"1", "1", "1", "1", ""},
     {"self_BC_Monaghan_3D", "celij_BC_Monaghan_3D", "monaghanBC_3D", "viscosity_artificial_3D",
      "correct_3D", "kernel_gaussian_3D", "step_predictor_corrector_3D"},
     {"self_BC_Monaghan_3D", "celij_BC_Monaghan_3D", "MonaghanBC_3D", "viscosity_artificial_3D",
      "correct_3D", "kernel_gaussian_3D", "step_predictor_corrector_3D"},
     3},
    // Values outside the menus: laminar + SPS with correct_3D, no kernel unit.
    {{"5", "7", "4", "9", ""},
     {"self_BC_Dalrymple_3D", "celij_BC_Dalrymple_3D", "viscosity_laminar+SPS_3D", "correct_3D",
      "step_verlet_3D"},
     {"self_BC_Dalrymple_3D", "celij_BC_Dalrymple_3D", "viscosity_laminar+SPS_3D", "correct_3D",
      "verlet_3D"},
     0},
    {{"2", "3", "5", "1", ""},
     {"self_BC_Dalrymple_3D", "celij_BC_Dalrymple_3D", "viscosity_laminar+SPS_3D", "correct_SPS_3D",
      "kernel_wendland5_3D", "step_predictor_corrector_3D"},
     {"self_BC_Dalrymple_3D", "celij_BC_Dalrymple_3D", "viscosity_laminar+SPS_3D", "correct_SPS_3D",
      "kernel_wendland5_3D", "step_predictor_corrector_3D"},
     0},
};

}  // namespace

// Compares whole files, so an extra, missing or moved line fails. Between the two toolchains only
// the FC line may differ.
TEST(BuildFile, MakeFilesOfBothToolchains) {
    for (const Variant& v : kVariants) {
        for (const char* tc : {"1", "2"}) {
            Options o = v.o;
            o.toolchain = tc;
            SCOPED_TRACE("bc " + o.bc + " visc " + o.visc + " kernel " + o.kernel + " algorithm " +
                         o.algorithm + " toolchain " + tc);
            const std::string fc = o.toolchain == "1" ? "g++ -O3 -flto" : "icpx";
            EXPECT_EQ(build_file(o), make_file(fc, make_objects(v.make_units)));
        }
    }
}

// Walks the file by index: 5 head lines, 9 for compiler and linker, then the objects, the link
// rule and the sources. With the 7 units of the first row that is 14 + 23 + 11 + 46 = 94 lines.
TEST(BuildFile, NmakeProject) {
    for (const Variant& v : kVariants) {
        Options o = v.o;
        o.toolchain = o.bc == "1" ? "3" : "-4";  // any value but 1 and 2
        SCOPED_TRACE("bc " + o.bc + " visc " + o.visc + " kernel " + o.kernel + " algorithm " +
                     o.algorithm);
        const std::vector<std::string> f = build_file(o);
        // Must stop the test here, because f[5] to f[13] are indexed directly below.
        ASSERT_GT(f.size(), 14u);
        EXPECT_EQ(slice(f, 0, 5), kNmakeHead);
        // Lines 6, 7, 9, 10 name the Windows compiler; 8 and 11 are fixed.
        EXPECT_EQ(f[5].rfind("COMP=", 0), 0u);
        // rfind from position 0 can match only at the start of the line, so this tests the prefix
        // and leaves the rest of the line open.
        EXPECT_EQ(f[6].rfind("COMP_PROJ=", 0), 0u);
        EXPECT_NE(f[6].find("Release/"), std::string::npos);
        EXPECT_EQ(f[7], "COMP_OBJS=.\\Release/");
        EXPECT_EQ(f[8], ".SUFFIXES: .cpp");
        EXPECT_EQ(f[9], ".cpp{$(COMP_OBJS)}.obj:");
        EXPECT_EQ(f[10], "   $(COMP) $(COMP_PROJ) $<");
        EXPECT_EQ(f[11], "LINK32=link.exe");
        EXPECT_EQ(f[12],
                  "LINK32_FLAGS=kernel32.lib /nologo /subsystem:console /incremental:no "
                  "/pdb:\"$(OUTDIR)\\FLUXMARE_3D.pdb\" /machine:I386 "
                  "/out:\"$(OUTDIR)\\FLUXMARE_3D.exe\"");
        EXPECT_EQ(f[13], "LINK32_OBJS= \\");
        std::vector<std::string> objs;
        // Every fixed object is continued, because chosen units always follow; only the last
        // chosen one closes the list.
        for (const std::string& u : kNmakeFixed) objs.push_back(nmake_obj(u) + " \\");
        for (size_t k = 0; k < v.nmake_units.size(); ++k)
            objs.push_back(nmake_obj(v.nmake_units[k]) + (k + 1 < v.nmake_units.size() ? " \\" : " "));
        EXPECT_EQ(slice(f, 14, objs.size()), objs);
        const size_t after = 14 + objs.size();
        // The "<<" on its own line ends the inline response file that "@<<" opens, so the flags
        // line must stand between the two.
        const std::vector<std::string> mid = {
            "\"$(OUTDIR)\\FLUXMARE_3D.exe\" : \"$(OUTDIR)\" $(DEF_FILE) $(LINK32_OBJS)",
            "   $(LINK32) @<<",
            " $(LINK32_FLAGS) $(LINK32_OBJS)",
            "<<",
            "!IF \"$(NO_EXTERNAL_DEPS)\" != \"1\"",
            "!IF EXISTS(\"FLUXMARE_3D.dep\")",
            "!INCLUDE \"FLUXMARE_3D.dep\"",
            "!ELSE",
            "!MESSAGE Warning: cannot find \"FLUXMARE_3D.dep\"",
            "!ENDIF",
            "!ENDIF",
        };
        EXPECT_EQ(slice(f, after, mid.size()), mid);
        std::vector<std::string> sources = nmake_sources(kNmakeSourcesFixed, 0);
        const std::vector<std::string> chosen = nmake_sources(v.nmake_units, v.wide);
        sources.insert(sources.end(), chosen.begin(), chosen.end());
        EXPECT_EQ(slice(f, after + mid.size(), sources.size()), sources);
        // Closes the check: slice looks only at its own range, so lines after the last source
        // would otherwise pass unnoticed.
        EXPECT_EQ(f.size(), after + mid.size() + sources.size());
    }
}

// The old text, with its line of 5000 characters, is longer than the new file. If it were
// overwritten without being truncated or were appended to, the first or last line would be a stale
// one.
TEST(BuildFile, RunningAgainReplacesTheFile) {
    const std::vector<std::string> f =
        build_file({"2", "2", "2", "1", "1"}, "stale line\nanother\n" + std::string(5000, 'x') + "\n");
    // front() and back() are undefined on an empty vector, so the test must end here if nothing
    // was read.
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.front(), "FC=g++ -O3 -flto");
    EXPECT_EQ(f.back(), "\trm *~");
}

TEST(BuildFile, EveryUnitOfTheMakeFileHasItsSource) {
    // A dry run of the generated make file in the solver's sources: every
    // object must have a unit to be compiled from.
    if (std::system("make --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no make tool";
    for (const Variant& v : kVariants) {
        if (v.o.kernel == "4") continue;  // no kernel unit: cannot link by design
        SCOPED_TRACE("bc " + v.o.bc + " visc " + v.o.visc + " kernel " + v.o.kernel);
        // Does not go through build_file, because the scratch directory has to stay alive while
        // make reads the file. The toolchain keeps the default "1" of Case.
        ScratchDir d("build-file-dry-run");
        Case c = external_case();
        c.bc = v.o.bc;
        c.visc = v.o.visc;
        c.kernel = v.o.kernel;
        c.algorithm = v.o.algorithm;
        ASSERT_EQ(run_generator(d.path(), c.text()).status, 0);
        // -n prints the commands without running them, so nothing is compiled, moved or removed,
        // and -B treats every target as out of date. make enters the -C directory before it opens
        // the -f file, so that path must hold from there too. A unit without a source leaves its
        // object without a rule, and make then exits with an error.
        const std::string cmd = "make -n -B -C '" + std::string(FM_SOURCE_DIR) + "/src/solver' -f '" +
                                (d / "FLUXMARE.mak").string() + "' > '" + (d / "make.log").string() +
                                "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << slurp(d / "make.log");
    }
}
