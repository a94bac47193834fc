// keldo-edge-set DIR: writes a data set of edge cases for both models into
// DIR/higprec and DIR/lowprec: headers whose reals sit where FormatReal is
// hardest (ties of the 15th digit, denormals, the largest double, the
// borders of the fixed layout, negative zero) and element records with
// coefficients at the single-precision limits and with "D" exponents.
// Every file converts. The same bytes on every platform.
#include <array>
#include <cstddef>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "support/coefficient_fixtures.hpp"

namespace {

using keldo::PrecisionModel;
namespace t = keldo::testing;

const std::vector<std::string> kHeaderReals = {
    "7555.152946770565",
    "4.9406564584124654E-324",
    "2.2250738585072014E-308",
    "1.7976931348623157E308",
    "0.000123",
    "0.0001",
    "0.00009999999999999999",
    "999999999999999.5",
    "1E15",
    "123456789012345678",
    "-0",
    ".5",
    "5.",
    "-1.25E-10",
    "0.1",
    "33.333333333333336",
    "1.0000000000000002",
    "9.999999999999999E22",
    "98.2E-7",
    "1E23",
    "0.30000000000000004",
    "-2.5E+300",
    "1e-5",
    "+4503599627370497",
};

const std::vector<std::string> kCoefficients = {
    t::CoefficientText(false, 3402823466LL, 39),   // just below the largest single
    t::CoefficientText(true, 1401298464LL, -44),   // the smallest single denormal
    t::CoefficientText(false, 1175494350LL, -37),  // about the smallest normal single
    t::CoefficientText(true, 0LL, 0, 'D'),         // negative zero, D exponent
    t::CoefficientText(false, 9999999999LL, -99, 'D'),
    t::CoefficientText(true, 5000000000LL, 1),
};

std::string EdgeFile(int planet_number, int year, std::size_t& next) {
  const int count = keldo::PlanetTable[static_cast<std::size_t>(planet_number - 1)].satellite_count;
  const int records = 1 + (year + planet_number) % 3;
  t::HeaderFields header = t::SampleHeader(planet_number, count, year, records);
  const auto take = [&] { return kHeaderReals[next++ % kHeaderReals.size()]; };
  for (auto& value : header.freq) value = take();
  for (auto& value : header.dellt) value = take();
  header.djori = take();
  std::string bytes = t::HeaderRecordBytes(header);
  for (int n = 1; n <= records; ++n) {
    t::ElementFields fields = t::SampleElement(n, year);
    for (std::size_t j = 0; j < fields.coefficients.size(); j += 3) {
      fields.coefficients[j] = kCoefficients[(next + j) % kCoefficients.size()];
    }
    bytes += t::ElementRecordBytes(fields);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: keldo-edge-set DIR\n";
    return 2;
  }
  try {
    const std::filesystem::path root = argv[1];
    for (const PrecisionModel model : {PrecisionModel::High, PrecisionModel::Low}) {
      std::size_t next = 0;
      for (int planet = 1; planet <= 4; ++planet) {
        for (int year = keldo::FirstYear(model); year <= keldo::kLastYear; ++year) {
          t::WriteBytes(root / t::CoefficientPath(model, planet, year),
                        EdgeFile(planet, year, next));
        }
      }
    }
  } catch (const std::exception& failure) {
    std::cerr << "keldo-edge-set: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
