// The make-file spelling of the boundary-force unit.
#include "MonaghanBC_3D.cpp"
