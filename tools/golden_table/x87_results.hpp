// WithX87Results: a golden row's outputs as the x87 unit computes them,
// step by step in long double (the tests' x87 reference model,
// tests/support/x87_reference.hpp). Only where long double is the x87
// extended format.
#pragma once

#include "golden_row.hpp"

namespace keldo::golden {

GoldenRow WithX87Results(GoldenRow row);

}  // namespace keldo::golden
