#include "sample_data_set.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "keldo/run/planet_table.hpp"
#include "split_mix64.hpp"

namespace keldo::sample {
namespace {

constexpr std::size_t kRecordSize = 370;
// Julian day of 1 January, 0h, of `year` (Gregorian), in tenths of a day:
// the day number at noon, less half a day.
std::int64_t JulianDayTenthsOfNewYear(int year) {
  const std::int64_t y = year + 4799;  // January: the civil year less one, plus 4800
  const std::int64_t noon_day =
      1 + 306 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;  // (153*10+2)/5 = 306
  return noon_day * 10 - 5;
}

// "2450449.5" from tenths.
std::string TenthsText(std::int64_t tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// "1.5000" from ten-thousandths.
std::string TenThousandthsText(std::int64_t value) {
  std::string fraction = std::to_string(value % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  return std::to_string(value / 10000) + "." + fraction;
}

// A 17-byte coefficient field such as " 0.9376512004E+04" or
// "-0.2500000000D-03": sign or blank, ten significant digits, the exponent
// letter, a signed two-digit exponent. Built in place: the generator writes
// hundreds of thousands of them.
std::string_view CoefficientField(std::array<char, 17>& field, bool negative,
                                  std::uint64_t mantissa, char letter, int exponent) {
  field[0] = negative ? '-' : ' ';
  field[1] = '0';
  field[2] = '.';
  for (std::size_t i = 12; i >= 3; --i, mantissa /= 10U) {
    field[i] = static_cast<char>('0' + mantissa % 10U);
  }
  const int magnitude = exponent < 0 ? -exponent : exponent;
  field[13] = letter;
  field[14] = exponent < 0 ? '-' : '+';
  field[15] = static_cast<char>('0' + magnitude / 10);
  field[16] = static_cast<char>('0' + magnitude % 10);
  return {field.data(), field.size()};
}

// A ten-digit mantissa with a non-zero first digit.
std::uint64_t Mantissa(SplitMix64& random) { return 1000000000U + random.Below(9000000000U); }

// Values that belong to a satellite rather than to one year: the same for
// both models and all years of one set number.
struct SatelliteConstants {
  int idn;
  std::uint64_t frequency_mantissa;  // below 9.999999e9, leaving room for yearly drift
  int frequency_exponent;
  std::int64_t interval_ten_thousandths;
};

SatelliteConstants ConstantsOf(std::uint64_t set_number, int planet_number, int satellite,
                               int satellite_count) {
  SplitMix64 random(set_number * 0x100000001B3U + static_cast<std::uint64_t>(planet_number) * 64U +
                    static_cast<std::uint64_t>(satellite));
  random.Next();
  SatelliteConstants constants{};
  constants.idn = 100 * (planet_number + 3) + satellite;  // 401, 501, 601, 701, ...
  constants.frequency_mantissa = 1000000000U + random.Below(8000000000U);
  // Mean motions in degrees per day: inner satellites fast, outer ones slow.
  constants.frequency_exponent = 3 - (3 * (satellite - 1)) / satellite_count;
  constants.interval_ten_thousandths = 2500 + static_cast<std::int64_t>(random.Below(77501U));
  return constants;
}

std::string HeaderRecord(std::uint64_t set_number, int planet_number, int year,
                         std::int64_t element_records, SplitMix64& random) {
  const int count = PlanetTable[static_cast<std::size_t>(planet_number - 1)].satellite_count;
  std::array<SatelliteConstants, 8> satellites{};
  for (int s = 1; s <= count; ++s) {
    satellites[static_cast<std::size_t>(s - 1)] = ConstantsOf(set_number, planet_number, s, count);
  }
  std::string text = std::to_string(planet_number) + " " + std::to_string(year);
  for (int s = 0; s < count; ++s) {
    text += ' ';
    text += std::to_string(satellites[static_cast<std::size_t>(s)].idn);
  }
  for (int s = 0; s < count; ++s) {
    const SatelliteConstants& c = satellites[static_cast<std::size_t>(s)];
    const std::uint64_t drift = random.Below(1000U);
    std::array<char, 17> field{};
    text += ' ';
    text += CoefficientField(field, false, c.frequency_mantissa + drift, 'E', c.frequency_exponent)
                .substr(1);
  }
  for (int s = 0; s < count; ++s) {
    text += ' ';
    text += TenThousandthsText(satellites[static_cast<std::size_t>(s)].interval_ten_thousandths);
  }
  // One piece at a time: GCC 12 at -O3 warns falsely (-Wrestrict) about
  // text += " " + number.
  text += ' ';
  text += std::to_string(element_records);
  text += ' ';
  text += TenthsText(JulianDayTenthsOfNewYear(year));
  text.resize(kRecordSize - 1, ' ');
  text += '\n';
  return text;
}

// Exponent of the `order`-th term of a series whose first term has about
// `top` as its exponent: each further term two decades smaller, give or take one.
int TermExponent(int top, int order, SplitMix64& random) {
  return top - 2 * order + random.Between(-1, 1);
}

void AppendElementRecord(std::string& out, std::string_view file_name, std::int64_t record_number,
                         std::int64_t t0_tenths, SplitMix64& random) {
  const std::size_t start = out.size();
  // Bytes 0-19 are not read by the converter: a label for a human reader.
  std::string label(file_name);
  const std::string number = std::to_string(record_number);
  label.append(label.size() + number.size() < 20 ? 20 - label.size() - number.size() : 1, ' ');
  label += number;
  label.resize(20, ' ');
  out += label;

  std::string t0 = TenthsText(t0_tenths);
  t0.resize(9, ' ');
  out += t0;

  // cmx[1..6], cfx[1..4], cmy[1..6], cfy[1..4]: position terms from about
  // 1E+04 down, periodic terms from about 1E-01 down.
  constexpr std::array<int, 4> kGroupSizes{6, 4, 6, 4};
  constexpr std::array<int, 4> kGroupTop{4, -1, 4, -1};
  std::array<char, 17> field{};
  for (std::size_t group = 0; group < kGroupSizes.size(); ++group) {
    for (int order = 0; order < kGroupSizes[group]; ++order) {
      const bool zero = random.Below(40U) == 0;
      const bool negative = !zero && random.Below(2U) == 0;
      const char letter = random.Below(2U) == 0 ? 'E' : 'D';
      const int exponent = TermExponent(kGroupTop[group], order, random);
      out += zero ? CoefficientField(field, false, 0, letter, 0)
                  : CoefficientField(field, negative, Mantissa(random), letter, exponent);
    }
  }
  out += '\n';
  if (out.size() - start != kRecordSize) {
    throw std::logic_error("sample element record is not 370 bytes");
  }
}

// How many element records each file gets: the total spread over the files
// in reading order in proportion to their satellite counts, so the counts
// add up exactly to the total: the bound the units declare for `elem`,
// times the multiplier.
std::int64_t RecordsOfFile(const PrecisionModelRow& row, const SampleOptions& options,
                           int planet_index, int year) {
  if (options.records_per_file > 0) return options.records_per_file;
  const std::uint64_t years = static_cast<std::uint64_t>(kLastYear - row.first_year) + 1U;
  std::uint64_t weight_before = 0;
  for (int p = 0; p < planet_index; ++p) {
    weight_before += years * static_cast<std::uint64_t>(
                                 PlanetTable[static_cast<std::size_t>(p)].satellite_count);
  }
  const auto count = static_cast<std::uint64_t>(
      PlanetTable[static_cast<std::size_t>(planet_index)].satellite_count);
  weight_before += static_cast<std::uint64_t>(year - row.first_year) * count;
  std::uint64_t total_weight = 0;
  for (const Planet& planet : PlanetTable) {
    total_weight += years * static_cast<std::uint64_t>(planet.satellite_count);
  }
  const std::uint64_t total = static_cast<std::uint64_t>(row.elem_bound) *
                              static_cast<std::uint64_t>(options.records_multiplier);
  const std::uint64_t records =
      (total * (weight_before + count)) / total_weight - (total * weight_before) / total_weight;
  return static_cast<std::int64_t>(records);
}

void CheckOptions(const SampleOptions& options) {
  if (options.records_multiplier < 1) {
    throw std::invalid_argument("records multiplier must be at least 1");
  }
  if (options.records_per_file < 0) {
    throw std::invalid_argument("records per file must not be negative");
  }
  // Every file's ienrf must fit a 32-bit integer: the largest file holds
  // well under 400 records per unit of the multiplier.
  if (options.records_per_file == 0 && options.records_multiplier > 5000000) {
    throw std::invalid_argument("records multiplier too large");
  }
}

// A path in the UTF-8 of the messages, whatever the system's code page.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Writes `bytes` as the file `path`. A failed write (a full disk, a file
// size limit) throws "PATH: REASON" and removes the file, so that no file
// cut short is left to pass for a whole one.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  errno = 0;
#ifdef _WIN32
  std::FILE* out = ::_wfopen(path.c_str(), L"wb");
#else
  // Another user who may write the folder could have put a link, a node or
  // a file of theirs in place of the name: the name is opened without
  // following a link and without cutting it, and written only once it is
  // a regular file of this user's with no other name.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    throw std::runtime_error(Utf8(path) + ": " +
                             (error == ELOOP ? std::string("a symbolic link, not written")
                                             : std::string(std::strerror(error))));
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
      status.st_nlink != 1 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    throw std::runtime_error(Utf8(path) + ": not a file of this user's with one name, not written");
  }
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) ::close(fd);
#endif
  if (out == nullptr) throw std::runtime_error(Utf8(path) + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  int error = errno;
  const bool closed = std::fclose(out) == 0;
  if (written && closed) return;
  if (written) error = errno;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  throw std::runtime_error(Utf8(path) + ": " +
                           (error != 0 ? std::strerror(error) : "Input/output error"));
}

}  // namespace

void WriteSampleModel(const std::filesystem::path& dir, PrecisionModel model,
                      const SampleOptions& options) {
  CheckOptions(options);
  const PrecisionModelRow& row = RowOf(model);
  const std::filesystem::path input_dir = dir / row.directory;
  std::error_code error;
  std::filesystem::create_directories(input_dir, error);
  if (error) throw std::runtime_error("cannot create " + Utf8(input_dir) + ": " + error.message());

  const std::uint64_t model_code = model == PrecisionModel::High ? 0xA5U : 0x5AU;
  std::string bytes;
  for (int p = 0; p < static_cast<int>(PlanetTable.size()); ++p) {
    for (int year = row.first_year; year <= kLastYear; ++year) {
      const std::string file_name =
          std::string(PlanetTable[static_cast<std::size_t>(p)].base_name) + "." +
          std::to_string(year);
      SplitMix64 random(options.set_number ^ (model_code << 56U) ^
                        (static_cast<std::uint64_t>(p + 1) << 40U) ^
                        (static_cast<std::uint64_t>(year) << 16U));
      random.Next();

      const std::int64_t records = RecordsOfFile(row, options, p, year);
      const std::int64_t new_year = JulianDayTenthsOfNewYear(year);
      const bool leap = JulianDayTenthsOfNewYear(year + 1) - new_year == 3660;
      const std::int64_t step = std::max<std::int64_t>(1, (leap ? 3660 : 3650) / records);

      bytes.clear();
      bytes.reserve(kRecordSize * static_cast<std::size_t>(records + 1));
      bytes += HeaderRecord(options.set_number, p + 1, year, records, random);
      for (std::int64_t r = 0; r < records; ++r) {
        AppendElementRecord(bytes, file_name, r + 1, new_year + r * step, random);
      }
      WriteFile(input_dir / file_name, bytes);
    }
  }
}

void WriteSampleDataSet(const std::filesystem::path& dir, const SampleOptions& options) {
  WriteSampleModel(dir, PrecisionModel::High, options);
  WriteSampleModel(dir, PrecisionModel::Low, options);
}

}  // namespace keldo::sample
