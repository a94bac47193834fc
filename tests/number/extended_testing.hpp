// Helpers for the number tests: bit-exact views and printing of values.
#pragma once

#include <bit>
#include <cstdint>
#include <ostream>

#include "keldo/number/extended_real.hpp"

namespace keldo {

inline std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }
inline std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Shown as sign, biased exponent and significand in hexadecimal, so that a
// failed comparison names the exact encoding.
inline void PrintTo(const ExtendedReal& x, std::ostream* out) {
  const auto flags = out->flags();
  *out << (x.IsNegative() ? "-" : "+") << std::hex << "0x" << x.BiasedExponent() << ":0x"
       << x.Significand();
  out->flags(flags);
}

inline ExtendedReal Extended(bool negative, std::uint16_t exponent, std::uint64_t significand) {
  return ExtendedReal::FromParts(negative, exponent, significand);
}

}  // namespace keldo
