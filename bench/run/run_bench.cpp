// Conversion-run benchmarks.
//
// HighRun/M: a whole High run on the sample data set with M times its
// records (M = 1, 10, 50). Each iteration also runs, in the same process
// and outside the measured run, the I/O the run cannot avoid, three ways:
// raw_io reads every input file through a 64 KiB buffer and writes the
// same number of bytes as the two units, 64 KiB at a time; durable_io
// makes the same reads and the writes as a replacement that survives a
// power loss must make them (a new file beside the old, fdatasync, rename
// over it, the directory flushed); tight_io does what durable_io does the
// way the run's own file layer does it (read() into 64 KiB blocks, 256 KiB
// writes from a page-aligned buffer). All are timed in process CPU time
// (user and system). The figure of record is run_over_tight_io: the
// median, over the iterations, of the run's CPU time over the tight
// floor's in the same iteration (target: 1.3 at most at 1x, 1.15 at 50x),
// a paired ratio so that the load of the machine falls on both alike.
// run_over_durable_io and run_over_raw_io are the same medians against
// the looser floors, and wall_over_raw_io the ratio of the elapsed times'
// sums. The *_sys_ms counters give the system's share of each.
//
// CheckAndVerify: on the High sample set, a conversion run, a check of the
// set (tavrune-convert --check) and a verification of the units it wrote
// (--verify), in turn in each iteration; check_over_run and
// verify_over_run are their CPU times over the run's (target: 1 at most).
//
// IfChanged: on the High sample set, in turn in each iteration, a plain
// run, a run with --if-changed over the units it wrote (current), and one
// over those units with the last byte of elsat.pas changed (changed: the
// worst case, both units compared to their ends, then copied whole).
// current_over_run and changed_over_run are the medians of their CPU
// times over the plain run's (targets: 0.6 and 1.1 at most),
// current_wall_over_run that of the elapsed times (target: 0.3 at most).
//
// PeakMemory/N: a Low run with N element records per file. A counting
// allocator reports peak_heap_bytes, the most heap the run held at once
// beyond what was held before it; it must not grow with N (N = 20 and
// N = 1000, 50 times the records). if_changed_peak_heap_bytes is the same
// for an --if-changed run over units that differ at their last byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/io/posix_file_system.hpp"
#include "keldo/run/coefficient_set_check.hpp"
#include "keldo/run/conversion_run.hpp"
#include "keldo/run/planet_table.hpp"
#include "sample_data_set.hpp"
#include "support/temp_dir.hpp"

namespace {

std::atomic<std::size_t> g_heap_bytes{0};
std::atomic<std::size_t> g_heap_peak{0};

void CountAllocation(std::size_t bytes) {
  const std::size_t now = g_heap_bytes.fetch_add(bytes) + bytes;
  std::size_t peak = g_heap_peak.load();
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

// The counting allocator: every block carries its size in front of it.
void* operator new(std::size_t bytes) {
  auto* block = static_cast<std::size_t*>(std::malloc(bytes + sizeof(std::max_align_t)));
  if (block == nullptr) throw std::bad_alloc();
  *block = bytes;
  CountAllocation(bytes);
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
  g_heap_bytes.fetch_sub(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }
// The aligned forms (the page-aligned output buffers): the size sits one
// alignment in front of the block.
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  const std::size_t total = (bytes + 2 * align - 1) / align * align;
  char* base = static_cast<char*>(std::aligned_alloc(align, total));
  if (base == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(base) = bytes;
  CountAllocation(bytes);
  return base + align;
}
void operator delete(void* pointer, std::align_val_t alignment) noexcept {
  if (pointer == nullptr) return;
  char* base = static_cast<char*>(pointer) - static_cast<std::size_t>(alignment);
  g_heap_bytes.fetch_sub(*reinterpret_cast<std::size_t*>(base));
  std::free(base);
}
void operator delete(void* pointer, std::size_t, std::align_val_t alignment) noexcept {
  operator delete(pointer, alignment);
}

namespace {

// Elapsed and process CPU time, and the CPU time's system share (as the
// kernel accounts it), in seconds.
struct Times {
  double wall = 0;
  double cpu = 0;
  double system = 0;

  Times& operator+=(const Times& other) {
    wall += other.wall;
    cpu += other.cpu;
    system += other.system;
    return *this;
  }
};

Times Now() {
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
      static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9,
      static_cast<double>(usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_stime.tv_usec) * 1e-6};
}

Times Since(const Times& start) {
  const Times now = Now();
  return {now.wall - start.wall, now.cpu - start.cpu, now.system - start.system};
}

constexpr std::size_t kRawBlockBytes = keldo::kFileBlockBytes;

// Reads every input file of `model` through `block`, then fills it with
// the bytes to write.
void ReadInputs(const std::filesystem::path& root, keldo::PrecisionModel model,
                std::vector<char>& block) {
  std::size_t sum = 0;
  for (const keldo::Planet& planet : keldo::PlanetTable) {
    for (int year = keldo::FirstYear(model); year <= keldo::kLastYear; ++year) {
      const std::filesystem::path path =
          root / std::string(keldo::InputDirectory(model)) /
          (std::string(planet.base_name) + "." + std::to_string(year));
      const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (in < 0) std::abort();
      for (ssize_t got; (got = ::read(in, block.data(), block.size())) > 0;) {
        sum += static_cast<std::size_t>(block[static_cast<std::size_t>(got) - 1]);
      }
      ::close(in);
    }
  }
  benchmark::DoNotOptimize(sum);
  std::fill(block.begin(), block.end(), 'x');
}

// Writes `bytes` bytes of `block` to `out`, a block per write.
void WriteBlocks(int out, std::size_t bytes, const std::vector<char>& block) {
  if (out < 0) std::abort();
  for (std::size_t left = bytes; left > 0;) {
    const ssize_t put = ::write(out, block.data(), std::min(left, block.size()));
    if (put <= 0) std::abort();
    left -= static_cast<std::size_t>(put);
  }
}

// Reads every input file of `model` through a 64 KiB buffer and writes
// `output_bytes` bytes to as many files, 64 KiB per write.
Times RawIo(const std::filesystem::path& root, keldo::PrecisionModel model,
            const std::vector<std::size_t>& output_bytes) {
  const Times start = Now();
  std::vector<char> block(kRawBlockBytes);
  ReadInputs(root, model, block);
  for (std::size_t i = 0; i < output_bytes.size(); ++i) {
    const std::filesystem::path path = root / ("raw" + std::to_string(i));
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    WriteBlocks(out, output_bytes[i], block);
    ::close(out);
  }
  return Since(start);
}

// The same reads, then each of the `output_bytes` written as a unit is
// replaced: into a new file beside the one it replaces, 64 KiB per write,
// flushed to disk (fdatasync), renamed over it, and the directory flushed
// after. This is the least I/O a replacement that survives a crash or a
// power loss can do; the earlier file's blocks are freed at the rename.
Times DurableRawIo(const std::filesystem::path& root, keldo::PrecisionModel model,
                   const std::vector<std::size_t>& output_bytes) {
  const Times start = Now();
  std::vector<char> block(kRawBlockBytes);
  ReadInputs(root, model, block);
  for (std::size_t i = 0; i < output_bytes.size(); ++i) {
    const std::filesystem::path target = root / ("durable" + std::to_string(i));
    const std::filesystem::path temporary = root / ("durable" + std::to_string(i) + ".tmp");
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    WriteBlocks(out, output_bytes[i], block);
    if (::fdatasync(out) != 0) std::abort();
    ::close(out);
    if (::rename(temporary.c_str(), target.c_str()) != 0) std::abort();
  }
  const int directory = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0 || ::fsync(directory) != 0) std::abort();
  ::close(directory);
  return Since(start);
}

// The same reads and replacements done as the run's own file layer does
// them: each input read() into a 64 KiB block, each unit written from a
// page-aligned buffer 256 KiB per write, fdatasync, renamed over its
// file, and the directory flushed once after. The tightest floor for what
// a durable run must do.
Times TightIo(const std::filesystem::path& root, keldo::PrecisionModel model,
              const std::vector<std::size_t>& output_bytes) {
  constexpr std::size_t kWriteBytes = 4 * kRawBlockBytes;
  constexpr std::align_val_t kPage{4096};
  const Times start = Now();
  std::vector<char> block(kRawBlockBytes);
  ReadInputs(root, model, block);
  char* const buffer = static_cast<char*>(::operator new(kWriteBytes, kPage));
  std::fill_n(buffer, kWriteBytes, 'x');
  for (std::size_t i = 0; i < output_bytes.size(); ++i) {
    const std::filesystem::path target = root / ("tight" + std::to_string(i));
    const std::filesystem::path temporary = root / ("tight" + std::to_string(i) + ".tmp");
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) std::abort();
    for (std::size_t left = output_bytes[i]; left > 0;) {
      const ssize_t put = ::write(out, buffer, std::min(left, kWriteBytes));
      if (put <= 0) std::abort();
      left -= static_cast<std::size_t>(put);
    }
    if (::fdatasync(out) != 0) std::abort();
    ::close(out);
    if (::rename(temporary.c_str(), target.c_str()) != 0) std::abort();
  }
  ::operator delete(buffer, kPage);
  const int directory = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0 || ::fsync(directory) != 0) std::abort();
  ::close(directory);
  return Since(start);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

void HighRun(benchmark::State& state) {
  keldo::testing::TempDir dir;
  keldo::sample::SampleOptions options;
  options.records_multiplier = static_cast<int>(state.range(0));
  keldo::sample::WriteSampleModel(dir.Path(), keldo::PrecisionModel::High, options);
  keldo::PosixFileSystem files(dir.Path());
  keldo::ConversionRun(keldo::PrecisionModel::High, {}, files);
  const std::vector<std::size_t> output_bytes = {
      static_cast<std::size_t>(std::filesystem::file_size(dir.Path() / "ixsat.pas")),
      static_cast<std::size_t>(std::filesystem::file_size(dir.Path() / "elsat.pas"))};

  // The first replacement has no earlier file to free; make it before.
  DurableRawIo(dir.Path(), keldo::PrecisionModel::High, output_bytes);
  TightIo(dir.Path(), keldo::PrecisionModel::High, output_bytes);

  Times run;
  Times raw;
  Times durable;
  Times tight;
  std::vector<double> over_raw;
  std::vector<double> over_durable;
  std::vector<double> over_tight;
  for (auto _ : state) {
    const Times start = Now();
    keldo::ConversionRun(keldo::PrecisionModel::High, {}, files);
    const Times this_run = Since(start);
    state.PauseTiming();
    const Times this_raw = RawIo(dir.Path(), keldo::PrecisionModel::High, output_bytes);
    const Times this_durable = DurableRawIo(dir.Path(), keldo::PrecisionModel::High, output_bytes);
    const Times this_tight = TightIo(dir.Path(), keldo::PrecisionModel::High, output_bytes);
    run += this_run;
    raw += this_raw;
    durable += this_durable;
    tight += this_tight;
    over_raw.push_back(this_run.cpu / this_raw.cpu);
    over_durable.push_back(this_run.cpu / this_durable.cpu);
    over_tight.push_back(this_run.cpu / this_tight.cpu);
    state.ResumeTiming();
  }
  const auto ms = [&](double seconds) {
    return benchmark::Counter(seconds * 1000 / static_cast<double>(state.iterations()));
  };
  state.counters["raw_io_cpu_ms"] = ms(raw.cpu);
  state.counters["raw_io_sys_ms"] = ms(raw.system);
  state.counters["run_cpu_ms"] = ms(run.cpu);
  state.counters["run_sys_ms"] = ms(run.system);
  state.counters["durable_io_cpu_ms"] = ms(durable.cpu);
  state.counters["durable_io_sys_ms"] = ms(durable.system);
  state.counters["run_over_raw_io"] = benchmark::Counter(Median(over_raw));
  state.counters["tight_io_cpu_ms"] = ms(tight.cpu);
  state.counters["tight_io_sys_ms"] = ms(tight.system);
  state.counters["run_over_durable_io"] = benchmark::Counter(Median(over_durable));
  state.counters["run_over_tight_io"] = benchmark::Counter(Median(over_tight));
  state.counters["wall_over_raw_io"] = benchmark::Counter(run.wall / raw.wall);
}
BENCHMARK(HighRun)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void CheckAndVerify(benchmark::State& state) {
  keldo::testing::TempDir dir;
  keldo::sample::WriteSampleModel(dir.Path(), keldo::PrecisionModel::High, {});
  keldo::PosixFileSystem files(dir.Path());
  Times run;
  Times check;
  Times verify;
  for (auto _ : state) {
    Times start = Now();
    keldo::ConversionRun(keldo::PrecisionModel::High, {}, files);
    run += Since(start);
    start = Now();
    const keldo::CheckSummary summary = keldo::CheckCoefficientSet(
        keldo::PrecisionModel::High, {}, files, [](const keldo::Exception&) { std::abort(); });
    check += Since(start);
    start = Now();
    const keldo::UnitsVerdict verdict =
        keldo::VerifyUnits(keldo::PrecisionModel::High, {}, files, files);
    verify += Since(start);
    if (summary.problems != 0 || verdict.kind != keldo::UnitsVerdict::Kind::Same) std::abort();
  }
  state.counters["check_over_run"] = benchmark::Counter(check.cpu / run.cpu);
  state.counters["verify_over_run"] = benchmark::Counter(verify.cpu / run.cpu);
}
BENCHMARK(CheckAndVerify)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Makes `last` the last byte of the file `unit`, written in place.
void SetLastByte(const std::filesystem::path& unit, char last) {
  const int file = ::open(unit.c_str(), O_WRONLY | O_CLOEXEC);
  const off_t end = file < 0 ? -1 : ::lseek(file, 0, SEEK_END);
  if (end <= 0 || ::pwrite(file, &last, 1, end - 1) != 1) std::abort();
  ::close(file);
}

void IfChanged(benchmark::State& state) {
  keldo::testing::TempDir dir;
  keldo::sample::WriteSampleModel(dir.Path(), keldo::PrecisionModel::High, {});
  keldo::PosixFileSystem files(dir.Path());
  const keldo::RunOptions if_changed{.only_if_changed = true};
  keldo::ConversionRun(keldo::PrecisionModel::High, {}, files);
  Times run;
  Times current;
  Times changed;
  std::vector<double> current_over_run;
  std::vector<double> current_wall_over_run;
  std::vector<double> changed_over_run;
  for (auto _ : state) {
    Times start = Now();
    keldo::ConversionRun(keldo::PrecisionModel::High, {}, files);
    const Times this_run = Since(start);
    start = Now();
    keldo::ConversionRun(keldo::PrecisionModel::High, {}, files, files, if_changed);
    const Times this_current = Since(start);
    // The worst change for copying: the very last byte, so that both
    // units are compared to their ends, then copied whole.
    SetLastByte(dir.Path() / "elsat.pas", ' ');
    start = Now();
    keldo::ConversionRun(keldo::PrecisionModel::High, {}, files, files, if_changed);
    const Times this_changed = Since(start);
    run += this_run;
    current += this_current;
    changed += this_changed;
    current_over_run.push_back(this_current.cpu / this_run.cpu);
    current_wall_over_run.push_back(this_current.wall / this_run.wall);
    changed_over_run.push_back(this_changed.cpu / this_run.cpu);
  }
  const auto ms = [&](double seconds) {
    return benchmark::Counter(seconds * 1000 / static_cast<double>(state.iterations()));
  };
  state.counters["run_cpu_ms"] = ms(run.cpu);
  state.counters["current_cpu_ms"] = ms(current.cpu);
  state.counters["changed_cpu_ms"] = ms(changed.cpu);
  state.counters["current_over_run"] = benchmark::Counter(Median(current_over_run));
  state.counters["current_wall_over_run"] = benchmark::Counter(Median(current_wall_over_run));
  state.counters["changed_over_run"] = benchmark::Counter(Median(changed_over_run));
}
BENCHMARK(IfChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void PeakMemory(benchmark::State& state) {
  keldo::testing::TempDir dir;
  keldo::sample::SampleOptions options;
  options.records_per_file = static_cast<int>(state.range(0));
  keldo::sample::WriteSampleModel(dir.Path(), keldo::PrecisionModel::Low, options);
  keldo::PosixFileSystem files(dir.Path());
  std::size_t peak_growth = 0;
  std::size_t if_changed_peak_growth = 0;
  for (auto _ : state) {
    std::size_t before = g_heap_bytes.load();
    g_heap_peak.store(before);
    keldo::ConversionRun(keldo::PrecisionModel::Low, {}, files);
    peak_growth = std::max(peak_growth, g_heap_peak.load() - before);
    // --if-changed over units that differ at the end: compared, then copied.
    SetLastByte(dir.Path() / "elsat.pas", ' ');
    before = g_heap_bytes.load();
    g_heap_peak.store(before);
    keldo::ConversionRun(keldo::PrecisionModel::Low, {}, files, files, {.only_if_changed = true});
    if_changed_peak_growth = std::max(if_changed_peak_growth, g_heap_peak.load() - before);
  }
  state.counters["peak_heap_bytes"] = benchmark::Counter(static_cast<double>(peak_growth));
  state.counters["if_changed_peak_heap_bytes"] =
      benchmark::Counter(static_cast<double>(if_changed_peak_growth));
  state.counters["records"] = benchmark::Counter(96.0 * static_cast<double>(state.range(0)));
}
BENCHMARK(PeakMemory)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

// VariedLayouts/S: a High run on the sample set with its coefficient fields
// printed in varied layouts, against a run on the same values in one
// layout, in turn in each iteration. Each field's value is the sample's,
// cut to nine significant digits, so that every layout below holds the
// same value. S = 0: each field printed at random as by "%17.10E",
// "%17.9E" or "%17.8E" (the plain set: all "%17.10E"); S = 1: the edge
// layouts of the number grammar, each field at random one of every legal
// shape the check can vouch for. varied_over_plain is the median of the
// paired CPU ratios (targets: 1.25 at most for S = 0, 2 for S = 1).
// RunPlainSet and RunVariedSet are kept out of line, so that
// `valgrind --tool=callgrind --toggle-collect='*RunVariedSet*'` counts one
// set's instructions.

// A coefficient field's value as sign, nine digits d1..d9 and the power k
// of d1.d2...d9 * 10^k.
struct FieldValue {
  bool negative = false;
  std::string digits;  // nine
  int power = 0;
};

FieldValue ValueOf(std::string_view field) {
  FieldValue value;
  value.negative = field[0] == '-';
  value.digits = std::string(field.substr(3, 9));
  const int exponent = (field[15] - '0') * 10 + (field[16] - '0');
  value.power = (field[14] == '-' ? -exponent : exponent) - 1;
  if (value.digits == "000000000") value = FieldValue{false, value.digits, 0};
  return value;
}

std::string ExponentText(char letter, int power, std::size_t digits, bool plus) {
  std::string number = std::to_string(power < 0 ? -power : power);
  number.insert(0, digits > number.size() ? digits - number.size() : 0, '0');
  return std::string(1, letter) + (power < 0 ? "-" : plus ? "+" : "") + number;
}

// `body` right-aligned in 17 bytes (left-aligned where `left`).
std::string Padded(std::string body, bool left = false) {
  if (body.size() > 17) std::abort();
  const std::string blanks(17 - body.size(), ' ');
  return left ? body + blanks : blanks + body;
}

// "%17.<fraction>E" of the value: d1 "." d2..d9, zeros to `fraction` digits.
std::string Scientific(const FieldValue& v, std::size_t fraction, char letter = 'E') {
  std::string mantissa = v.digits.substr(0, 1) + "." + v.digits.substr(1);
  mantissa.resize(2 + fraction, '0');
  return Padded((v.negative ? "-" : "") + mantissa + ExponentText(letter, v.power, 2, true));
}

constexpr int kEdgeLayouts = 13;

// The edge layouts, each the same value.
std::string EdgeLayout(const FieldValue& v, int layout) {
  const std::string sign = v.negative ? "-" : "";
  const std::string& d = v.digits;
  switch (layout) {
    case 0:
      return Scientific(v, 10);
    case 1:
      return Scientific(v, 9);
    case 2:
      return Scientific(v, 8);
    case 3:  // "0.d1...d9", the letter D
      return Padded(sign + "0." + d + ExponentText('D', v.power + 1, 2, true));
    case 4:
      return Scientific(v, 8, 'e');
    case 5:  // the exponent unsigned where it may be
      return Padded(sign + d.substr(0, 1) + "." + d.substr(1) +
                    ExponentText('E', v.power, 2, false));
    case 6:  // three exponent digits
      return Padded(sign + d.substr(0, 1) + "." + d.substr(1) +
                    ExponentText('E', v.power, 3, true));
    case 7:  // one exponent digit
      return Padded(sign + d.substr(0, 1) + "." + d.substr(1, 7) +
                    ExponentText('E', v.power, 1, true));
    case 8:  // blanks after
      return Padded(sign + d.substr(0, 1) + "." + d.substr(1) + ExponentText('E', v.power, 2, true),
                    true);
    case 9:  // "+" before a positive number
      return Padded((v.negative ? "-" : "+") + d.substr(0, 1) + "." + d.substr(1) +
                    ExponentText('E', v.power, 2, true));
    case 10:  // no integer digit
      return Padded(sign + "." + d + ExponentText('E', v.power + 1, 2, true));
    case 11:  // the mark with no fraction digit after it
      return Padded(sign + d + "." + ExponentText('E', v.power - 8, 2, true));
    default:  // no exponent at all where the digits fit, else no mark
      if (v.power >= -6 && v.power <= 4) {
        std::string fixed =
            v.power >= 0 ? d.substr(0, static_cast<std::size_t>(v.power) + 1) + "." +
                               d.substr(static_cast<std::size_t>(v.power) + 1)
                         : "0." + std::string(static_cast<std::size_t>(-v.power - 1), '0') + d;
        return Padded(sign + fixed);
      }
      return Padded(sign + d + ExponentText('E', v.power - 8, 2, true));
  }
}

// Rewrites every coefficient field of the model's files under `root`, each
// by `layout_of` of its value.
template <typename LayoutOf>
void RewriteFields(const std::filesystem::path& root, keldo::PrecisionModel model,
                   LayoutOf layout_of) {
  constexpr std::size_t kRecord = 370;
  constexpr std::size_t kFirstField = 29;
  for (const auto& entry :
       std::filesystem::directory_iterator(root / std::string(keldo::InputDirectory(model)))) {
    std::string bytes;
    {
      std::ifstream in(entry.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (std::size_t record = kRecord; record + kRecord <= bytes.size(); record += kRecord) {
      for (std::size_t j = 0; j < 20; ++j) {
        const std::size_t at = record + kFirstField + 17 * j;
        const std::string field = layout_of(ValueOf(std::string_view(bytes).substr(at, 17)));
        bytes.replace(at, 17, field);
      }
    }
    std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << bytes;
  }
}

__attribute__((noinline)) void RunPlainSet(keldo::PosixFileSystem& files) {
  keldo::ConversionRun(keldo::PrecisionModel::High, {}, files);
}
// Not folded into RunPlainSet by the compiler: the two bodies differ.
__attribute__((noinline)) void RunVariedSet(keldo::PosixFileSystem& files) {
  benchmark::ClobberMemory();
  keldo::ConversionRun(keldo::PrecisionModel::High, {}, files);
}

void VariedLayouts(benchmark::State& state) {
  keldo::testing::TempDir plain_dir;
  keldo::testing::TempDir varied_dir;
  keldo::sample::WriteSampleModel(plain_dir.Path(), keldo::PrecisionModel::High, {});
  keldo::sample::WriteSampleModel(varied_dir.Path(), keldo::PrecisionModel::High, {});
  std::mt19937 random(1);  // the same layouts in every run
  const bool edge = state.range(0) == 1;
  RewriteFields(plain_dir.Path(), keldo::PrecisionModel::High,
                [](const FieldValue& v) { return Scientific(v, 10); });
  RewriteFields(varied_dir.Path(), keldo::PrecisionModel::High, [&](const FieldValue& v) {
    if (edge) return EdgeLayout(v, static_cast<int>(random() % kEdgeLayouts));
    return Scientific(v, 8 + random() % 3);
  });
  keldo::PosixFileSystem plain(plain_dir.Path());
  keldo::PosixFileSystem varied(varied_dir.Path());
  std::vector<double> over_plain;
  Times plain_times;
  Times varied_times;
  for (auto _ : state) {
    Times start = Now();
    RunPlainSet(plain);
    const Times this_plain = Since(start);
    start = Now();
    RunVariedSet(varied);
    const Times this_varied = Since(start);
    plain_times += this_plain;
    varied_times += this_varied;
    over_plain.push_back(this_varied.cpu / this_plain.cpu);
  }
  const auto ms = [&](double seconds) {
    return benchmark::Counter(seconds * 1000 / static_cast<double>(state.iterations()));
  };
  state.counters["plain_cpu_ms"] = ms(plain_times.cpu);
  state.counters["varied_cpu_ms"] = ms(varied_times.cpu);
  state.counters["varied_over_plain"] = benchmark::Counter(Median(over_plain));
}
BENCHMARK(VariedLayouts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
