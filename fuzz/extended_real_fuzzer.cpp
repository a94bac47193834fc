// Fuzz target: the software extended real against the x87 unit.
//
// Input: 20 bytes, two extended reals in the x87 memory layout (8 bytes of
// significand, then sign and exponent), and optionally a 21st byte that
// picks one operation (all of them otherwise). Non-canonical encodings and
// NaN operands are skipped: the text forms never make them. Properties,
// bit for bit and flag for flag (overflow, invalid, division by zero):
// Add, Multiply, Divide and RoundToInteger give what long double
// arithmetic gives, and ToDouble and ToSingle round like the x87 store.
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_property.hpp"
#include "keldo/number/extended_real.hpp"
#include "support/x87_reference.hpp"

#if !KELDO_HAS_X87_REFERENCE
#error "this target compares the core with the x87 reference model"
#endif

namespace {

using keldo::ExtendedReal;
using keldo::FloatFlags;

// The operand at `data`, or false where the fuzzer should not use it.
bool Operand(const std::uint8_t* data, long double& value) {
  std::uint64_t significand = 0;
  std::uint16_t sign_and_exponent = 0;
  std::memcpy(&significand, data, sizeof significand);
  std::memcpy(&sign_and_exponent, data + 8, sizeof sign_and_exponent);
  const unsigned exponent = sign_and_exponent & 0x7FFFU;
  const bool leading = (significand >> 63) != 0;
  if (exponent == 0 ? leading : !leading) return false;  // not canonical
  const ExtendedReal parts = ExtendedReal::FromParts(
      (sign_and_exponent & 0x8000U) != 0, static_cast<std::uint16_t>(exponent), significand);
  if (parts.IsNaN()) return false;
  value = keldo::x87::ToLongDouble(parts);
  return true;
}

std::string Hex(long double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%La", value);
  return text;
}

void Compare(const char* operation, long double a, long double b, long double x87, int x87_flags,
             const ExtendedReal& result, const FloatFlags& flags) {
  const std::string detail =
      std::string(operation) + "(" + Hex(a) + ", " + Hex(b) + ") x87 " + Hex(x87);
  keldo::fuzz::Check(result == keldo::x87::FromLongDouble(x87), "the value is the x87 one", detail);
  keldo::fuzz::Check(flags.overflow == ((x87_flags & FE_OVERFLOW) != 0),
                     "overflow is flagged as on the x87", detail);
  keldo::fuzz::Check(flags.invalid == ((x87_flags & FE_INVALID) != 0),
                     "an invalid operation is flagged as on the x87", detail);
  keldo::fuzz::Check(flags.zero_divide == ((x87_flags & FE_DIVBYZERO) != 0),
                     "division by zero is flagged as on the x87", detail);
}

template <typename X87, typename Software>
void CheckOperation(const char* name, long double a, long double b, X87 x87_operation,
                    Software software_operation) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const long double x87 = x87_operation(a, b);
  const int x87_flags = std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
  std::feclearexcept(FE_ALL_EXCEPT);
  FloatFlags flags;
  const ExtendedReal result =
      software_operation(keldo::x87::FromLongDouble(a), keldo::x87::FromLongDouble(b), flags);
  Compare(name, a, b, x87, x87_flags, result, flags);
}

void CheckRoundings(long double a) {
  const ExtendedReal value = keldo::x87::FromLongDouble(a);
  std::feclearexcept(FE_ALL_EXCEPT);
  const auto as_double = static_cast<double>(a);
  const bool double_overflow = std::fetestexcept(FE_OVERFLOW) != 0;
  const auto as_single = static_cast<float>(a);
  const bool single_overflow = std::fetestexcept(FE_OVERFLOW) != 0;
  std::feclearexcept(FE_ALL_EXCEPT);

  bool overflow = false;
  const double d = value.ToDouble(&overflow);
  keldo::fuzz::Check(std::memcmp(&d, &as_double, sizeof d) == 0 && overflow == double_overflow,
                     "ToDouble rounds like the x87 store", Hex(a));
  overflow = false;
  const float f = value.ToSingle(&overflow);
  keldo::fuzz::Check(std::memcmp(&f, &as_single, sizeof f) == 0 && overflow == single_overflow,
                     "ToSingle rounds like the x87 store", Hex(a));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 20) return 0;
  long double a = 0;
  long double b = 0;
  if (!Operand(data, a) || !Operand(data + 10, b)) return 0;
  const int only = size > 20 ? data[20] % 5 : -1;

  if (only < 0 || only == 0) {
    CheckOperation(
        "Add", a, b, [](long double x, long double y) { return x + y; }, keldo::Add);
  }
  if (only < 0 || only == 1) {
    CheckOperation(
        "Multiply", a, b, [](long double x, long double y) { return x * y; }, keldo::Multiply);
  }
  if (only < 0 || only == 2) {
    CheckOperation(
        "Divide", a, b, [](long double x, long double y) { return x / y; }, keldo::Divide);
  }
  if (only < 0 || only == 3) {
    const ExtendedReal rounded = keldo::RoundToInteger(keldo::x87::FromLongDouble(a));
    keldo::fuzz::Check(rounded == keldo::x87::FromLongDouble(std::nearbyint(a)),
                       "RoundToInteger rounds like FRNDINT", Hex(a));
  }
  if (only < 0 || only == 4) CheckRoundings(a);
  return 0;
}
