// Placeholder: not built yet.
#include "../common/freeformat.h"

int main() { fm::die("FLUXMARE_3D: the solver is not built yet"); }
