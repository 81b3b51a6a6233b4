// Checked output files: a staged file appears under its name only when
// complete, and every failure names the file and the system's reason.
#include "common/output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Exercises output files on the real file system: where staged data is visible before and after
// close, and which message and exit status a failure gives. Each test works in its own directory
// from scratch, whose name holds the process id so that runs at the same time do not collide, and
// removes it at its end.
fs::path scratch(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("fm-output-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST(OutputFile, StagedFileTakesItsNameOnlyWhenClosed) {
    const fs::path d = scratch("staged");
    const std::string name = (d / "PART_0001").string();
    {
        fm::OutputFile f(name, fm::OutputFile::Mode::staged);
        f.line("one", 2, 3.5f);
        f.flush();
        // Even flushed data must stay under the dotted name, so a reader looking for PART_0001
        // cannot pick up half a file.
        EXPECT_FALSE(fs::exists(name));
        EXPECT_TRUE(fs::exists(d / ".PART_0001.part"));
        f.close();
    }
    EXPECT_EQ(slurp(name), "one 2 3.5\n");
    EXPECT_FALSE(fs::exists(d / ".PART_0001.part"));
    {
        // An abandoned staged file leaves neither name behind.
        fm::OutputFile f((d / "EPART").string(), fm::OutputFile::Mode::staged);
        f.text("partial");
    }
    EXPECT_FALSE(fs::exists(d / "EPART"));
    EXPECT_FALSE(fs::exists(d / ".EPART.part"));
    fs::remove_all(d);
}

TEST(OutputFileDeathTest, FailuresNameTheFileAndTheReason) {
    // This style runs the test again from its start in a new process, so the child calls scratch
    // under another process id. The pattern below therefore matches the directory with ".*".
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path d = scratch("death");
    fm::program_name() = "FLUXMARE_3D";
    EXPECT_EXIT(
        {
            fm::OutputFile f((d / "missing" / "SCAL").string());
        },
        testing::ExitedWithCode(1), "FLUXMARE_3D: .*/missing/SCAL: cannot create the file: No such file or directory");
    // On Linux this device opens normally but refuses written data for lack of space, so the error
    // appears at the write and not at the opening. Systems without it skip both cases.
    if (fs::exists("/dev/full")) {
        EXPECT_EXIT(
            {
                fm::OutputFile f;
                f.adopt(std::fopen("/dev/full", "w"), "SCAL");
                f.line(1, 0.5f);
                f.flush();
            },
            testing::ExitedWithCode(1), "FLUXMARE_3D: SCAL: cannot write: No space left on device");
        // The result of fputs is ignored here, so close_file has to notice the failed write, under
        // the name it is given.
        EXPECT_EXIT(
            {
                std::FILE* f = fm::create_file("/dev/full");
                std::fputs("0\n", f);
                fm::close_file(f, "gate", false);
            },
            testing::ExitedWithCode(1), "FLUXMARE_3D: gate: cannot write: No space left on device");
    }
    fs::remove_all(d);
}
