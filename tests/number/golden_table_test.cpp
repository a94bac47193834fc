// The golden table (golden_table.txt beside this file): ParseReal,
// FormatReal and ScaleByPowerOfTen give the x87 unit's bit patterns on
// every platform, and where long double is the x87 format, the table is
// rechecked against the hardware itself.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "golden_row.hpp"
#if KELDO_HAVE_X87
#include "support/x87_reference.hpp"
#include "x87_results.hpp"
#endif

namespace keldo::golden {
namespace {

struct TableLine {
  int number;
  std::string text;
};

std::vector<TableLine> TableLines() {
  std::ifstream in(KELDO_GOLDEN_TABLE, std::ios::binary);
  std::vector<TableLine> lines;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text[0] != '#') lines.push_back({number, text});
  }
  return lines;
}

// Every row computed again by `compute` must give its line back exactly.
void ExpectEveryRowReproduced(const std::function<GoldenRow(GoldenRow)>& compute) {
  const std::vector<TableLine> lines = TableLines();
  ASSERT_GT(lines.size(), 90000U) << "cannot read " << KELDO_GOLDEN_TABLE;
  int kinds[3] = {};
  int mismatches = 0;
  for (const TableLine& line : lines) {
    const auto row = ParseRow(line.text);
    ASSERT_TRUE(row.has_value()) << "line " << line.number << " is no row: " << line.text;
    ++kinds[row->kind == GoldenRow::Kind::Parse ? 0 : row->kind == GoldenRow::Kind::Format ? 1 : 2];
    const std::string computed = FormatRow(compute(*row));
    if (computed != line.text && ++mismatches <= 20) {
      ADD_FAILURE() << "line " << line.number << "\n  table:    " << line.text
                    << "\n  computed: " << computed;
    }
  }
  EXPECT_EQ(mismatches, 0);
  for (const int count : kinds) EXPECT_GT(count, 20000) << "a kind of row is missing";
}

TEST(GoldenTable, TheCoreGivesEveryRow) { ExpectEveryRowReproduced(WithCoreResults); }

TEST(GoldenTable, TheX87UnitGivesEveryRow) {
#if KELDO_HAVE_X87
  if (!x87::Keeps64Bits()) GTEST_SKIP() << "long double arithmetic does not keep 64 bits here";
  ExpectEveryRowReproduced(WithX87Results);
#else
  GTEST_SKIP() << "long double is not the x87 extended format here";
#endif
}

}  // namespace
}  // namespace keldo::golden
