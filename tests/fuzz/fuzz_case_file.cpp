// One case file of the solver on fuzzed content, in the small base case of
// cases/tiny. INDAT and IPART go through the whole loading (getdata_3D, from
// a reset state: they decide the tables and the grid); NORMALS.init through
// its reader and the normals update, the files of the moving objects
// through their own reader, from the state the base case loads to (so that
// an input costs little). A
// refusal returns here; anything else that ends the load early is a fault.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/settings.h"
#include "harness.h"
#include "solver/state.h"
#include "solver/units.h"
// the case-file readers, each called on its own below
#include "solver/getdata_3D.cpp"

namespace fuzz {
extern const char* const case_file_name;  // the target's file (fuzz_case_file_name.cpp)
}

namespace {

// The state's structures kept byte for byte: restoring them gives every
// value back and keeps the same tables (re-taking 100 MB of tables at each
// input would cost most of the time). After a load that re-sized the tables
// the image is made again.
struct Image {
    alignas(64) unsigned char bytes[sizeof sol::cp + sizeof sol::dr + sizeof sol::pa + sizeof sol::sw +
                                    sizeof sol::slot_copy + sizeof sol::gr + sizeof sol::kn + sizeof sol::bg +
                                    sizeof sol::mo + sizeof sol::capacity];
    template <class F>
    static void parts(F&& f) {
        f(&sol::cp, sizeof sol::cp);
        f(&sol::dr, sizeof sol::dr);
        f(&sol::pa, sizeof sol::pa);
        f(&sol::sw, sizeof sol::sw);
        f(&sol::slot_copy, sizeof sol::slot_copy);
        f(&sol::gr, sizeof sol::gr);
        f(&sol::kn, sizeof sol::kn);
        f(&sol::bg, sizeof sol::bg);
        f(&sol::mo, sizeof sol::mo);
        f(&sol::capacity, sizeof sol::capacity);
    }
    void save() {
        size_t at = 0;
        parts([&](void* p, size_t n) { std::memcpy(bytes + at, p, n); at += n; });
    }
    void (*make)() = nullptr;  // brings the state to this image from scratch
    void take(void (*f)()) {
        make = f;
        make();
        save();
    }
    void restore() {
        if (std::memcmp(&sol::capacity, bytes + sizeof bytes - sizeof sol::capacity, sizeof sol::capacity) != 0) {
            make();
            save();
            return;
        }
        size_t at = 0;
        parts([&](void* p, size_t n) { std::memcpy(p, bytes + at, n); at += n; });
    }
};
Image image;

void reset() { sol::reset_solver_state(); }

void load_base() {
    sol::reset_solver_state();
    sol::getdata_3D();
}

bool whole_load() {
    const std::string f = fuzz::case_file_name;
    return f == "INDAT" || f == "IPART";
}

void load() {
    const std::string f = fuzz::case_file_name;
    if (whole_load()) sol::getdata_3D();
    else if (f == "NORMALS.init") {
        sol::read_normals();
        sol::updateNormals_3D(1, sol::cp.nb);
    } else if (f == "gate") sol::read_gate();
    else if (f == "wavemaker") sol::read_wavemaker();
    else if (f == "Tsunami_Landslide.txt") sol::read_landslide();
    else if (f == "Benchmark_4_run30.txt") sol::read_wedge_history();
    else if (f == "SETTINGS") fm::case_settings().load("SETTINGS");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    namespace fs = std::filesystem;
    const fs::path src(FM_SOURCE_DIR);
    fuzz::setup(argc, argv);
    for (auto& e : fs::directory_iterator(src / "tests" / "fuzz" / "cases" / "tiny"))
        fs::copy_file(e.path(), e.path().filename());
    fs::copy_file(src / "examples" / "Benchmark_4_run30.txt", "Benchmark_4_run30.txt");
    try {
        image.take(whole_load() ? reset : load_base);
    } catch (const fm::Refusal& r) {
        std::fprintf(stderr, "the base case is refused: %s\n", r.message.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::spit(fuzz::case_file_name, data, size);
    image.restore();
    try {
        load();
    } catch (const fm::Refusal& r) {
        fuzz::check_refusal(r);
    }
    return 0;
}
