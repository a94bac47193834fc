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
#include "record_reading.hpp"

namespace {

constexpr std::size_t kT0Offset = 20;
constexpr std::size_t kFirstCoefficientOffset = 29;
constexpr std::size_t kCoefficients = 20;

// A valid record: every field a number, byte 369 a line feed.
std::string ValidRecord() {
  std::string record = "SAT ELEMENT RECORD  2450449.5";
  for (std::size_t j = 0; j < kCoefficients; ++j) {
    record += j % 2 == 0 ? " 0.9376512004E+04" : "-0.2500000000D-03";
  }
  record += '\n';
  return record;
}

void ModelCheck(std::string_view field, bool single) {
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
std::vector<std::string> ModelElement(const std::string& record) {
  std::vector<std::string> texts;
  texts.push_back(record.substr(kT0Offset, keldo::kT0Width));
  ModelCheck(texts.back(), /*single=*/false);
  for (std::size_t j = 0; j < kCoefficients; ++j) {
    std::string text = record.substr(kFirstCoefficientOffset + j * keldo::kCoefficientWidth,
                                     keldo::kCoefficientWidth);
    if (text.find('\0') == std::string::npos) {
      const std::size_t d = text.find('D');
      if (d != std::string::npos) text[d] = 'E';
    }
    ModelCheck(text, /*single=*/true);
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> TextsOf(const keldo::ElementRecord& element) {
  std::vector<std::string> texts{std::string(keldo::TextOf(element.t0))};
  for (const auto& text : element.cmx) texts.emplace_back(keldo::TextOf(text));
  for (const auto& text : element.cfx) texts.emplace_back(keldo::TextOf(text));
  for (const auto& text : element.cmy) texts.emplace_back(keldo::TextOf(text));
  for (const auto& text : element.cfy) texts.emplace_back(keldo::TextOf(text));
  return texts;
}

std::string ModelLine(const std::vector<std::string>& texts) {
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
  return line + "),\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string valid = ValidRecord();
  std::string record(reinterpret_cast<const char*>(data), std::min(size, keldo::RecordSize));
  if (record.size() < keldo::RecordSize) record += valid.substr(record.size());

  std::vector<std::string> expected;
  const std::string expected_outcome =
      keldo::fuzz::Outcome([&] { expected = ModelElement(record); });

  keldo::testing::MemoryFileSystem disk;
  keldo::CoefficientFile file = keldo::fuzz::OpenInMemory(disk, record);
  keldo::ElementRecord element;
  const std::string outcome =
      keldo::fuzz::Outcome([&] { element = keldo::ReadElementRecord(file); });
  keldo::fuzz::Check(outcome == expected_outcome, "an element read fails as its field rules say",
                     "got \"" + outcome + "\" expected \"" + expected_outcome + "\"");
  if (outcome != "ok") return 0;

  const std::vector<std::string> texts = TextsOf(element);
  keldo::fuzz::Check(texts == expected, "a record hands on its own texts", record);
  std::string line;
  keldo::AppendElementLine(line, element, "),");
  keldo::fuzz::Check(line == ModelLine(texts), "the element line frames the record's texts", line);
  for (std::size_t i = 0; i + 2 < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    keldo::fuzz::Check(byte >= 0x20 && byte < 0x7F, "an element line holds printable bytes only", line);
  }
  return 0;
}
