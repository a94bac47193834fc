// Fuzz target: a whole ConversionRun (Low) with one coefficient file fuzzed.
//
// Input: byte 0 chooses the fuzzed file, the first year of one planet
// (byte 0 mod 4) or, with its top bit, uranus 2020, the run's last file;
// the rest is that file's bytes. Every other file is a valid one-record
// file, and earlier units are in place. All files live in memory.
// Properties:
// - the run succeeds or fails with one of the core's failures, nothing
//   else; a failed run leaves every file exactly as it was;
// - after a successful run, both units are 8-bit text of printable bytes in
//   CR LF lines; the fuzzed file's element lines are its records' own texts
//   in their frame, one per record; its index line's ixa counts the element
//   records before it; the total counts every element line.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "element_model.hpp"
#include "fuzz_property.hpp"
#include "keldo/errors.hpp"
#include "keldo/run/conversion_run.hpp"
#include "keldo/run/planet_table.hpp"
#include "support/coefficient_fixtures.hpp"
#include "support/memory_file_system.hpp"

namespace {

using keldo::PrecisionModel;
using keldo::fuzz::Check;
using keldo::testing::MemoryFileSystem;

constexpr PrecisionModel kModel = PrecisionModel::Low;
constexpr int kFiles = static_cast<int>(keldo::PlanetTable.size()) * keldo::YearCount(kModel);

// A valid file of one element record whose header ends in an ignored
// word of "#"s rather than blanks: trimming a header from its end then
// stops at once, which keeps the 95 files around the fuzzed one cheap.
std::string QuickValidFile(int planet, int year) {
  const int k = keldo::PlanetTable[static_cast<std::size_t>(planet - 1)].satellite_count;
  std::vector<std::string> words = keldo::testing::SampleHeader(planet, k, year, 1).Words();
  std::size_t length = 0;
  for (const std::string& word : words) length += word.size() + 1;
  words.emplace_back(keldo::RecordSize - 1 - length, '#');
  return keldo::testing::HeaderRecordBytes(words, '#') +
         keldo::testing::ElementRecordBytes(keldo::testing::SampleElement(1, year));
}

const MemoryFileSystem& ValidSet() {
  static const MemoryFileSystem disk = [] {
    MemoryFileSystem made;
    for (int planet = 1; planet <= 4; ++planet) {
      for (int year = keldo::FirstYear(kModel); year <= keldo::kLastYear; ++year) {
        made.PutFile(keldo::testing::CoefficientPath(kModel, planet, year),
                     QuickValidFile(planet, year));
      }
    }
    made.PutFile("ixsat.pas", "unit ixsat; { earlier }\r\n");
    made.PutFile("elsat.pas", "unit elsat; { earlier }\r\n");
    return made;
  }();
  return disk;
}

std::map<std::string, std::string> Snapshot(const MemoryFileSystem& disk) {
  std::map<std::string, std::string> files;
  for (const std::string& path : disk.FilePaths()) files[path] = *disk.FileBytes(path);
  return files;
}

std::vector<std::string> Lines(const std::string& unit, const std::string& name) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < unit.size()) {
    const std::size_t end = unit.find("\r\n", start);
    Check(end != std::string::npos, "every line of a unit ends in CR LF", name);
    lines.push_back(unit.substr(start, end - start));
    for (const char c : lines.back()) {
      const auto byte = static_cast<unsigned char>(c);
      Check(byte >= 0x20 && byte < 0x7F, "a unit holds printable bytes only", lines.back());
    }
    start = end + 2;
  }
  return lines;
}

std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  keldo::fuzz::PropertyFailed("a unit holds the file's comment line", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool last_file = (data[0] & 0x80U) != 0;
  const int planet = last_file ? 4 : 1 + data[0] % 4;
  const int year = last_file ? keldo::kLastYear : keldo::FirstYear(kModel);
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string path = keldo::testing::CoefficientPath(kModel, planet, year);
  const std::string file_name = path.substr(path.find('/') + 1);
  // The files read before the fuzzed one, one element record each.
  const int files_before =
      (planet - 1) * keldo::YearCount(kModel) + (year - keldo::FirstYear(kModel));

  MemoryFileSystem disk = ValidSet();
  disk.PutFile(path, bytes);
  try {
    keldo::ConversionRun(kModel, keldo::StatusOperations{}, disk);
  } catch (const keldo::Exception&) {
    static const auto valid_files = Snapshot(ValidSet());
    auto before = valid_files;
    before[path] = bytes;
    Check(Snapshot(disk) == before, "a failed run leaves every file as it was", file_name);
    return 0;
  }

  const std::vector<std::string> ixsat = Lines(*disk.FileBytes("ixsat.pas"), "ixsat.pas");
  const std::vector<std::string> elsat = Lines(*disk.FileBytes("elsat.pas"), "elsat.pas");
  const std::size_t records = bytes.size() / keldo::RecordSize - 1;
  Check(bytes.size() % keldo::RecordSize == 0 && records >= 1,
        "a run reads only files of whole records, one element record at least", file_name);

  const std::size_t comment = IndexOf(elsat, "// " + file_name);
  for (std::size_t r = 0; r < records; ++r) {
    const std::string record = bytes.substr((r + 1) * keldo::RecordSize, keldo::RecordSize);
    const bool run_end = last_file && r + 1 == records;
    Check(elsat.at(comment + 1 + r) + "\r\n" ==
              keldo::fuzz::ModelLine(keldo::fuzz::ModelElement(record), run_end ? "));" : "),"),
          "an element line is its record's texts in their frame", record);
  }
  const std::string& index_line = ixsat.at(IndexOf(ixsat, "// " + file_name) + 1);
  Check(index_line.find("  ixa : " + std::to_string(files_before) + ")") != std::string::npos,
        "ixa counts the element records before the file", index_line);
  const std::size_t total = static_cast<std::size_t>(kFiles - 1) + records;
  Check(elsat.at(elsat.size() - 3) == "// Total elements =" + std::to_string(total),
        "the total counts every element line", elsat.at(elsat.size() - 3));
  return 0;
}
