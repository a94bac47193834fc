// SplitMix64: a tiny pseudo-random generator with a fixed, documented output
// sequence, so that a sample data set is byte-identical on every compiler,
// standard library and platform (the std:: distributions are not).
#pragma once

#include <cstdint>

namespace keldo::sample {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t start_value) noexcept : state_(start_value) {}

  std::uint64_t Next() noexcept {
    state_ += 0x9E3779B97F4A7C15U;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9U;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBU;
    return z ^ (z >> 31U);
  }

  // A value in [0, bound); bound > 0. The slight modulo bias is irrelevant
  // here and keeps the sequence trivially reproducible.
  std::uint64_t Below(std::uint64_t bound) noexcept { return Next() % bound; }

  // A value in [low, high]; low <= high.
  int Between(int low, int high) noexcept {
    const auto span = static_cast<std::uint64_t>(high - low) + 1U;
    return low + static_cast<int>(Below(span));
  }

 private:
  std::uint64_t state_;
};

}  // namespace keldo::sample
