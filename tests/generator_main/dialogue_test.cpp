// The main dialogue: its texts and order, the derived constants, the
// stability checks and the endings on bad answers.
#include <gtest/gtest.h>

#include <cmath>

#include "case_dialogue.h"
#include "common/freeformat.h"

using namespace fmtest;
using namespace gmtest;

namespace {

// True when the fixed texts appear as whole lines in this order.
bool in_order(const std::string& out, const std::vector<std::string>& texts, std::string& missing) {
    std::istringstream s(out);
    std::string l;
    // Index of the next text to find. Other lines may lie between two matches, but a text that
    // comes before its predecessor is not counted.
    size_t k = 0;
    // k is tested first, so texts[k] is never read past the end and reading stops once the last
    // text is found.
    while (k < texts.size() && std::getline(s, l))
        if (l == texts[k]) ++k;
    // Names the first text not found after its predecessors; it may still occur earlier in the
    // output. `missing` is left alone on success.
    if (k < texts.size()) missing = texts[k];
    return k == texts.size();
}

}  // namespace

// Model 1 is chosen so that the wall viscosity question appears as well. The external geometry
// skips the lattice and box questions, so those texts are not in the list.
TEST(Dialogue, FixedTextsInOrder) {
    ScratchDir d("dialogue-texts");
    Case c = external_case();
    c.bc = "1";
    RunResult r = run_generator(d.path(), c.text());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> texts = {
        " ---     FLUXMAREgen_3D       ---",
        " ---   GENERATING GEOMETRY   ---",
        "Choose KERNEL",
        "Gaussian\t\t   = 1",
        "Quadratic       = 2",
        "Cubic- Spline   = 3",
        "Quartic Wendland= 5",
        "Choose ALGORITHM",
        "Predictor- Corrector = 1",
        "Verlet               = 2",
        " Do you want to use shepard filter (1=y) ??",
        "Kind of viscosity  ??",
        " (1) Artificial (2) Laminar (3) Laminar +SPS",
        "Laminar Viscosity Nu  ??",
        " Maximum Depth, h_SWL, to calculate B",
        " Coefficient of Speed of sound ( 10 , 40 ) ??",
        "Choose Boundary Type",
        "Monaghan & Kos (1999) = 1",
        "Dalrymple & Knio (2001) = 2",
        " Enter wall viscosity value ",
        " Geometry of the zone",
        " (1) BOX ",
        " (2) BEACH ",
        " (3) EXTERNALLY FIXED GEOMETRY ",
        "EXTERNAL GEOMETRY FOR 3D Not yet activated in code",
        "-- Checking particles initial Positions --",
        "--> Particle Positions Okay",
        " please input the tmax and out:",
        " intial recording time",
        " For detailed recording during RUN",
        " step, start, end",
        "input dt:, Variable time step (1=y)",
        " h=coefficient*sqrt(dx*dx+dy*dy+dz*dz)",
        " Coefficient ??",
        "--- Courant Stability Check ---",
        "--- Viscous Stability Check ---",
        "nbf 0",
        "nb  0",
        "np  0",
    };
    std::string missing;
    EXPECT_TRUE(in_order(r.out, texts, missing)) << "missing or out of order: \"" << missing << "\"";
    // Checked apart from the list, because in_order skips lines that do not match and would not
    // notice a lost blank line.
    EXPECT_EQ(r.out.rfind("\n ---     FLUXMAREgen_3D", 0), 0u) << "blank line first";
}

TEST(Dialogue, DerivedConstantsOfTheEquationOfState) {
    // coef 10, h_SWL 1: B = 100 * 1000 * 9.81 / 7, Co = 10 sqrt(9.81).
    ScratchDir d("dialogue-derived");
    RunResult r = run_generator(d.path(), external_case().text());
    ASSERT_EQ(r.status, 0) << r.err;
    // B comes to about 140142.86 and Co to about 31.32.
    const double B = 100.0 * 1000.0 * 9.81 / 7.0, Co = 10.0 * std::sqrt(9.81);
    EXPECT_NEAR(value_after(r.out, " B=coef2*rho0*g*(h_SWL)/7.0 ="), B, 1e-6 * B);
    const std::string co = line_starting(r.out, " Co=");
    // line_starting returns "<missing>" when there is no such line; stopping here keeps that text
    // away from stod.
    ASSERT_EQ(co.compare(0, 4, " Co="), 0) << co;
    const size_t v = co.find("*V=");
    ASSERT_NE(v, std::string::npos) << co;
    // The line reads " Co=", the coefficient, "*V=", the speed. With v at the "*", the coefficient
    // is the v - 4 characters from position 4, and the speed starts at v + 3.
    EXPECT_NEAR(std::stod(co.substr(4, v - 4)), 10.0, 1e-9);
    EXPECT_NEAR(std::stod(co.substr(v + 3)), Co, 1e-6 * Co);
    std::vector<double> indat = values_of(d / "INDAT");
    ASSERT_EQ(indat.size(), 35u);
    EXPECT_NEAR(indat[10], B, 1e-6 * B);
}

// Each row changes several answers at once, including a kernel and a boundary model that the menus
// do not offer, and looks for them unchanged in INDAT.
TEST(Dialogue, OptionsAreStoredAsTyped) {
    struct Row {
        std::string kernel, visc, bc, visc_wall;
        const char* nu_prompt;
        double indat_visc_wall;
    } rows[] = {
        {"4", "1", "1", "0.25", "Alpha  ??", 0.25},
        {"2", "2", "2", "", "Laminar Viscosity Nu  ??", 0.0},
        {"5", "3", "7", "", "Laminar Viscosity Nu  ??", 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("kernel " + row.kernel + " visc " + row.visc + " bc " + row.bc);
        ScratchDir d("dialogue-options");
        // A known older content shows afterwards whether the generator wrote this file or left it
        // alone.
        spit(d / "NORMALS.init", "older case\n");
        Case c;
        c.kernel = row.kernel;
        c.visc = row.visc;
        c.nu = "0.5";
        c.bc = row.bc;
        // Empty in the rows whose bc is not "1"; Case::text() sends no such line there, so the
        // blank never reaches the dialogue.
        c.visc_wall = row.visc_wall;
        // An unknown boundary model lays no wall and no water: a box would
        // be refused as empty, the externally fixed geometry lays nothing.
        if (row.bc == "7") c.geometry = "3";
        RunResult r = run_generator(d.path(), c.text());
        ASSERT_EQ(r.status, 0) << r.err;
        // The prompt for this answer depends on the viscosity kind: visc "1" asks for Alpha, the
        // other rows for Nu.
        EXPECT_TRUE(has_line(r.out, row.nu_prompt));
        EXPECT_EQ(has_line(r.out, " Enter wall viscosity value "), row.bc == "1");
        // A kernel without a solver unit is stored, with a warning on stderr
        // that leaves the dialogue's own lines untouched.
        EXPECT_EQ(r.err.find("warning: kernel 4 has no solver unit") != std::string::npos,
                  row.kernel == "4");
        EXPECT_EQ(r.out.find("has no solver unit"), std::string::npos);
        std::vector<double> indat = values_of(d / "INDAT");
        ASSERT_EQ(indat.size(), 35u);
        // INDAT has one value per line, so the index is the line number less one: 0 kernel, 3
        // viscosity kind, 4 boundary model, 15 nu, 16 wall viscosity.
        EXPECT_EQ(indat[0], std::stod(row.kernel));
        EXPECT_EQ(indat[3], std::stod(row.visc));
        EXPECT_EQ(indat[4], std::stod(row.bc));
        EXPECT_FLOAT_EQ(indat[15], 0.5);
        EXPECT_FLOAT_EQ(indat[16], row.indat_visc_wall);
        // The normals step runs under the repulsive-force model only.
        EXPECT_EQ(slurp(d / "NORMALS.init") == "older case\n", row.bc != "1");
    }
}

TEST(Dialogue, StabilityChecks) {
    // Courant limit 0.1 min(d) / (1.1 cs0) with cs0 = sqrt(7 B / rho0), in
    // single precision; about 2.9025e-4 for spacing 0.1, 2.9025e-5 for 0.01.
    auto courant = [](float d) {
        // Keep this in float and in this order of operations: the first two rows sit on either
        // side of the limit by a single float step, so a different rounding would change their
        // warning counts.
        const float B = 10.0f * 10.0f * 1000.0f * 9.81f * 1.0f / 7.0f;
        const float cs0 = std::sqrt(B * 7.0f / 1000.0f);
        return 0.1f * d / (1.1f * cs0);
    };
    // Guards the lambda itself against the same formula in double: 0.01 / (1.1 * 31.32) is about
    // 2.9025e-4.
    EXPECT_NEAR(courant(0.1f), 0.1 * 0.1 / (1.1 * std::sqrt(981.0)), 1e-9);
    const float dt_c = courant(0.1f);
    struct Row {
        float spacing;
        std::string dt;
        // Lines expected from both checks together. A dt equal to the Courant limit gives 0 and
        // the next larger float gives 1, so the comparison is strictly greater.
        int warnings;
    } rows[] = {
        {0.1f, fm::fmt_real(dt_c), 0},
        {0.1f, fm::fmt_real(std::nextafter(dt_c, 1.0f)), 1},
        {0.01f, "0.05", 1},  // above the Courant limit only
        {0.01f, "0.1", 2},   // above the viscous limit 0.099 too
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("spacing " + fm::fmt_real(row.spacing) + " dt " + row.dt);
        ScratchDir d("dialogue-stability");
        Case c;
        // The same box and water block at a tenth of the size. The viscous limit goes with the
        // square of the spacing and drops from about 9.9 to 0.099, within reach of the last row's
        // dt.
        if (row.spacing == 0.01f) {
            c.box = "0.04 0.04 0.04\n0.01 0.01 0.01\n0\n0\n";
            c.water = "2\n0\n0.01 0.02\n0.01 0.02\n0.01 0.02\n0\n";
        }
        c.dt = row.dt + " 0";
        RunResult r = run_generator(d.path(), c.text());
        ASSERT_EQ(r.status, 0) << r.err;
        // Both checks print the same text, so the count tells how many of them objected.
        EXPECT_EQ(count_lines(r.out, "dt is TOO big!!!!"), row.warnings);
        const double courant_limit = 0.1 * row.spacing / (1.1 * std::sqrt(981.0));
        const double viscous_limit = 0.1 * row.spacing * row.spacing / 0.000101;
        // Each check prints its own "dtmax: " line, warning or not: the first is the Courant
        // limit, the second the viscous one.
        EXPECT_NEAR(value_after(r.out, "dtmax: ", 1), courant_limit, 1e-6 * courant_limit);
        EXPECT_NEAR(value_after(r.out, "dtmax: ", 2), viscous_limit, 1e-6 * viscous_limit);
        // The suggestion is looked up only where a warning is expected. In those rows the Courant
        // check always objects, so the first one is its limit.
        if (row.warnings > 0) {
            EXPECT_NEAR(value_after(r.out, "suggest: ", 1), courant_limit, 1e-6 * courant_limit);
        }
        EXPECT_NEAR(value_after(r.out, "Cmax =           "), std::sqrt(981.0), 1e-4);
        // dt itself is kept as typed.
        EXPECT_FLOAT_EQ(values_of(d / "INDAT")[28], std::stof(row.dt));
    }
}

TEST(Dialogue, ViscousLimitIgnoresTheViscosityTyped) {
    ScratchDir d("dialogue-viscous");
    Case c;
    c.box = "0.04 0.04 0.04\n0.01 0.01 0.01\n0\n0\n";
    c.water = "2\n0\n0.01 0.02\n0.01 0.02\n0.01 0.02\n0\n";
    // Ten thousand times the default nu of Case, yet the limit stays at 0.1 * 0.01^2 / 0.000101 =
    // 0.0990099.
    c.nu = "0.01";
    RunResult r = run_generator(d.path(), c.text());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(value_after(r.out, "dtmax: ", 2), 0.0990099, 1e-6);
}

// Case::text() still sends a lattice answer for geometry 7, as the lattice question comes before
// the refusal. Nothing may be on disk when the program ends.
TEST(Dialogue, InvalidGeometryEndsBeforeAnyFile) {
    ScratchDir d("dialogue-geometry7");
    Case c;
    c.geometry = "7";
    c.box = c.objects = c.water = "";
    RunResult r = run_generator(d.path(), c.text());
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(has_line(r.out, "Fluid Particle Lattice Structure ??"));
    EXPECT_TRUE(has_line(r.out, "7 is not a valid Geometry"));
    EXPECT_TRUE(fs::is_empty(d.path())) << "files were written";
}

TEST(Dialogue, ExternalGeometryLaysNothing) {
    ScratchDir d("dialogue-geometry3");
    RunResult r = run_generator(d.path(), external_case().text());
    ASSERT_EQ(r.status, 0) << r.err;
    // external_case() sends no lattice answer; were the question asked, it would consume the next
    // line and shift all later answers.
    EXPECT_FALSE(has_line(r.out, "Fluid Particle Lattice Structure ??"));
    std::vector<double> indat = values_of(d / "INDAT");
    ASSERT_EQ(indat.size(), 35u);
    EXPECT_EQ(indat[8], 0.0);   // lattice
    EXPECT_EQ(indat[24], 0.0);  // np
    EXPECT_EQ(indat[25], 0.0);  // nb
    EXPECT_EQ(indat[26], 0.0);  // nbf
    EXPECT_TRUE(d.has("IPART"));
    // The particle file is created even with no particles, but it is empty.
    EXPECT_EQ(slurp(d / "IPART"), "");
    // The order is np, three lengths, out, nb, nbf; only the output interval of 0.1 comes from an
    // answer here.
    EXPECT_EQ(values_of(d / "matlabin"), (std::vector<double>{0, 0, 0, 0, 0.1, 0, 0}));
}

TEST(Dialogue, UnreadableAnswersEndTheProgram) {
    Case bad_kernel;
    bad_kernel.kernel = "quadratic";
    Case bad_dt;
    // The first value on the line is good and the second is not, so the message has to quote "yes"
    // and not the whole line.
    bad_dt.dt = "1e-5 yes";
    Case cut_short;
    const std::string full = cut_short.text();
    // Input ends after the box lengths.
    const std::string upto_box = full.substr(0, full.find("0.4 0.4 0.4\n") + 12);
    // Input ends before the last question, after the case files are
    // written: they are taken back, so no unfinished case is left.
    Case no_toolchain;
    // Model 1 also brings the normals step into play, so NORMALS.init is among the files that must
    // be gone afterwards.
    no_toolchain.bc = "1";
    no_toolchain.visc_wall = "0.0";
    std::string upto_mak = no_toolchain.text();
    // The text ends in "1" and a newline. Cutting these two characters removes the toolchain
    // answer and leaves the line before it complete.
    upto_mak.erase(upto_mak.size() - 2);
    struct Row {
        // `question` and `found` are parts of the error message, with the quotation marks it puts
        // around the question and the rejected word.
        std::string input, question, found;
        bool older_mak_kept;  // untouched unless the new case was being written
    } rows[] = {
        {upto_mak, "\" Which toolchain will build the solver ??\"", "end of input", false},
        {bad_kernel.text(), "\"Choose KERNEL\"", "\"quadratic\"", true},
        {bad_dt.text(), "\"input dt:, Variable time step (1=y)\"", "\"yes\"", true},
        {upto_box, "\" Spacing dx,dy,dz?\"", "end of input", true},
        {"", "\"Choose KERNEL\"", "end of input", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.question);
        ScratchDir d("dialogue-unreadable");
        spit(d / "FLUXMARE.mak", "an older case's build file\n");
        RunResult r = run_generator(d.path(), row.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(row.question), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(row.found), std::string::npos) << r.err;
        // One newline means the whole complaint is a single line on stderr.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(d.has("INDAT"));
        EXPECT_FALSE(d.has("IPART"));
        EXPECT_FALSE(d.has("matlabin"));
        EXPECT_FALSE(d.has("NORMALS.init"));
        // Only the first row, where the case files had already been written, loses the older build
        // file too; in the others the input fails earlier and it stays.
        EXPECT_EQ(d.has("FLUXMARE.mak"), row.older_mak_kept);
    }
}

TEST(Dialogue, AnswersMayCarryComments) {
    // Each read ignores the rest of its last line.
    ScratchDir d("dialogue-comments");
    // Boundary 2 and geometry 3 leave out the wall viscosity and lattice answers, so each line
    // here meets its own question. The comma in "0.5, 0.1" separates two values, and the words
    // after them are skipped.
    const std::string input =
        "2 kernel\n1 scheme\n0 filter\n3 viscosity\n1e-6 nu\n1.0 depth\n10 coef\n2 boundary\n"
        "3 external geometry\n0.5, 0.1 tmax, out\n0.0 trec\n0.01 0.2 0.1 window\n"
        "1e-5 1 dt, variable\n1.0 coef_h\n1 GNU\n";
    RunResult r = run_generator(d.path(), input);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> indat = values_of(d / "INDAT");
    ASSERT_EQ(indat.size(), 35u);
    // The flag is 1 here while Case uses 0, which shows that the second value was read from a line
    // ending in words.
    EXPECT_EQ(indat[27], 1.0);
    EXPECT_FLOAT_EQ(indat[29], 0.5);
    EXPECT_FLOAT_EQ(indat[30], 0.1);
}
