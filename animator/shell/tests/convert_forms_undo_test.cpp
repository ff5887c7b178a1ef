// Converting the position form through the real undo ring: one step, and
// undoing it gives the element its former channels, in their order, with
// their values, and its former form.
#include <gtest/gtest.h>

#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/animation_menu.h"

namespace {

// Ids come in the order of the channel list, so comparing two results checks the order as well as
// the set.
std::vector<std::int32_t> ChannelIds(Element* e) {
  std::vector<std::int32_t> ids;
  for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) ids.push_back(c->id);
  return ids;
}

// Follows the main curve from key to key. A missing channel or curve gives an empty list, which
// then differs from the expected times.
std::vector<double> KeyTimes(Element* e, std::int32_t id) {
  std::vector<double> times;
  Channel* c = Channel_FindById(Element_GetChannels(e), id);
  const CurveBlock* curve = c ? Channel_GetMainCurve(c) : nullptr;
  for (const CurveKey* k = curve ? curve->firstKey : nullptr; k; k = NextKey(k)) times.push_back(k->time);
  return times;
}

class ConvertFormsUndo : public element_records_test::ElementRecordTest {
 protected:
  // The selection still refers to an element of the fixture, so it is reset before the base class
  // tears down.
  void TearDown() override {
    Selection_Reset();
    ElementRecordTest::TearDown();
  }
};

TEST_F(ConvertFormsUndo, OneUndoStepGivesBackTheFormerChannelsAndForm) {
  Element* light = Add(kKindLight);
  const double level = 0.5;
  const channel_test::Triple at{1, 2, 3};
  channel_test::AppendChannel(light, ChannelScalar, 1000, nullptr, &level);
  // The position channel sits between 1000 and 2000, so putting it back at either end of the list
  // would be noticed.
  Channel* position = channel_test::AppendChannel(light, ChannelThree, 1010, nullptr, at.data());
  ASSERT_TRUE(Channel_InsertKey(position, 0, ValueTypeThree, at.data()));
  ASSERT_TRUE(Channel_InsertKey(position, 2, ValueTypeThree, at.data()));
  channel_test::AppendChannel(light, ChannelScalar, 2000, nullptr, &level);
  Element_DeriveTransformModes(light);
  // The low four bits hold the position form: 1 while one channel carries all three values, 2 once
  // they are split.
  ASSERT_EQ(Element_GetOptionBits(light) & 0xF, 1u);
  Selection_Add(light);
  const std::vector<std::int32_t> three = ChannelIds(light);

  // The argument is not the form value: 1 splits the channel and leaves form 2, and 2 joins the
  // components again.
  ConvertSelectionForm(1);
  ASSERT_EQ(Element_GetOptionBits(light) & 0xF, 2u);
  const std::vector<std::int32_t> split = ChannelIds(light);
  // The three components take the place of 1010 between its neighbours.
  ASSERT_EQ(split, (std::vector<std::int32_t>{1000, 1030, 1040, 1050, 2000}));
  ASSERT_TRUE(Undo_IsAvailable());
  // One step has to bring back the channels, the keys and the form together.
  Undo_PerformStep();
  EXPECT_EQ(ChannelIds(light), three);
  EXPECT_EQ(Element_GetOptionBits(light) & 0xF, 1u) << "the form follows the channels back";
  EXPECT_EQ(KeyTimes(light, 1010), (std::vector<double>{0, 2})) << "its keys came back with it";

  // And the other way: the three components come back in their order.
  ConvertSelectionForm(1);
  // The undo above led back to the joined form, so the channel is split again first and this call
  // joins it.
  ConvertSelectionForm(2);
  ASSERT_EQ(ChannelIds(light), three);
  Undo_PerformStep();
  // Just the joining is undone, so the list is that of the split channels and not the one from the
  // start.
  EXPECT_EQ(ChannelIds(light), split);
  EXPECT_EQ(Element_GetOptionBits(light) & 0xF, 2u);
  EXPECT_EQ(KeyTimes(light, 1040), (std::vector<double>{0, 2}));
}

}  // namespace
