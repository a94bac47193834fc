// Fuzz target: ReadCoefficientHeader.
//
// Input: byte 0 chooses K (1 to 8) and, with its top bit, whether the
// record is cut where the input ends (else it is filled with spaces to 370
// bytes); the rest is the record. Properties: the read succeeds or fails
// exactly as the steps of the header rules say, one word after the other
// (same failure kind, same message, quoting the word as extracted); a
// decoded header holds each word's value in its place and zeros past K;
// a header read never throws anything but the core's failures.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_property.hpp"
#include "keldo/coefficients/extract_words.hpp"
#include "keldo/number/integer_text.hpp"
#include "keldo/number/parse_real.hpp"
#include "record_reading.hpp"

namespace {

using keldo::CoefficientHeader;

double CheckedDouble(const std::string& word) {
  bool overflow = false;
  const double value = keldo::ParseReal(word, '.').ToDouble(&overflow);
  if (overflow) throw keldo::EOverflow(keldo::kFloatingPointOverflow);
  return value;
}

// The header rules, step by step, on the record's text.
CoefficientHeader ModelHeader(const std::string& record, int k) {
  if (record.size() < keldo::RecordSize) throw keldo::EInOutError(keldo::io_error::kReadBeyondEnd);
  const std::string text = record.substr(0, keldo::RecordSize);
  auto word = [&](int m) { return keldo::ExtractWords(text, "", m, 1); };
  CoefficientHeader header;
  const auto count = static_cast<std::size_t>(k);
  for (std::size_t i = 0; i < count; ++i)
    header.idn[i] = keldo::ParseInteger(word(static_cast<int>(i) + 3));
  for (std::size_t i = 0; i < count; ++i)
    header.freq[i] = CheckedDouble(word(k + 3 + static_cast<int>(i)));
  for (std::size_t i = 0; i < count; ++i)
    header.dellt[i] = CheckedDouble(word(2 * k + 3 + static_cast<int>(i)));
  header.ienrf = keldo::ParseInteger(word(3 * k + 3));
  header.djori = CheckedDouble(word(3 * k + 4));
  return header;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameHeader(const CoefficientHeader& a, const CoefficientHeader& b) {
  for (std::size_t i = 0; i < a.idn.size(); ++i) {
    if (a.idn[i] != b.idn[i] || !SameBits(a.freq[i], b.freq[i]) ||
        !SameBits(a.dellt[i], b.dellt[i])) {
      return false;
    }
  }
  return a.ienrf == b.ienrf && SameBits(a.djori, b.djori);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int k = 1 + data[0] % 8;
  std::string record(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 0x80U) == 0 && record.size() < keldo::RecordSize) {
    record.resize(keldo::RecordSize, ' ');
  }

  CoefficientHeader expected;
  const std::string expected_outcome =
      keldo::fuzz::Outcome([&] { expected = ModelHeader(record, k); });

  keldo::testing::MemoryFileSystem disk;
  keldo::CoefficientFile file = keldo::fuzz::OpenInMemory(disk, record);
  CoefficientHeader actual;
  const std::string outcome =
      keldo::fuzz::Outcome([&] { actual = keldo::ReadCoefficientHeader(file, k); });
  keldo::fuzz::Check(
      outcome == expected_outcome, "a header read fails as its steps say",
      "K=" + std::to_string(k) + " got \"" + outcome + "\" expected \"" + expected_outcome + "\"");
  if (outcome == "ok") {
    keldo::fuzz::Check(SameHeader(actual, expected),
                       "a header holds each word's value in its place", record);
  }
  return 0;
}
