// Fuzz target: ParseReal, the roundings to double and single, and
// FormatReal of what was read.
//
// Properties, for the whole input as the text:
// - ParseReal accepts exactly the texts the x87 model accepts and yields
//   the same extended real, bit for bit; a rejected text fails with
//   EConvertError quoting the whole text;
// - with "," as the decimal mark, the text with every "." and "," swapped
//   reads the same;
// - ToDouble and ToSingle round like the x87 store, overflow included;
// - for a value that fits a double d: FormatReal(d) is the model's text,
//   holds only digits, "-", ".", "E"; it reads back, and the double it
//   reads back to formats to the same text again (15 digits are kept, so
//   the double itself need not come back; next to the largest double the
//   text reads back too large for a double);
// - where the quick check vouches for the text (bound 38 or 308), ParseReal
//   accepts it and the value fits a single (or a double).
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_property.hpp"
#include "keldo/errors.hpp"
#include "keldo/number/format_real.hpp"
#include "keldo/number/parse_real.hpp"
#include "keldo/number/quick_number_check.hpp"
#include "support/x87_reference.hpp"

#if !KELDO_HAS_X87_REFERENCE
#error "this target compares the core with the x87 reference model"
#endif

namespace {

using keldo::ExtendedReal;
using keldo::fuzz::Check;

std::optional<ExtendedReal> Parse(std::string_view text, char mark) {
  try {
    return keldo::ParseReal(text, mark);
  } catch (const keldo::EConvertError& failure) {
    Check(failure.Message() == "'" + std::string(text) + "' is not a valid floating point value",
          "a rejected real text is quoted whole", text);
    return std::nullopt;
  }
}

std::string Swapped(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '.') {
      c = ',';
    } else if (c == ',') {
      c = '.';
    }
  }
  return out;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckRoundings(const ExtendedReal& value, std::string_view text) {
  const long double x = keldo::x87::ToLongDouble(value);

  std::feclearexcept(FE_ALL_EXCEPT);
  const auto as_double = static_cast<double>(x);
  const bool x87_double_overflow = std::fetestexcept(FE_OVERFLOW) != 0;
  const auto as_single = static_cast<float>(x);
  const bool x87_single_overflow = std::fetestexcept(FE_OVERFLOW) != 0;
  std::feclearexcept(FE_ALL_EXCEPT);

  bool double_overflow = false;
  const double d = value.ToDouble(&double_overflow);
  Check(double_overflow == x87_double_overflow, "ToDouble overflows like the x87 store", text);
  Check(SameBits(d, as_double), "ToDouble rounds like the x87 store", text);
  bool single_overflow = false;
  const float f = value.ToSingle(&single_overflow);
  Check(single_overflow == x87_single_overflow, "ToSingle overflows like the x87 store", text);
  Check(SameBits(f, as_single), "ToSingle rounds like the x87 store", text);
  if (double_overflow) return;

  const std::string formatted = keldo::FormatReal(d, '.');
  Check(formatted == keldo::x87::FormatReal(d, '.'), "FormatReal follows the digit rules", text);
  Check(formatted.find_first_not_of("0123456789-.E") == std::string::npos,
        "FormatReal writes digits, '-', '.' and 'E' only", formatted);
  const std::optional<ExtendedReal> back = Parse(formatted, '.');
  Check(back.has_value(), "a formatted real reads back", formatted);
  bool back_overflow = false;
  const double again = back->ToDouble(&back_overflow);
  if (back_overflow) {
    Check(std::fabs(d) >= keldo::x87::kFormatsBeyondLargestDouble,
          "a formatted double reads back as a double", formatted);
  } else {
    Check(keldo::FormatReal(again, '.') == formatted,
          "FormatReal(ParseReal(FormatReal(d))) == FormatReal(d)", formatted);
  }
  Check(keldo::FormatReal(d, ',') == Swapped(formatted),
        "FormatReal with ',' differs only in the mark", formatted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::optional<long double> expected = keldo::x87::ParseReal(text, '.');
  const std::optional<ExtendedReal> actual = Parse(text, '.');
  Check(actual.has_value() == expected.has_value(),
        expected ? "a valid real text is accepted" : "an invalid real text is rejected", text);
  if (actual) {
    Check(*actual == keldo::x87::FromLongDouble(*expected),
          "ParseReal yields the x87 value bit for bit", text);
  }

  const std::string swapped = Swapped(text);
  const std::optional<ExtendedReal> with_comma = Parse(swapped, ',');
  Check(with_comma.has_value() == actual.has_value() && (!actual || *with_comma == *actual),
        "the decimal mark ',' reads like '.'", text);

  if (actual) CheckRoundings(*actual, text);

  for (const int max_power : {38, 308}) {
    if (!keldo::SurelyPasses(text, max_power)) continue;
    Check(actual.has_value(), "ParseReal accepts what the quick check vouches for", text);
    bool overflow = false;
    if (max_power == 38) {
      static_cast<void>(actual->ToSingle(&overflow));
    } else {
      static_cast<void>(actual->ToDouble(&overflow));
    }
    Check(!overflow, "what the quick check vouches for fits its precision", text);
  }
  return 0;
}
