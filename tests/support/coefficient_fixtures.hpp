// Builders for coefficient-file fixtures: 370-byte header and element
// records from values or raw texts, single files, and a complete valid data
// set for a PrecisionModel.
//
// Every builder yields exactly the bytes a real coefficient file holds: a
// header record is its words joined by single spaces and filled with spaces
// to 370 bytes, ending in a line feed; an element record puts each text
// right-aligned into its fixed field. A text longer than its field is a
// fault of the test and throws std::invalid_argument.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/coefficients/coefficient_file.hpp"
#include "keldo/run/planet_table.hpp"
#include "keldo/run/precision_model.hpp"

namespace keldo::testing {

inline constexpr std::size_t kT0Offset = 20;
inline constexpr std::size_t kT0Width = 9;
inline constexpr std::size_t kFirstCoefficientOffset = 29;
inline constexpr std::size_t kCoefficientWidth = 17;
inline constexpr std::size_t kCoefficientCount = 20;

// A header record holding `words` separated by single spaces, filled with
// spaces to 370 bytes; the last byte is `line_end` (a space for none).
inline std::string HeaderRecordBytes(const std::vector<std::string>& words, char line_end = '\n') {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  if (text.size() > RecordSize - 1) {
    throw std::invalid_argument("header words do not fit a record");
  }
  text.resize(RecordSize - 1, ' ');
  text += line_end;
  return text;
}

// The values of a header record as texts, in the order of the file.
struct HeaderFields {
  std::string word1 = "SAT";
  std::string word2 = "HDR";
  std::vector<std::string> idn;    // K entries
  std::vector<std::string> freq;   // K entries
  std::vector<std::string> dellt;  // K entries
  std::string ienrf = "1";
  std::string djori = "2450449.5";

  std::vector<std::string> Words() const {
    std::vector<std::string> words{word1, word2};
    words.insert(words.end(), idn.begin(), idn.end());
    words.insert(words.end(), freq.begin(), freq.end());
    words.insert(words.end(), dellt.begin(), dellt.end());
    words.push_back(ienrf);
    words.push_back(djori);
    return words;
  }
};

inline std::string HeaderRecordBytes(const HeaderFields& header, char line_end = '\n') {
  return HeaderRecordBytes(header.Words(), line_end);
}

// A plausible header for planet `planet_number` (1 to 4) with K satellites:
// idn 100*planet+i, freq i/4, dellt i*1.5, djori the year's start day.
inline HeaderFields SampleHeader(int planet_number, int satellite_count, int year,
                                 int element_count) {
  HeaderFields header;
  for (int i = 1; i <= satellite_count; ++i) {
    header.idn.push_back(std::to_string(100 * planet_number + i));
    header.freq.push_back(std::to_string(i) + ".25");
    header.dellt.push_back(std::to_string(i) + ".5");
  }
  header.ienrf = std::to_string(element_count);
  header.djori = std::to_string(2449718 + 365 * (year - 1995)) + ".5";
  return header;
}

// The texts of an element record, unpadded or already at their widths.
struct ElementFields {
  std::string lead = "SAT ELEMENT RECORD  ";  // bytes 0-19, not read
  std::string t0 = "2450449.5";
  std::array<std::string, kCoefficientCount> coefficients;  // cmx, cfx, cmy, cfy
  char last = '\n';                                         // byte 369
};

inline std::string RightAligned(std::string_view text, std::size_t width) {
  if (text.size() > width) {
    throw std::invalid_argument("text does not fit its field: " + std::string(text));
  }
  return std::string(width - text.size(), ' ') + std::string(text);
}

inline std::string ElementRecordBytes(const ElementFields& fields) {
  std::string record = fields.lead;
  record.resize(kT0Offset, ' ');
  record += RightAligned(fields.t0, kT0Width);
  for (const std::string& coefficient : fields.coefficients) {
    record += RightAligned(coefficient, kCoefficientWidth);
  }
  record += fields.last;
  return record;
}

// A coefficient text of exactly 17 bytes such as " 0.1234567890E+01".
inline std::string CoefficientText(bool negative, long long ten_digits, int exponent,
                                   char exponent_letter = 'E') {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c0.%010lld%c%c%02d", negative ? '-' : ' ',
                ten_digits % 10000000000LL, exponent_letter, exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  return buffer;
}

// Element record number `n` (from 1) of a file: distinct, valid texts.
inline ElementFields SampleElement(int n, int year) {
  ElementFields fields;
  fields.t0 = std::to_string(2449718 + 365 * (year - 1995) + n % 300) + ".5";
  for (std::size_t j = 0; j < kCoefficientCount; ++j) {
    long long digits = 1234567890LL + 7919LL * n + 104729LL * static_cast<long long>(j);
    fields.coefficients[j] = CoefficientText(j % 3 == 1, digits, static_cast<int>(j % 7) - 3);
  }
  return fields;
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write fixture " + path.string());
}

// Clears every write permission of `path`: the read-only mark, which on
// Windows is the file's read-only attribute.
inline void MarkReadOnly(const std::filesystem::path& path) {
  std::filesystem::permissions(path,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A complete valid coefficient file: its header then `records` records.
inline std::string SampleCoefficientFile(int planet_number, int year, int records) {
  const Planet& planet = PlanetTable[static_cast<std::size_t>(planet_number - 1)];
  std::string bytes =
      HeaderRecordBytes(SampleHeader(planet_number, planet.satellite_count, year, records));
  for (int n = 1; n <= records; ++n) {
    bytes += ElementRecordBytes(SampleElement(n, year));
  }
  return bytes;
}

// The relative path of a coefficient file, e.g. "lowprec/jupiter.2004".
inline std::string CoefficientPath(PrecisionModel model, int planet_number, int year) {
  return std::string(InputDirectory(model)) + "/" +
         std::string(PlanetTable[static_cast<std::size_t>(planet_number - 1)].base_name) + "." +
         std::to_string(year);
}

// Writes every coefficient file of `model` into `root`/higprec or
// `root`/lowprec, each with `records_per_file` element records.
inline void WriteDataSet(const std::filesystem::path& root, PrecisionModel model,
                         int records_per_file) {
  for (int planet = 1; planet <= 4; ++planet) {
    for (int year = FirstYear(model); year <= kLastYear; ++year) {
      WriteBytes(root / CoefficientPath(model, planet, year),
                 SampleCoefficientFile(planet, year, records_per_file));
    }
  }
}

}  // namespace keldo::testing
