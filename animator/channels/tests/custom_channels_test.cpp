// Custom channel blocks: the root folder, ids from the base, folder runs,
// names, value types and the open-folder stack.
#include "animator/channels/custom_channels.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/channels/tests/failing_channel_scene.h"
#include "base/container_exceptions.h"
#include "base/string_lists.h"

using namespace channel_test;

namespace {

class CustomChannelTest : public ChannelTest {
 protected:
  void TearDown() override {
    CustomChannels_End();
    ChannelTest::TearDown();
  }
  static std::int32_t AddValue(std::int32_t type, const char* name = "value", std::int32_t after = 0,
                               std::int32_t parent = 0, const void* value = nullptr) {
    return Channel_AddCustom(type, nullptr, name, CurveLinear, false, false, value, after, parent);
  }
  static std::int32_t ParentIn(Element* e, std::int32_t id) {
    const Channel* parent = Channel_FindById(Element_GetChannels(e), id)->parent;
    return parent ? parent->id : 0;
  }
  std::int32_t ParentOf(std::int32_t id) const {
    const Channel* parent = Channel_FindById(Head(), id)->parent;
    return parent ? parent->id : 0;
  }
};

TEST_F(CustomChannelTest, TheRootFolderIsMadeOnTheFirstAddEvenAFolderEnd) {
  Scalar(1000);
  CustomChannels_BeginAtEnd(element_, 11, 5, 3000, 0, 3100);
  EXPECT_EQ(CustomChannels_EndFolder(), 0);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1000, 3000}));
  const Channel* root = Channel_FindById(Head(), 3000);
  EXPECT_EQ(root->valueKind, ChannelFolder);
  EXPECT_EQ(root->group, 11);
  EXPECT_EQ(root->selection, 0);
  EXPECT_THROW(CustomChannels_EndFolder(), Atlas::StackException) << "nothing left open";
}

TEST_F(CustomChannelTest, IdsAreTheLowestFreeStepsFromTheBase) {
  CustomChannels_BeginAtEnd(element_, 1, 1, 0, 0, 3100);
  EXPECT_EQ(AddValue(CustomReal), 3100);
  EXPECT_EQ(AddValue(CustomReal), 3110);
  EXPECT_EQ(AddValue(CustomReal), 3120);
  Channel_DeleteGroup(element_, 3110);
  Channel_ResetRefCounts(Head());
  EXPECT_EQ(AddValue(11), 3110);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3100, 3120})) << "type 11 only answers the id";
  EXPECT_EQ(AddValue(CustomReal), 3110);
  EXPECT_EQ(AddValue(10 + 3), 0) << "unknown types make nothing";
}

TEST_F(CustomChannelTest, ChannelsGoToTheEndOfTheirFoldersRun) {
  CustomChannels_BeginAtEnd(element_, 1, 1, 3000, 0, 3100);
  const std::int32_t label = AddValue(CustomLabel, "label");
  const std::int32_t inside = AddValue(CustomReal);
  CustomChannels_EndFolder();
  const std::int32_t outside = AddValue(CustomReal);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3000, label, inside, outside}));
  EXPECT_EQ(ParentOf(inside), label);
  EXPECT_EQ(ParentOf(outside), 3000) << "the second value lands at the root's level";

  // Inserting right after a folder with sub-channels would split its run;
  // the new channel goes after the run of the child of its own parent that
  // holds the insert-after channel.
  const std::int32_t placed = AddValue(CustomReal, "placed", label, 3000);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3000, label, inside, placed, outside}));
  EXPECT_EQ(ParentOf(placed), 3000);
  EXPECT_EQ(Channel_FindById(Head(), label)->descendantCount, 1);

  // Deleting the label's group takes exactly its run.
  Channel_DeleteGroup(element_, label);
  Channel_ResetRefCounts(Head());
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3000, placed, outside}));
}

TEST_F(CustomChannelTest, RootAfterAChannelGoesAfterThatChannelsWholeTopLevelRun) {
  Channel* folder = Folder(1970);
  Scalar(1010, 0, folder);
  Scalar(1000);
  CustomChannels_Begin(element_, 1, 1, 3000, 1010, 0, 3100);
  AddValue(CustomReal);
  EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1970, 1010, 3000, 3100, 1000}));
}

TEST_F(CustomChannelTest, NamesAreInternedOrEditable) {
  CustomChannels_BeginAtEnd(element_, 1, 1, 0, 0, 3100);
  const std::int32_t fixed = AddValue(CustomReal, "Fixed name");
  const std::int32_t again = AddValue(CustomReal, "Fixed name");
  EXPECT_GT(Channel_FindById(Head(), fixed)->nameIndex, 0);
  EXPECT_EQ(Channel_FindById(Head(), fixed)->nameIndex, Channel_FindById(Head(), again)->nameIndex);

  const std::int32_t editable = Channel_AddCustom(CustomReal, nullptr, "Mine", CurveLinear, true, false, nullptr, 0, 0);
  const std::int16_t index = Channel_FindById(Head(), editable)->nameIndex;
  ASSERT_LT(index, 0);
  FWStr<255> text;
  ChannelNameTable().Get(index, text);
  EXPECT_STREQ(text.CString(), "Mine");
  Channel_DeleteGroup(element_, editable);
  EXPECT_EQ(ChannelNameTable().AddEditable(FWStr<255>("next")), -index) << "the slot is free again";
}

TEST_F(CustomChannelTest, TypesGiveTheirValueKindsUnitsAndDefaults) {
  AnimationPrefs().speedOnNewChannels = 1;
  CustomChannels_BeginAtEnd(element_, 1, 4, 0, 0, 3100);
  const std::int32_t argb = AddValue(CustomARGB);
  const std::int32_t rgb = AddValue(CustomRGB);
  const double xyz[3] = {1, 2, 3};
  const std::int32_t cord = Channel_AddCustom(CustomCoordinates, &xyz, "c", CurveLinear, false, true, xyz, 0, 0);
  const std::int32_t flag = AddValue(CustomBoolean);

  Channel* c = Channel_FindById(Head(), argb);
  std::uint8_t bytes[4];
  Channel_GetColor(c, bytes);
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_TRUE(Channel_HasAlpha(c));
  EXPECT_FALSE(Channel_HasAlpha(Channel_FindById(Head(), rgb)));

  Channel* v = Channel_FindById(Head(), cord);
  EXPECT_EQ(v->valueKind, ChannelThree);
  EXPECT_EQ(v->source, &xyz);
  EXPECT_EQ(v->selection, 4);
  EXPECT_TRUE(Channel_HasSpeedCurve(v));
  EXPECT_EQ(XYZ(Channel_VectorPart(v)->currentValue), (Triple{1, 2, 3}));
  EXPECT_EQ(Channel_GetUnit(Channel_FindById(Head(), flag)), 7);
  EXPECT_FALSE(Channel_HasSpeedCurve(Channel_FindById(Head(), flag))) << "speed not asked for";
}

// A root folder or a channel that cannot be stored in the element leaves
// the list as it was (nothing linked uncounted, nothing leaked) and the
// block usable again.
TEST_F(CustomChannelTest, AChannelThatCannotBeStoredLeavesTheListAsItWas) {
  struct Case {
    const char* what;
    bool withChannels;
    int failAt;  // 1: the root folder, 2: the value after it
  };
  for (const Case& c : {Case{"root, empty list", false, 1}, Case{"root", true, 1},
                        Case{"value, empty list", false, 2}, Case{"value", true, 2}}) {
    SCOPED_TRACE(c.what);
    Element* e = MakeElement(kKindGroup);
    if (c.withChannels) Add(ChannelScalar, 1000, nullptr, nullptr, CurveLinear, e);
    const std::vector<std::int32_t> before = Ids(e);
    ChannelScene& real = Channel_Scene();
    {
      channel_test::FailingChannelScene failing(real, c.failAt);
      ChannelScene_Install(&failing);
      CustomChannels_BeginAtEnd(e, 1, 1, 3000, 0, 3100);
      EXPECT_THROW(AddValue(CustomReal), std::runtime_error);
      CustomChannels_End();
      ChannelScene_Install(&real);
    }
    const std::vector<std::int32_t> after = c.failAt == 1 ? before : [&] {
      std::vector<std::int32_t> ids = before;
      ids.push_back(3000);  // the root was stored before the value failed
      return ids;
    }();
    EXPECT_EQ(Ids(e), after);
    CustomChannels_BeginAtEnd(e, 1, 1, 3000, 0, 3100);
    EXPECT_EQ(AddValue(CustomReal), 3100);
    CustomChannels_End();
    EXPECT_EQ(ParentIn(e, 3100), 3000);
  }
}

}  // namespace
