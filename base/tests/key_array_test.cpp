#include "base/key_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/counted_alloc.h"

namespace Atlas {
namespace {

std::vector<std::int32_t> Frames(const KeyRecord* array) {
  std::vector<std::int32_t> frames;
  for (std::int32_t i = 0; i < KeyArrayCount(array); ++i) frames.push_back(array[i].frame);
  return frames;
}

KeyRecord* WithFrames(std::initializer_list<std::int32_t> frames) {
  KeyRecord* array = nullptr;
  for (std::int32_t f : frames) {
    KeyRecord r;
    SetKeyRecord(r, nullptr, f, f * 10.0);
    array = KeyArraySet(array, r);
  }
  return array;
}

TEST(KeyArray, SetKeepsFramesSortedAndUnique) {
  int extra = 0;
  KeyRecord* array = WithFrames({5, 1, 3});
  EXPECT_EQ(Frames(array), (std::vector<std::int32_t>{1, 3, 5}));
  KeyRecord r;
  SetKeyRecord(r, &extra, 3, 99);
  array = KeyArraySet(array, r);
  EXPECT_EQ(KeyArrayCount(array), 3);
  EXPECT_EQ(array[1].value, 99);
  EXPECT_EQ(array[1].data, &extra);
  SetKeyValue(array[1], 7);
  EXPECT_EQ(array[1].value, 7);

  // Consecutive frames take the direct slot; gaps and both ends still work.
  array = KeyArrayFree(array);
  EXPECT_EQ(array, nullptr);
  array = WithFrames({2, 3, 4, 10, -6, 7, 4, 11});
  EXPECT_EQ(Frames(array), (std::vector<std::int32_t>{-6, 2, 3, 4, 7, 10, 11}));
  EXPECT_EQ(array[3].value, 40);
  KeyArrayFree(array);

  // An empty block is an empty array too.
  KeyRecord* empty = KeyArrayAlloc(0);
  EXPECT_EQ(KeyArrayCount(empty), 0);
  empty = KeyArraySet(empty, r);
  EXPECT_EQ(Frames(empty), (std::vector<std::int32_t>{3}));
  KeyArrayFree(empty);
  EXPECT_EQ(KeyArrayCount(nullptr), 0);
}

TEST(KeyArray, RemoveRange) {
  struct Case {
    std::int32_t lo, hi;
    std::vector<std::int32_t> left;
  };
  const Case cases[] = {
      {2, 4, {1, 5}},
      {1, 5, {}},
      {6, 9, {1, 3, 5}},
      {0, 1, {3, 5}},   // a range reaching below frame 1 removes only what it covers
      {-5, 3, {5}},
  };
  for (const auto& c : cases) {
    KeyRecord* array = WithFrames({1, 3, 5});
    array = KeyArrayRemoveRange(array, c.lo, c.hi);
    EXPECT_EQ(Frames(array), c.left) << c.lo << ".." << c.hi;
    if (c.left.empty()) {
      EXPECT_EQ(array, nullptr);
    }
    KeyArrayFree(array);
  }
  EXPECT_EQ(KeyArrayRemoveRange(nullptr, 1, 5), nullptr);
}

TEST(CycleFrame, FramesPastTheRange) {
  struct Case {
    std::uint32_t flags;
    std::int32_t first, last, passes;
    std::vector<std::int32_t> frames, expected;
  };
  const std::uint32_t on = kCycleOn;
  const Case cases[] = {
      // Repeat: 5 -> 1, 8 -> 4, 9 -> 1.
      {on, 1, 4, kUnlimitedPasses, {5, 8, 9, 100}, {1, 4, 1, 4}},
      // Back and forth: 5, 6, 7, 8 -> 3, 2, 1, 2, and on to 3, 4, 3.
      {on | kCycleBackAndForth, 1, 4, kUnlimitedPasses, {5, 6, 7, 8, 9, 10, 11}, {3, 2, 1, 2, 3, 4, 3}},
      // Repeat over L - 1 frames: 5, 6, 7, 8 -> 1, 2, 3, 1.
      {on | kCycleSkipLast, 1, 4, kUnlimitedPasses, {5, 6, 7, 8}, {1, 2, 3, 1}},
      // Without bit 31 nothing changes.
      {kCycleBackAndForth, 1, 4, kUnlimitedPasses, {5, 9, -3}, {5, 9, -3}},
      // Inside the range, or an empty range: unchanged.
      {on, 1, 4, kUnlimitedPasses, {2, 4}, {2, 4}},
      {on, 5, 4, kUnlimitedPasses, {9}, {9}},
      // A one-frame range holds its frame, then runs on after the passes.
      {on, 3, 3, kUnlimitedPasses, {4, 1000}, {3, 3}},
      {on, 3, 3, 2, {4, 5, 6}, {3, 4, 5}},
      // Two passes (the range and one repeat), then the frames run on.
      {on, 1, 4, 2, {5, 8, 9, 10}, {1, 4, 5, 6}},
      {on | kCycleBackAndForth, 1, 4, 2, {5, 7, 8, 9}, {3, 1, 2, 3}},
      {on | kCycleBackAndForth, 1, 4, 3, {8, 10, 11, 12}, {2, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.frames.size(), c.expected.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i)
      EXPECT_EQ(CycleFrame(c.frames[i], c.flags, c.first, c.last, c.passes), c.expected[i])
          << "flags " << std::hex << c.flags << std::dec << " range " << c.first << ".." << c.last << " passes "
          << c.passes << " frame " << c.frames[i];
  }
}

}  // namespace
}  // namespace Atlas
