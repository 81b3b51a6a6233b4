// The NMAKE spelling of the Verlet step unit.
#include "step_verlet_3D.cpp"
