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
// How: a field the grammar's own scan (ScanRealSyntax) and judgement vouch
// for leaves its *layout*: the class of each byte (digit, space, sign,
// decimal mark, exponent letter; real_syntax_detail::ClassCode), where a
// sign may stand in place of the space before the number, its exponent's
// offsets and its count of integer digits. A later field whose bytes are of
// those classes, lane by lane, scans alike, so its verdict follows from its
// exponent alone, and it is compared sixteen bytes at a time
// (element_field_check_impl.hpp). The last 32 layouts learnt are kept,
// each found by the places of its digits and point; most files write
// one.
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
