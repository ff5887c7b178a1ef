/*
 * Copies a channel from one surface group to another and checks both the target's values and what
 * reached the undo log. The fixture gives each test two new groups and keys the source's channel
 * 2090 with 10 at time 0 and 30 at time 20. Mode 1 then carries over a single value and mode 2 the
 * keys, while unsuitable pairs and other modes must leave target and log as they were. The log has
 * to be installed before a copy, as the tests read its records afterwards.
 */
#include "animator/materials/surfaces/surface_channel_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/materials/tests/surface_test_group.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/tests/selection_test_support.h"

namespace {

using surface_test::Group;
using surface_test::NewGroup;

Channel* Find(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

// Evaluates the channel as a double at the given time, so a keyed channel gives its curve's value
// and an unkeyed one the same value throughout.
double At(Channel* c, double time) {
  ChannelTiming request{};
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, time, 0);
  double v = 0;
  Channel_Evaluate(c, &request, ValueTypeDouble, &v);
  return v;
}

class SurfaceChannelCopy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Scene_Start(); }
  void SetUp() override {
    Undo::Install(&undo_);
    undo_.Undo_BeginStep();
    // Two different values, so reading the target at time 20 tells a copied curve (30) from a
    // copied value (10).
    const double v0 = 10, v1 = 30;
    ASSERT_TRUE(Channel_InsertKey(Find(from_.get(), 2090), 0, ValueTypeDouble, &v0));
    ASSERT_TRUE(Channel_InsertKey(Find(from_.get(), 2090), 20, ValueTypeDouble, &v1));
  }
  // undo_ is a member, so it must be uninstalled before the fixture is destroyed.
  void TearDown() override { Undo::Install(nullptr); }

  Group from_ = NewGroup(), to_ = NewGroup();
  scene_test::UndoLog undo_;
};

TEST_F(SurfaceChannelCopy, ValueModeTakesTheValueAtTimeZeroAndNoKeys) {
  Channel* target = Find(to_.get(), 2090);
  CopySurfaceChannel(Find(from_.get(), 2090), target, 1);
  EXPECT_EQ(At(target, 0), 10);
  EXPECT_EQ(At(target, 20), 10) << "the source's animation stays behind";
  EXPECT_TRUE(undo_.Of("keys").empty());
  // A colour goes as its four bytes.
  const std::uint8_t red[4] = {255, 200, 0, 0};
  Channel_SetValue(Find(from_.get(), 2010), ValueTypeColour, red, 5);
  CopySurfaceChannel(Find(from_.get(), 2010), Find(to_.get(), 2010), 1);
  std::uint8_t got[4] = {};
  Channel_GetColor(Find(to_.get(), 2010), got);
  // Widened to int so that a failure prints numbers and not characters.
  EXPECT_EQ(std::vector<int>(got, got + 4), (std::vector<int>{255, 200, 0, 0}));
}

TEST_F(SurfaceChannelCopy, CurveModeRecordsTheTargetThenCopiesItsKeys) {
  Channel* target = Find(to_.get(), 2090);
  CopySurfaceChannel(Find(from_.get(), 2090), target, 2);
  EXPECT_EQ(Channel_MainKeyCount(target), 2);
  EXPECT_EQ(At(target, 0), 10);
  EXPECT_EQ(At(target, 20), 30);
  ASSERT_EQ(undo_.Of("channel").size(), 1u);
  EXPECT_EQ(undo_.Of("channel")[0].field, 2090);
  EXPECT_EQ(undo_.Of("channel")[0].object, to_.get());
  ASSERT_EQ(undo_.Of("keys").size(), 1u);
  // The sign tells the two records apart: the channel's own has 2090, the one for its keys -2090.
  EXPECT_EQ(undo_.Of("keys")[0].field, -2090) << "the whole channel group";
}

TEST_F(SurfaceChannelCopy, OtherKindsFoldersAndModesChangeNothing) {
  // Taken before the calls, since the target's own starting value is what must survive them.
  const double before = At(Find(to_.get(), 2090), 0);
  CopySurfaceChannel(Find(from_.get(), 2090), Find(to_.get(), 2010), 1);  // scalar onto colour
  CopySurfaceChannel(Find(from_.get(), 2090), Find(to_.get(), 2090), 3);
  CopySurfaceChannel(Find(from_.get(), 2000), Find(to_.get(), 2000), 2);
  CopySurfaceChannel(nullptr, Find(to_.get(), 2090), 2);
  EXPECT_EQ(At(Find(to_.get(), 2090), 0), before);
  std::uint8_t got[4] = {};
  Channel_GetColor(Find(to_.get(), 2010), got);
  // The scalar 10 was not written over the colour's first byte.
  EXPECT_EQ(got[0], 255);
  EXPECT_TRUE(undo_.Of("channel").empty());
  EXPECT_TRUE(undo_.Of("keys").empty());
}

}  // namespace
