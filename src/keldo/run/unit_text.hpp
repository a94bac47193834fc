// The text of the generated units "ixsat.pas" and "elsat.pas": preambles,
// the opening of each planet, file comment lines, index lines, element
// lines, terminators and closing lines. Every byte of unit syntax lives
// here; a run hands over values and where it stands, never text.
//
// UnitWriter writes both units piece by piece in the order of a run. The
// Append functions under it each add whole lines, each ending in CR LF, to
// `out`, so a caller can reuse one buffer for line after line.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "keldo/coefficients/coefficient_header.hpp"
#include "keldo/coefficients/element_record.hpp"
#include "keldo/io/file_system.hpp"
#include "keldo/run/planet_table.hpp"
#include "keldo/run/precision_model.hpp"

namespace keldo {

// One record of `ixelem`, laid out like Tsatix: the header's values and
// where the file's records begin in `elem`.
struct IndexRecord {
  CoefficientHeader header;
  std::int32_t ixa = 0;
};

void AppendIxsatPreamble(std::string& out, PrecisionModel model);
void AppendElsatPreamble(std::string& out, PrecisionModel model);

// "(": the line ahead of a planet's first index line in ixsat.
void AppendPlanetOpening(std::string& out);

// "// mars.1997": the comment line ahead of a file's lines in both units.
void AppendFileCommentLine(std::string& out, std::string_view file_name);

// ")," inside a planet, ")),"/"))" at 2020 closing the planet (and, for
// the last planet, the array).
std::string_view IndexTerminator(int planet_number, std::int32_t year) noexcept;
namespace unit_text_detail {
inline constexpr int kLastPlanet = static_cast<int>(PlanetTable.size());
// Where a line stands: a planet of the table, a year no later than the last.
// Read only by the asserts, which builds with NDEBUG leave out.
[[maybe_unused]] constexpr bool InRun(int planet_number, std::int32_t year) noexcept {
  return planet_number >= 1 && planet_number <= kLastPlanet && year <= kLastYear;
}
}  // namespace unit_text_detail

// "));" only for the very last record of the run, else "),". Inline: a
// run picks one for every element line.
inline std::string_view ElementTerminator(bool file_at_end, int planet_number,
                                          std::int32_t year) noexcept {
  assert(unit_text_detail::InRun(planet_number, year));
  return file_at_end && year == kLastYear && planet_number == unit_text_detail::kLastPlanet ? "));"
                                                                                            : "),";
}

void AppendIndexLine(std::string& out, const IndexRecord& record, std::string_view terminator);
void AppendElementLine(std::string& out, const ElementRecord& record, std::string_view terminator);

// The element line as a filler for OutputFile::WriteFilled, written in
// place into the unit's buffer: the same bytes as AppendElementLine.
class ElementLine final : public OutputFile::Filler {
 public:
  ElementLine(const ElementRecord& record, std::string_view terminator) noexcept
      : record_(record), terminator_(terminator) {}

  // Its length, line end included.
  std::size_t Size() const noexcept;
  // Writes the line into `room`, of exactly Size() bytes.
  void Fill(std::span<char> room) const override;

 private:
  const ElementRecord& record_;
  std::string_view terminator_;
};

void AppendIxsatClosing(std::string& out);
void AppendElsatClosing(std::string& out, std::int32_t element_count);

// Writes the text of both units in the order of a run into `ixsat` and
// `elsat`, each anything with Write(std::string_view) and
// WriteFilled(std::size_t, const OutputFile::Filler&): units being replaced
// (PendingUnit) or compared (UnitComparison). A planet is given by its
// number in the planet table (1 to 4). The writer picks every terminator
// from where the line stands; each call writes whole lines, and a failure
// of a unit leaves as that unit raises it.
template <typename Unit>
class UnitWriter {
 public:
  UnitWriter(Unit& ixsat, Unit& elsat) : ixsat_(ixsat), elsat_(elsat) {}

  // The preamble of ixsat, then that of elsat.
  void WritePreambles(PrecisionModel model) {
    assert(stage_ == Stage::kStart);
    stage_ = Stage::kPlanets;
    line_.clear();
    AppendIxsatPreamble(line_, model);
    ixsat_.Write(line_);
    line_.clear();
    AppendElsatPreamble(line_, model);
    elsat_.Write(line_);
  }

  // The "(" line of a planet, ahead of its first file.
  void WritePlanetOpening() {
    assert(stage_ == Stage::kPlanets || stage_ == Stage::kElements);
    stage_ = Stage::kPlanets;
    line_.clear();
    AppendPlanetOpening(line_);
    ixsat_.Write(line_);
  }

  // A file's lines ahead of its element lines: its comment line and index
  // line to ixsat, then the same comment line to elsat.
  void WriteFileLines(std::string_view file_name, const IndexRecord& index, int planet_number,
                      std::int32_t year) {
    assert(stage_ == Stage::kPlanets || stage_ == Stage::kElements);
    stage_ = Stage::kFile;
    line_.clear();
    AppendFileCommentLine(line_, file_name);
    const std::size_t comment_length = line_.size();
    AppendIndexLine(line_, index, IndexTerminator(planet_number, year));
    ixsat_.Write(line_);
    elsat_.Write(std::string_view(line_).substr(0, comment_length));
  }

  // One element line to elsat, straight from the record into the unit's
  // buffer; `file_at_end` tells whether the record was its file's last.
  void WriteElementLine(const ElementRecord& record, bool file_at_end, int planet_number,
                        std::int32_t year) {
    assert(stage_ == Stage::kFile || stage_ == Stage::kElements);
    stage_ = Stage::kElements;
    const ElementLine line(record, ElementTerminator(file_at_end, planet_number, year));
    elsat_.WriteFilled(line.Size(), line);
  }

  // The closing lines of ixsat, then those of elsat, which count
  // `element_count` element lines.
  void WriteClosings(std::int32_t element_count) {
    assert(stage_ == Stage::kElements);
    stage_ = Stage::kClosed;
    line_.clear();
    AppendIxsatClosing(line_);
    ixsat_.Write(line_);
    line_.clear();
    AppendElsatClosing(line_, element_count);
    elsat_.Write(line_);
  }

 private:
  // Where the writing stands, for the assertions that the calls come in the
  // order of a run: every file's lines before its element lines, one
  // element line at least before the next file or the closings.
  enum class Stage { kStart, kPlanets, kFile, kElements, kClosed };

  Unit& ixsat_;
  Unit& elsat_;
  std::string line_;  // one buffer, reused for every line
  Stage stage_ = Stage::kStart;
};

}  // namespace keldo
