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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    namespace fs = std::filesystem;
    const fs::path src(FM_SOURCE_DIR);
    fuzz::setup(argc, argv);
    for (auto& e : fs::directory_iterator(src / "tests" / "fuzz" / "cases" / "tiny"))
        fs::copy_file(e.path(), e.path().filename());
    fs::copy_file(src / "examples" / "Benchmark_4_run30.txt", "Benchmark_4_run30.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::spit(FM_FUZZ_FILE, data, size);
    // The loader sets every particle it reads; zero-filling the 100 MB of
    // particle, sweep and grid tables too would cost most of the time.
    std::memset(static_cast<void*>(&sol::cp), 0, sizeof sol::cp);
    std::memset(static_cast<void*>(&sol::dr), 0, sizeof sol::dr);
    std::memset(static_cast<void*>(&sol::kn), 0, sizeof sol::kn);
    std::memset(static_cast<void*>(&sol::bg), 0, sizeof sol::bg);
    std::memset(static_cast<void*>(&sol::mo), 0, sizeof sol::mo);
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
