// The whole-map strength tools: contrast, blur and mirror.
#include "animator/groups/strength_tools.h"

#include <gtest/gtest.h>

#include "animator/groups/tests/strength_fixture.h"

namespace {

// Byte i has the value i, so after a tool has run, entry b shows directly what input b became.
std::vector<std::uint8_t> AllBytes() {
  std::vector<std::uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[std::size_t(i)] = std::uint8_t(i);
  return bytes;
}

TEST(ContrastTool, BalanceSetsTheWindowAndAmountZeroKeepsTheBytes) {
  StrengthGroup group;
  // The group has no vertices: contrast works on the bytes alone.
  GroupMapEntry* map = group.Map(AllBytes());
  CContrastData tool(map);
  ASSERT_EQ(tool.Prepare(), 0);
  EXPECT_TRUE(tool.SetParameters(0, 0.5f)) << "the first parameters are a change";
  // Both values fall back to 0.00 and 0.50, so no change is reported.
  EXPECT_FALSE(tool.SetParameters(0.001f, 0.5049f)) << "only two decimals count";
  tool.Apply();
  EXPECT_EQ(map->data, AllBytes());

  // At balance 0.75 the window ends at 0.75 * 255 = 191.25: from 192 on a byte is full, and below
  // 191 it is not. Byte 191 itself sits at the limit and is left unchecked.
  ASSERT_TRUE(tool.SetParameters(0, 0.75f));
  tool.Apply();
  for (int b = 0; b < 256; ++b) {
    if (b >= 192) {
      EXPECT_EQ(map->data[std::size_t(b)], 255) << b;
    }
    if (b < 191) {
      EXPECT_LT(map->data[std::size_t(b)], 255) << b;
    }
  }
  // The mirror case: the window starts at 0.25 * 255 = 63.75, so bytes up to 63 become 0, and 64
  // is the one left open.
  ASSERT_TRUE(tool.SetParameters(0, 0.25f));
  tool.Apply();
  for (int b = 0; b < 256; ++b) {
    if (b <= 63) {
      EXPECT_EQ(map->data[std::size_t(b)], 0) << b;
    }
    if (b > 64) {
      EXPECT_GT(map->data[std::size_t(b)], 0) << b;
    }
  }
  // Amount pushes towards the ends from the saved bytes, not the last result.
  ASSERT_TRUE(tool.SetParameters(2, 0.5f));
  tool.Apply();
  EXPECT_LT(map->data[64], 64);
  EXPECT_GT(map->data[191], 191);
  EXPECT_EQ(map->data[0], 0);
  EXPECT_EQ(map->data[255], 255);
  const std::vector<std::uint8_t> twice = map->data;
  // Applying again must change nothing. Working from the last result would push 64 further down
  // and 191 further up each time.
  tool.Apply();
  EXPECT_EQ(map->data, twice);
  tool.Restore();
  EXPECT_EQ(map->data, AllBytes());
}

// A strip of quads along x with one loose vertex at the end.
struct Strip {
  Strip() {
    // Six by two vertices are numbered 0 to 11, which makes the loose one 12 and explains the 13
    // bytes in the tests below.
    group.AddGrid(6, 2);
    loose = group.AddVertex(40, 40, 40);
  }
  StrengthGroup group;
  std::int32_t loose;
};

TEST(BlurTool, MixZeroAndConstantMapsChangeNothing) {
  Strip strip;
  GroupMapEntry* constant = strip.group.Map(std::uint8_t(170));
  CBlurData blur(constant, false);
  ASSERT_EQ(blur.Prepare(), 0);
  ASSERT_TRUE(blur.SetParameters(1, 5, 0.5f, false));
  blur.Apply();
  // The mean of equal weights is that weight, and five passes through floats must not let 170
  // drift.
  EXPECT_EQ(constant->data, std::vector<std::uint8_t>(13, 170));

  std::vector<std::uint8_t> step(13, 0);
  // These are columns 3 to 5 in both rows, so the step lies between columns 2 and 3.
  for (int i : {3, 4, 5, 9, 10, 11}) step[std::size_t(i)] = 255;
  GroupMapEntry* map = strip.group.Map(step);
  CBlurData still(map, false);
  ASSERT_EQ(still.Prepare(), 0);
  // With a mix of 0 none of the ten passes may show in the result.
  still.SetParameters(0, 10, 0.5f, false);
  still.Apply();
  EXPECT_EQ(map->data, step);
  // One pass at half mix is enough to move both sides of the step: vertex 2 rises from 0 and
  // vertex 3 falls from 255.
  ASSERT_TRUE(still.SetParameters(0.5f, 1, 0.5f, false));
  still.Apply();
  EXPECT_GT(map->data[2], 0) << "blurred across the step";
  EXPECT_LT(map->data[3], 255);
}

TEST(BlurTool, AVertexOnNoEdgeKeepsItsWeightOverTenPasses) {
  Strip strip;
  std::vector<std::uint8_t> bytes(13, 0);
  // The loose vertex has no neighbours to average. It must keep its weight instead of taking a
  // mean over nothing, even at full mix.
  bytes[std::size_t(strip.loose)] = 200;
  bytes[0] = 255;
  GroupMapEntry* map = strip.group.Map(bytes);
  CBlurData blur(map, false);
  ASSERT_EQ(blur.Prepare(), 0);
  blur.SetParameters(1, 10, 0.5f, false);
  blur.Apply();
  EXPECT_EQ(map->data[std::size_t(strip.loose)], 200);
  EXPECT_LT(map->data[0], 255) << "the connected vertices did blur";
}

TEST(BlurTool, TogglingUseNormalsRebuildsFromTheUntouchedMap) {
  Strip strip;
  std::vector<std::uint8_t> bytes(13, 0);
  bytes[5] = 255;
  GroupMapEntry* map = strip.group.Map(bytes);
  CBlurData blur(map, false);
  ASSERT_EQ(blur.Prepare(), 0);
  blur.SetParameters(0.8f, 3, 0.5f, false);
  blur.Apply();
  const std::vector<std::uint8_t> once = map->data;
  ASSERT_NE(once, bytes);
  // The sequence ends on false, the setting that produced the first result, so the final bytes
  // must equal it.
  for (bool normals : {true, false, true, false}) {
    // The numbers stay the same; the switch of normals alone counts as a change. If the rebuild
    // took the blurred bytes as its source, each round would blur further.
    EXPECT_TRUE(blur.SetParameters(0.8f, 3, 0.5f, normals));
    blur.Apply();
  }
  EXPECT_EQ(map->data, once);
  EXPECT_EQ(blur.Saved(), bytes);
  blur.Restore();
  EXPECT_EQ(map->data, bytes);
}

TEST(BlurTool, AGroupWithoutEdgesCannotBeBlurred) {
  StrengthGroup group;
  group.AddVertex(0, 0, 0);
  group.AddVertex(1, 0, 0);
  CBlurData blur(group.Map(std::uint8_t(9)), false);
  // Preparation reports 1 when the mesh yields no edges, in contrast to the 0 the other tests
  // require before they set parameters.
  EXPECT_EQ(blur.Prepare(), 1);
}

TEST(MirrorTool, CopiesOneSideOntoTheOtherAndFailsOnAFlatModel) {
  StrengthGroup group;
  group.AddGrid(5, 2);  // x from 0 to 4: the middle column x = 2 belongs to neither side
  std::vector<std::uint8_t> bytes = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  GroupMapEntry* map = group.Map(bytes);
  // Axis 0, direction 0 copies the low side to the high side. Reflected about x = 2, x = 3 takes
  // from x = 1 and x = 4 from x = 0, so the first row 10 20 30 40 50 becomes 10 20 30 20 10.
  ASSERT_TRUE(StrengthMapMirror(map, 0, 0));
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>{10, 20, 30, 20, 10, 60, 70, 80, 70, 60}));
  map->data = bytes;
  // Direction 1 copies the other way; the bytes are put back first because the mirror overwrites
  // its own input.
  ASSERT_TRUE(StrengthMapMirror(map, 0, 1));
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>{50, 40, 30, 40, 50, 100, 90, 80, 90, 100}));

  map->data = bytes;
  // A grid flat in z has no two sides to tell apart. Axis 3 does not exist, and after either
  // refusal the bytes are untouched.
  EXPECT_FALSE(StrengthMapMirror(map, 2, 0)) << "no extent along z";
  EXPECT_FALSE(StrengthMapMirror(map, 3, 0));
  EXPECT_EQ(map->data, bytes);
}

}  // namespace
