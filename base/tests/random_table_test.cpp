#include "base/random_table.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomTable, FillsFromTheSeedAndHandsTheLastValueBack) {
  std::uint32_t state = 1000;
  ASSERT_EQ(CreateRandomTable(true, &state), 1);
  const float* table = RandomTable();
  ASSERT_NE(table, nullptr);
  // The first entry already uses the first generated value.
  const std::uint32_t first = 1000u * 1103515245u + 12345u;
  EXPECT_FLOAT_EQ(table[0], float(first * 2.328306436e-10));
  std::uint32_t x = first;
  for (int i = 1; i < kRandomTableSize; ++i) x = x * 1103515245u + 12345u;
  EXPECT_EQ(state, x);
  for (int i = 0; i < kRandomTableSize; ++i) {
    ASSERT_GE(table[i], 0.0f);
    ASSERT_LT(table[i], 1.0f);
  }
  // The same seed gives the same table; no state starts from 1.
  const float seventeenth = table[17];
  std::uint32_t again = 1000;
  CreateRandomTable(true, &again);
  EXPECT_FLOAT_EQ(RandomTable()[17], seventeenth);
  CreateRandomTable(true, nullptr);
  EXPECT_FLOAT_EQ(RandomTable()[0], float((1u * 1103515245u + 12345u) * 2.328306436e-10));
  FreeRandomTable(true);
  EXPECT_EQ(RandomTable(), nullptr);
}

}  // namespace
