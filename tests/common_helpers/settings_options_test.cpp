// The case settings file (key = value lines, declared keys with ranges) and
// the command-line options of both programs.
#include "common/options.h"
#include "common/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/literally.h"

namespace {

using fmtest::literally;

// A set of one key of each type.
struct Keys {
    // Stands ahead of the keys because members are constructed in declaration order and each key's
    // initializer is handed this set. Below them, the keys would be given an object that does not
    // exist yet.
    fm::SettingSet set;
    // The default 0 lies outside the accepted range 1 to 2000000000, so a value of 0 can only mean
    // that the file left the key out; writing "max_particles = 0" is refused, as a case below
    // checks.
    fm::IntSetting cap{"max_particles", 0, 1, 2000000000, "capacity", set};
    fm::RealSetting delta{"density_diffusion", 0.0, 0.0, 1.0, "diffusion", set};
    fm::WordSetting vtk{"vtk_output", "none", {"none", "ascii", "binary"}, "vtk", set};
    fm::BoolSetting gauges{"gauges", false, "gauges", set};
};

}  // namespace

TEST(Settings, LinesCommentsAndDefaults) {
    Keys k;
    // One text covers the tolerated layouts: a comment line, a blank line, leading blanks or a
    // tab, a comment after the value, no blanks round "=", and a carriage return before the line
    // end, which must not become part of 0.1.
    k.set.parse_text("# a case of two million particles\n"
                     "\n"
                     "  max_particles = 2000000   # lifted\n"
                     "density_diffusion=0.1\r\n"
                     "\tgauges = yes\n",
                     "SETTINGS");
    EXPECT_TRUE(k.set.loaded());
    EXPECT_EQ(k.cap.value(), 2000000);
    EXPECT_TRUE(k.cap.given());
    EXPECT_DOUBLE_EQ(k.delta.value(), 0.1);
    EXPECT_TRUE(k.gauges.value());
    EXPECT_FALSE(k.vtk.given());
    EXPECT_EQ(k.vtk.value(), "none");
    // The listing follows the declaration order in Keys, not the text: vtk_output, which the text
    // never names, comes before gauges. Values are printed in one spelling, so "yes" shows as
    // true, and an untouched key is marked as default.
    const std::vector<std::string> want = {"max_particles = 2000000", "density_diffusion = 0.1",
                                           "vtk_output = none   (default)", "gauges = true"};
    EXPECT_EQ(k.set.in_force(), want);

    // A second file starts from the defaults again.
    k.set.parse_text("vtk_output = binary\n", "SETTINGS");
    EXPECT_FALSE(k.cap.given());
    EXPECT_EQ(k.cap.value(), 0);
    EXPECT_EQ(k.vtk.value(), "binary");
}

TEST(Settings, AbsentFileKeepsEveryDefault) {
    Keys k;
    // A missing file is no fault: load reports it by returning false and the process goes on,
    // unlike the faulty lines tested next.
    EXPECT_FALSE(k.set.load("/nonexistent/dir/SETTINGS"));
    EXPECT_FALSE(k.set.loaded());
    EXPECT_EQ(k.cap.value(), 0);
    EXPECT_FALSE(k.gauges.value());
}

TEST(Settings, FaultsNameTheFileTheLineAndTheKey) {
    struct Case {
        // Looked for within what the ending process writes to stderr, so an entry may leave out
        // the file name or the end of the message.
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"max_particles = 10\nsmoothing = 2\n", "SETTINGS: line 2: unknown key \"smoothing\""},
        {"max_particles = ten\n", "SETTINGS: line 1: key \"max_particles\": expected an integer from 1 to 2000000000, found \"ten\""},
        {"max_particles = 0\n", "SETTINGS: line 1: key \"max_particles\": expected an integer from 1"},
        {"max_particles = 99999999999999999999\n", "line 1: key \"max_particles\": expected an integer"},
        {"max_particles = 1.5\n", "line 1: key \"max_particles\""},
        {"\n# c\ndensity_diffusion = 2\n", "SETTINGS: line 3: key \"density_diffusion\": expected a real number from 0 to 1, found \"2\""},
        {"density_diffusion = nan\n", "line 1: key \"density_diffusion\""},
        {"vtk_output = xml\n", "key \"vtk_output\": expected one of none, ascii or binary, found \"xml\""},
        {"gauges = maybe\n", "key \"gauges\": expected true or false"},
        {"gauges =\n", "line 1: key \"gauges\": expected true or false (yes/no, on/off, 1/0), found \"\""},
        {"gauges\n", "SETTINGS: line 1: expected a line \"key = value\", found \"gauges\""},
        {"= 3\n", "SETTINGS: line 1: expected a key before \"=\""},
        {"gauges = 1\ngauges = 0\n", "SETTINGS: line 2: key \"gauges\" given twice"},
        {"max_particles = 10 20\n", "key \"max_particles\": expected an integer from 1 to 2000000000, found \"10 20\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fault ends the process with status 1, so the statement runs in a child process.
        // Building Keys inside it gives each case a fresh set.
        EXPECT_EXIT(
            {
                Keys k;
                k.set.parse_text(c.text, "SETTINGS");
            },
            testing::ExitedWithCode(1), literally(c.message));
    }
}

TEST(Settings, DescribesItsKeysForHelp) {
    Keys k;
    const std::string h = k.set.help_text("SETTINGS");
    // Type, range and default share the first line, and the description follows on its own line,
    // indented by six blanks.
    EXPECT_NE(h.find("max_particles = an integer from 1 to 2000000000 (default 0)\n      capacity"),
              std::string::npos)
        << h;
    EXPECT_NE(h.find("vtk_output = one of none, ascii or binary (default none)"), std::string::npos) << h;
}

TEST(Settings, KeysAreDeclaredOnce) {
    // No text is parsed here: constructing the second key under a name already in the set is
    // enough to end the process.
    EXPECT_EXIT(
        {
            fm::SettingSet set;
            fm::IntSetting a("max_particles", 0, 1, 10, "a", set);
            fm::IntSetting b("max_particles", 0, 1, 10, "b", set);
        },
        testing::ExitedWithCode(1), "declared twice");
}

namespace {

// As in Keys, the set comes first so that it exists when the options are constructed with it.
struct Opts {
    fm::OptionSet set;
    fm::IntOption cap{"--max-particles", "N", 1, 2000000000, "capacity of the tables", set};
    fm::RealOption scale{"--scale", "S", 0.0, 10.0, "a factor", set};
    fm::TextOption restart{"--restart", "[snapshot]", "continue from a snapshot", fm::ValueNeed::optional, set};
    fm::TextOption out{"--out", "DIR", "output directory", fm::ValueNeed::required, set};
    fm::FlagOption quiet{"--quiet", "print less", set};
    // Fixes the program name that opens the fault messages and the introduction shown in the help.
    void parse(const std::vector<std::string>& a) { set.parse(a, "PROG", "Does things.\n"); }
};

}  // namespace

TEST(Options, NoArgumentsChangeNothing) {
    Opts o;
    o.parse({});
    // The set lists its options through their common base, so an option added to Opts is covered
    // here without a further line.
    for (const fm::OptionBase* x : o.set.options()) EXPECT_FALSE(x->given()) << x->name();
}

TEST(Options, ValuesInBothSpellings) {
    Opts o;
    o.parse({"--max-particles", "2000000", "--scale=2.5", "--quiet", "--out", "runs/a"});
    EXPECT_TRUE(o.cap.given());
    EXPECT_EQ(o.cap.value(), 2000000);
    EXPECT_DOUBLE_EQ(o.scale.value(), 2.5);
    EXPECT_TRUE(o.quiet.value());
    EXPECT_EQ(o.out.value(), "runs/a");
    EXPECT_FALSE(o.restart.given());

    o.parse({"--restart", "--quiet"});  // optional value left out
    // The word after --restart is itself an option, so it is not taken as the snapshot. The value
    // is then empty, and only given() tells a bare --restart from an absent one.
    EXPECT_TRUE(o.restart.given());
    EXPECT_EQ(o.restart.value(), "");
    // Each parse starts afresh: the capacity given in the first call does not carry over.
    EXPECT_FALSE(o.cap.given());
    o.parse({"--restart", "PART_0007"});
    EXPECT_EQ(o.restart.value(), "PART_0007");
    o.parse({"--restart=PART_0003"});
    EXPECT_EQ(o.restart.value(), "PART_0003");
}

TEST(Options, FaultsEndWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // A shortened name such as --max-particle is not completed to the declared one. 3000000000 is
    // above the largest 32-bit int, 2147483647, and must be refused instead of wrapping. After
    // "--max-particles=" the empty text is the value, and the following "5" is not used in its
    // place.
    const Case cases[] = {
        {{"--max-particle", "5"}, "PROG: unknown option --max-particle (see --help)"},
        {{"--max-particles"}, "PROG: option --max-particles needs a value: an integer from 1 to 2000000000"},
        {{"--max-particles", "lots"}, "PROG: option --max-particles: expected an integer from 1 to 2000000000, found \"lots\""},
        {{"--max-particles", "0"}, "expected an integer from 1 to 2000000000, found \"0\""},
        {{"--max-particles", "3000000000"}, "found \"3000000000\""},
        {{"--max-particles=", "5"}, "found \"\""},
        {{"--scale", "11"}, "option --scale: expected a real number from 0 to 10, found \"11\""},
        {{"--quiet=1"}, "PROG: option --quiet takes no value"},
        {{"--quiet", "--quiet"}, "PROG: option --quiet given twice"},
        {{"input.txt"}, "PROG: unexpected argument \"input.txt\""},
        {{"--out"}, "option --out needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(
            {
                Opts o;
                o.parse(c.args);
            },
            testing::ExitedWithCode(1), literally(c.message));
    }
}

TEST(Options, HelpListsEveryOptionAndEnds) {
    Opts o;
    const std::string h = o.set.help_text("PROG", "Does things.\n");
    // Opts declares no --help, yet it is expected in the list: the set supplies it.
    for (const char* s : {"Usage: PROG [options]", "Does things.", "  --help\n", "  --max-particles N\n      capacity of the tables",
                          "  --restart [snapshot]\n", "  --quiet\n      print less"})
        EXPECT_NE(h.find(s), std::string::npos) << s << "\n" << h;
    // Asking for help ends the run with status 0, where the faults above end with 1, and it does
    // so after another valid option as well.
    EXPECT_EXIT(
        {
            Opts p;
            p.parse({"--quiet", "--help"});
        },
        testing::ExitedWithCode(0), "");
}
