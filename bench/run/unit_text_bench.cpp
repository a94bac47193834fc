// Element-line benchmark.
//
// ElementLines: each iteration puts 4096 element lines, built from a
// record by ElementLine::Fill, back to back into a 256 KiB block (the
// size of a unit's write buffer), starting again at its front when full;
// then, in the same iteration, copies the finished line as many times into
// the same block with memcpy. fill_ns_per_line and copy_ns_per_line are
// the two costs of a line; fill_over_copy is the ratio of their sums over
// all iterations, paired so that the load of the machine falls on both
// alike. The copy is the floor: a line cannot be put in place for less.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keldo/coefficients/element_record.hpp"
#include "keldo/run/unit_text.hpp"

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr int kLinesPerIteration = 4096;

template <std::size_t N>
void SetText(std::array<char, N>& field, std::string_view text) {
  std::memcpy(field.data(), text.data(), N);
}

// A record with different texts in every field, as the files hold them.
keldo::ElementRecord SampleRecord() {
  keldo::ElementRecord record;
  SetText(record.t0, "2449718.5");
  constexpr std::array<std::string_view, 4> kTexts{"-1.2345678901E-03", " 9.8765432109E+01",
                                                   " 4.5678901234E-07", "-7.0123456789E+00"};
  std::size_t i = 0;
  for (auto& text : record.cmx) SetText(text, kTexts[i++ % kTexts.size()]);
  for (auto& text : record.cfx) SetText(text, kTexts[i++ % kTexts.size()]);
  for (auto& text : record.cmy) SetText(text, kTexts[i++ % kTexts.size()]);
  for (auto& text : record.cfy) SetText(text, kTexts[i++ % kTexts.size()]);
  return record;
}

void ElementLines(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const keldo::ElementRecord record = SampleRecord();
  const keldo::ElementLine line(record, "),");
  const std::size_t size = line.Size();
  std::string finished(size, '\0');
  line.Fill(std::span<char>(finished));
  std::vector<char> block(kBlockBytes + size);

  Clock::duration fill_total{};
  Clock::duration copy_total{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    std::size_t at = 0;
    for (int i = 0; i < kLinesPerIteration; ++i) {
      line.Fill(std::span<char>(block.data() + at, size));
      at += size;
      if (at >= kBlockBytes) at = 0;
    }
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
    const Clock::time_point filled = Clock::now();
    at = 0;
    for (int i = 0; i < kLinesPerIteration; ++i) {
      std::memcpy(block.data() + at, finished.data(), size);
      benchmark::ClobberMemory();
      at += size;
      if (at >= kBlockBytes) at = 0;
    }
    benchmark::DoNotOptimize(block.data());
    const Clock::time_point copied = Clock::now();
    fill_total += filled - start;
    copy_total += copied - filled;
  }
  const double lines = static_cast<double>(state.iterations()) * kLinesPerIteration;
  const double fill_ns = std::chrono::duration<double, std::nano>(fill_total).count();
  const double copy_ns = std::chrono::duration<double, std::nano>(copy_total).count();
  state.counters["fill_ns_per_line"] = fill_ns / lines;
  state.counters["copy_ns_per_line"] = copy_ns / lines;
  state.counters["fill_over_copy"] = copy_ns > 0 ? fill_ns / copy_ns : 0;
}
BENCHMARK(ElementLines)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
