// ElementRecord: the 21 number texts of one element record, as the file
// holds them (the first "D" of each coefficient text turned into "E").
//
// Fixed-size arrays, so reading a record allocates nothing.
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

template <std::size_t N>
std::string_view TextOf(const std::array<char, N>& field) noexcept {
  return std::string_view(field.data(), N);
}

}  // namespace keldo
