// Key parameter, drag and frame edits, and keying all channels of an element.
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_key_edits.h"
#include "animator/channels/tests/channel_test_support.h"

using namespace channel_test;

namespace {

// Gives the key tests a scalar channel with known keys and a clean slate, so that their exact
// comparisons of undo records and message codes see only the edit under test.
class KeyEditTest : public ChannelTest {
 protected:
  // Building the channel may leave undo records and pending codes behind, so both are emptied
  // last. A key at time 0 does not add to the key a new curve already counts: two pairs at 0 and 1
  // give two keys, not three.
  Channel* Keyed(std::int32_t id, int type, std::initializer_list<std::pair<double, double>> keys) {
    Channel* c = Scalar(id, 0, nullptr, type);
    for (auto [t, v] : keys) Channel_InsertKey(c, t, ValueTypeDouble, &v);
    undo_.calls.clear();
    DrainCodes();
    return c;
  }
  // Key numbers count from 1 in time order: with keys at 0, 0.5 and 1 s, n = 2 is the one at 0.5
  // s.
  static CurveKey* KeyN(Channel* c, int n) { return Curve_KeyAt(Channel_GetMainCurve(c), n); }
};

TEST_F(KeyEditTest, EditingAParameterOnAFrameWithoutAKeyMakesOneFromTheCurrentValue) {
  Channel* c = Keyed(1000, CurveTCB, {{0, 0}, {1, 10}});
  const double four = 4;
  Channel_StoreCurrent(c, ValueTypeDouble, &four);
  // Selector 3 is tension here. Frames count from 1, so frame 16 is (16 - 1) / 30 = 0.5 s. The
  // stored current value 4 differs from the 5 lying halfway between the keys 0 and 10, which shows
  // that the new key takes the current value and not the curve's.
  Channel_EditKeyAtFrame(c, 3, 16, 0.5);  // frame 16 lies at 0.5 s
  ASSERT_EQ(Channel_MainKeyCount(c), 3);
  EXPECT_EQ(KeyN(c, 2)->time, 0.5);
  EXPECT_EQ(KeyN(c, 2)->value, 4);
  EXPECT_EQ(KeyN(c, 2)->tension, 0.5f);
  // One record of the whole curves undoes the key and its tension together.
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"curves", -1000}}));

  undo_.calls.clear();
  // The key now exists, so no curve is rebuilt and the undo record is narrower: selector 4 of key
  // 2 alone. The negative id stands for the channel as a whole.
  Channel_EditKeyAtFrame(c, 4, 16, 0.25);
  EXPECT_EQ(KeyN(c, 2)->continuity, 0.25f);
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"key", -1000, 4, 2}}));
}

TEST_F(KeyEditTest, AnglesOfEndKeysSetBothSidesAndOfMiddleKeysUntieThem) {
  Channel* c = Keyed(1000, CurveBezier, {{0, 0}, {1, 10}, {2, 0}});
  // The arguments are component 0, selector 10, key 1 and the angle. Key 1 is an end key, so the
  // angle given for one side lands on both.
  Channel_EditKey(c, 0, 10, 1, 30);
  EXPECT_EQ(KeyN(c, 1)->outAngle, 30);
  EXPECT_EQ(KeyN(c, 1)->inAngle, 30);
  // Both angles and the tangent flag word, under their own selectors.
  const std::vector<UndoCall> angles1{{"key", -1000, KeyUndoOutAngle, 1}, {"key", -1000, KeyUndoInAngle, 1},
                                      {"key", -1000, KeyUndoTangentFlags, 1}};
  EXPECT_EQ(undo_.calls, angles1);

  undo_.calls.clear();
  // The bit is set by hand first, so finding it clear afterwards proves that the edit itself
  // clears it. Key 2 is the middle one of three, so only its in angle changes and its out angle
  // stays 0.
  KeyN(c, 2)->tangentFlags |= TangentBrokenBit;
  Channel_EditKey(c, 0, 11, 2, -20);
  EXPECT_EQ(KeyN(c, 2)->inAngle, -20) << "kept through the segment rebuild";
  EXPECT_EQ(KeyN(c, 2)->outAngle, 0);
  EXPECT_FALSE(KeyN(c, 2)->tangentFlags & TangentBrokenBit);
  const std::vector<UndoCall> angles2{{"key", -1000, KeyUndoOutAngle, 2}, {"key", -1000, KeyUndoInAngle, 2},
                                      {"key", -1000, KeyUndoTangentFlags, 2}};
  EXPECT_EQ(undo_.calls, angles2);
  EXPECT_EQ(DrainCodes().back(), 49);
}

TEST_F(KeyEditTest, KeyValueAndTimeEditsRecordTheirComponentOrGroup) {
  Channel* v = Vector(1010);
  for (double t : {0.0, 1.0}) Channel_InsertKey(v, t, 0, nullptr);
  undo_.calls.clear();
  // Component 3 is the y curve, so only that curve changes and the record carries the component's
  // own id, 1010 + 3 = 1013.
  Channel_EditKey(v, 3, 1, 2, 8);
  EXPECT_EQ(Curve_KeyValue(&Channel_VectorPart(v)->yCurve, 2), 8);
  // A key's time is shared by all component curves: selector 2 with component 0 moves key 2 to 3 s
  // on each of them, and the record carries the negated channel id instead of a component id.
  Channel_EditKey(v, 0, 2, 2, 3);
  EXPECT_EQ(Channel_VectorPart(v)->zCurve.endTime, 3) << "every curve takes the time";
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"key", 1013, 1, 2}, {"key", -1010, 2, 2}}));
}

TEST_F(KeyEditTest, TypedFrameValuesByBufferType) {
  Channel* colour = Add(ChannelColour, 2000);
  const std::uint8_t opaque[4] = {7, 10, 20, 30};
  // The buffer is ordered alpha, red, green, blue. With the opaque type the first byte, 7, is
  // ignored and 255 is stored as alpha.
  Channel_SetFrameValueAt(colour, 3, ValueTypeOpaqueColour, opaque);
  double alpha = 0, red = 0;
  Curve_FrameTableGet(&Channel_ColourPart(colour)->alphaCurve, 3, &alpha);
  Curve_FrameTableGet(&Channel_ColourPart(colour)->redCurve, 3, &red);
  EXPECT_EQ(alpha, 255);
  EXPECT_EQ(red, 10);

  Channel* v = Vector(1010);
  const std::int16_t five = 5;
  // A single number given to a vector is spread over its components, so z receives 5 as well.
  Channel_SetFrameValueAt(v, 3, ValueTypeInt16, &five);
  double z = 0;
  Curve_FrameTableGet(&Channel_VectorPart(v)->zCurve, 3, &z);
  EXPECT_EQ(z, 5);
}

TEST_F(KeyEditTest, AColourComponentTakesTheLowByteOfTheFlooredValue) {
  SetTimeMode(3);
  Channel* c = Add(ChannelColour, 2000);
  // The value is floored to 300 and cut to its low byte, 300 - 256 = 44. It wraps and is not
  // clamped to 255.
  Channel_SetComponentAtFrame(c, 0, 1, 4, 300.7);  // green, at the constant's own frame
  EXPECT_EQ(Channel_ColourPart(c)->greenCurve.constant, 44);
  EXPECT_EQ(Channel_ColourPart(c)->redCurve.constant, 255);
}

TEST_F(KeyEditTest, EditingAComponentOfALockedChannelOnlyMovesItsCurrentValue) {
  SetTimeMode(3);
  Channel* v = Vector(1010, {1, 2, 3});
  // With a null value the key is made from the channel's current value, so y is 2 in both keys.
  for (double t : {0.0, 1.0}) Channel_InsertKey(v, t, 0, nullptr);
  v->flags |= ChannelLockedBit;
  undo_.calls.clear();
  // The lock keeps the keys out of reach: y changes from 2 to 9 in the current value only, the
  // off-key bit marks the difference, and undo holds the current value and the flags but no key.
  Channel_EditComponentAtFrame(v, 3, 1, 9);
  EXPECT_EQ(XYZ(Channel_VectorPart(v)->currentValue), (Triple{1, 9, 3}));
  EXPECT_EQ(Curve_KeyValue(&Channel_VectorPart(v)->yCurve, 1), 2);
  EXPECT_TRUE(v->flags & ChannelOffKeyValueBit);
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"current", 1010}, {"flags", 1010}}));
}

TEST_F(KeyEditTest, DragsKeyTheCurrentKeyOrOnlyTheCurrentValue) {
  SetTimeMode(4);
  SetCurrentFrame(31);  // 1 s
  Channel* c = Keyed(1000, CurveLinear, {{0, 0}, {1, 10}});
  const double value = 12;
  // Frame 31 is (31 - 1) / 30 = 1 s, where key 2 lies, so beginning the drag records the value of
  // that key before anything moves it.
  Channel_BeginValueDrag(c, ValueTypeDouble, &value);
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"key", -1000, 1, 2}}));
  Channel_SelectKey(c, 2);
  Channel_DragValue(c, ValueTypeDouble, &value);
  EXPECT_EQ(KeyN(c, 2)->value, 12);

  const double delta = 1;
  KeyN(c, 1)->flags |= KeySelectedBit;
  // A delta is added to each selected key. Key 2 is still selected from above and key 1 was just
  // added, so 0 becomes 1 and 12 becomes 13.
  Channel_DragKeys(c, ValueTypeDouble, &delta);
  EXPECT_EQ(KeyN(c, 1)->value, 1);
  EXPECT_EQ(KeyN(c, 2)->value, 13);

  c->flags |= ChannelLockedBit;
  // On the locked channel the drag reaches the current value only, which becomes 12 while key 2
  // keeps its 13.
  Channel_DragValue(c, ValueTypeDouble, &value);
  EXPECT_EQ(ScalarNow(c), 12);
  EXPECT_EQ(KeyN(c, 2)->value, 13);
}

TEST_F(KeyEditTest, CopyAnimationCopiesTheCurvesOfAnEditableTarget) {
  Channel* source = Keyed(1000, CurveLinear, {{0, 0}, {1, 10}});
  Channel* target = Scalar(1010);
  Channel_CopyAnimation(target, source);
  EXPECT_EQ(KeyTimes(Channel_GetMainCurve(target)), (std::vector<double>{0, 1}));
  EXPECT_EQ(undo_.calls, (std::vector<UndoCall>{{"curves", -1010}, {"keys", -1010}}));
  Channel_CopyAnimation(Vector(1020), source);  // kinds differ: nothing
}

// A target travelling at constant speed re-times its frames through a cache
// built from its own curves; after the copy those are the source's curves.
TEST_F(KeyEditTest, ACopiedAnimationIsNotReadThroughTheTargetsOldRetiming) {
  // This curve is global to the program, so it is emptied again at the end to keep the timing away
  // from later tests.
  TimingCurve_Init(&gProjectFrameCurve, 0, 1 / 30.0, 1, 300);
  Channel* source = Keyed(1000, CurveSpline, {{0, 0}, {1, 1}, {2, 10}});
  Channel* target = Keyed(1010, CurveLinear, {{0, 0}, {1, 10}});
  Channel_SetSpeedOn(source, true);
  Channel_SetSpeedOn(target, true);
  auto at = [](Channel* c, std::int32_t frame) {
    ChannelTiming request;
    ChannelTiming_Init(&request, 3, TimingNoStoreBit, frame, Time_FrameToTime(frame), 1 / 30.0);
    double v = 0;
    Channel_Evaluate(c, &request, ValueTypeDouble, &v);
    return v;
  };
  // Without this read there would be no cache yet, and a copy that failed to drop it would go
  // unnoticed.
  at(target, 16);  // builds the target's cache
  Channel_CopyAnimation(target, source);
  for (std::int32_t frame : {8, 16, 24, 31, 45})
    EXPECT_DOUBLE_EQ(at(target, frame), at(source, frame)) << "frame " << frame;
  TimingCurve_InitEmpty(&gProjectFrameCurve);
}

TEST_F(KeyEditTest, ElementKeyingByOpAndClearingAllKeys) {
  Channel* marked = Scalar(1000, 1);
  Channel* offKey = Scalar(1010, 2);
  Channel* locked = Scalar(1020, 3);
  marked->flags |= ChannelMarkedBit;
  offKey->flags |= ChannelOffKeyValueBit | ChannelOffKeyMarkBit;
  locked->flags |= ChannelLockedBit | ChannelOffKeyValueBit;

  // Op 2 keys the channel whose value is off its keys and passes over the merely marked one. A
  // curve without inserted keys already counts as one key, so 2 means keyed and 1 means left
  // alone.
  Element_KeyChannelsAt(element_, 1.0, 2);
  EXPECT_EQ(Channel_MainKeyCount(marked), 1);
  EXPECT_EQ(Channel_MainKeyCount(offKey), 2);
  EXPECT_EQ(Channel_MainKeyCount(locked), 1) << "locked channels are never keyed";

  // Op 1 picks the marked channel, which op 2 had left with one key.
  Element_KeyChannelsAt(element_, 1.0, 1);
  EXPECT_EQ(Channel_MainKeyCount(marked), 2);

  const double five = 5;
  Channel_StoreCurrent(offKey, ValueTypeDouble, &five);
  // Removing all keys keeps the value on display: the current value 5 becomes the curve's
  // constant, which still counts as one key.
  Element_DeleteChannelKeys(element_, KeyAll);
  EXPECT_EQ(Channel_MainKeyCount(offKey), 1);
  EXPECT_EQ(Channel_GetMainCurve(offKey)->constant, 5);
  EXPECT_FALSE(offKey->flags & ChannelOffKeyMarkBit);
}

TEST_F(KeyEditTest, KeyingAtATimeDropsOnlyTheFrameEntryItCovers) {
  // A time before the project start lies on frame 0 or below, where the
  // table has no entry: the entries of the other frames stay.
  struct Case {
    double time;
    std::vector<int> left;
  };
  // By frame = time * 30 + 1 the three times fall on frames -29, 0 and 2. Only the last has an
  // entry, so only entry 2 goes.
  for (const Case& test : {Case{-1.0, {1, 2, 4}}, Case{-1.0 / 30, {1, 2, 4}}, Case{1.0 / 30, {1, 4}}}) {
    Channel* c = Scalar(1100, 1);
    for (int f : {1, 2, 4}) Curve_FrameTablePut(Channel_GetMainCurve(c), f, 10.0 * f);
    const double value = 7;
    Channel_KeyAtTimeOp(c, test.time, ValueTypeDouble, &value, 3);
    EXPECT_EQ(Channel_MainKeyCount(c), 2) << test.time;
    std::vector<int> frames;
    // The table is held by pointer and may be absent, so it is tested before the walk.
    if (const FrameTable* table = Channel_GetMainCurve(c)->frameTable.get())
      for (const FrameEntry& e : *table) frames.push_back(e.frame);
    EXPECT_EQ(frames, test.left) << test.time;
    Channel_Delete(c);
    // The element's list would otherwise still start at the deleted channel when the next case
    // adds its own.
    Element_SetChannels(element_, nullptr);
  }
}

}  // namespace
