// keldo-golden-table: writes the golden table of the real text forms
// (tests/number/golden_table.txt) from the x87 unit of this machine.
//
//   keldo-golden-table [--rows N] FILE
//
// Draws N rows (default 100000: 40% ParseReal, 30% FormatReal, 30%
// ScaleByPowerOfTen) from a fixed start value, weighted towards the edges
// of the extended and double ranges, the 19-digit limit of exact
// accumulation and the 15-digit rounding of FormatReal; computes each
// row's outputs step by step in long double and writes the table. Before
// writing it checks every row against the core too: exit 1, writing
// nothing, when the two disagree anywhere; 2 for wrong arguments. Runs only
// where long double is the x87 extended format (x86).
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "golden_row.hpp"
#include "x87_results.hpp"

namespace keldo::golden {
namespace {

constexpr std::uint64_t kLead = ExtendedReal::kLeadingBit;

class RowSource {
 public:
  GoldenRow Parse() {
    GoldenRow row;
    row.kind = GoldenRow::Kind::Parse;
    row.mark = Pick(8) == 0 ? ',' : '.';
    row.text = Pick(5) == 0 ? AnyText(row.mark) : NumberText(row.mark);
    return row;
  }

  GoldenRow Format() {
    GoldenRow row;
    row.kind = GoldenRow::Kind::Format;
    row.mark = Pick(10) == 0 ? ',' : '.';
    row.double_bits = std::bit_cast<std::uint64_t>(FormatOperand());
    return row;
  }

  GoldenRow Scale() {
    GoldenRow row;
    row.kind = GoldenRow::Kind::Scale;
    row.x = Extended();
    // The decimal exponent of x, roughly: log10(2) * binary exponent.
    const int decimal = static_cast<int>(
        (static_cast<int>(row.x.BiasedExponent()) - ExtendedReal::kExponentBias) * 0.30103);
    switch (Pick(3)) {
      case 0:
        row.n = static_cast<int>(Pick(10239)) - 5119;
        break;
      case 1:
        row.n = static_cast<int>(Pick(81)) - 40;
        break;
      default: {  // results near the largest value or the denormals
        const int edge = Pick(2) == 0 ? 4932 : -4951;
        row.n = edge - decimal + static_cast<int>(Pick(7)) - 3;
        break;
      }
    }
    if (row.n > 5119) row.n = 5119;
    if (row.n < -5119) row.n = -5119;
    return row;
  }

 private:
  std::uint64_t Pick(std::uint64_t n) { return engine_() % n; }

  std::string Digits(std::uint64_t count) {
    std::string digits;
    for (std::uint64_t i = 0; i < count; ++i) digits += static_cast<char>('0' + Pick(10));
    return digits;
  }

  // Any mix of the characters the syntax knows.
  std::string AnyText(char mark) {
    const std::string alphabet = std::string("0123456789Ee+- ") + mark + (mark == '.' ? ',' : '.');
    std::string text;
    const auto length = 1 + Pick(12);
    for (std::uint64_t i = 0; i < length; ++i) text += alphabet[Pick(alphabet.size())];
    return text;
  }

  int Exponent() {
    switch (Pick(6)) {
      case 0:  // the overflow edge
        return 4900 + static_cast<int>(Pick(60));
      case 1:  // the denormal edge and below
        return -(4910 + static_cast<int>(Pick(60)));
      case 2:  // the double limits
        return (Pick(2) == 0 ? 290 : -340) + static_cast<int>(Pick(40));
      case 3:
        return static_cast<int>(Pick(10000)) - 5000;
      default:
        return static_cast<int>(Pick(81)) - 40;
    }
  }

  std::string NumberText(char mark) {
    std::string text(Pick(3), ' ');
    if (Pick(3) == 0) text += Pick(2) == 0 ? '-' : '+';
    // Up to 19 digits accumulate exactly; more round on the way.
    const auto digits = Pick(4) == 0 ? 18 + Pick(8) : Pick(24);
    const auto point = Pick(digits + 2);
    for (std::uint64_t i = 0; i <= digits; ++i) {
      if (i == point) text += mark;
      if (i < digits) text += static_cast<char>('0' + Pick(10));
    }
    if (Pick(4) != 0) {
      text += Pick(2) == 0 ? 'E' : 'e';
      const int exponent = Exponent();
      if (exponent < 0) {
        text += '-';
      } else if (Pick(2) == 0) {
        text += '+';
      }
      text += std::to_string(std::abs(exponent));
    }
    text.append(Pick(3), ' ');
    return text;
  }

  double FormatOperand() {
    switch (Pick(6)) {
      case 0:  // any bits: every exponent, denormals, infinities, NaNs
        return std::bit_cast<double>(engine_());
      case 1: {  // decimal-looking values, where the layout matters most
        const double digits =
            std::round(std::ldexp(static_cast<double>(engine_() >> 11), -53) * 1e15);
        return digits * std::pow(10.0, static_cast<double>(static_cast<int>(Pick(50)) - 30));
      }
      case 2: {  // around the half of the 15th digit
        const double digits = static_cast<double>(100000000000000 + Pick(900000000000000));
        double value =
            (digits + 0.5) * std::pow(10.0, static_cast<double>(static_cast<int>(Pick(40)) - 20));
        for (auto steps = Pick(5); steps > 0; --steps) {
          value =
              std::nextafter(value, Pick(2) == 0 ? 0.0 : std::numeric_limits<double>::infinity());
        }
        return Pick(2) == 0 ? value : -value;
      }
      case 3: {  // denormals and the largest values
        const std::uint64_t exponent = Pick(2) == 0 ? Pick(2) : 2046 - Pick(2);
        return std::bit_cast<double>((engine_() & 0x800FFFFFFFFFFFFFull) | (exponent << 52));
      }
      case 4: {  // powers of ten and of two, a few units off
        double value = Pick(2) == 0
                           ? std::pow(10.0, static_cast<double>(static_cast<int>(Pick(617)) - 308))
                           : std::ldexp(1.0, static_cast<int>(Pick(2098)) - 1074);
        for (auto steps = Pick(4); steps > 0; --steps) {
          value =
              std::nextafter(value, Pick(2) == 0 ? 0.0 : std::numeric_limits<double>::infinity());
        }
        return value;
      }
      default:
        return std::ldexp(static_cast<double>(engine_() >> 11), static_cast<int>(Pick(120)) - 110);
    }
  }

  // A finite extended real, weighted towards both ends of the range.
  ExtendedReal Extended() {
    const bool negative = Pick(2) == 0;
    std::uint64_t significand = engine_();
    switch (Pick(4)) {
      case 0:
        significand = ~std::uint64_t{0} << Pick(64);
        break;
      case 1:
        significand = kLead | (std::uint64_t{1} << Pick(64));
        break;
      default:
        break;
    }
    std::uint16_t exponent = 0;
    switch (Pick(5)) {
      case 0:
        exponent = static_cast<std::uint16_t>(Pick(3));
        break;
      case 1:
        exponent = static_cast<std::uint16_t>(0x7FFE - Pick(4));
        break;
      case 2:
        exponent = static_cast<std::uint16_t>(0x3FFF + static_cast<int>(Pick(130)) - 65);
        break;
      default:
        exponent = static_cast<std::uint16_t>(1 + Pick(0x7FFE));
        break;
    }
    if (Pick(64) == 0) return ExtendedReal::FromParts(negative, 0, 0);
    significand = exponent == 0 ? significand & ~kLead : significand | kLead;
    return ExtendedReal::FromParts(negative, exponent, significand);
  }

  // A fixed start value: the same table from every run.
  std::mt19937_64 engine_{0x474F4C44454E31ull};
};

int Run(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  long rows = 100000;
  if (arguments.size() == 3 && arguments[0] == "--rows") {
    rows = std::stol(std::string(arguments[1]));
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  if (arguments.size() != 1 || rows < 10) {
    std::cerr << "Usage: keldo-golden-table [--rows N] FILE\n";
    return 2;
  }
  RowSource source;
  std::string table =
      "# The golden table of the real text forms: inputs of ParseReal, FormatReal and\n"
      "# ScaleByPowerOfTen with the results of the x87 unit, asserted on every\n"
      "# platform. Written by keldo-golden-table (tools/golden_table); the format\n"
      "# is described in tools/golden_table/golden_row.hpp.\n";
  long disagreements = 0;
  for (long i = 0; i < rows; ++i) {
    const long tenth = i * 10 / rows;
    const GoldenRow inputs = tenth < 4   ? source.Parse()
                             : tenth < 7 ? source.Format()
                                         : source.Scale();
    const std::string line = FormatRow(WithX87Results(inputs));
    const std::string core = FormatRow(WithCoreResults(inputs));
    if (line != core) {
      if (++disagreements <= 20) std::cerr << "x87:  " << line << "\ncore: " << core << "\n";
      continue;
    }
    table += line;
    table += '\n';
  }
  if (disagreements > 0) {
    std::cerr << "keldo-golden-table: the core and the x87 unit disagree on " << disagreements
              << " rows; nothing written\n";
    return 1;
  }
  const std::string file(arguments[0]);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << table;
  out.close();
  if (!out) {
    std::cerr << "keldo-golden-table: cannot write " << arguments[0] << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace keldo::golden

int main(int argc, char** argv) { return keldo::golden::Run(argc, argv); }
