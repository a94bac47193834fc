/*
 * Turns golden rows into lines of text and back, and fills in a row's outputs by calling the core.
 * The kind's letter opens the line and selects the fields that follow, so FormatRow and ParseRow
 * have to change together. Reals travel as hexadecimal bit patterns, which lets a row pass through
 * text without rounding. WithCoreResults keeps the inputs and records a conversion error in the
 * row instead of passing it on, so its rows can be formatted and compared like others.
 */
#include "golden_row.hpp"

#include <bit>
#include <charconv>
#include <cstdio>

#include "keldo/errors.hpp"
#include "keldo/number/format_real.hpp"
#include "keldo/number/parse_real.hpp"
#include "keldo/number/scale_by_power_of_ten.hpp"

namespace keldo::golden {

namespace {

std::string Hex(std::uint64_t value, int digits) {
  // Room for 16 digits and the terminating null. The width is a minimum, filled up with zeros.
  char text[17];
  static_cast<void>(
      std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value)));
  return text;
}

std::string ExtendedHex(const ExtendedReal& x) {
  // The sign is bit 15, above the 15 exponent bits: -1.0 gives bfff, followed by the significand
  // 8000000000000000.
  const unsigned top = x.BiasedExponent() | (x.IsNegative() ? 0x8000U : 0U);
  return Hex(top, 4) + Hex(x.Significand(), 16);
}

std::optional<std::uint64_t> ParseHex(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // from_chars stops at the first character that is no digit, so the end must be checked to refuse
  // "12g4". Empty text and values over 64 bits arrive as errors.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<ExtendedReal> ParseExtended(std::string_view text) {
  // The exact length makes the split after 4 digits valid and leaves 16 for the significand.
  if (text.size() != 20) return std::nullopt;
  const auto top = ParseHex(text.substr(0, 4));
  const auto significand = ParseHex(text.substr(4));
  if (!top || !significand) return std::nullopt;
  return ExtendedReal::FromParts((*top & 0x8000U) != 0, static_cast<std::uint16_t>(*top & 0x7FFFU),
                                 *significand);
}

// Splits off the field before the next space.
std::string_view NextField(std::string_view& rest) {
  // Without a space the count is npos, so the field takes all that is left and the rest becomes
  // empty. Two spaces in a row give an empty field.
  const std::size_t space = rest.find(' ');
  const std::string_view field = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  return field;
}

}  // namespace

std::string FormatRow(const GoldenRow& row) {
  std::string line(1, static_cast<char>(row.kind));
  switch (row.kind) {
    case GoldenRow::Kind::Parse:
      line += ' ';
      line += row.mark;
      line += ' ';
      line += row.fails ? "FAIL" : ExtendedHex(row.result);
      line += ' ';
      line += row.text;
      break;
    case GoldenRow::Kind::Format:
      line += ' ';
      line += row.mark;
      line += ' ' + Hex(row.double_bits, 16) + ' ' + row.text;
      break;
    case GoldenRow::Kind::Scale:
      line += ' ' + ExtendedHex(row.x) + ' ' + std::to_string(row.n) + ' ' +
              ExtendedHex(row.result) + (row.overflow ? " O" : " -");
      break;
  }
  return line;
}

std::optional<GoldenRow> ParseRow(std::string_view line) {
  if (line.size() < 2 || line[1] != ' ') return std::nullopt;
  GoldenRow row;
  std::string_view rest = line.substr(2);
  switch (line[0]) {
    case 'P': {
      row.kind = GoldenRow::Kind::Parse;
      // Each call consumes its field from the rest, so the calls must follow the order of the
      // line.
      const std::string_view mark = NextField(rest);
      const std::string_view result = NextField(rest);
      if (mark.size() != 1) return std::nullopt;
      row.mark = mark[0];
      row.fails = result == "FAIL";
      if (!row.fails) {
        const auto value = ParseExtended(result);
        if (!value) return std::nullopt;
        row.result = *value;
      }
      row.text = std::string(rest);
      return row;
    }
    case 'F': {
      row.kind = GoldenRow::Kind::Format;
      const std::string_view mark = NextField(rest);
      const auto bits = ParseHex(NextField(rest));
      // An empty text is refused here but accepted for a Parse row, where it is a possible input.
      if (mark.size() != 1 || !bits || rest.empty()) return std::nullopt;
      row.mark = mark[0];
      row.double_bits = *bits;
      row.text = std::string(rest);
      return row;
    }
    case 'S': {
      row.kind = GoldenRow::Kind::Scale;
      const auto x = ParseExtended(NextField(rest));
      const std::string_view n = NextField(rest);
      const auto result = ParseExtended(NextField(rest));
      const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), row.n);
      if (!x || !result || error != std::errc() || end != n.data() + n.size()) return std::nullopt;
      if (rest != "O" && rest != "-") return std::nullopt;
      row.x = *x;
      row.result = *result;
      row.overflow = rest == "O";
      return row;
    }
    default:
      return std::nullopt;
  }
}

GoldenRow WithCoreResults(GoldenRow row) {
  switch (row.kind) {
    case GoldenRow::Kind::Parse:
      try {
        row.result = ParseReal(row.text, row.mark);
        row.fails = false;
      } catch (const EConvertError&) {
        // Clears any result the row came with, so that failing rows are equal whatever they held
        // before.
        row.result = ExtendedReal();
        row.fails = true;
      }
      break;
    case GoldenRow::Kind::Format:
      row.text = FormatReal(std::bit_cast<double>(row.double_bits), row.mark);
      break;
    case GoldenRow::Kind::Scale: {
      FloatFlags flags;
      row.result = ScaleByPowerOfTen(row.x, row.n, flags);
      row.overflow = flags.overflow;
      break;
    }
  }
  return row;
}

}  // namespace keldo::golden
