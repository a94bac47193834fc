// ElementFieldCheck: the vector check of an element record's fields, one
// file's fields in turn. It answers exactly as the stateless quick check
// (quick_number_check.hpp) with the same exponent letters: true only when
// ParseReal(field with its exponent letter made "E", '.') certainly
// accepts the field and its magnitude is below 10^max_power, so that the
// rounding to single (38) or double (308) cannot overflow; and, when true,
// the offset of the field's exponent letter ("E", "e" or, where the letters
// include it, "D"), or npos. A field it vouches for holds no NUL and no "D"
// but that letter. Anything else answers false, and the caller runs the
// full check.
//
// Why a field it vouches for is right: the argument, step by step, each
// with the test that holds it (tests/number/; ElementFieldCheck.* unless
// named otherwise).
//
// Claim. A field answered true is one ParseReal accepts, with its letter
// made "E", at a magnitude below 10^max_power, and the offset returned is
// its exponent letter's; so a unit built from vouched fields is the one the
// full check would let through. The quick check itself is held against
// ParseReal by SurelyPasses.NeverVouchesForATextTheFullCheckRejects, the
// differential test and the element_record_fuzzer; the steps below show
// that this check answers as the quick check.
//
// 1. Classes. Each byte value has one class (digit, space, sign, mark,
//    letter) or none, from real_syntax_detail::ClassCode, the scan's own
//    predicates; the exponent letters are kExponentLetterBytes.
//    Test: ElementFieldTables.AreTheGrammarsClassesOfEveryByte.
// 2. Layout. A field the scan and the judgement vouch for, of at most 19
//    digits, is remembered as its layout: the classes of its bytes, the
//    place before the number taking a space or a sign (either scans alike).
//    A field whose every byte is of its layout's class scans to the same
//    digit counts and offsets, so only its exponent can change the verdict.
//    Tests: AnswersAsTheStatelessCheckForFieldsOfAKnownLayout,
//    RemembersNoLayoutOfMoreThanNineteenDigits,
//    VectorScalarAndFullChecksAgreeAtTheEdges.
// 3. Lanes. Each class set is compared as one byte range and two more
//    bytes (element_field_detail::LaneBytes); a set that does not fit that
//    shape is never kept. The lane operations answer alike on SSE2, NEON
//    and the scalar words. Tests:
//    ElementFieldTables.EachLaneAcceptsExactlyTheBytesOfItsClasses,
//    ByteVector.* (every operation against its definition, every lane).
// 4. The exponent's bound. A layout with I integer digits holds values
//    below 10^(I + exponent), so the field passes when its exponent is at
//    most max_power - I: the key (sign and digits read as one big-endian
//    number, "-" flipped below "+") against a limit. Tests:
//    AnswersAsTheStatelessCheckForFieldsOfAKnownLayout,
//    VectorScalarAndFullChecksAgreeAtTheEdges.
// 5. Finding the layout. LayoutKey hashes where a field's digits and
//    point lie, which every field of a layout shares; the layout the key
//    finds is then compared whole (step 3), so a wrong or stale find costs
//    a scan, never an answer. Tests: RunsMixingLayoutsAnswerAsTheFullCheck,
//    AnswersAsTheStatelessCheckPastTheLayoutsAFileKeeps.
// 6. The run pattern. Twenty fields of one layout are compared as one
//    340-byte text, the layout's lanes repeated (RunPattern), sixteen
//    bytes a step across field borders. Its fast lanes take one range and
//    one byte each, a subset of the full lanes (no "+" before the number);
//    where they reject, the full lanes and each field's key decide.
//    Tests: RunAnswersFieldByFieldOnVectorAndScalarLanes,
//    ARunPatternEndsWithTheLayoutItWasMadeOf,
//    ElementFieldTables.EachFastLaneAcceptsItsClassesBytesLessAPlusBeforeTheNumber.
// 7. The narrowed exponent. In the fast lanes the exponent's first digit
//    is held to first_digit_most, where that alone keeps every exponent of
//    the layout's length within the bound (two digits against 38: "0" to
//    "2"); then the fast lanes decide with no key. Where the first digit
//    cannot decide alone (three digits against 38), they never decide
//    alone. Test: RunOfEachLayoutRealFilesUseAnswersAsTheFullCheck ("E+41"
//    and "E+039" in runs of those layouts).
// 8. t0's bound. t0 is checked against 10^308 with "E" only, loaded with
//    the bytes after it, whose lanes take any byte. Test:
//    AFieldInsideARecordIsJudgedOnItsOwnBytes.
// 9. The letter change. A vouched field's exponent letter is made "E" by
//    setting its bit 0, LetterMadeE for every letter byte (a static_assert
//    in element_field_check_impl.hpp); a field without a letter is not
//    touched. Test: RunOfEachLayoutRealFilesUseAnswersAsTheFullCheck (its
//    "no letter" layouts, and a guard byte on each side of the run).
// 10. No MMX. The scalar lanes are plain 64-bit words; the built programs
//    hold no MMX instruction. Test: built_programs_hold_no_mmx_instructions.
//
// One field through every step, " 0.1234567890D+05" against 38 (class
// bits: digit 1, space 2, sign 4, mark 8, letter 16):
//
//   byte     ' '  '0'  '.'  '1'..'0'  'D'  '+'  '0'  '5'
//   offset    0    1    2    3..12     13   14   15   16
//   class     2    1    8    1         16   4    1    1
//   layout    6    1    8    1         16   4    1    1     (before the number: space or sign)
//   full     ' '  0-9  '.'  0-9       D-E  '+'  0-9  0-9   (range)
//            +,-                      e    -               (more bytes)
//   fast     ' '  0-9  '.'  0-9       D-E  '+'  0-2  0-9   (narrowed at 15)
//            -                        e    -    0
//
//   digits mask 0x9FFA (bits 1, 3..12, 15), point mask 0x0004: key 0xDD.
//   I = 1, so the bound is exponent <= 37: first_digit_most "2", and the
//   key of bytes 13..16 ("D+05", 0x442B3035) masked to 0x2B3035, flipped to
//   0x2D3035, is at most the limit 0x2D3337 ("-37" as flipped "+37").
//   In a run of twenty such fields every byte lies in its fast lane; the
//   fast lanes decide (step 7), and byte 13 of each field, 0x44 "D", is
//   set to 0x45 "E" (step 9). "D+41" fails the narrowed lane (4 > 2) and
//   then the key (0x2D3431 > 0x2D3337): the full check runs.
//
// The definitions are in element_field_check_impl.hpp, which only the
// files that run the check include: this header carries no vector type, so
// the class's size and members are the same whatever the compiler's
// target flags.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "keldo/number/real_syntax.hpp"

namespace keldo {

class ElementFieldCheck {
 public:
  explicit ElementFieldCheck(ExponentLetters letters = ExponentLetters::kEOrD) noexcept;

  // The check of one field of N bytes, 9 <= N <= 32, on the target's own
  // vector operations.
  template <std::size_t N>
  bool SurelyPasses(const std::array<char, N>& field, int max_power, std::size_t& letter) noexcept;

  // The same on the operations `Bytes` (byte_vector.hpp); every choice
  // gives the same answers.
  template <typename Bytes, std::size_t N>
  bool SurelyPassesUsing(const std::array<char, N>& field, int max_power,
                         std::size_t& letter) noexcept;

  // The same for the N bytes at `field`, where at least sixteen bytes from
  // `field` on may be read (a field inside a record): a field shorter than
  // sixteen bytes is then loaded as one vector straight from there, not
  // copied into a padded one first, whose load would wait for the copy's
  // stores. The bytes past the field are read, never judged.
  template <std::size_t N>
  bool SurelyPassesWithin(const char* field, int max_power, std::size_t& letter) noexcept;
  template <typename Bytes, std::size_t N>
  bool SurelyPassesWithinUsing(const char* field, int max_power, std::size_t& letter) noexcept;

  // The check of Count fields of N bytes back to back at `fields`
  // (16 <= N <= 32, Count * N <= 352), as SurelyPasses of each in turn:
  // bit j of the result is set when field j surely passes, and then its
  // exponent letter, where it is "D", is made "E". Where every field is of
  // one layout it has met, the fields are compared sixteen bytes at a time
  // across their borders, as one text of that layout repeated.
  template <std::size_t N, std::size_t Count>
  std::uint32_t CheckRunMakingLettersE(char* fields, int max_power) noexcept;
  template <typename Bytes, std::size_t N, std::size_t Count>
  std::uint32_t CheckRunMakingLettersEUsing(char* fields, int max_power) noexcept;

 private:
  static constexpr std::size_t kLanes = 16;
  static constexpr std::size_t kMaxTail = 16;
  static constexpr std::size_t kMaxRunBytes = 352;
  static constexpr int kUnused = std::numeric_limits<int>::min();

  // The bytes a lane accepts: one range and two more bytes (each in the
  // range again where there are fewer), as the comparison takes them.
  struct Lanes {
    alignas(16) std::array<std::uint8_t, kLanes> low{};
    alignas(16) std::array<std::uint8_t, kLanes> high{};
    alignas(16) std::array<std::uint8_t, kLanes> one{};
    alignas(16) std::array<std::uint8_t, kLanes> two{};
  };

  struct Layout {
    // Bytes 0 to 15; lanes past a field of fewer than 16 bytes accept any.
    Lanes lanes;
    // The classes each byte accepts (class bits); bytes 16 on are
    // compared by these.
    std::array<std::uint8_t, kLanes + kMaxTail> accepted{};
    // The bound it was made for (an unused layout's is no bound a caller
    // gives), and its verdict on a field's exponent: the key, the four
    // bytes from `key_from` on read as one big-endian number, shifted
    // right by `key_shift`, masked to the exponent's sign and digits and
    // XORed with `key_flip`, must not exceed `limit`. The flip orders a
    // "-" (0x2D) below a "+" (0x2B), so every negative exponent passes.
    int max_power = kUnused;
    std::uint8_t key_from = 0;
    std::uint8_t key_shift = 0;
    std::uint32_t key_mask = 0;
    std::uint32_t key_flip = 0;
    std::uint32_t limit = 0;
    // Where the key can fail, whether the exponent's first digit (at
    // `first_digit_at`) at most `first_digit_most` already keeps it within
    // the bound; 0xFF where the key never fails, 0 where the first digit
    // cannot decide alone.
    std::uint8_t first_digit_at = 0;
    std::uint8_t first_digit_most = 0xFF;
    std::size_t letter = static_cast<std::size_t>(-1);
    std::uint8_t key = 0;  // its LayoutKey
  };

  // A layout repeated over a run of fields, lane by lane: the bytes each
  // byte of the run accepts, by its offset in the run, so that the lanes
  // of the sixteen bytes from offset k on are [k, k + 16) of each array
  // (k = 16v, and the last sixteen bytes, overlapping the ones before).
  struct RunPattern {
    // The fast lanes, where each byte is compared with one range and one
    // more byte: a byte lies outside the range where, plus `bias`, it is
    // above `limit` as a signed byte. They are the narrowed lanes (each
    // exponent's first digit held to at most the layout's
    // first_digit_most) where those decide the bound, and take neither
    // "+" before the number, where numbers are written with a space or a
    // minus: what they accept is a subset of what the full lanes do.
    alignas(16) std::array<std::uint8_t, kMaxRunBytes> bias;
    alignas(16) std::array<std::uint8_t, kMaxRunBytes> limit;
    alignas(16) std::array<std::uint8_t, kMaxRunBytes> one;
    // The full lanes: every byte the layout takes, as one range and two
    // more bytes (Lanes). No array is read before MakeRunPattern writes it,
    // so none is cleared at the start of each file.
    alignas(16) std::array<std::uint8_t, kMaxRunBytes> low;
    alignas(16) std::array<std::uint8_t, kMaxRunBytes> high;
    alignas(16) std::array<std::uint8_t, kMaxRunBytes> full_one;
    alignas(16) std::array<std::uint8_t, kMaxRunBytes> two;
    // Whether a run the fast lanes accept is within the bound whatever its
    // exponents; else each field's key decides.
    bool fast_decides = false;
    std::size_t width = 0;  // 0: none
    std::size_t count = 0;
    std::size_t layout = 0;  // its layout in layouts_
  };

  // Whether the lane accepting `classes` can take them (SetLane), and
  // sets it.
  bool SetLane(Lanes& lanes, std::size_t lane, std::uint8_t classes) const noexcept;
  // 0xFF where the byte of `text` is in [low, high], `one` or `two`.
  template <typename Bytes>
  static Bytes Accepted(const Bytes& text, const Bytes& low, const Bytes& high, const Bytes& one,
                        const Bytes& two) noexcept;
  // Whether the run of `size` bytes at `fields` is accepted by the fast
  // (FastRunAccepts) or the full lanes of run_.
  template <typename Bytes, std::size_t size>
  bool FastRunAccepts(const char* fields) const noexcept;
  template <typename Bytes, std::size_t size>
  bool FullRunAccepts(const char* fields) const noexcept;

  // The sixteen bytes from `field` on, as Bytes; kWhole: they may be read.
  template <typename Bytes, std::size_t N, bool kWhole>
  static Bytes LoadField(const char* field) noexcept;
  // The key of a field loaded as `v`: the places of its digits and of its
  // decimal point among its first sixteen bytes, hashed to one of kKeys.
  // Every field of a layout has them in the same places, so its key finds
  // the layout (layout_of_); a file's layouts mostly get keys of their own.
  template <typename Bytes, std::size_t N>
  static std::size_t LayoutKey(const Bytes& v) noexcept;
  // Whether the field at `field`, loaded as `v`, is of `layout`.
  template <typename Bytes, std::size_t N>
  static bool Matches(const Layout& layout, const Bytes& v, const char* field,
                      const std::uint8_t* classes) noexcept;
  static bool ExponentFits(const Layout& layout, const char* field) noexcept;
  template <typename Bytes, std::size_t N, bool kWhole = false>
  bool SurelyPassesAt(const char* bytes, int max_power, std::size_t& letter,
                      std::size_t& layout_index) noexcept;
  template <std::size_t N>
  void Remember(const char* field, const RealSyntax& syntax, int max_power,
                std::size_t key) noexcept;
  void MakeRunPattern(std::size_t layout, std::size_t width, std::size_t count) noexcept;

  // The layouts learnt, the oldest replaced first (next_), and by each key
  // the layout it finds: kLayouts, an unused layout that matches nothing, where
  // none. A file learns at most kMostLearnt layouts; past that its new
  // layouts are scanned only, so that a file of ever new layouts costs no
  // more than the scan of each.
  static constexpr std::size_t kLayouts = 32;
  static constexpr std::size_t kKeys = 256;
  static constexpr std::size_t kMostLearnt = 64;
  std::array<Layout, kLayouts + 1> layouts_{};
  std::array<std::uint8_t, kKeys> layout_of_;
  std::size_t next_ = 0;
  std::size_t learnt_ = 0;
  RunPattern run_;
  ExponentLetters letters_;
  // The class of each byte value for these letters (ClassCode).
  const std::uint8_t* classes_;
};

}  // namespace keldo
