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
//   holds printable bytes only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_property.hpp"
#include "keldo/number/parse_real.hpp"
#include "keldo/run/unit_text.hpp"
#include "element_model.hpp"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string valid = ValidRecord();
  std::string record(reinterpret_cast<const char*>(data), std::min(size, keldo::RecordSize));
  if (record.size() < keldo::RecordSize) record += valid.substr(record.size());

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
  if (outcome != "ok") return 0;

  const std::vector<std::string> texts = keldo::fuzz::TextsOf(element);
  keldo::fuzz::Check(texts == expected, "a record hands on its own texts", record);
  std::string line;
  keldo::AppendElementLine(line, element, "),");
  keldo::fuzz::Check(line == keldo::fuzz::ModelLine(texts), "the element line frames the record's texts", line);
  for (std::size_t i = 0; i + 2 < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    keldo::fuzz::Check(byte >= 0x20 && byte < 0x7F, "an element line holds printable bytes only", line);
  }
  return 0;
}
