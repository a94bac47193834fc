// The text of the generated units "ixsat.pas" and "elsat.pas": preambles,
// index lines, element lines, terminators and closing lines.
//
// Every Append function adds whole lines, each ending in CR LF, to `out`,
// so a caller can reuse one buffer for line after line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "keldo/coefficients/coefficient_header.hpp"
#include "keldo/coefficients/element_record.hpp"
#include "keldo/io/file_system.hpp"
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

// "// mars.1997": the comment line ahead of a file's lines in both units.
void AppendFileCommentLine(std::string& out, std::string_view file_name);

// ")," inside a planet, ")),"/"))" at 2020 closing the planet (and, for
// the last planet, the array).
std::string_view IndexTerminator(int planet_number, std::int32_t year) noexcept;
// "));" only for the very last record of the run, else "),".
std::string_view ElementTerminator(bool file_at_end, int planet_number,
                                   std::int32_t year) noexcept;

void AppendIndexLine(std::string& out, const IndexRecord& record,
                     std::string_view terminator);
void AppendElementLine(std::string& out, const ElementRecord& record,
                       std::string_view terminator);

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

}  // namespace keldo
