#include "x87_results.hpp"

#include <bit>
#include <cmath>

#include "support/x87_reference.hpp"

namespace keldo::golden {

GoldenRow WithX87Results(GoldenRow row) {
  switch (row.kind) {
    case GoldenRow::Kind::Parse: {
      const auto value = x87::ParseReal(row.text, row.mark);
      row.fails = !value.has_value();
      row.result = value ? x87::FromLongDouble(*value) : ExtendedReal();
      break;
    }
    case GoldenRow::Kind::Format:
      row.text = x87::FormatReal(std::bit_cast<double>(row.double_bits), row.mark);
      break;
    case GoldenRow::Kind::Scale: {
      // For a finite x the product or quotient overflows exactly when it
      // ends infinite: no later factor brings an infinity back.
      const long double result = x87::ScaleByPowerOfTen(x87::ToLongDouble(row.x), row.n);
      row.result = x87::FromLongDouble(result);
      row.overflow = std::isinf(result) && row.x.IsFinite();
      break;
    }
  }
  return row;
}

}  // namespace keldo::golden
