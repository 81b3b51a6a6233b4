// Build files of the solver: the units linked follow the boundary model,
// the viscosity kind, the kernel and the time-stepping scheme chosen.
#include <cstdio>
#include <string>
#include <vector>

#include "../common/freeformat.h"
#include "../common/output_file.h"
#include "gen_routines.h"
#include "gen_state.h"

namespace gen {

namespace {

using Lines = std::vector<std::string>;

// Both writers end here, so the make file and the NMAKE file share one name. The newline is added
// right after each element, so a continuation backslash has to be the element's last character.
void write_file(const Lines& lines) {
    fm::OutputFile f("FLUXMARE.mak", fm::OutputFile::Mode::staged);
    for (const std::string& l : lines) f.text(l + "\n");
    f.close();
}

// Option-dependent units, in link order, with the spelling of the make
// files (make = true) or of the NMAKE file. The time-stepping unit is last.
Lines chosen_units(bool make) {
    Lines u;
    // The boundary units go in first: three for kind 1, two otherwise. TOCOMPILE_NMAKE counts on
    // the three being at indices 0 to 2.
    if (gc.i_BC_kind == 1) {
        u.push_back("self_BC_Monaghan_3D");
        u.push_back("celij_BC_Monaghan_3D");
        u.push_back(make ? "monaghanBC_3D" : "MonaghanBC_3D");
    } else {
        u.push_back("self_BC_Dalrymple_3D");
        u.push_back("celij_BC_Dalrymple_3D");
    }
    if (gc.i_visc == 1)
        u.push_back("viscosity_artificial_3D");
    else if (gc.i_visc == 2)
        u.push_back("viscosity_laminar_3D");
    else
        u.push_back("viscosity_laminar+SPS_3D");
    u.push_back(gc.i_visc == 3 ? "correct_SPS_3D" : "correct_3D");
    // Values other than 1, 2, 3 and 5 add no unit, so the length varies. Boundary kind 1 with
    // i_visc 1, kernel 3 and i_algorithm 1 gives 3 + 1 + 1 + 1 + 1 = 7 units.
    switch (gc.i_kernel) {
        case 2: u.push_back("kernel_quadratic_3D"); break;
        case 3: u.push_back("kernel_cubic_3D"); break;
        case 1: u.push_back("kernel_gaussian_3D"); break;
        case 5: u.push_back("kernel_wendland5_3D"); break;
        default: break;
    }
    // Both branches add a unit, so the list is never empty; the callers need that for u.back() and
    // u.size().
    if (gc.i_algorithm == 1)
        u.push_back("step_predictor_corrector_3D");
    else
        u.push_back(make ? "step_verlet_3D" : "verlet_3D");
    return u;
}

void write_make(const std::string& fc) {
    // make recognises a recipe line by its leading tab; spaces would not do. On the continued
    // object lines the tab is mere indentation.
    const std::string t = "\t";
    Lines l = {
        "FC=" + fc,
        "OPTIONS= -O3",
        "srcdir=.",
        "idir=../../execs",
        "bakdir=../../execs.bak",
        "objects=energy_3D.o recover_list_3D.o ini_divide_3D.o \\",
        t + "keep_list_3D.o shepard_3D.o FLUXMARE_3D.o \\",
        t + "getdata_3D.o check_limits_3D.o poute_3D.o \\",
        t + "divide_3D.o variable_time_step_3D.o ac_3D.o \\",
        t + "movingObjects_3D.o updateNormals_3D.o \\",
        t + "movingPaddle_3D.o movingWedge_3D.o \\",
    };
    const Lines u = chosen_units(true);
    // Each unit but the last carries a backslash. The last one closes the objects macro; a
    // backslash there would pull the following line into it.
    for (size_t k = 0; k + 1 < u.size(); ++k) l.push_back(t + u[k] + ".o \\");
    l.push_back(t + u.back() + ".o ");
    // make runs each recipe line in its own shell, so every if ... fi is joined by backslashes
    // into one command. The order matters: both directories exist before anything moves, and the
    // old program goes to bakdir before the new one takes its place in idir. The dash before the
    // third if lets the build go on when that backup fails.
    const Lines tail = {
        "#",
        "FLUXMARE_3D: $(objects)",
        t + "$(FC) $(OPTIONS) -o FLUXMARE_3D $(objects)",
        "#",
        t + "if [ -d $(bakdir) ]; then \\",
        t + "echo \"execs.bak Directory Exists\"; else \\",
        t + "mkdir $(bakdir); \\",
        t + "echo \"execs.bak Directory Created\"; \\",
        t + "fi",
        "#",
        t + "if [ -d $(idir) ]; then \\",
        t + "echo \"execs Directory Exists\"; else \\",
        t + "mkdir $(idir); \\",
        t + "echo \"execs Directory Created\"; \\",
        t + "fi",
        "#",
        t + "-if [ -f $(idir)/FLUXMARE_3D ]; then \\",
        t + "mv $(idir)/FLUXMARE_3D $(bakdir)/; \\",
        t + "echo Old FLUXMARE_3D moved to execs.bak from execs; \\",
        t + "fi",
        "#",
        t + "mv FLUXMARE_3D $(idir)",
        t + "echo New FLUXMARE_3D moved to execs",
        "#",
        "clean:",
        t + "rm *.o",
        t + "rm *~",
    };
    l.insert(l.end(), tail.begin(), tail.end());
    write_file(l);
}

std::string obj_line(const std::string& unit) { return "     \"$(INTDIR)\\" + unit + ".obj\""; }

}  // namespace

// GNU toolchain: the link inlines across units.
void TOCOMPILE_GNU() { write_make("g++ -O3 -flto"); }

// Differs from the GNU file in the FC line only; -O3 still reaches the link through OPTIONS.
void TOCOMPILE_INTEL() { write_make("icpx"); }

void TOCOMPILE_NMAKE() {
    // LINK32_OBJS must stay the last element, since the object lines pushed next continue it. The
    // two literals after LINK32_FLAGS have no comma between them and form a single line.
    Lines l = {
        "OUTDIR=..\\..\\execs",
        "INTDIR=.\\Release",
        "ALL : \"$(OUTDIR)\\FLUXMARE_3D.exe\"",
        "\"$(OUTDIR)\" :",
        "    if not exist \"$(OUTDIR)/$(NULL)\" mkdir \"$(OUTDIR)\"",
        "COMP=cl.exe",
        "COMP_PROJ=/c /nologo /EHsc /std:c++17 /O2 /fp:precise /Fo\"Release/\" /Fd\"Release/\"",
        "COMP_OBJS=.\\Release/",
        ".SUFFIXES: .cpp",
        ".cpp{$(COMP_OBJS)}.obj:",
        "   $(COMP) $(COMP_PROJ) $<",
        "LINK32=link.exe",
        "LINK32_FLAGS=kernel32.lib /nologo /subsystem:console /incremental:no "
        "/pdb:\"$(OUTDIR)\\FLUXMARE_3D.pdb\" /machine:I386 /out:\"$(OUTDIR)\\FLUXMARE_3D.exe\"",
        "LINK32_OBJS= \\",
    };
    // The same 16 units stand in sources below and in the objects list of write_make, each in its
    // own order; a unit added to one belongs in all three.
    const Lines fixed = {"energy_3D",        "recover_list_3D",       "ini_divide_3D",
                         "keep_list_3D",     "shepard_3D",            "FLUXMARE_3D",
                         "getdata_3D",       "check_limits_3D",       "poute_3D",
                         "divide_3D",        "variable_time_step_3D", "ac_3D",
                         "movingObjects_3D", "movingPaddle_3D",       "movingWedge_3D",
                         "updateNormals_3D"};
    const Lines u = chosen_units(false);
    for (const std::string& n : fixed) l.push_back(obj_line(n) + " \\");
    for (size_t k = 0; k + 1 < u.size(); ++k) l.push_back(obj_line(u[k]) + " \\");
    l.push_back(obj_line(u.back()) + " ");
    // The text between @<< and << becomes a temporary response file that NMAKE hands to the
    // linker. The closing << must start its line.
    const Lines mid = {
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
    l.insert(l.end(), mid.begin(), mid.end());
    const Lines sources = {"FLUXMARE_3D",      "energy_3D",       "recover_list_3D",
                           "ini_divide_3D",    "keep_list_3D",    "shepard_3D",
                           "getdata_3D",       "check_limits_3D", "variable_time_step_3D",
                           "divide_3D",        "poute_3D",        "updateNormals_3D",
                           "ac_3D",            "movingObjects_3D", "movingPaddle_3D",
                           "movingWedge_3D"};
    // SOURCE is redefined before each dependency line, and NMAKE expands it as it reads that line,
    // so the two pushes cannot be swapped. For ac_3D they give SOURCE=.\ac_3D.cpp and then the
    // line making ac_3D.obj depend on it; the command comes from the .cpp to .obj inference rule
    // above. The wide flag only adds a second space after the colon.
    auto rule = [&](const std::string& n, bool wide) {
        l.push_back("SOURCE=.\\" + n + ".cpp");
        l.push_back("\"$(INTDIR)\\" + n + ".obj\" :" + (wide ? "  " : " ") + "$(SOURCE) \"$(INTDIR)\"");
    };
    for (const std::string& n : sources) rule(n, false);
    // Covers the leading boundary units of kind 1, so k = 0, 1, 2 get the wide form; with any
    // other kind none does.
    const size_t n_bc = gc.i_BC_kind == 1 ? 3 : 0;
    for (size_t k = 0; k < u.size(); ++k) rule(u[k], k < n_bc);
    write_file(l);
}

}  // namespace gen
