// PrecisionModel: which coefficient set a conversion run reads.
//
// The model fixes, for a whole run, the first year read, the input
// directory and the bound written for `elem`; the last year is the same for
// both models.
#pragma once

#include <cstdint>
#include <string_view>

namespace keldo {

enum class PrecisionModel { High, Low };

inline constexpr std::int32_t kLastYear = 2020;

constexpr std::int32_t FirstYear(PrecisionModel model) noexcept {
  return model == PrecisionModel::High ? 1995 : 1997;
}

// Years per planet, the second bound written for `ixelem`: 26 or 24.
constexpr std::int32_t YearCount(PrecisionModel model) noexcept {
  return kLastYear + 1 - FirstYear(model);
}

// The sub-directory of the coefficient files.
constexpr std::string_view InputDirectory(PrecisionModel model) noexcept {
  return model == PrecisionModel::High ? "higprec" : "lowprec";
}

// The bound written for `elem`: fixed per model, never compared with what
// is read.
constexpr std::int32_t ElemBound(PrecisionModel model) noexcept {
  return model == PrecisionModel::High ? 21058 : 6456;
}

}  // namespace keldo
