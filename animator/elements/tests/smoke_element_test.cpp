// The smoke record: its name, channels and defaults, the copy, and the
// layout window's channel-selection bits.
#include "animator/elements/smoke_element.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/tests/smoke_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/kind_channel_tables.h"

namespace {

// Puts a newly made smoke through naming, channel order and defaults, the copy call and the
// selection-bit helpers, using smokes from the shared fixture's NewSmoke. Two helpers serve the
// tests: one walks an element's channel list into a vector of ids so that the order can be
// compared in one step, the other builds an 8-byte bit set with the lowest bit of a byte first.
// Tests that depend on the global work point or the position preference set it before making the
// smoke, because the channels take their starting values at creation.
class SmokeElementTest : public smoke_test::SmokeTest {
 protected:
  static std::vector<std::int32_t> Ids(Element* e) {
    std::vector<std::int32_t> ids;
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) ids.push_back(c->id);
    return ids;
  }
  // Bits first..last set in an 8-byte selection set.
  static std::array<std::uint8_t, 8> Bits(int first, int last) {
    std::array<std::uint8_t, 8> b{};
    // Bit n sits in byte n / 8 at place n % 8: Bits(14, 30) sets bits 6 and 7 of byte 1, the whole
    // of byte 2 and bits 0 to 6 of byte 3. last must stay below 64, or the index leaves the array.
    for (int n = first; n <= last; ++n) b[std::size_t(n / 8)] |= std::uint8_t(1u << (n % 8));
    return b;
  }
};

TEST_F(SmokeElementTest, UnnamedSmokeIsNumberedAfterTheSmokeInTheScene) {
  NewSmoke();
  NewSmoke();
  SmokeElement* third = NewSmoke();
  ASSERT_NE(third, nullptr);
  FWDynamicString name;
  Element_GetName(third, name);
  EXPECT_STREQ(name.CString(), "Smoke 3");
  FWDynamicString given("Chimney");
  // This smoke is made directly and not through NewSmoke, so the test frees it itself.
  Element* named = Smoke_Create(&given);
  Element_GetName(named, name);
  EXPECT_STREQ(name.CString(), "Chimney");
  Smoke_Free(named);
}

TEST_F(SmokeElementTest, ChannelsComeInTheirOrderWithTheirDefaults) {
  gWorkPoint[0] = 3;
  gWorkPoint[1] = -2;
  gWorkPoint[2] = 7;
  SmokeElement* s = NewSmoke();
  // The list is not sorted by id: 1970 leads, and 3000 stands between 1220 and 2000. A comparison
  // as a sorted set would miss a change of order.
  const std::vector<std::int32_t> order = {1970, 1010, 1120, 1130, 1140, 1200, 1210, 1220, 3000, 2000,
                                           2010, 2020, 2030, 2040, 2050, 2060, 2070, 2080, 2090, 2100};
  EXPECT_EQ(Ids(s), order);
  double position[3] = {};
  Channel_GetCurrentValue(ChannelById(s, 1010), ValueTypeThree, position);
  EXPECT_EQ(position[0], 3);
  EXPECT_EQ(position[1], -2);
  EXPECT_EQ(position[2], 7);
  struct Row {
    std::int32_t id;
    double value;
    bool counted;
  };
  const Row rows[] = {{1120, 0, false}, {1200, 1, false},  {1220, 1, false}, {2000, 0, false}, {2020, 1, false},
                      {2030, 0.5, false}, {2050, 1, false}, {2060, 0.5, false}, {2070, 8, true}, {2080, 200, true},
                      {2090, 2, true},  {2100, 7, true}};
  for (const Row& r : rows) {
    Channel* c = ChannelById(s, r.id);
    ASSERT_NE(c, nullptr) << r.id;
    EXPECT_EQ(Scalar(s, r.id), r.value) << r.id;
    // The shift binds before the mask, so this reads bit 1 of the flags, which the table expects
    // for 2070 to 2100 alone.
    EXPECT_EQ((c->flags >> 1 & 1u) != 0, r.counted) << r.id;
    EXPECT_EQ(c->nameIndex, Smoke_ChannelNameIndex(r.id)) << r.id;
  }
  EXPECT_EQ(Smoke_ChannelNameIndex(3000), 185);
  EXPECT_EQ(Smoke_ChannelNameIndex(2100), 123);
  // A split position id has a name index even when the smoke carries 1010 instead, while an id
  // past the last channel gives 0.
  EXPECT_EQ(Smoke_ChannelNameIndex(1030), 6);
  EXPECT_EQ(Smoke_ChannelNameIndex(2110), 0);
  EXPECT_EQ(Smoke_KeyableChannelNameIndex(2100), 123);
  EXPECT_EQ(Smoke_KeyableChannelNameIndex(1030), 0) << "split position channels are not rows";
  EXPECT_EQ(Smoke_KeyableChannelNameIndex(1970), 0);
}

TEST_F(SmokeElementTest, PositionModeTwoSplitsThePositionIntoThreeScalars) {
  AnimationPrefs().newPositionMode = 2;
  gWorkPoint[0] = 4;
  gWorkPoint[1] = 5;
  gWorkPoint[2] = 6;
  SmokeElement* s = NewSmoke();
  EXPECT_EQ(ChannelById(s, 1010), nullptr);
  EXPECT_EQ(Scalar(s, 1030), 4);
  EXPECT_EQ(Scalar(s, 1040), 5);
  EXPECT_EQ(Scalar(s, 1050), 6);
  // The low four bits read 2 here, against 1 for the smoke in the defaults test, so they must be
  // set together with the choice of channels.
  EXPECT_EQ(Element_GetOptionBits(s) & 0xFu, 2u) << "the transform modes follow the channels";
}

TEST_F(SmokeElementTest, ANewSmokeTakesItsOwnDefaults) {
  SmokeElement* s = NewSmoke();
  EXPECT_EQ(s->byteValue, 1);
  EXPECT_EQ(s->value, 0);
  EXPECT_EQ(s->sizes[0], 1.0);
  EXPECT_EQ(s->sizes[2], 1.0);
  EXPECT_EQ(s->secondVector[0], 5.0);
  EXPECT_EQ(s->secondVector[1], 5.0);
  EXPECT_EQ(s->secondVector[2], 1.0);
  EXPECT_EQ(s->kindData.boxRegion.kind, -1);
  EXPECT_EQ(s->kindData.boxRegion.value, 1);
  EXPECT_EQ(Element_GetRotationMode(s), 5);
  EXPECT_TRUE(Element_HasDisplayOption(s, 1));
  EXPECT_TRUE(Element_GetHierarchyFlags(s) >> 29 & 1u);
  EXPECT_EQ(Element_GetOptionBits(s) & 0xFu, 1u);
}

TEST_F(SmokeElementTest, CopyTakesTheOwnSettings) {
  SmokeElement* a = NewSmoke();
  SmokeElement* b = NewSmoke();
  // The top bit alone makes the lowest 32-bit integer, so a copy that lost or masked that bit
  // would show.
  a->value = std::int32_t(0x80000000u);
  a->byteValue = 0;
  a->sizes[1] = 9;
  a->dspf = 17;
  a->point[2] = -4;
  a->secondVector[0] = 11;
  a->kindData.boxRegion.value = 3;
  Smoke_Copy(a, b);
  EXPECT_EQ(b->value, a->value);
  EXPECT_EQ(b->byteValue, 0);
  EXPECT_EQ(b->sizes[1], 9);
  EXPECT_EQ(b->dspf, 17);
  EXPECT_EQ(b->point[2], -4);
  EXPECT_EQ(b->secondVector[0], 11);
  EXPECT_EQ(b->kindData.boxRegion.value, 3);
  // A null on either side, and a null free, must do nothing. There is no value to compare: getting
  // through the three calls is the check.
  Smoke_Copy(nullptr, b);
  Smoke_Copy(a, nullptr);
  Smoke_Free(nullptr);
}

TEST_F(SmokeElementTest, SelectionBitsAreTheRowsBitsFourToTwentyOne) {
  // Row n, counted from 1, sits at bit n + 3: 1010 is row 1 at bit 4 and 2100 is row 18 at bit 21.
  EXPECT_EQ(Smoke_CountSelected(Bits(4, 21)), 18);
  EXPECT_EQ(Smoke_CountSelected(Bits(0, 63)), 18) << "bits outside 4-21 never count";
  EXPECT_EQ(Smoke_CountSelected(Bits(0, 3)), 0);
  EXPECT_EQ(Smoke_CountSelected(std::span<const std::uint8_t>()), 0);
  EXPECT_FALSE(Smoke_IsSelected(Bits(4, 4), 1030)) << "1030 is no row, whatever bit 4 says";
  EXPECT_TRUE(Smoke_IsSelected(Bits(4, 4), 1010));
  EXPECT_FALSE(Smoke_IsSelected(Bits(4, 4), 1970));
  // 1010 to 1220 take bits 4 to 10 and 2000 starts at bit 11, so bit 14 is 2030. 3000 has no bit,
  // otherwise the rows after it would sit one higher.
  EXPECT_EQ(Smoke_FirstSelected(Bits(14, 30)), 2030);
  EXPECT_EQ(Smoke_FirstSelected(Bits(0, 3)), 0);
  EXPECT_EQ(Smoke_ChannelByIndex(1), 1010);
  EXPECT_EQ(Smoke_ChannelByIndex(18), 2100);
  EXPECT_EQ(Smoke_ChannelByIndex(0), 0);
  EXPECT_EQ(Smoke_ChannelByIndex(19), 0);
  // Three bytes are just enough, as the last row's bit 21 falls in byte 2 at place 5.
  std::array<std::uint8_t, 3> bits{};
  Smoke_SetSelected(bits, 2100, true);
  Smoke_SetSelected(bits, 1030, true);  // ignored
  EXPECT_EQ(bits[2], 1u << 5);
  EXPECT_EQ(bits[0], 0);
  Smoke_SetSelected(bits, 2100, false);
  EXPECT_EQ(bits[2], 0);
  std::array<std::uint8_t, 1> shortBits{};
  Smoke_SetSelected(shortBits, 2100, true);  // past the end: nothing
  EXPECT_EQ(shortBits[0], 0);
  // The scene's dispatch answers through the installed table.
  EXPECT_EQ(Kind_ChannelCount(kKindSmoke), 18);
  EXPECT_EQ(Kind_CountEnabled(kKindSmoke, Bits(4, 21)), 18);
}

}  // namespace
