#include "keldo/number/decimal_mark.hpp"

#include <atomic>

namespace keldo {
namespace {

// Relaxed order suffices: the mark is one independent character, and a
// reader only needs to see some value that was set.
std::atomic<char> g_decimal_mark{'.'};

}  // namespace

char DecimalMark() noexcept { return g_decimal_mark.load(std::memory_order_relaxed); }

void SetDecimalMark(char mark) noexcept { g_decimal_mark.store(mark, std::memory_order_relaxed); }

}  // namespace keldo
