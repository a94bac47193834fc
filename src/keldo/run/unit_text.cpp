#include "keldo/run/unit_text.hpp"

#include <span>

#include "keldo/number/format_real.hpp"
#include "keldo/number/integer_text.hpp"
#include "keldo/run/planet_table.hpp"

namespace keldo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kPoint = '.';
constexpr int kLastPlanet = static_cast<int>(PlanetTable.size());

void AppendLine(std::string& out, std::string_view text) {
  out += text;
  out += kLineEnd;
}

template <typename T, typename Format>
void AppendList(std::string& out, std::span<const T> values, Format format) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out += ',';
    out += format(values[i]);
  }
}

void AppendTexts(std::string& out, std::span<const CoefficientText> texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) out += ',';
    out += TextOf(texts[i]);
  }
}

std::string Real(double value) { return FormatReal(value, kPoint); }

}  // namespace

void AppendIxsatPreamble(std::string& out, PrecisionModel model) {
  AppendLine(out, "unit ixsat;");
  AppendLine(out, "interface");
  AppendLine(out, "Type Tsatix = record");
  AppendLine(out, "          idn : array [1..8] of integer;");
  AppendLine(out, "          freq : array [1..8] of double;");
  AppendLine(out, "          dellt : array [1..8] of double;");
  AppendLine(out, "          djori : double;");
  AppendLine(out, "          ienrf : integer; // nb. elem.");
  AppendLine(out, "          ixa : integer; // debut dans elem.");
  AppendLine(out, "end;");
  AppendLine(out, "const");
  AppendLine(out, "ixelem : array[1..4,1.." + FormatInteger(YearCount(model)) +
                      "] of Tsatix = (");
}

void AppendElsatPreamble(std::string& out, PrecisionModel model) {
  AppendLine(out, "unit elsat;");
  AppendLine(out, "interface");
  AppendLine(out, "type Tsatel = record");
  AppendLine(out, "                 t0  : double;");
  AppendLine(out, "                 cmx : array [1..6] of single;");
  AppendLine(out, "                 cfx : array [1..4] of single;");
  AppendLine(out, "                 cmy : array [1..6] of single;");
  AppendLine(out, "                 cfy : array [1..4] of single;");
  AppendLine(out, "     end;");
  AppendLine(out, "const");
  AppendLine(out, "elem : array[1.." + FormatInteger(ElemBound(model)) + "] of Tsatel = (");
}

void AppendFileCommentLine(std::string& out, std::string_view file_name) {
  out += "// ";
  AppendLine(out, file_name);
}

std::string_view IndexTerminator(int planet_number, std::int32_t year) noexcept {
  if (year != kLastYear) return "),";
  return planet_number == kLastPlanet ? "))" : ")),";
}

std::string_view ElementTerminator(bool file_at_end, int planet_number,
                                   std::int32_t year) noexcept {
  return file_at_end && year == kLastYear && planet_number == kLastPlanet ? "));" : "),";
}

void AppendIndexLine(std::string& out, const IndexRecord& record,
                     std::string_view terminator) {
  const CoefficientHeader& header = record.header;
  out += "(idn : (";
  AppendList<std::int32_t>(out, header.idn, FormatInteger);
  out += "); freq : (";
  AppendList<double>(out, header.freq, Real);
  out += "); dellt : (";
  AppendList<double>(out, header.dellt, Real);
  out += "); ";
  out += " djori : ";
  out += Real(header.djori);
  out += "; ";
  out += " ienrf : ";
  out += FormatInteger(header.ienrf);
  out += "; ";
  out += " ixa : ";
  out += FormatInteger(record.ixa);
  AppendLine(out, terminator);
}

void AppendElementLine(std::string& out, const ElementRecord& record,
                       std::string_view terminator) {
  out += "( t0 : ";
  out += TextOf(record.t0);
  out += " ; cmx : (";
  AppendTexts(out, record.cmx);
  out += "); cfx : (";
  AppendTexts(out, record.cfx);
  out += "); cmy : (";
  AppendTexts(out, record.cmy);
  out += "); cfy : (";
  AppendTexts(out, record.cfy);
  out += ")";
  AppendLine(out, terminator);
}

void AppendIxsatClosing(std::string& out) {
  AppendLine(out, ");");
  AppendLine(out, "implementation");
  AppendLine(out, "end.");
}

void AppendElsatClosing(std::string& out, std::int32_t element_count) {
  AppendLine(out, "// Total elements =" + FormatInteger(element_count));
  AppendLine(out, "implementation");
  AppendLine(out, "end.");
}

}  // namespace keldo
