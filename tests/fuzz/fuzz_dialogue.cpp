// The generator's whole dialogue on fuzzed answers: a refusal returns here,
// anything else that ends the run early (a crash, a sanitizer report, a
// hang) is a fault.
#include <cstdint>
#include <iostream>
#include <new>
#include <sstream>

#include "generator/dialogue.h"
#include "generator/gen_routines.h"
#include "generator/gen_state.h"
#include "generator/object_common.h"
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setup(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::stringbuf answers(std::string(reinterpret_cast<const char*>(data), size), std::ios::in);
    std::streambuf* old = std::cin.rdbuf(&answers);
    std::cin.clear();
    gen::reset_generator_state();
    gen::lattice_visits() = 0;  // the bound on lattice points visited holds per dialogue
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
