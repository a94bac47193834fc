// The two precision models, pinned by their own numbers. The run, both
// programs and the tools take every one of them from PrecisionModels, so a
// wrong entry there would pass any test that reads it back from the code.
#include "keldo/run/precision_model.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace keldo {
namespace {

struct ModelFacts {
  PrecisionModel model;
  std::string_view name;
  std::string_view flag;
  std::int32_t first_year;
  std::string_view directory;
  std::int32_t elem_bound;
  std::int32_t year_count;
};

constexpr ModelFacts kModels[] = {
    {PrecisionModel::High, "high", "--high", 1995, "higprec", 21058, 26},
    {PrecisionModel::Low, "low", "--low", 1997, "lowprec", 6456, 24},
};

TEST(PrecisionModels, EachModelDecidesItsYearsFolderAndBound) {
  ASSERT_EQ(PrecisionModels.size(), std::size(kModels));
  for (const ModelFacts& facts : kModels) {
    SCOPED_TRACE(facts.name);
    const PrecisionModelRow& row = RowOf(facts.model);
    EXPECT_EQ(row.model, facts.model);
    EXPECT_EQ(row.name, facts.name);
    EXPECT_EQ(row.flag, facts.flag);
    EXPECT_EQ(FirstYear(facts.model), facts.first_year);
    EXPECT_EQ(YearCount(facts.model), facts.year_count);
    EXPECT_EQ(InputDirectory(facts.model), facts.directory);
    EXPECT_EQ(ElemBound(facts.model), facts.elem_bound);
    EXPECT_EQ(ModelOfFlag(facts.flag), facts.model);
  }
  EXPECT_EQ(kLastYear, 2020);
  EXPECT_EQ(kDefaultPrecisionModel, PrecisionModel::Low);
}

TEST(PrecisionModels, OnlyAWholeFlagPicksAModel) {
  for (const std::string_view word : {"high", "-high", "--high=1", "--Low", "--", ""}) {
    EXPECT_EQ(ModelOfFlag(word), std::nullopt) << word;
  }
}

}  // namespace
}  // namespace keldo
