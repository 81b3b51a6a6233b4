// FLUXMAREgen_3D: interactive case generator.
#include "gen_routines.h"

int main() {
    gen::FLUXMAREGEN_3D();
    return 0;
}
