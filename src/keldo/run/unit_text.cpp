/*
 * Builds the Pascal source text of two units: one declares the index array `ixelem`, the other the
 * array `elem` that the index points into. Most functions append whole CR LF lines to a caller's
 * string, growing it as they go. Element lines take another path: their length is computed first,
 * then fixed-width pieces are copied straight into room of exactly that size. The computed length
 * and the copying code must therefore change together. Brackets opened by a preamble or a planet
 * opening are closed by later terminators and closing lines, so the output is valid Pascal only if
 * the pieces come in that order.
 */
#include "keldo/run/unit_text.hpp"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <span>

#include "keldo/number/format_real.hpp"
#include "keldo/number/integer_text.hpp"
#include "keldo/run/planet_table.hpp"

namespace keldo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kPoint = '.';
using unit_text_detail::InRun;
using unit_text_detail::kLastPlanet;

void AppendLine(std::string& out, std::string_view text) {
  out += text;
  out += kLineEnd;
}

// The comma goes ahead of each value but the first, so no comma trails and an empty span adds
// nothing. Callers name T explicitly, because it cannot be deduced through a conversion to span.
template <typename T, typename Format>
void AppendList(std::string& out, std::span<const T> values, Format format) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out += ',';
    out += format(values[i]);
  }
}

// The element line's pieces, put at `p` by fixed-size copies; each returns
// the end of what it put. Compiled into ElementLine::Fill whole, so that
// every copy there has a fixed offset.
#if defined(__GNUC__)
#define KELDO_PUT_INLINE inline __attribute__((always_inline))
#else
#define KELDO_PUT_INLINE inline
#endif

// N counts the literal's closing NUL, which must not reach the unit: "( t0 : " has N = 8 and puts
// 7 bytes.
template <std::size_t N>
KELDO_PUT_INLINE char* Put(char* p, const char (&piece)[N]) noexcept {
  std::memcpy(p, piece, N - 1);
  return p + (N - 1);
}

template <std::size_t N>
KELDO_PUT_INLINE char* PutText(char* p, const std::array<char, N>& text) noexcept {
  std::memcpy(p, text.data(), N);
  return p + N;
}

// A text and the "," after it: its first 16 bytes in one store, its last
// byte and the "," together in a second, one store fewer for each of the
// line's 16 commas.
KELDO_PUT_INLINE char* PutTextAndComma(char* p, const CoefficientText& text) noexcept {
  static_assert(kCoefficientWidth == 17);
  std::memcpy(p, text.data(), 16);
  const auto last = static_cast<std::uint16_t>(static_cast<unsigned char>(text[16]));
  constexpr auto comma = static_cast<std::uint16_t>(',');
  // The byte order decides which half lands first in memory. For a last byte '5' (0x35) the value
  // is 0x2C35 on little endian and 0x352C on big endian; both store "5,".
  const auto last_and_comma = static_cast<std::uint16_t>(
      std::endian::native == std::endian::little ? last | comma << 8 : last << 8 | comma);
  std::memcpy(p + 16, &last_and_comma, 2);
  return p + 18;
}

// The texts of one group, separated by ",".
template <std::size_t N>
KELDO_PUT_INLINE char* PutTexts(char* p, const std::array<CoefficientText, N>& texts) noexcept {
#pragma GCC unroll 8
  // Stops one short, so the last text gets no comma: six texts make five commas.
  for (std::size_t i = 0; i + 1 < N; ++i) p = PutTextAndComma(p, texts[i]);
  return PutText(p, texts[N - 1]);
}

#undef KELDO_PUT_INLINE

// Bytes of an element line without its terminator: 7 + 10 + 3 * 10 + 1 of literals, 20 * 17 = 340
// of coefficients, 16 commas and 2 for the line end, 406 in all, plus kT0Width. Any change to a
// literal in Fill must be made here too.
constexpr std::size_t kElementLineFrame =
    sizeof "( t0 : " - 1 + kT0Width + sizeof " ; cmx : (" - 1 + sizeof "); cfx : (" - 1 +
    sizeof "); cmy : (" - 1 + sizeof "); cfy : (" - 1 + sizeof ")" - 1 + 20 * kCoefficientWidth +
    (5 + 3 + 5 + 3) + kLineEnd.size();

std::string Real(double value) { return FormatReal(value, kPoint); }

}  // namespace

// The two-dimensional bound makes Pascal expect one bracketed list per planet inside the outer
// one, which is why planets have their own "(" line.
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
  AppendLine(out, "ixelem : array[1..4,1.." + FormatInteger(YearCount(model)) + "] of Tsatix = (");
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

void AppendPlanetOpening(std::string& out) { AppendLine(out, "("); }

void AppendFileCommentLine(std::string& out, std::string_view file_name) {
  out += "// ";
  AppendLine(out, file_name);
}

// A record's own bracket is closed in all three cases; the last year also closes the planet's. The
// array's bracket stays open even after "))", for AppendIxsatClosing to close.
std::string_view IndexTerminator(int planet_number, std::int32_t year) noexcept {
  assert(InRun(planet_number, year));
  if (year != kLastYear) return "),";
  return planet_number == kLastPlanet ? "))" : ")),";
}

// Pascal wants the fields of a record constant in declared order, so this order must follow Tsatix
// in the preamble.
void AppendIndexLine(std::string& out, const IndexRecord& record, std::string_view terminator) {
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

void AppendElementLine(std::string& out, const ElementRecord& record, std::string_view terminator) {
  const ElementLine line(record, terminator);
  const std::size_t start = out.size();
  out.resize(start + line.Size());
  // The span is taken after the resize, which may have moved the string's storage.
  line.Fill(std::span<char>(out).subspan(start));
}

std::size_t ElementLine::Size() const noexcept { return kElementLineFrame + terminator_.size(); }

void ElementLine::Fill(std::span<char> room) const {
  // The copies below check no bounds, so a wrong size would write past the room or leave bytes
  // unset.
  assert(room.size() == Size());
  // The record and terminator read once into locals: the stores into
  // `room` could otherwise alias this filler and make each group reload.
  const ElementRecord& record = record_;
  const std::string_view terminator = terminator_;
  char* p = room.data();
  p = Put(p, "( t0 : ");
  p = PutText(p, record.t0);
  p = Put(p, " ; cmx : (");
  p = PutTexts(p, record.cmx);
  p = Put(p, "); cfx : (");
  p = PutTexts(p, record.cfx);
  p = Put(p, "); cmy : (");
  p = PutTexts(p, record.cmy);
  p = Put(p, "); cfy : (");
  p = PutTexts(p, record.cfy);
  p = Put(p, ")");
  // The terminators in use are two or three bytes: their first two, then
  // their last two (the same two where there are only two).
  const std::size_t terminator_size = terminator.size();
  if (terminator_size >= 2 && terminator_size <= 3) {
    std::memcpy(p, terminator.data(), 2);
    // For "));" the first copy puts "))" at 0 and this one puts ");" at 1, overlapping by a byte;
    // for ")," both write the same place.
    std::memcpy(p + terminator_size - 2, terminator.data() + terminator_size - 2, 2);
  } else {
    std::memcpy(p, terminator.data(), terminator_size);
  }
  p += terminator_size;
  Put(p, "\r\n");
}

void AppendIxsatClosing(std::string& out) {
  AppendLine(out, ");");
  AppendLine(out, "implementation");
  AppendLine(out, "end.");
}

// Unlike ixsat, no ");" is needed here: the "));" of the last element line has already closed the
// array. The count is just a Pascal comment and does not alter the bound declared in the preamble.
void AppendElsatClosing(std::string& out, std::int32_t element_count) {
  AppendLine(out, "// Total elements =" + FormatInteger(element_count));
  AppendLine(out, "implementation");
  AppendLine(out, "end.");
}

}  // namespace keldo
