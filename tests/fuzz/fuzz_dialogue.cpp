// The generator's whole dialogue on fuzzed answers: a refusal returns here,
// anything else that ends the run early (a crash, a sanitizer report, a
// hang) is a fault.
//
// Each execution runs in the same process at a small capacity, as
// FLUXMAREgen_3D --max-particles N would (tables taken once, zero-filled
// again per dialogue), with the lattice points its loops may visit lowered
// to match, so that an execution costs well under a millisecond: answers
// laying more than the capacity are refused as the program refuses them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <sstream>

#include "generator/dialogue.h"
#include "generator/gen_routines.h"
#include "generator/gen_state.h"
#include "generator/object_common.h"
#include "harness.h"

namespace {

// Particles (and boundary rows) of the harness; FM_FUZZ_MAX_PARTICLES
// changes it.
long long harness_capacity() {
    const char* s = std::getenv("FM_FUZZ_MAX_PARTICLES");
    const long long n = s ? std::atoll(s) : 1500;
    return n >= 1 ? n : 1500;
}

// The case files of the previous execution (the generator keeps what it
// finds in SETTINGS, so every dialogue starts from an empty directory).
void empty_scratch() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) std::filesystem::remove_all(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setup(argc, argv);
    gen::lift_capacity(harness_capacity());
    gen::lattice_visit_allowance() = 2000000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    empty_scratch();
    std::stringbuf answers(std::string(reinterpret_cast<const char*>(data), size), std::ios::in);
    std::streambuf* old = std::cin.rdbuf(&answers);
    std::cin.clear();
    gen::clear_generator_state();
    gen::console.~Console();
    new (&gen::console) gen::Console();
    try {
        gen::FLUXMAREGEN_3D();
    } catch (const fm::Refusal& r) {
        fuzz::check_refusal(r);
    }
    // files an object builder had open when the dialogue was refused
    for (std::FILE** f : {&gen::gobj.f_obstacle, &gen::gobj.f_wavemaker, &gen::gobj.f_gate, &gen::gobj.f_tsunami})
        if (*f) {
            std::fclose(*f);
            *f = nullptr;
        }
    std::cin.rdbuf(old);
    return 0;
}
