// Conversion-run benchmarks.
//
// HighRun: a whole High run on the sample data set. Each iteration also
// times, outside the measured run, the plain buffered I/O the run cannot
// avoid -- reading the same input bytes and writing the same output bytes
// with stdio -- and reports run_over_raw_io, the run's time over that
// baseline's (target: 3 at most).
//
// PeakMemory/N: a Low run with N element records per file. A counting
// allocator reports peak_heap_bytes, the most heap the run held at once
// beyond what was held before it; it must not grow with N (N = 20 and
// N = 1000, 50 times the records).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "keldo/io/posix_file_system.hpp"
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

namespace {

// Reads every input file of `model` and writes `output_bytes` bytes to two
// files, with stdio's buffering; returns the seconds taken.
double RawIoSeconds(const std::filesystem::path& root, keldo::PrecisionModel model,
                    const std::vector<std::size_t>& output_bytes) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<char> block(370);
  std::size_t sum = 0;
  for (const keldo::Planet& planet : keldo::PlanetTable) {
    for (int year = keldo::FirstYear(model); year <= keldo::kLastYear; ++year) {
      const std::filesystem::path path = root / std::string(keldo::InputDirectory(model)) /
                                         (std::string(planet.base_name) + "." + std::to_string(year));
      std::FILE* in = std::fopen(path.c_str(), "rb");
      if (in == nullptr) std::abort();
      while (std::fread(block.data(), 1, block.size(), in) == block.size()) sum += block[20] != 0;
      std::fclose(in);
    }
  }
  const std::string line(370, 'x');
  for (std::size_t i = 0; i < output_bytes.size(); ++i) {
    std::FILE* out = std::fopen((root / ("raw" + std::to_string(i))).c_str(), "wb");
    if (out == nullptr) std::abort();
    for (std::size_t left = output_bytes[i]; left > 0;) {
      const std::size_t n = std::min(left, line.size());
      std::fwrite(line.data(), 1, n, out);
      left -= n;
    }
    std::fclose(out);
  }
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void HighRun(benchmark::State& state) {
  keldo::testing::TempDir dir;
  keldo::sample::WriteSampleModel(dir.Path(), keldo::PrecisionModel::High);
  keldo::PosixFileSystem files(dir.Path());
  keldo::ConversionRun(keldo::PrecisionModel::High, {}, files);
  const std::vector<std::size_t> output_bytes = {
      static_cast<std::size_t>(std::filesystem::file_size(dir.Path() / "ixsat.pas")),
      static_cast<std::size_t>(std::filesystem::file_size(dir.Path() / "elsat.pas"))};

  double run_seconds = 0;
  double raw_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    keldo::ConversionRun(keldo::PrecisionModel::High, {}, files);
    run_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    raw_seconds += RawIoSeconds(dir.Path(), keldo::PrecisionModel::High, output_bytes);
    state.ResumeTiming();
  }
  state.counters["raw_io_ms"] =
      benchmark::Counter(raw_seconds * 1000 / static_cast<double>(state.iterations()));
  state.counters["run_over_raw_io"] = benchmark::Counter(run_seconds / raw_seconds);
}
BENCHMARK(HighRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void PeakMemory(benchmark::State& state) {
  keldo::testing::TempDir dir;
  keldo::sample::SampleOptions options;
  options.records_per_file = static_cast<int>(state.range(0));
  keldo::sample::WriteSampleModel(dir.Path(), keldo::PrecisionModel::Low, options);
  keldo::PosixFileSystem files(dir.Path());
  std::size_t peak_growth = 0;
  for (auto _ : state) {
    const std::size_t before = g_heap_bytes.load();
    g_heap_peak.store(before);
    keldo::ConversionRun(keldo::PrecisionModel::Low, {}, files);
    peak_growth = std::max(peak_growth, g_heap_peak.load() - before);
  }
  state.counters["peak_heap_bytes"] = benchmark::Counter(static_cast<double>(peak_growth));
  state.counters["records"] = benchmark::Counter(96.0 * static_cast<double>(state.range(0)));
}
BENCHMARK(PeakMemory)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
