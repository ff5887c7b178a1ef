/*
 * Checks how UniqueName tells repeated names apart. FindOrAdd returns an entry and a number that
 * counts the earlier uses of that name, and BuildName turns the pair back into text, without a
 * suffix for number 0.
 */
#include "base/unique_name.h"

#include <gtest/gtest.h>

#include <string>

namespace Atlas {
namespace {

TEST(UniqueName, RepeatsGetNumberedSuffixes) {
  UniqueName names;
  const auto first = names.FindOrAdd("Box");
  const auto other = names.FindOrAdd("Sphere");
  const auto second = names.FindOrAdd("Box");
  const auto third = names.FindOrAdd("Box");
  EXPECT_EQ(first.entry, 0);
  EXPECT_EQ(first.number, 0);
  EXPECT_EQ(other.entry, 1);
  EXPECT_EQ(second.number, 1);
  EXPECT_EQ(third.entry, 0);
  EXPECT_EQ(third.number, 2);
  EXPECT_EQ(names.BuildName(first), "Box");
  EXPECT_EQ(names.BuildName(second), "Box_1");
  EXPECT_EQ(names.BuildName(third), "Box_2");
  EXPECT_EQ(names.BuildName(other), "Sphere");
  // Only entries 0 and 1 exist, and an entry out of range gives an empty name.
  EXPECT_EQ(names.BuildName({5, 0}), "");
}

TEST(UniqueName, ComparesThirtyTwoBytesWithCase) {
  UniqueName names;
  // The names differ only after byte 32, so they count as the same one, and the suffix follows the
  // 32 bytes kept.
  const std::string base(32, 'n');
  const auto a = names.FindOrAdd(base + "first");
  const auto b = names.FindOrAdd(base + "second");
  EXPECT_EQ(b.entry, a.entry);
  EXPECT_EQ(b.number, 1);
  EXPECT_EQ(names.BuildName(b), base + "_1");
  const auto lower = names.FindOrAdd("box");
  const auto upper = names.FindOrAdd("Box");
  EXPECT_NE(lower.entry, upper.entry);
  EXPECT_EQ(upper.number, 0);
}

TEST(UniqueName, LargeNumbersKeepOnlyTheUnderscore) {
  UniqueName names;
  names.FindOrAdd("Box");
  EXPECT_EQ(names.BuildName({0, 12345}), "Box_12345");
  EXPECT_EQ(names.BuildName({0, 99999}), "Box_99999");
  // Five digits are the most a suffix can hold.
  EXPECT_EQ(names.BuildName({0, 100000}), "Box_");
}

}  // namespace
}  // namespace Atlas
