// CoefficientHeader: the values of a coefficient file's header record.
#pragma once

#include <array>
#include <cstdint>

namespace keldo {

inline constexpr int kMaxSatellites = 8;

// Entries 1..K of idn, freq and dellt come from the header record (index
// 0..K-1 here); entries past K are zero.
struct CoefficientHeader {
  std::array<std::int32_t, kMaxSatellites> idn{};
  std::array<double, kMaxSatellites> freq{};
  std::array<double, kMaxSatellites> dellt{};
  std::int32_t ienrf = 0;  // the element count the header states, unchecked
  double djori = 0.0;
};

}  // namespace keldo
