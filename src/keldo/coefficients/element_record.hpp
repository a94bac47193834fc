// ElementRecord: the 21 number texts of one element record, as the file
// holds them (the first "D" of each coefficient text turned into "E").
//
// Fixed-size arrays, so reading a record allocates nothing. Its 349 bytes
// are the texts back to back, t0 then the 20 coefficient fields in record
// order, exactly as bytes 20 to 368 of an element record lie in the file:
// the reader checks a record in place in that layout.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace keldo {

inline constexpr std::size_t kT0Width = 9;
inline constexpr std::size_t kCoefficientWidth = 17;

using CoefficientText = std::array<char, kCoefficientWidth>;

struct ElementRecord {
  std::array<char, kT0Width> t0{};
  std::array<CoefficientText, 6> cmx{};
  std::array<CoefficientText, 4> cfx{};
  std::array<CoefficientText, 6> cmy{};
  std::array<CoefficientText, 4> cfy{};
};

static_assert(sizeof(ElementRecord) == kT0Width + 20 * kCoefficientWidth &&
                  offsetof(ElementRecord, cmx) == kT0Width &&
                  offsetof(ElementRecord, cfx) == kT0Width + 6 * kCoefficientWidth &&
                  offsetof(ElementRecord, cmy) == kT0Width + 10 * kCoefficientWidth &&
                  offsetof(ElementRecord, cfy) == kT0Width + 16 * kCoefficientWidth,
              "an ElementRecord is its texts back to back, as in the file");

template <std::size_t N>
std::string_view TextOf(const std::array<char, N>& field) noexcept {
  return std::string_view(field.data(), N);
}

}  // namespace keldo
