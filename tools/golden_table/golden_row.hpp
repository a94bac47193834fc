// GoldenRow: one row of the golden table of the real text forms, and its
// line of text.
//
// The table holds inputs of ParseReal, FormatReal and ScaleByPowerOfTen with
// the bit patterns the x87 unit gives for them, so that every platform can
// check the core against the same expectations. One line per row, fields
// separated by one space; an extended real is written as 20 hexadecimal
// digits, the sign and biased exponent (4) then the significand (16):
//
//   P <mark> <result|FAIL> <text>       ParseReal(text, mark); the text is
//                                       the rest of the line, spaces and all
//   F <mark> <double bits, 16 hex> <text>   FormatReal(double, mark) == text
//   S <x> <n> <result> <O|->            ScaleByPowerOfTen(x, n); O: overflow
//
// Lines starting with "#" are comments. The texts never hold a line end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keldo/number/extended_real.hpp"

namespace keldo::golden {

struct GoldenRow {
  enum class Kind : char { Parse = 'P', Format = 'F', Scale = 'S' };

  Kind kind = Kind::Parse;
  char mark = '.';
  // Parse: the input text. Format: the output text.
  std::string text;
  // Format: the input double's bits.
  std::uint64_t double_bits = 0;
  // Scale: the inputs.
  ExtendedReal x;
  int n = 0;
  // Parse and Scale: the result; Parse: whether it fails instead; Scale:
  // whether overflow is flagged.
  ExtendedReal result;
  bool fails = false;
  bool overflow = false;
};

std::string FormatRow(const GoldenRow& row);

// The row of `line`; nullopt for a comment or a line that is not a row.
std::optional<GoldenRow> ParseRow(std::string_view line);

// `row` with its outputs as the core computes them from its inputs.
GoldenRow WithCoreResults(GoldenRow row);

}  // namespace keldo::golden
