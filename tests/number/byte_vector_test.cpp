#include "keldo/number/byte_vector.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace keldo::byte_vector {
namespace {

using Lanes = std::array<std::uint8_t, kLanes>;

std::uint8_t Flag(bool set) { return set ? 0xFF : 0x00; }

// An operation of the lane set, by its name, on vectors loaded from `a`,
// `b` and `c` (`b` aligned), stored back lane by lane.
enum class Op { kEqual, kInRange, kOr, kAnd, kAdd, kGreaterSigned, kAndNot };

template <typename Bytes>
Lanes Apply(Op op, const Lanes& a, const Lanes& b, const Lanes& c) {
  const Bytes x = Bytes::Load(a.data());
  const Bytes y = Bytes::LoadAligned(b.data());
  const Bytes z = Bytes::Load(c.data());
  const Bytes result = [&] {
    switch (op) {
      case Op::kEqual:
        return Bytes::Equal(x, y);
      case Op::kInRange:
        return Bytes::InRange(x, y, z);
      case Op::kOr:
        return Bytes::Or(x, y);
      case Op::kAnd:
        return Bytes::And(x, y);
      case Op::kAdd:
        return Bytes::Add(x, y);
      case Op::kGreaterSigned:
        return Bytes::GreaterSigned(x, y);
      case Op::kAndNot:
        return Bytes::AndNot(x, y);
    }
    return x;
  }();
  Lanes out{};
  result.Store(out.data());
  return out;
}

// Every operation on every pair of byte values (InRange with a spread of
// highs at or above the low), on the target's lanes and on the scalar ones, against
// the operation's definition lane by lane.
TEST(ByteVector, EveryOperationAnswersAsDefinedOnTheTargetsAndTheScalarLanes) {
  struct Row {
    const char* name;
    Op op;
    std::uint8_t (*lane)(std::uint8_t a, std::uint8_t b, std::uint8_t c);
  };
  const Row rows[] = {
      {"Equal", Op::kEqual,
       [](std::uint8_t a, std::uint8_t b, std::uint8_t) { return Flag(a == b); }},
      {"InRange", Op::kInRange,
       [](std::uint8_t a, std::uint8_t b, std::uint8_t c) { return Flag(a >= b && a <= c); }},
      {"Or", Op::kOr,
       [](std::uint8_t a, std::uint8_t b, std::uint8_t) { return std::uint8_t(a | b); }},
      {"And", Op::kAnd,
       [](std::uint8_t a, std::uint8_t b, std::uint8_t) { return std::uint8_t(a & b); }},
      {"Add", Op::kAdd,
       [](std::uint8_t a, std::uint8_t b, std::uint8_t) { return std::uint8_t(a + b); }},
      {"GreaterSigned", Op::kGreaterSigned,
       [](std::uint8_t a, std::uint8_t b, std::uint8_t) {
         return Flag(static_cast<std::int8_t>(a) > static_cast<std::int8_t>(b));
       }},
      {"AndNot", Op::kAndNot,
       [](std::uint8_t a, std::uint8_t b, std::uint8_t) { return std::uint8_t(~a & b); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int wrong = 0;
    for (unsigned a = 0; a < 256; ++a) {
      for (unsigned b0 = 0; b0 < 256; b0 += kLanes) {
        alignas(16) Lanes x{};
        alignas(16) Lanes y{};
        alignas(16) Lanes z{};
        Lanes expected{};
        for (std::size_t i = 0; i < kLanes; ++i) {
          x[i] = static_cast<std::uint8_t>(a);
          y[i] = static_cast<std::uint8_t>(b0 + i);
          // A range's high is never below its low.
          z[i] = static_cast<std::uint8_t>(y[i] + (i * 37 + a) % (256 - y[i]));
          expected[i] = row.lane(x[i], y[i], z[i]);
        }
        if (Apply<NativeBytes>(row.op, x, y, z) != expected) ++wrong;
        if (Apply<ScalarBytes>(row.op, x, y, z) != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// AllSet and AllClear, on compare results (every lane 0x00 or 0xFF), look
// at every lane.
TEST(ByteVector, AllSetAndAllClearSeeEveryLane) {
  const auto all_set = [](const Lanes& lanes) {
    const bool native = NativeBytes::AllSet(NativeBytes::Load(lanes.data()));
    EXPECT_EQ(native, ScalarBytes::AllSet(ScalarBytes::Load(lanes.data())));
    return native;
  };
  const auto all_clear = [](const Lanes& lanes) {
    const bool native = NativeBytes::AllClear(NativeBytes::Load(lanes.data()));
    EXPECT_EQ(native, ScalarBytes::AllClear(ScalarBytes::Load(lanes.data())));
    return native;
  };
  Lanes set;
  set.fill(0xFF);
  const Lanes clear{};
  EXPECT_TRUE(all_set(set));
  EXPECT_TRUE(all_clear(clear));
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    SCOPED_TRACE(lane);
    Lanes one_clear = set;
    one_clear[lane] = 0x00;
    Lanes one_set = clear;
    one_set[lane] = 0xFF;
    EXPECT_FALSE(all_set(one_clear));
    EXPECT_FALSE(all_clear(one_set));
  }
}

}  // namespace
}  // namespace keldo::byte_vector
