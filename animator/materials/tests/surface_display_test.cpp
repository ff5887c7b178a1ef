/*
 * Checks how a group's surface becomes the record used for display, along with the small value
 * helpers and the ambient colour kept for the world. The surface tests set channels and direct
 * fields on a fresh group, build the record and compare it with expected numbers or with a
 * default-constructed record. The helper tests need no scene and run without the fixture, whose
 * suite set-up starts it. The ambient colour is shared state outside any group, so its test marks
 * it stale before the first refresh.
 */
#include "animator/materials/surfaces/surface_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/materials/surfaces/material_channel_tree.h"
#include "animator/materials/surfaces/surface_value_helpers.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "animator/views/TriD/trid_math.h"
#include "base/fw_rect.h"

#include "animator/materials/tests/surface_test_group.h"

namespace {

using surface_test::Group;
using surface_test::NewGroup;

void SetReal(Element* e, std::int32_t id, double v) {
  Channel_SetValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v, 5);
}
// Takes the components in the order in which the channel stores them, alpha first.
void SetColour(Element* e, std::int32_t id, std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint8_t argb[4] = {a, r, g, b};
  Channel_SetValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeColour, argb, 5);
}

class SurfaceDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
};

TEST(SurfaceValueHelpers, ColourBytesBecomeFloatsEachFromItsOwnByte) {
  // The helpers do not reorder: output i is byte i divided by 255. Bytes kept alpha first
  // therefore put alpha in place 0, unless the caller passes the address one byte further on.
  const std::uint8_t bytes[4] = {10, 20, 30, 40};
  float four[4] = {};
  ColorBytesToFloat4(bytes, four);
  EXPECT_FLOAT_EQ(four[2], 30 / 255.0f);
  EXPECT_FLOAT_EQ(four[3], 40 / 255.0f) << "the fourth value is the fourth byte";
  float three[3] = {};
  ColorBytesToVec3(bytes, three);
  EXPECT_FLOAT_EQ(three[0], 10 / 255.0f);
  EXPECT_FLOAT_EQ(three[2], 30 / 255.0f);
}

TEST(SurfaceValueHelpers, TriStateBitsAndCurveShapes) {
  struct Case {
    std::int32_t state;
    std::uint32_t before, after;
  };
  // With a shift of 3 the pair is bits 3 and 4, mask 0x18. State 0 clears both (0xff to 0xe7), 1
  // leaves only bit 3, 2 leaves only bit 4, and 3 does not touch the word.
  for (const Case& c : {Case{0, 0xffu, 0xffu & ~0x18u}, Case{1, 0x10u, 0x08u}, Case{2, 0x08u, 0x10u},
                        Case{3, 0x08u, 0x08u}}) {
    std::uint32_t word = c.before;
    SetTriStateBits(c.state, 3, &word);
    EXPECT_EQ(word, c.after) << c.state;
  }
  // For curve B a negative strength takes the root, 0.5^(1/2), and a positive one the power, 0.5^2
  // = 0.25. Strength 0 gives 0, not the 1 that a power of 0 would. Curve C squares already at
  // strength 1.
  EXPECT_FLOAT_EQ(ShapeCurveB(0.5, -2), float(std::pow(0.5, 0.5)));
  EXPECT_FLOAT_EQ(ShapeCurveB(0.5, 2), 0.25f);
  EXPECT_EQ(ShapeCurveB(0.5, 0), 0.0f);
  EXPECT_FLOAT_EQ(ShapeCurveA(0.5, 2), 0.5f);
  EXPECT_EQ(ShapeCurveC(0, 2), 0.0f);
  EXPECT_FLOAT_EQ(ShapeCurveC(0.5, 1), 0.25f);
  EXPECT_FLOAT_EQ(ShapeCurveC(0.5, -1), float(std::pow(0.5, 0.5)));
  FWRect a, b;
  a.top = b.top = 1;
  a.right = 4;
  EXPECT_FALSE(RectsEqual(a, b));
  b.right = 4;
  EXPECT_TRUE(RectsEqual(a, b));
}

TEST_F(SurfaceDisplay, TheRecordTakesTheSurfaceAndKeepsTheDefaultBlocksWhenTheyAreOff) {
  Group g = NewGroup();
  SetColour(g.get(), 2010, 255, 255, 0, 0);
  SetReal(g.get(), 2210, 3.0);   // clamped to 1
  SetReal(g.get(), 2230, 0.25);  // gloss 0.75
  SetReal(g.get(), 2250, 0.0);   // no luminance
  // The colour is set although the amount is 0, so that the comparison with the defaults would
  // show 9/255 if the colour got through.
  SetColour(g.get(), 2070, 255, 9, 9, 9);
  SetReal(g.get(), 2310, 0.0);  // no translucency
  Engine3D::TriD_MaterialRecord r;
  const Engine3D::TriD_MaterialRecord defaults;
  Surface_BuildDisplayRecord(&r, g.get(), 0, false);
  EXPECT_EQ(r.diffuse[0], 1.0f);
  EXPECT_EQ(r.diffuse[1], 0.0f);
  EXPECT_EQ(r.diffuseMultiplier, 1.0f);
  EXPECT_FLOAT_EQ(r.specularGloss, 0.75f);
  EXPECT_EQ(r.specularPower, 200.0f);
  EXPECT_EQ(r.luminance[0], defaults.luminance[0]);
  EXPECT_EQ(r.luminanceIntensity, defaults.luminanceIntensity);
  EXPECT_EQ(r.luminanceScaled, defaults.luminanceScaled);
  EXPECT_EQ(r.edgeAmount, defaults.edgeAmount);

  // Luminous from its own colour, then as the surface colour (ltpe 1).
  SetReal(g.get(), 2250, 0.5);
  SetColour(g.get(), 2070, 255, 255, 255, 0);
  // Here the amount is multiplied into the colour, 1.0 * 0.5 = 0.5, and the intensity stays 1.
  Surface_BuildDisplayRecord(&r, g.get(), 0, false);
  EXPECT_FLOAT_EQ(r.luminance[0], 0.5f);
  EXPECT_FLOAT_EQ(r.luminance[2], 0.0f);
  EXPECT_EQ(r.luminanceIntensity, 1.0f);
  EXPECT_EQ(r.luminanceScaled, 0);
  // values[5] is the direct field behind ltpe. With it at 1 the surface's red goes in at full
  // strength and the amount moves to the intensity, 1.0 and 0.5, so colour times intensity is
  // again 0.5.
  g->material.values[5] = 1;
  Surface_BuildDisplayRecord(&r, g.get(), 0, true);
  EXPECT_EQ(r.luminanceScaled, 1);
  EXPECT_EQ(r.luminance[0], 1.0f);
  EXPECT_FLOAT_EQ(r.luminanceIntensity, 0.5f);
  EXPECT_EQ(r.specular[0], 1.0f) << "the specular colour is the surface's";
  EXPECT_EQ(r.specular[1], 0.0f);
}

TEST_F(SurfaceDisplay, TheWorldAmbientColourIsRefreshedOnlyWhenStale) {
  // Without this mark the result could be a colour left by earlier code in the same process, and
  // the comparison with the default would depend on the order of the tests.
  MarkWorldAmbientColorStale();
  RefreshWorldAmbientColor(0);
  const Engine3D::Fcolor fresh = WorldAmbientColor();
  EXPECT_GE(fresh.a, 0.0f);
  EXPECT_EQ(fresh.r, Engine3D::TriD_MaterialRecord().ambientFilter.r) << "no world: the display default";
  RefreshWorldAmbientColor(0);
  EXPECT_TRUE(WorldAmbientColor().Equals(fresh));
}

}  // namespace
