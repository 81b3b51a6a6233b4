// One case file of the solver on fuzzed content: the small base case of
// cases/tiny is loaded with the file FM_FUZZ_FILE replaced by the input. A
// refusal returns here; anything else that ends the load early is a fault.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/settings.h"
#include "harness.h"
#include "solver/state.h"
#include "solver/units.h"

namespace {

// The state as it is after a reset, kept byte for byte: restoring it zeroes
// every value and keeps the same tables (re-taking 100 MB of tables at each
// input would cost most of the time). A load that re-sized the tables is
// followed by a real reset.
struct Pristine {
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
    void restore() {
        if (std::memcmp(&sol::capacity, bytes + sizeof bytes - sizeof sol::capacity, sizeof sol::capacity) != 0) {
            sol::reset_solver_state();
            save();
            return;
        }
        size_t at = 0;
        parts([&](void* p, size_t n) { std::memcpy(p, bytes + at, n); at += n; });
    }
};
Pristine pristine;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    namespace fs = std::filesystem;
    const fs::path src(FM_SOURCE_DIR);
    fuzz::setup(argc, argv);
    for (auto& e : fs::directory_iterator(src / "tests" / "fuzz" / "cases" / "tiny"))
        fs::copy_file(e.path(), e.path().filename());
    fs::copy_file(src / "examples" / "Benchmark_4_run30.txt", "Benchmark_4_run30.txt");
    sol::reset_solver_state();
    pristine.save();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::spit(FM_FUZZ_FILE, data, size);
    pristine.restore();
    try {
        if (std::string(FM_FUZZ_FILE) == "SETTINGS") {
            fm::case_settings().load("SETTINGS");
        } else {
            sol::getdata_3D();
        }
    } catch (const fm::Refusal& r) {
        fuzz::check_refusal(r);
    }
    return 0;
}
