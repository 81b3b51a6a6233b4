// Placeholder: not built yet.
#include "../common/freeformat.h"
#include "gen_routines.h"

namespace gen {

void POS_VELOC(int i, float x, float y, float z, float u, float v, float w) {
    fm::die("FLUXMAREgen_3D: POS_VELOC is not available yet");
}

void SET_POINTERS(int n, int c3, int c4, int c5, int c6) {
    fm::die("FLUXMAREgen_3D: SET_POINTERS is not available yet");
}

void BOUNDARIES_FRONT(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                      float beta_rad, float theta_rad) {
    fm::die("FLUXMAREgen_3D: BOUNDARIES_FRONT is not available yet");
}

void BOUNDARIES_BACK(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                     float beta_rad, float theta_rad) {
    fm::die("FLUXMAREgen_3D: BOUNDARIES_BACK is not available yet");
}

void BOUNDARIES_LEFT(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                     float beta_rad, float theta_rad) {
    fm::die("FLUXMAREgen_3D: BOUNDARIES_LEFT is not available yet");
}

void BOUNDARIES_RIGHT(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                      float beta_rad, float theta_rad) {
    fm::die("FLUXMAREgen_3D: BOUNDARIES_RIGHT is not available yet");
}

void BOUNDARIES_BOTTOM(int& nn, int i_start, int nx, int ny, int nz, float dx, float dy, float dz,
                       float beta_rad, float theta_rad) {
    fm::die("FLUXMAREgen_3D: BOUNDARIES_BOTTOM is not available yet");
}

}  // namespace gen
