// How tests print the values their parameterised cases run with: gtest
// puts the printed value into every test name ctest lists, and a type it
// cannot print shows as raw object bytes (heap addresses included), which
// change from build to build and defeat `ctest -R NAME`.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "keldo/run/precision_model.hpp"

namespace keldo {

inline void PrintTo(PrecisionModel model, std::ostream* out) {
  *out << (model == PrecisionModel::High ? "High" : "Low");
}

namespace testing {

// Names each case of a table by its `name` field, for the last argument of
// INSTANTIATE_TEST_SUITE_P.
template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
  return row.param.name;
}

}  // namespace testing

}  // namespace keldo
