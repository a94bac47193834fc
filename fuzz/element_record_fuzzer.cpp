// Fuzz target: ReadElementRecord and the element line built from it.
//
// Input: the record's first bytes; a shorter input is completed from a
// valid record, so every field can be reached by small changes. Properties:
// - the read succeeds or fails exactly as the field rules say, field after
//   field (t0 unchanged, each coefficient with its first "D" made "E"; a
//   NUL anywhere in a field rejects it; the failure quotes the field);
// - a record read hands on the file's own texts, changed only by that
//   one letter;
// - its element line is exactly the record's texts in their frame and
//   holds printable bytes only;
// - read again with the quick check switched off, the record fails or
//   passes alike and its element line is byte for byte the same;
// - wherever the quick check vouches for a field, ParseReal accepts the
//   field (its exponent letter "D" made "E") and the value fits a single
//   (for t0, a double);
// - the vector check (ElementFieldCheck), on the target's vector lanes and
//   on scalar lanes, run over the 20 coefficient fields twice and over t0,
//   answers as the stateless one for each; and wherever it vouches for a
//   field, ParseReal accepts the field (its "D" made "E") and the value
//   fits a single (t0: a double);
// - the same check over the 20 fields as one run, twice, vouches for
//   exactly the fields the stateless check vouches for and makes only
//   their exponent "D" an "E".
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "element_model.hpp"
#include "fuzz_property.hpp"
#include "keldo/number/element_field_check_impl.hpp"
#include "keldo/number/parse_real.hpp"
#include "keldo/number/quick_number_check.hpp"
#include "keldo/run/unit_text.hpp"
#include "record_reading.hpp"

namespace {

using keldo::fuzz::kCoefficients;
using keldo::fuzz::kFirstCoefficientOffset;
using keldo::fuzz::kT0Offset;

// A valid record: every field a number, byte 369 a line feed.
std::string ValidRecord() {
  std::string record = "SAT ELEMENT RECORD  2450449.5";
  for (std::size_t j = 0; j < kCoefficients; ++j) {
    record += j % 2 == 0 ? " 0.9376512004E+04" : "-0.2500000000D-03";
  }
  record += '\n';
  return record;
}

// ParseReal must accept every field the quick check vouches for, and its
// value must fit the precision the field is rounded to.
void CheckQuickVerdicts(const std::string& record) {
  const std::string t0 = record.substr(kT0Offset, keldo::kT0Width);
  if (keldo::SurelyPasses(t0, 308)) {
    const std::string outcome = keldo::fuzz::Outcome([&] { keldo::fuzz::ModelCheck(t0, false); });
    keldo::fuzz::Check(outcome == "ok", "a t0 the quick check vouches for passes", t0);
  }
  keldo::ElementFieldCheck vector_check;
  keldo::ElementFieldCheck scalar_check;
  for (std::size_t pass = 0; pass < 2; ++pass) {
    for (std::size_t j = 0; j < kCoefficients; ++j) {
      keldo::CoefficientText field{};
      const std::size_t offset = kFirstCoefficientOffset + j * keldo::kCoefficientWidth;
      record.copy(field.data(), field.size(), offset);
      std::size_t letter = 0;
      std::size_t vector_letter = 0;
      std::size_t scalar_letter = 0;
      const bool sure = keldo::SurelyPassesWithD(keldo::TextOf(field), 38, letter);
      const bool vector =
          vector_check.SurelyPassesUsing<keldo::byte_vector::NativeBytes>(field, 38, vector_letter);
      const bool scalar =
          scalar_check.SurelyPassesUsing<keldo::byte_vector::ScalarBytes>(field, 38, scalar_letter);
      keldo::fuzz::Check(
          sure == vector && letter == vector_letter && sure == scalar && letter == scalar_letter,
          "the vector check answers as the stateless one, on either lanes",
          std::string(keldo::TextOf(field)));
    }
  }
  {
    keldo::ElementFieldCheck t0_check(keldo::ExponentLetters::kE);
    keldo::ElementFieldCheck in_record_check(keldo::ExponentLetters::kE);
    std::array<char, keldo::kT0Width> field{};
    record.copy(field.data(), field.size(), kT0Offset);
    for (std::size_t pass = 0; pass < 2; ++pass) {
      std::size_t letter = 0;
      std::size_t in_record_letter = 0;
      const bool sure = t0_check.SurelyPasses(field, 308, letter);
      // Loaded with the bytes after it, as the reader checks it.
      const bool in_record = in_record_check.SurelyPassesWithin<keldo::kT0Width>(
          record.data() + kT0Offset, 308, in_record_letter);
      keldo::fuzz::Check(sure == keldo::SurelyPasses(t0, 308),
                         "the vector check of t0 answers as the stateless one", t0);
      keldo::fuzz::Check(in_record == sure && in_record_letter == letter,
                         "the check of t0 in its record answers as on t0 alone", t0);
      if (sure) {
        const std::string outcome =
            keldo::fuzz::Outcome([&] { keldo::fuzz::ModelCheck(t0, false); });
        keldo::fuzz::Check(outcome == "ok", "a t0 the vector check vouches for passes", t0);
      }
    }
  }
  {
    keldo::ElementFieldCheck run_check;
    const std::string fields =
        record.substr(kFirstCoefficientOffset, kCoefficients * keldo::kCoefficientWidth);
    std::uint32_t expected = 0;
    std::string expected_fields = fields;
    for (std::size_t j = 0; j < kCoefficients; ++j) {
      std::size_t letter = 0;
      const std::size_t at = j * keldo::kCoefficientWidth;
      if (!keldo::SurelyPassesWithD(std::string_view(fields).substr(at, keldo::kCoefficientWidth),
                                    38, letter)) {
        continue;
      }
      expected |= std::uint32_t{1} << j;
      if (letter != std::string::npos && expected_fields[at + letter] == 'D') {
        expected_fields[at + letter] = 'E';
      }
    }
    for (std::size_t pass = 0; pass < 2; ++pass) {
      std::string run = fields;
      const std::uint32_t vouched =
          run_check.CheckRunMakingLettersE<keldo::kCoefficientWidth, kCoefficients>(run.data(), 38);
      keldo::fuzz::Check(vouched == expected && run == expected_fields,
                         "the run check vouches as the stateless check, field by field", record);
    }
  }
  for (std::size_t j = 0; j < kCoefficients; ++j) {
    std::string field = record.substr(kFirstCoefficientOffset + j * keldo::kCoefficientWidth,
                                      keldo::kCoefficientWidth);
    std::size_t letter = 0;
    if (!keldo::SurelyPassesWithD(field, 38, letter)) continue;
    if (letter != std::string::npos && field[letter] == 'D') field[letter] = 'E';
    keldo::fuzz::Check(field.find('D') == std::string::npos,
                       "a field the quick check vouches for holds no other D", field);
    const std::string outcome = keldo::fuzz::Outcome([&] { keldo::fuzz::ModelCheck(field, true); });
    keldo::fuzz::Check(outcome == "ok", "a field the quick check vouches for passes", field);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string valid = ValidRecord();
  std::string record(reinterpret_cast<const char*>(data), std::min(size, keldo::RecordSize));
  if (record.size() < keldo::RecordSize) record += valid.substr(record.size());

  CheckQuickVerdicts(record);

  std::vector<std::string> expected;
  const std::string expected_outcome =
      keldo::fuzz::Outcome([&] { expected = keldo::fuzz::ModelElement(record); });

  keldo::testing::MemoryFileSystem disk;
  keldo::CoefficientFile file = keldo::fuzz::OpenInMemory(disk, record);
  keldo::ElementRecord element;
  const std::string outcome =
      keldo::fuzz::Outcome([&] { element = keldo::ReadElementRecord(file); });
  keldo::fuzz::Check(outcome == expected_outcome, "an element read fails as its field rules say",
                     "got \"" + outcome + "\" expected \"" + expected_outcome + "\"");

  keldo::testing::MemoryFileSystem full_disk;
  keldo::CoefficientFile full_file = keldo::fuzz::OpenInMemory(full_disk, record);
  keldo::ElementRecord full_element;
  const std::string full_outcome = keldo::fuzz::Outcome(
      [&] { full_element = keldo::ReadElementRecord(full_file, keldo::ElementCheck::kFull); });
  keldo::fuzz::Check(full_outcome == outcome, "the quick check changes no outcome", record);
  if (outcome != "ok") return 0;
  std::string full_line;
  keldo::AppendElementLine(full_line, full_element, "),");

  const std::vector<std::string> texts = keldo::fuzz::TextsOf(element);
  keldo::fuzz::Check(texts == expected, "a record hands on its own texts", record);
  std::string line;
  keldo::AppendElementLine(line, element, "),");
  keldo::fuzz::Check(line == keldo::fuzz::ModelLine(texts),
                     "the element line frames the record's texts", line);
  keldo::fuzz::Check(line == full_line, "the element line is the same with the quick check off",
                     line);
  for (std::size_t i = 0; i + 2 < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    keldo::fuzz::Check(byte >= 0x20 && byte < 0x7F, "an element line holds printable bytes only",
                       line);
  }
  return 0;
}
