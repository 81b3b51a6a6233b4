// Physical and numerical constants shared by both programs.
#pragma once

namespace fm {

// Angles typed in degrees and every formula with pi use this value.
constexpr float pi = 3.1415927f;

}  // namespace fm
