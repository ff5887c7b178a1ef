// The value records the project transfers fill: every word set, whatever the
// record held before.
#include "animator/translators/translator_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TranslatorHelperRecords, EachInitialiserSetsEveryWordAndAnswersTheRecord) {
  int a = 0, b = 0;
  PointerPairRecord pair;
  std::memset(&pair, 0xA5, sizeof pair);
  EXPECT_EQ(PointerPairRecordInit(&pair, &a, &b), &pair);
  EXPECT_EQ(pair.first, &a);
  EXPECT_EQ(pair.between, 0);
  EXPECT_EQ(pair.second, &b);

  IntTripleRecord triple;
  std::memset(&triple, 0xA5, sizeof triple);
  EXPECT_EQ(IntTripleRecordInit(&triple, -7, 0, 2147483647), &triple);
  EXPECT_EQ(triple.values[0], -7);
  EXPECT_EQ(triple.values[1], 0);
  EXPECT_EQ(triple.values[2], 2147483647);
}

}  // namespace
