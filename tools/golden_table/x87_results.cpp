#include "x87_results.hpp"

#include <bit>
#include <cmath>

#include "x87_reference.hpp"

namespace keldo::golden {

GoldenRow WithX87Results(GoldenRow row) {
  switch (row.kind) {
    case GoldenRow::Kind::Parse: {
      const auto value = fuzz::ReferenceParseReal(row.text, row.mark);
      row.fails = !value.has_value();
      row.result = value ? fuzz::FromLongDouble(*value) : ExtendedReal();
      break;
    }
    case GoldenRow::Kind::Format: {
      const double value = std::bit_cast<double>(row.double_bits);
      if (std::isnan(value)) {
        row.text = "NAN";
      } else if (std::isinf(value)) {
        row.text = value < 0 ? "-INF" : "INF";
      } else {
        row.text = fuzz::ReferenceFormatReal(value, row.mark);
      }
      break;
    }
    case GoldenRow::Kind::Scale: {
      // For a finite x the product or quotient overflows exactly when it
      // ends infinite: no later factor brings an infinity back.
      const long double result = fuzz::ReferenceScaleByPowerOfTen(fuzz::ToLongDouble(row.x), row.n);
      row.result = fuzz::FromLongDouble(result);
      row.overflow = std::isinf(result) && row.x.IsFinite();
      break;
    }
  }
  return row;
}

}  // namespace keldo::golden
