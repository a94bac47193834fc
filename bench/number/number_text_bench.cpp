// FormatReal and ParseReal beside snprintf("%.15g"), std::to_chars with
// precision 15 and strtod, on the same inputs. Each *Ratio benchmark times
// the two in alternation within one run and reports keldo's time per call
// divided by the baseline's (below 1 means keldo is faster).
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "keldo/number/extended_real.hpp"
#include "keldo/number/format_real.hpp"
#include "keldo/number/parse_real.hpp"

namespace {

constexpr std::size_t kInputs = 1024;

// Header values as the converter meets them: decimal fractions of up to 15
// significant digits over a wide range of magnitudes, half of them negative.
const std::vector<double>& Doubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 engine(20260101);
    std::uniform_int_distribution<std::int64_t> mantissa(1, 999999999999999);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<double> v;
    for (std::size_t i = 0; i < kInputs; ++i) {
      double x = static_cast<double>(mantissa(engine)) * std::pow(10.0, exponent(engine) - 15);
      v.push_back(i % 2 == 0 ? x : -x);
    }
    return v;
  }();
  return values;
}

// Coefficient texts as the files hold them: 17-character fields with blanks
// around a mantissa of ten digits and a two-digit exponent.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937_64 engine(20260102);
    std::vector<std::string> t;
    for (std::size_t i = 0; i < kInputs; ++i) {
      char buffer[32];
      const auto digits = static_cast<long long>(engine() % 10000000000ull);
      const int e = static_cast<int>(engine() % 40) - 20;
      std::snprintf(buffer, sizeof buffer, " %s0.%010lldE%+03d", (i % 2) ? "-" : " ", digits, e);
      t.emplace_back(buffer);
    }
    return t;
  }();
  return texts;
}

void FormatWithKeldo(benchmark::State&, double value) {
  benchmark::DoNotOptimize(keldo::FormatReal(value));
}
void FormatWithToChars(benchmark::State&, double value) {
  char buffer[32];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  benchmark::DoNotOptimize(std::string(buffer, r.ptr));
}
void FormatWithSnprintf(benchmark::State&, double value) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%.15g", value);
  benchmark::DoNotOptimize(std::string(buffer, static_cast<std::size_t>(n)));
}
void ParseWithKeldo(benchmark::State&, const std::string& text) {
  bool overflow = false;
  benchmark::DoNotOptimize(keldo::ParseReal(text).ToDouble(&overflow));
}
void ParseWithStrtod(benchmark::State&, const std::string& text) {
  benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
}

template <typename Input, typename Function>
void RunOver(benchmark::State& state, const std::vector<Input>& inputs, Function f) {
  for (auto _ : state) {
    for (const Input& input : inputs) f(state, input);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
  // Seconds per call, shown with an SI prefix ("57n" is 57 ns).
  state.counters["s_per_call"] = benchmark::Counter(
      static_cast<double>(inputs.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FormatReal(benchmark::State& s) { RunOver(s, Doubles(), FormatWithKeldo); }
void BM_ToCharsGeneral15(benchmark::State& s) { RunOver(s, Doubles(), FormatWithToChars); }
void BM_SnprintfG15(benchmark::State& s) { RunOver(s, Doubles(), FormatWithSnprintf); }
void BM_ParseReal(benchmark::State& s) { RunOver(s, Texts(), ParseWithKeldo); }
void BM_Strtod(benchmark::State& s) { RunOver(s, Texts(), ParseWithStrtod); }

// Times keldo and the baseline in alternation over the same inputs.
template <typename Input, typename Keldo, typename Baseline>
void RunRatio(benchmark::State& state, const std::vector<Input>& inputs, Keldo keldo,
              Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  Clock::duration keldo_time{};
  Clock::duration baseline_time{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const Input& input : inputs) keldo(state, input);
    const auto t1 = Clock::now();
    for (const Input& input : inputs) baseline(state, input);
    const auto t2 = Clock::now();
    keldo_time += t1 - t0;
    baseline_time += t2 - t1;
  }
  const double calls = static_cast<double>(state.iterations()) * static_cast<double>(inputs.size());
  const double keldo_ns = std::chrono::duration<double, std::nano>(keldo_time).count() / calls;
  const double base_ns = std::chrono::duration<double, std::nano>(baseline_time).count() / calls;
  state.counters["keldo_ns"] = keldo_ns;
  state.counters["baseline_ns"] = base_ns;
  state.counters["ratio"] = keldo_ns / base_ns;
}

void BM_FormatRealRatioToChars(benchmark::State& s) {
  RunRatio(s, Doubles(), FormatWithKeldo, FormatWithToChars);
}
void BM_FormatRealRatioSnprintf(benchmark::State& s) {
  RunRatio(s, Doubles(), FormatWithKeldo, FormatWithSnprintf);
}
void BM_ParseRealRatioStrtod(benchmark::State& s) {
  RunRatio(s, Texts(), ParseWithKeldo, ParseWithStrtod);
}

BENCHMARK(BM_FormatReal);
BENCHMARK(BM_ToCharsGeneral15);
BENCHMARK(BM_SnprintfG15);
BENCHMARK(BM_ParseReal);
BENCHMARK(BM_Strtod);
BENCHMARK(BM_FormatRealRatioToChars);
BENCHMARK(BM_FormatRealRatioSnprintf);
BENCHMARK(BM_ParseRealRatioStrtod);

}  // namespace
