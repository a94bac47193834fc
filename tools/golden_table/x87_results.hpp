// WithX87Results: a golden row's outputs as the x87 unit computes them,
// step by step in long double (fuzz/x87_reference.hpp). Only where long
// double is the x87 extended format; compile with -frounding-math (GCC) or
// -ffp-model=strict (clang), so the reference's flag tests stay in place.
#pragma once

#include "golden_row.hpp"

namespace keldo::golden {

GoldenRow WithX87Results(GoldenRow row);

}  // namespace keldo::golden
