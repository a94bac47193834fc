// CoefficientFile and its reader: one coefficient file of fixed 370-byte
// records, a header record then one or more element records.
//
// Calling order: OpenCoefficientFile; ReadCoefficientHeader once; then
// ReadElementRecord until CoefficientFileAtEnd answers true;
// CloseCoefficientFile. Every number text met is checked: header words by
// converting them; an element field either by the vector check
// (number/element_field_check.hpp), which vouches for a field only when
// ParseReal accepts it (its exponent "D" made "E") and its value fits a
// single (t0: a double), or else by converting it, which gives the exact
// failure. Either way the same fields pass and fail alike.
//
// Failures are keldo::Exception kinds with the messages the user knows; each
// carries as its location the path and, where one is known, the record and
// field, e.g. "lowprec/saturne.2004: record 17, cmy[3]" or
// "lowprec/mars.1997: header, freq[2]". A file that ends inside a record,
// or holds no element record, fails with "Read beyond end of file" rather
// than decoding bytes that are not there; one cut short while it is read
// fails as CoefficientFileAtEnd says.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "keldo/coefficients/coefficient_header.hpp"
#include "keldo/coefficients/element_record.hpp"
#include "keldo/errors.hpp"
#include "keldo/io/file_system.hpp"
#include "keldo/number/element_field_check.hpp"

namespace keldo {

inline constexpr std::size_t RecordSize = 370;

// The failure of a file cut short while it was read, after its path.
inline constexpr const char* kFileChangedWhileRead = "the file changed while it was read";

// The bytes of one record as read. An element record's texts (bytes 20 to
// 368) lie there in the layout of ElementRecord, so the reader checks them
// in place and hands them on without copying them: in the input's own
// buffer where the record lies wholly there (InputFile::ReadInPlace), else
// in a RecordArea of the file's.
struct RecordArea {
  std::array<char, 20> lead{};
  ElementRecord element{};
  char last = 0;
};
static_assert(sizeof(RecordArea) == RecordSize && offsetof(RecordArea, element) == 20);

// How ReadElementRecord checks the fields: kQuick lets the vector check
// (number/element_field_check.hpp) vouch for a field and runs the full
// parse only where it cannot; kFull parses every field. Both hand on the
// same texts and fail alike; kFull is there to show that.
enum class ElementCheck { kQuick, kFull };

class CoefficientFile {
 public:
  CoefficientFile(std::unique_ptr<InputFile> input, std::string path);

  const std::string& Path() const noexcept { return path_; }
  // Element records read so far; the number of the one being read, from 1.
  int ElementRecordsRead() const noexcept { return element_records_read_; }

 private:
  friend CoefficientHeader ReadCoefficientHeader(CoefficientFile&, int,
                                                 const std::function<void(const Exception&)>*);
  friend const ElementRecord& ReadElementRecord(CoefficientFile&, ElementCheck,
                                                const std::function<void(const Exception&)>*);
  friend bool CoefficientFileAtEnd(CoefficientFile&);
  friend void CloseCoefficientFile(CoefficientFile&);

  // CoefficientFileAtEnd once the position has reached the size last
  // seen: asks the size again.
  bool AtEndAsked();

  // Reads the next whole record into record_.
  void ReadRecord();
  // Reads the next whole record, in place where the input has it
  // buffered (see RecordArea), and gives its element texts.
  ElementRecord& ReadElementTexts();
  [[noreturn]] void FailChanged() const;
  std::string_view RecordText() const noexcept;

  std::unique_ptr<InputFile> input_;
  std::string path_;
  RecordArea record_{};
  int element_records_read_ = 0;
  // The bytes read so far: the input's position, kept here so that the
  // end test after each record needs no call into the input.
  std::uint64_t position_ = 0;
  // The size the system gave at the last query; see CoefficientFileAtEnd.
  std::uint64_t known_size_;
  // The vector checks of the element fields and of t0, with the layouts
  // they have met.
  ElementFieldCheck field_check_{ExponentLetters::kEOrD};
  ElementFieldCheck t0_check_{ExponentLetters::kE};
};

// Opens the existing file at `path` (relative to the root of `files`) for
// reading only, positioned at byte 0.
CoefficientFile OpenCoefficientFile(FileSystem& files, const std::string& path);

// Where a reader hands the failure of each bad field, with its location
// set, when it is to go on with the next field instead of stopping.
using FieldProblems = std::function<void(const Exception&)>;

// Reads the first record as a header with `satellite_count` (K, 1 to 8)
// satellites; any other K is a fault of the caller (std::invalid_argument).
// With `problems`, every bad field is handed there and decoding goes on
// (its value then stays 0); only a record that cannot be read fails.
CoefficientHeader ReadCoefficientHeader(CoefficientFile& file, int satellite_count,
                                        const FieldProblems* problems = nullptr);

// Reads the next record as an element record, checking every field, and
// hands it on in place: the record stays valid until the file's next read
// and while the file lives.
// With `problems`, as for the header.
const ElementRecord& ReadElementRecord(CoefficientFile& file,
                                       ElementCheck check = ElementCheck::kQuick,
                                       const FieldProblems* problems = nullptr);

// True when the read position has reached the file's size; no side effect
// on the file. The size is asked of the system whenever the position has
// reached the size it gave last (at the open, where the file system learnt
// it there), so a file that grows while it is read is read on; while the
// position is still below that size the answer is false without asking
// again.
//
// A file found shorter than what was read from it, here or by a read that
// comes short of a record the size promised, was cut short by another
// process: the records handed on may be gone from it. That fails with an
// Exception "<path>: the file changed while it was read" (the earlier
// units stay, as after any failure).
inline bool CoefficientFileAtEnd(CoefficientFile& file) {
  // One size query per record would be one system call per record, the
  // largest single cost of a run; the answer can only turn true once the
  // position reaches the size last seen, so only then is it asked again.
  return file.position_ >= file.known_size_ && file.AtEndAsked();
}

// Releases the file. Destroying an open CoefficientFile releases it too.
void CloseCoefficientFile(CoefficientFile& file);

}  // namespace keldo
