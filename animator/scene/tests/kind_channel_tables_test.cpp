// Kind channel tables, enable masks, channel names and a new group's channels.
#include <array>

#include "animator/channels/tests/channel_test_support.h"
#include "animator/scene/material_channel_services.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/files/resource_file.h"
#include "base/string_lists.h"
#include "base/tests/resource_test_files.h"

using namespace channel_test;

namespace {

// A material table that names every id 500 + its last three digits / 10.
class MaterialTable : public KindChannelTable {
 public:
  std::span<const KindChannelRow> Rows() const override { return rows_; }
  // Works for ids without a row too: 2150 % 1000 is 150, and 150 / 10 is 15, which gives 515 here
  // and 615 as the display name.
  std::int32_t CreationName(std::int32_t id) const override { return 500 + id % 1000 / 10; }
  std::int32_t DisplayName(std::int32_t id) const override { return 600 + id % 1000 / 10; }

 private:
  std::array<KindChannelRow, 2> rows_{{{2010, 0}, {2020, 1}}};
};

// Appends one material channel 2010 to a group's list.
class MaterialChannelMaker : public MaterialChannelServices {
 public:
  // Appends after the channels already in the list, so 2010 is expected as the last id of a new
  // group.
  void Material_CreateChannels(Channel* first, Element* owner) override {
    ChannelDeclaration d;
    d.valueKind = ChannelScalar;
    d.id = 2010;
    d.element = owner;
    ChannelList_Append(first, Channel_Create(d), nullptr);
  }
};

class KindTablesTest : public ChannelTest {
 protected:
  // The table and the services are registered program-wide, while the objects behind them are
  // locals of single tests. Withdrawing both here keeps later tests from reaching objects that are
  // gone.
  void TearDown() override {
    Kind_SetChannelTable(kKindMaterial, nullptr);
    MaterialChannels::Install(nullptr);
    ChannelTest::TearDown();
  }
  using Mask = std::array<std::uint8_t, 5>;
  // Bit b sits in byte b / 8 at position b % 8, so 13 sets bit 5 of byte 1. Five bytes hold bits 0
  // to 39.
  static Mask MaskOf(std::initializer_list<int> bits) {
    Mask mask{};
    for (int b : bits) mask[size_t(b / 8)] |= std::uint8_t(1u << (b % 8));
    return mask;
  }
};

TEST_F(KindTablesTest, RowsOfTheGroupTable) {
  EXPECT_EQ(Kind_ChannelCount(kKindGroup), 35);
  // Positions count from 1 up to the channel count. Both 0 and 36 lie outside and give 0, which
  // stands for no channel.
  EXPECT_EQ(Kind_ChannelAt(kKindGroup, 1), 1000);
  EXPECT_EQ(Kind_ChannelAt(kKindGroup, 35), 1000000);
  EXPECT_EQ(Kind_ChannelAt(kKindGroup, 36), 0);
  EXPECT_EQ(Kind_ChannelAt(kKindGroup, 0), 0);
  EXPECT_EQ(Kind_ChannelCount(31), 0);
  EXPECT_EQ(Kind_ChannelCount(kKindCamera), 0) << "no table registered";
  EXPECT_EQ(Kind_ChannelCreationName(kKindCamera, 1010), 0);
}

TEST_F(KindTablesTest, EnableMasksByRowBits) {
  const Mask mask = MaskOf({5, 13});
  // The search goes through the rows of the table, not the bits of the mask, so the row order
  // decides which enabled channel is first.
  EXPECT_EQ(Kind_FirstEnabled(kKindGroup, mask), 1010) << "row 2 comes before row 10";
  EXPECT_EQ(Kind_CountEnabled(kKindGroup, mask), 2);
  EXPECT_TRUE(Kind_IsEnabled(kKindGroup, mask, 2010));
  EXPECT_FALSE(Kind_IsEnabled(kKindGroup, mask, 1030)) << "the table lists only 1010 for the position";

  Mask edit{};
  Kind_SetEnabled(kKindGroup, edit, 40000, true);
  // Bit 38 is bit 6 of byte 4, in the last byte of the mask, so this also covers the far end of
  // the array.
  EXPECT_EQ(edit, MaskOf({38}));
  Kind_SetEnabled(kKindGroup, edit, 1030, true);
  EXPECT_EQ(edit, MaskOf({38})) << "an id outside the table changes nothing";
  Kind_SetEnabled(kKindGroup, edit, 40000, false);
  EXPECT_EQ(edit, Mask{});

  const std::array<std::uint8_t, 1> shortMask{0xff};
  // All eight bits are set, but only four of them belong to rows of the group table. Rows whose
  // bits lie beyond the one byte count as disabled.
  EXPECT_EQ(Kind_CountEnabled(kKindGroup, shortMask), 4) << "bits past the mask read as clear";
  EXPECT_EQ(Kind_FirstEnabled(kKindGroup, Mask{}), 0);
}

TEST_F(KindTablesTest, GroupNamesFallBackOnTheMaterialTable) {
  EXPECT_EQ(Group_ChannelCreationName(1030), 6);
  EXPECT_EQ(Group_ChannelCreationName(1970), 132);
  // The same id can have a creation name and no display name: 1030 gives 6 above and 0 here.
  EXPECT_EQ(Group_ChannelDisplayName(1030), 0);
  EXPECT_EQ(Group_ChannelDisplayName(1000000), 162);
  const MaterialTable material;
  Kind_SetChannelTable(kKindMaterial, &material);
  // The group table passes ids it cannot name to whatever table is registered for materials, so
  // this result depends on the registration just made.
  EXPECT_EQ(Group_ChannelCreationName(2150), 515);
  EXPECT_EQ(Kind_ChannelDisplayName(kKindGroup, 2150), 615);
  EXPECT_EQ(Kind_ChannelAt(kKindMaterial, 2), 2020);
}

TEST_F(KindTablesTest, ANewGroupUnderDefaultPreferences) {
  MaterialChannelMaker materials;
  MaterialChannels::Install(&materials);
  Element* group = MakeElement(kKindGroup);
  Group_CreateChannels(group);
  EXPECT_EQ(Ids(group), (std::vector<std::int32_t>{1000, 1970, 1010, 1120, 1130, 1140, 1200, 1210, 1220, 2010}));
  // The modes are worked out from the channels present, so this has to follow their creation.
  Element_DeriveTransformModes(group);
  const std::uint32_t modes = Element_GetOptionBits(group);
  // The modes are packed four bits each. Read from the lowest up, the values 1, 3, 0 and 2 make
  // 0x2031.
  EXPECT_EQ(modes & 0xf, 1u);
  EXPECT_EQ(modes >> 4 & 0xf, 3u);
  EXPECT_EQ(modes >> 8 & 0xf, 0u);
  EXPECT_EQ(modes >> 12 & 0xf, 2u);

  Channel* head = Element_GetChannels(group);
  Channel* visible = Channel_FindById(head, 1000);
  EXPECT_EQ(ScalarNow(visible), 1);
  EXPECT_EQ(Channel_GetUnit(visible), 7);
  EXPECT_EQ(Channel_GetInterpolation(visible), CurveStep);
  // The visibility channel steps and has no speed curve, while the position channel below takes
  // Hermite interpolation and a speed curve under the same preferences.
  EXPECT_FALSE(Channel_HasSpeedCurve(visible));
  Channel* position = Channel_FindById(head, 1010);
  EXPECT_EQ(Channel_GetInterpolation(position), CurveHermite);
  EXPECT_TRUE(Channel_HasSpeedCurve(position));
  EXPECT_EQ(position->nameIndex, 5);
  EXPECT_EQ(ScalarNow(Channel_FindById(head, 1210)), 1) << "scale starts at 1";
  // Channel 1970 holds one position, three rotation and three scale channels: 1 + 3 + 3 = 7.
  // Channels 1000 and 2010 stand outside it.
  EXPECT_EQ(Channel_FindById(head, 1970)->descendantCount, 7);
  EXPECT_EQ(Channel_FindById(head, 1220)->parent, Channel_FindById(head, 1970));
}

TEST_F(KindTablesTest, ANewGroupFollowsThePositionAndSecondPointPreferences) {
  // The preferences are read while the channels are made, so they have to be set before
  // Group_CreateChannels.
  AnimationPrefs().newPositionMode = 2;
  AnimationPrefs().newSecondPointMode = 1;
  AnimationPrefs().speedOnNewChannels = 0;
  AnimationPrefs().defaultInterpolation = CurveTCB;
  Element* group = MakeElement(kKindGroup);
  Group_CreateChannels(group);
  // Position is split into 1030, 1040 and 1050 in place of 1010, and the second point adds 1020.
  // No material services are installed in this test, so 2010 is missing.
  EXPECT_EQ(Ids(group), (std::vector<std::int32_t>{1000, 1970, 1030, 1040, 1050, 1020, 1120, 1130, 1140, 1200, 1210,
                                                   1220}));
  Channel* y = Channel_FindById(Element_GetChannels(group), 1040);
  EXPECT_EQ(Channel_GetInterpolation(y), CurveTCB);
  EXPECT_FALSE(Channel_HasSpeedCurve(y));
  EXPECT_EQ(y->nameIndex, 7);
}

TEST_F(KindTablesTest, ChannelNamesComeFromTheProgramsResources) {
  const int file = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(file, 0);
  // The file has to be open while the table is built. The names are read from the table after the
  // file is closed, so it keeps its own copies.
  ChannelNameTable_Build();
  CloseResourceFile(file);
  FWStr<255> name;
  ChannelNameTable().Get(Group_ChannelCreationName(1040), name);
  EXPECT_STREQ(name.CString(), "Position Y");
  ChannelNameTable().Get(Group_ChannelCreationName(1970), name);
  EXPECT_STREQ(name.CString(), "Transform");
  ChannelNameTable_Build();  // back to what the other tests had
}

}  // namespace
