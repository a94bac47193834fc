// PrecisionModel: which coefficient set a conversion run reads.
//
// The model fixes, for a whole run, the first year read, the input
// directory and the bound written for `elem`; the last year is the same for
// both models. Everything a model decides is one row of PrecisionModels;
// the run, the programs' command lines, the window's data folder test and
// the tools read it from there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace keldo {

enum class PrecisionModel { High, Low };

inline constexpr std::int32_t kLastYear = 2020;

// What one model decides.
struct PrecisionModelRow {
  PrecisionModel model;
  std::string_view name;       // "high": how the programs' help speaks of it
  std::string_view flag;       // "--high": the companion's option that picks it
  std::int32_t first_year;     // the first year read; the last is kLastYear
  std::string_view directory;  // the sub-directory of its coefficient files
  std::int32_t elem_bound;     // the bound written for `elem`, never compared with what is read
};

// One row per model, in the order of the enum.
inline constexpr std::array<PrecisionModelRow, 2> PrecisionModels{{
    {PrecisionModel::High, "high", "--high", 1995, "higprec", 21058},
    {PrecisionModel::Low, "low", "--low", 1997, "lowprec", 6456},
}};
static_assert(
    [] {
      for (std::size_t i = 0; i < PrecisionModels.size(); ++i) {
        const PrecisionModelRow& row = PrecisionModels[i];
        if (static_cast<std::size_t>(row.model) != i || !row.flag.starts_with("--") ||
            row.first_year > kLastYear || row.elem_bound < 1) {
          return false;
        }
      }
      return true;
    }(),
    "a model's row stands at the model's place, its flag is a long option, and it "
    "reads one year at least");

// The model a program starts with when none is picked.
inline constexpr PrecisionModel kDefaultPrecisionModel = PrecisionModel::Low;

constexpr const PrecisionModelRow& RowOf(PrecisionModel model) noexcept {
  return PrecisionModels[static_cast<std::size_t>(model)];
}

// The model whose flag is `flag`, if any.
constexpr std::optional<PrecisionModel> ModelOfFlag(std::string_view flag) noexcept {
  for (const PrecisionModelRow& row : PrecisionModels) {
    if (row.flag == flag) return row.model;
  }
  return std::nullopt;
}

constexpr std::int32_t FirstYear(PrecisionModel model) noexcept { return RowOf(model).first_year; }

// Years per planet, the second bound written for `ixelem`: 26 or 24.
constexpr std::int32_t YearCount(PrecisionModel model) noexcept {
  return kLastYear + 1 - FirstYear(model);
}

// The sub-directory of the coefficient files.
constexpr std::string_view InputDirectory(PrecisionModel model) noexcept {
  return RowOf(model).directory;
}

// The bound written for `elem`: fixed per model, never compared with what
// is read.
constexpr std::int32_t ElemBound(PrecisionModel model) noexcept { return RowOf(model).elem_bound; }

}  // namespace keldo
