// How tests print the values their parameterised cases run with: gtest
// puts the printed value into every test name ctest lists, and a type it
// cannot print shows as raw object bytes (heap addresses included), which
// change from build to build and defeat `ctest -R NAME`.
#pragma once

#include <ostream>

#include "keldo/run/precision_model.hpp"

namespace keldo {

inline void PrintTo(PrecisionModel model, std::ostream* out) {
  *out << (model == PrecisionModel::High ? "High" : "Low");
}

}  // namespace keldo
