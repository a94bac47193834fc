#include "keldo/number/byte_vector.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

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

struct Row {
  const char* name;
  Op op;
  std::uint8_t (*lane)(std::uint8_t a, std::uint8_t b, std::uint8_t c);
};

// Each operation and its definition on one lane.
std::vector<Row> Rows() {
  return {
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
}

// Every operation on every pair of byte values (InRange with a spread of
// highs at or above the low), on the target's lanes and on the scalar ones, against
// the operation's definition lane by lane.
TEST(ByteVector, EveryOperationAnswersAsDefinedOnTheTargetsAndTheScalarLanes) {
  for (const Row& row : Rows()) {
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

// The same on lanes each of its own value, so that a carry, a borrow or
// a lane order that crosses lanes shows: the scalar lanes work on whole
// 64-bit words.
TEST(ByteVector, EveryOperationKeepsEachLaneToItselfOnMixedLanes) {
  std::mt19937 random(7);
  const auto byte = [&] { return static_cast<std::uint8_t>(random() & 0xFF); };
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    int wrong = 0;
    for (int trial = 0; trial < 20000; ++trial) {
      alignas(16) Lanes x{};
      alignas(16) Lanes y{};
      alignas(16) Lanes z{};
      Lanes expected{};
      for (std::size_t i = 0; i < kLanes; ++i) {
        // Extremes often: 0x00, 0x7F, 0x80 and 0xFF border the carries.
        const std::uint8_t edges[] = {0x00, 0x7F, 0x80, 0xFF, byte()};
        x[i] = trial % 2 == 0 ? edges[random() % 5] : byte();
        y[i] = trial % 3 == 0 ? edges[random() % 5] : byte();
        if (trial % 5 == 0) y[i] = x[i];
        z[i] = static_cast<std::uint8_t>(y[i] + random() % (256u - y[i]));
        expected[i] = row.lane(x[i], y[i], z[i]);
      }
      if (Apply<NativeBytes>(row.op, x, y, z) != expected) ++wrong;
      if (Apply<ScalarBytes>(row.op, x, y, z) != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// TopBits: bit i is lane i's top bit, on every lane pattern of single
// lanes, neighbours and mixed bytes.
TEST(ByteVector, TopBitsGivesLaneIAsBitI) {
  std::vector<Lanes> patterns;
  for (std::uint32_t bits : {0x0000u, 0xFFFFu, 0x5555u, 0xAAAAu, 0x00FFu, 0xFF00u, 0x8001u}) {
    Lanes lanes{};
    for (std::size_t i = 0; i < kLanes; ++i) lanes[i] = ((bits >> i) & 1) != 0 ? 0xFF : 0x00;
    patterns.push_back(lanes);
  }
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    Lanes one{};
    one[lane] = 0x80;
    patterns.push_back(one);
    Lanes all_but_one{};
    all_but_one.fill(0xC3);
    all_but_one[lane] = 0x7F;
    patterns.push_back(all_but_one);
  }
  std::mt19937 random(11);
  for (int trial = 0; trial < 1000; ++trial) {
    Lanes lanes{};
    for (std::uint8_t& b : lanes) b = static_cast<std::uint8_t>(random() & 0xFF);
    patterns.push_back(lanes);
  }
  for (const Lanes& lanes : patterns) {
    std::uint32_t expected = 0;
    for (std::size_t i = 0; i < kLanes; ++i) expected |= std::uint32_t{lanes[i] >= 0x80} << i;
    EXPECT_EQ(NativeBytes::TopBits(NativeBytes::Load(lanes.data())), expected);
    EXPECT_EQ(ScalarBytes::TopBits(ScalarBytes::Load(lanes.data())), expected);
  }
}

// Splat: every lane the byte, for every byte.
TEST(ByteVector, SplatSetsEveryLaneToTheByte) {
  for (unsigned b = 0; b < 256; ++b) {
    Lanes expected{};
    expected.fill(static_cast<std::uint8_t>(b));
    Lanes native{};
    Lanes scalar{};
    NativeBytes::Splat(static_cast<std::uint8_t>(b)).Store(native.data());
    ScalarBytes::Splat(static_cast<std::uint8_t>(b)).Store(scalar.data());
    EXPECT_EQ(native, expected) << b;
    EXPECT_EQ(scalar, expected) << b;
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
