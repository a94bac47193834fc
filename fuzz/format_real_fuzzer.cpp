// Fuzz target: FormatReal over every finite double.
//
// Input: 8 bytes, the bits of the double. Properties: the text is the x87
// model's, digit for digit, for both decimal marks; it reads back, and what
// it reads back to as a double formats to the same text again (next to the
// largest double the text reads back too large for a double).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_property.hpp"
#include "keldo/errors.hpp"
#include "keldo/number/format_real.hpp"
#include "keldo/number/parse_real.hpp"
#include "support/x87_reference.hpp"

#if !KELDO_HAS_X87_REFERENCE
#error "this target compares the core with the x87 reference model"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != sizeof(double)) return 0;
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  if (!std::isfinite(value)) return 0;

  char bits[24];
  std::snprintf(bits, sizeof bits, "%a", value);
  const std::string text = keldo::FormatReal(value, '.');
  keldo::fuzz::Check(text == keldo::x87::FormatReal(value, '.'),
                     "FormatReal follows the digit rules", bits);
  keldo::fuzz::Check(keldo::FormatReal(value, ',') == keldo::x87::FormatReal(value, ','),
                     "FormatReal follows the digit rules with ','", bits);
  try {
    bool overflow = false;
    const double back = keldo::ParseReal(text, '.').ToDouble(&overflow);
    if (overflow) {
      keldo::fuzz::Check(std::fabs(value) >= keldo::x87::kFormatsBeyondLargestDouble,
                         "a formatted double reads back as a double", text);
    } else {
      keldo::fuzz::Check(keldo::FormatReal(back, '.') == text,
                         "FormatReal(ParseReal(FormatReal(d))) == FormatReal(d)", text);
    }
  } catch (const keldo::EConvertError&) {
    keldo::fuzz::PropertyFailed("a formatted real reads back", text);
  }
  return 0;
}
