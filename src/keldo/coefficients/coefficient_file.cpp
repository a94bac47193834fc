#include "keldo/coefficients/coefficient_file.hpp"

#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "keldo/coefficients/extract_words.hpp"
#include "keldo/errors.hpp"
#include "keldo/number/conversion_failure.hpp"
#include "keldo/number/element_field_check_impl.hpp"
#include "keldo/number/integer_text.hpp"
#include "keldo/number/parse_real.hpp"

namespace keldo {

namespace {

constexpr char kPoint = '.';
// Magnitudes below 10^38 fit a single, below 10^308 a double.
constexpr int kSinglePowerBound = 38;
constexpr int kDoublePowerBound = 308;

std::string Indexed(const char* name, std::size_t index) {
  return std::string(name) + "[" + std::to_string(index + 1) + "]";
}

double ToCheckedDouble(const ExtendedReal& value) {
  bool overflow = false;
  const double result = value.ToDouble(&overflow);
  if (overflow) throw EOverflow(kFloatingPointOverflow);
  return result;
}

void CheckSingle(const ExtendedReal& value) {
  bool overflow = false;
  static_cast<void>(value.ToSingle(&overflow));
  if (overflow) throw EOverflow(kFloatingPointOverflow);
}

// An element field holding a NUL byte is rejected whole: the parse would
// judge only the part before the NUL, and the unit would then carry the
// NUL byte itself.
void RejectNul(std::string_view field) {
  if (field.find('\0') != std::string_view::npos) {
    ThrowConversionFailure(field, "floating point value");
  }
}

// Replaces the first "D" by "E" and checks the text as a single, in full.
void CheckCoefficientFully(CoefficientText& field) {
  const std::string_view text = TextOf(field);
  const std::size_t d = text.find(kFieldLetter);
  if (d != std::string_view::npos) field[d] = LetterMadeE(field[d]);
  RejectNul(text);
  CheckSingle(ParseReal(text, kPoint));
}

}  // namespace

CoefficientFile::CoefficientFile(std::unique_ptr<InputFile> input, std::string path)
    : input_(std::move(input)), path_(std::move(path)), known_size_(input_->SizeWhenOpened()) {}

void CoefficientFile::FailChanged() const { throw Exception(path_ + ": " + kFileChangedWhileRead); }

void CoefficientFile::ReadRecord() {
  const std::size_t got =
      input_->Read(std::span<char>(reinterpret_cast<char*>(&record_), RecordSize));
  position_ += got;
  if (got != RecordSize) {
    // Short of a record the size said was there: the file was cut short.
    if (position_ - got + RecordSize <= known_size_) FailChanged();
    throw EInOutError(io_error::kReadBeyondEnd);
  }
}

ElementRecord& CoefficientFile::ReadElementTexts() {
  if (char* const bytes = input_->ReadInPlace(RecordSize)) {
    position_ += RecordSize;
    return *reinterpret_cast<ElementRecord*>(bytes + offsetof(RecordArea, element));
  }
  ReadRecord();
  return record_.element;
}

std::string_view CoefficientFile::RecordText() const noexcept {
  return std::string_view(reinterpret_cast<const char*>(&record_), RecordSize);
}

CoefficientFile OpenCoefficientFile(FileSystem& files, const std::string& path) {
  return AtLocation(path, [&] { return CoefficientFile(files.OpenForReading(path), path); });
}

namespace {

// Runs the check of one field. With `problems`, a failing field gets its
// location (from `location`) and is handed there, and the caller goes on;
// without, the failure leaves and the caller's AtLocation names the field.
template <typename Check, typename Location>
void CheckField(const FieldProblems* problems, Check check, const Location& location) {
  if (problems == nullptr) {
    check();
    return;
  }
  try {
    AtLocation(location, check);
  } catch (Exception& failure) {
    (*problems)(failure);
  }
}

}  // namespace

CoefficientHeader ReadCoefficientHeader(CoefficientFile& file, int satellite_count,
                                        const FieldProblems* problems) {
  if (satellite_count < 1 || satellite_count > kMaxSatellites) {
    throw std::invalid_argument("satellite count must lie between 1 and 8");
  }
  // The field being decoded, named in the location only when it fails:
  // a name, and an index unless it is a single value.
  constexpr std::size_t kSingle = static_cast<std::size_t>(-1);
  const char* field_name = nullptr;
  std::size_t field_index = kSingle;
  const auto location = [&] {
    if (field_name == nullptr) return file.Path() + ": header";
    return file.Path() + ": header, " +
           (field_index == kSingle ? std::string(field_name) : Indexed(field_name, field_index));
  };
  return AtLocation(location, [&] {
    file.ReadRecord();
    const std::string_view text = file.RecordText();
    const auto k = static_cast<std::size_t>(satellite_count);
    // Words 3 to 3K + 4, each followed by a space, taken in one pass: a
    // word holds no space, so the spaces part them again, and word m is
    // what ExtractWords(text, "", m, 1) gives.
    const std::string taken = ExtractWords(text, " ", 3, static_cast<int>(3 * k + 2));
    std::array<std::string_view, 3 * kMaxSatellites + 2> words{};
    for (std::size_t i = 0, from = 0; i < 3 * k + 2; ++i) {
      const std::size_t space = taken.find(' ', from);
      words[i] = std::string_view(taken).substr(from, space - from);
      from = space + 1;
    }
    auto word = [&](std::size_t m) { return words[m - 3]; };
    auto real = [&](std::size_t m) { return ToCheckedDouble(ParseReal(word(m), kPoint)); };

    CoefficientHeader header;
    const auto decode = [&](const char* name, std::size_t index, auto operation) {
      field_name = name;
      field_index = index;
      CheckField(problems, operation, location);
    };
    for (std::size_t i = 0; i < k; ++i) {
      decode("idn", i, [&] { header.idn[i] = ParseInteger(word(i + 3)); });
    }
    for (std::size_t i = 0; i < k; ++i) {
      decode("freq", i, [&] { header.freq[i] = real(k + 3 + i); });
    }
    for (std::size_t i = 0; i < k; ++i) {
      decode("dellt", i, [&] { header.dellt[i] = real(2 * k + 3 + i); });
    }
    decode("ienrf", kSingle, [&] { header.ienrf = ParseInteger(word(3 * k + 3)); });
    decode("djori", kSingle, [&] { header.djori = real(3 * k + 4); });
    return header;
  });
}

const ElementRecord& ReadElementRecord(CoefficientFile& file, ElementCheck check,
                                       const FieldProblems* problems) {
  const int number = ++file.element_records_read_;
  // The field being checked, named in the location only when it fails.
  const char* group_name = nullptr;
  std::size_t index = 0;
  const auto location = [&] {
    std::string text = file.Path() + ": record " + std::to_string(number);
    if (group_name != nullptr) {
      text += ", ";
      text += std::string_view(group_name) == "t0" ? std::string("t0") : Indexed(group_name, index);
    }
    return text;
  };
  return AtLocation(location, [&]() -> const ElementRecord& {
    ElementRecord& element = file.ReadElementTexts();
    group_name = "t0";
    std::size_t t0_letter = 0;
    // The coefficient fields follow t0, so its vector is read in place.
    static_assert(sizeof(ElementRecord) - offsetof(ElementRecord, t0) >= 16);
    if (check == ElementCheck::kFull || !file.t0_check_.SurelyPassesWithin<kT0Width>(
                                            element.t0.data(), kDoublePowerBound, t0_letter)) {
      CheckField(
          problems,
          [&] {
            RejectNul(TextOf(element.t0));
            static_cast<void>(ToCheckedDouble(ParseReal(TextOf(element.t0), kPoint)));
          },
          location);
    }

    // The coefficient fields lie back to back from t0's end on (see
    // ElementRecord); the vector check takes them as one run.
    char* const fields = reinterpret_cast<char*>(&element) + kT0Width;
    constexpr std::size_t kFields = 20;
    const std::uint32_t vouched =
        check == ElementCheck::kQuick
            ? file.field_check_.CheckRunMakingLettersE<kCoefficientWidth, kFields>(
                  fields, kSinglePowerBound)
            : 0;
    if (vouched != (std::uint32_t{1} << kFields) - 1) {
      const std::span<CoefficientText> groups[] = {element.cmx, element.cfx, element.cmy,
                                                   element.cfy};
      static constexpr const char* kGroupNames[] = {"cmx", "cfx", "cmy", "cfy"};
      std::size_t j = 0;
      for (std::size_t g = 0; g < std::size(groups); ++g) {
        for (std::size_t i = 0; i < groups[g].size(); ++i, ++j) {
          if (((vouched >> j) & 1) != 0) continue;
          group_name = kGroupNames[g];
          index = i;
          CoefficientText& field = groups[g][i];
          CheckField(
              problems, [&] { CheckCoefficientFully(field); }, location);
        }
      }
    }
    return element;
  });
}

bool CoefficientFile::AtEndAsked() {
  return AtLocation(path_, [&] {
    known_size_ = input_->Size();
    // Shorter than what was read: records already handed on are gone.
    if (known_size_ < position_) FailChanged();
    return position_ >= known_size_;
  });
}

void CloseCoefficientFile(CoefficientFile& file) {
  AtLocation(file.Path(), [&] { file.input_->Close(); });
}

}  // namespace keldo
