// A model of the element field rules for the fuzz targets: which texts a
// 370-byte element record hands on, how its read fails, and its element
// line, written from the rules with the core's number parse as the only
// shared part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/coefficients/coefficient_file.hpp"
#include "keldo/errors.hpp"
#include "keldo/number/parse_real.hpp"

namespace keldo::fuzz {

inline constexpr std::size_t kT0Offset = 20;
inline constexpr std::size_t kFirstCoefficientOffset = 29;
inline constexpr std::size_t kCoefficients = 20;

inline void ModelCheck(std::string_view field, bool single) {
  const auto rejected = [&] {
    return keldo::EConvertError("'" + std::string(field) + "' is not a valid floating point value");
  };
  if (field.find('\0') != std::string_view::npos) throw rejected();
  const keldo::ExtendedReal value = keldo::ParseReal(field, '.');
  bool overflow = false;
  if (single) {
    static_cast<void>(value.ToSingle(&overflow));
  } else {
    static_cast<void>(value.ToDouble(&overflow));
  }
  if (overflow) throw keldo::EOverflow(keldo::kFloatingPointOverflow);
}

// The field rules, step by step; returns the 21 texts handed on.
inline std::vector<std::string> ModelElement(const std::string& record) {
  std::vector<std::string> texts;
  texts.push_back(record.substr(kT0Offset, keldo::kT0Width));
  ModelCheck(texts.back(), /*single=*/false);
  for (std::size_t j = 0; j < kCoefficients; ++j) {
    std::string text = record.substr(kFirstCoefficientOffset + j * keldo::kCoefficientWidth,
                                     keldo::kCoefficientWidth);
    // The first "D" anywhere in the field: a field holding a NUL is
    // rejected whole, and its message quotes the field after the letter's
    // replacement, even where the "D" follows the NUL.
    const std::size_t d = text.find('D');
    if (d != std::string::npos) text[d] = 'E';
    ModelCheck(text, /*single=*/true);
    texts.push_back(text);
  }
  return texts;
}

inline std::vector<std::string> TextsOf(const keldo::ElementRecord& element) {
  std::vector<std::string> texts{std::string(keldo::TextOf(element.t0))};
  for (const auto& text : element.cmx) texts.emplace_back(keldo::TextOf(text));
  for (const auto& text : element.cfx) texts.emplace_back(keldo::TextOf(text));
  for (const auto& text : element.cmy) texts.emplace_back(keldo::TextOf(text));
  for (const auto& text : element.cfy) texts.emplace_back(keldo::TextOf(text));
  return texts;
}

inline std::string ModelLine(const std::vector<std::string>& texts,
                             std::string_view terminator = "),") {
  std::string line = "( t0 : " + texts[0] + " ; cmx : (";
  const char* groups[] = {"); cfx : (", "); cmy : (", "); cfy : (", ")"};
  const std::size_t ends[] = {6, 10, 16, 20};
  std::size_t j = 1;
  for (std::size_t g = 0; g < 4; ++g) {
    for (std::size_t first = j; j <= ends[g]; ++j) {
      if (j != first) line += ',';
      line += texts[j];
    }
    line += groups[g];
  }
  return line + std::string(terminator) + "\r\n";
}

}  // namespace keldo::fuzz
