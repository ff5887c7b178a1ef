/*
 * Pins the two lookups between popup entries and effect type codes, and the code an OK leaves
 * behind with and without a change by the user.
 */
#include "animator/interchange/effect_type_maps.h"

#include <gtest/gtest.h>

TEST(EffectTypeMaps, EntriesAndCodesPartWaysFromTen) {
  // Entries 10 and 11 both give code 11, so no entry here gives code 10.
  const std::pair<std::int32_t, std::uint32_t> entryToCode[] = {
      {-1, 0}, {0, 0}, {1, 1}, {5, 5}, {9, 9}, {10, 11}, {11, 11}, {12, 0}, {1000, 0}};
  for (auto [entry, code] : entryToCode) EXPECT_EQ(EffectTypeMap(entry), code) << entry;
  const std::pair<std::uint32_t, std::int32_t> codeToEntry[] = {
      {0, 0}, {1, 1}, {6, 6}, {9, 9}, {10, 0}, {11, 10}, {12, 0}, {0xFFFFFFFFu, 0}};
  for (auto [code, entry] : codeToEntry) EXPECT_EQ(EffectTypePopupEntry(code), entry) << code;
}

// What the dialog does: shows EffectTypePopupEntry(code), stores on OK.
TEST(EffectTypeMaps, TheDialogsLoadAndOKKeepWhatTheUserDidNotChange) {
  for (std::int32_t entry = 0; entry <= 10; ++entry) {
    // Entry 10 is stored as 11 and must read back as 10.
    const std::uint32_t stored = EffectTypeAfterOK(6, entry, true);
    EXPECT_EQ(EffectTypePopupEntry(stored), entry) << entry;
  }
  // Entry 11 is stored as 11 too, so it comes back as 10.
  EXPECT_EQ(EffectTypePopupEntry(EffectTypeAfterOK(6, 11, true)), 10);
  EXPECT_EQ(EffectTypePopupEntry(11), 10);

  // A stored 10 shows as entry 0; an untouched OK leaves the project alone.
  ASSERT_EQ(EffectTypePopupEntry(10), 0);
  EXPECT_EQ(EffectTypeAfterOK(10, EffectTypePopupEntry(10), false), 10u);
  EXPECT_EQ(EffectTypeAfterOK(10, 3, true), 3u);
}
