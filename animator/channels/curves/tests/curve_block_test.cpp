// Curve blocks: building and tearing down key lists, copies and frame tables.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/tests/curve_fixtures.h"
#include "animator/channels/curves/tests/support/allocation_failure.h"
#include "base/counted_alloc.h"

namespace {

// Inserting into a constant first turns its value into a real key, so 5 at time 0 comes before 7
// at time 2 and the count goes from 1 to 2. The curve links in the very key it is given and makes
// it current, as the pointer comparison shows.
TEST(CurveKeys, InsertingIntoAConstantMakesItsOwnKeyFirst) {
  CurveBlock c;
  Curve_Init(&c, 5, CurveLinear, 0);
  CurveKey* key = Key_Create(7, 2, CurveLinear);
  ASSERT_TRUE(Curve_InsertKey(&c, key));
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(Times(c), (std::vector<double>{0, 2}));
  EXPECT_EQ(Values(c), (std::vector<double>{5, 7}));
  EXPECT_EQ(c.currentKey, key);
}

// With a key already at time 1, the new one lands behind it, giving values 0, 1, 9, 2. A key
// earlier than all the others must also replace firstKey. The stored count is compared with the
// length of the linked list, because inserting has to keep the two in step.
TEST(CurveKeys, AKeyAtAnExistingTimeGoesAfterIt) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {1, 1}, {2, 2}});
  CurveKey* key = Key_Create(9, 1, CurveLinear);
  Curve_InsertKey(&c, key);
  EXPECT_EQ(Values(c), (std::vector<double>{0, 1, 9, 2}));
  CurveKey* front = Key_Create(-1, -5, CurveLinear);
  Curve_InsertKey(&c, front);
  EXPECT_EQ(c.firstKey, front);
  EXPECT_EQ(c.count, 5);
  EXPECT_EQ(Atlas::ObjectNodeCount(c.firstKey), 5);
}

// The default flags belong to no curve, so they stay in force for whatever key is created next.
// They are reset right after the two keys are made to keep the hold bit out of later tests. These
// keys never join a curve, so the test deletes them itself.
TEST(CurveKeys, NewKeysTakeTheDefaultFlagsAndFreshIds) {
  Key_SetDefaultFlags(KeyHoldBit);
  CurveKey* a = Key_Create(0, 0, CurveTCB);
  CurveKey* b = Key_Create(0, 0, CurveWeightedBezier);
  Key_ResetDefaultFlags();
  EXPECT_EQ(a->flags, KeyHoldBit);
  EXPECT_NE(a->id, b->id);
  EXPECT_EQ(Key_GetWeight(b, 1), 1.0);
  EXPECT_EQ(Key_GetWeight(b, 2), 1.0);
  delete a;
  delete b;
}

// A curve left with one key drops its list: firstKey becomes null while count stays 1, and the
// value moves into constant. Code that walks the keys must therefore not take a count of 1 to mean
// that a key object exists.
TEST(CurveKeys, DeletingDownToOneKeyLeavesAConstant) {
  // Through the current key the range takes the last key's time; through a
  // key number, and for every key, the time given.
  struct Case {
    int selector;
    double constant, time;
  };
  // The current key is the first, so KeyCurrent leaves 30 and the range moves to that key's time,
  // 3. Selector 2 leaves 10 but takes the passed time 7. KeyAll leaves no key to read, so both the
  // passed time 7 and the passed value 8 are used.
  for (const Case& test : {Case{KeyCurrent, 30, 3}, Case{2, 10, 7}, Case{KeyAll, 8, 7}}) {
    CurveBlock c;
    FillCurve(&c, CurveLinear, {{1, 10}, {3, 30}});
    Curve_SelectCurrentKey(&c, 1);
    Curve_DeleteKeys(&c, test.selector, 7, 8);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.firstKey, nullptr);
    EXPECT_EQ(c.constant, test.constant);
    EXPECT_EQ(c.startTime, test.time);
    EXPECT_EQ(c.endTime, test.time);
  }
}

// Removing key 2 while it is current must not leave currentKey pointing at a deleted key; it steps
// back to the key at time 0.
TEST(CurveKeys, DeletingTheCurrentKeyMovesCurrentToItsPredecessor) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {1, 1}, {2, 2}});
  Curve_SelectCurrentKey(&c, 2);
  Curve_DeleteKeys(&c, KeyCurrent, 0, 0);
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(c.currentKey->time, 0);
  Curve_SelectCurrentKey(&c, 1);
  Curve_DeleteKeys(&c, 5, 0, 0);  // no key 5: nothing
  EXPECT_EQ(c.count, 2);
}

// No key survives to supply a value, so the constant is the passed 42 at the passed time 0. The
// curve's own selected bit is cleared together with the keys it described.
TEST(CurveKeys, DeletingEverySelectedKeyLeavesTheGivenConstant) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 1}, {1, 2}, {2, 3}});
  for (CurveKey* k = c.firstKey; k; k = NextKey(k)) k->flags |= KeySelectedBit;
  c.flags |= CurveSelectedBit;
  Curve_DeleteKeys(&c, KeySelected, 0, 42);
  EXPECT_EQ(c.count, 1);
  EXPECT_EQ(c.constant, 42);
  EXPECT_EQ(c.startTime, 0);
  EXPECT_EQ(c.endTime, 0);
  EXPECT_FALSE(c.flags & CurveSelectedBit);
}

// Keys 2 and 3 are neighbours, so the deletion has to carry on correctly from a key that has just
// been removed. Deleting by mark leaves no current key.
TEST(CurveKeys, DeletingMarkedKeysKeepsTheRest) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  KeyNumber(c, 2)->flags |= KeyMarkedBit;
  KeyNumber(c, 3)->flags |= KeyMarkedBit;
  Curve_DeleteKeys(&c, KeyMarked, 0, 0);
  EXPECT_EQ(Values(c), (std::vector<double>{1, 4}));
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(c.currentKey, nullptr);

  // Key 2 is now the old fourth key, with value 4. Once it goes, the surviving key supplies the
  // constant 1, and the passed value 0 is not used.
  KeyNumber(c, 2)->flags |= KeyMarkedBit;
  Curve_DeleteKeys(&c, KeyMarked, 0, 0);
  EXPECT_EQ(c.count, 1);
  EXPECT_EQ(c.constant, 1);
  EXPECT_EQ(c.startTime, 0);
}

TEST(CurveKeys, SortingIsStableAndUpdatesTheRange) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {1, 1}, {2, 2}});
  // The plain setter leaves the list as 5, 1, 2 but already widens endTime to 5.
  Curve_SetKeyTime(&c, 1, 5);  // out of order until sorted
  EXPECT_EQ(c.endTime, 5);
  // Key 2, with value 1, moves to time 2, so the list reads 5, 2, 2 before sorting. A stable sort
  // keeps value 1 ahead of value 2 at the shared time, and value 0 goes last. The range start then
  // follows the new first key.
  Curve_SetKeyTimeSorted(&c, 2, 2);
  EXPECT_EQ(Values(c), (std::vector<double>{1, 2, 0}));
  EXPECT_EQ(Times(c), (std::vector<double>{2, 2, 5}));
  EXPECT_EQ(c.startTime, 2);
}

TEST(CurveKeys, GettersAndSettersAddressKeysByNumber) {
  CurveBlock c;
  FillCurve(&c, CurveTCB, {{0, 0}, {1, 1}, {2, 4}});
  EXPECT_EQ(Curve_KeyValue(&c, 9), 4);  // past the end: the last key
  Curve_SetKeyValue(&c, 9, 100);        // past the end: nothing
  EXPECT_EQ(Values(c), (std::vector<double>{0, 1, 4}));
  Curve_SetKeyTCB(&c, 2, 1, 0.5f);
  // The getter takes the parameter and the key in the opposite order to the setter: both calls
  // here mean parameter 1 of key 2.
  EXPECT_FLOAT_EQ(Curve_KeyTCB(&c, 1, 2), 0.5f);
  Curve_SetKeyTangent(&c, 2, TangentOut, 3);  // TCB keys take no tangent edits
  EXPECT_NE(KeyNumber(c, 2)->outTangent, 3);
  Curve_SetKeyValue(&c, KeyAll, 7);
  EXPECT_EQ(Values(c), (std::vector<double>{7, 7, 7}));
  // The setter returns the mode it replaces, here the initial hold.
  EXPECT_EQ(Curve_SetExtrapolation(&c, 2, ExtrapolateRepeat), std::uint32_t(ExtrapolateHold));
  Curve_SetCycleOffset(&c, 2, true);
  EXPECT_EQ(Curve_GetExtrapolation(&c, 2), ExtrapolateRepeat);
  EXPECT_TRUE(Curve_GetCycleOffset(&c, 2));
  EXPECT_EQ(Curve_GetExtrapolation(&c, 3), ExtrapolateHold);
  EXPECT_FALSE(Curve_TestFlag(&c, 16));
}

TEST(CurveKeys, AnglesOfTypesThatKeepNone) {
  CurveBlock c;
  // Keys 2 and 3 share time 2, which gives key 2 an outgoing span of zero and an incoming span of
  // two seconds.
  FillCurve(&c, CurveHermite, {{0, 0}, {2, 2}, {2, 5}});
  CurveKey* k = KeyNumber(c, 2);
  k->outTangent = 4;  // over the zero span to the next key: the tangent itself
  k->inTangent = 2;   // over the two seconds from the previous key: 45 degrees
  EXPECT_EQ(Key_GetTangent(k, CurveHermite, AngleOut), 4);
  EXPECT_NEAR(Key_GetTangent(k, CurveHermite, AngleIn), 45, 1e-4);
  EXPECT_EQ(Key_GetTangent(k, CurveHermite, TangentIn), 2);
  // A selector that names no tangent or angle yields 0.
  EXPECT_EQ(Key_GetTangent(k, CurveHermite, 5), 0);
  // A Bezier key stores its angles, so the stored 30 comes back instead of the 45 degrees worked
  // out from inTangent.
  k->inAngle = 30;
  EXPECT_EQ(Key_GetTangent(k, CurveBezier, AngleIn), 30);
}

TEST(CurveKeys, CopyFromMakesAnIndependentCopy) {
  CurveBlock source;
  FillCurve(&source, CurveBezier, {{0, 0}, {1, 5}, {2, 1}});
  Curve_FrameTablePut(&source, 4, 9);
  Curve_SetExtrapolation(&source, 1, ExtrapolateOscillate);
  CurveBlock copy;
  // The target starts with keys of its own, so the copy has to replace a filled list and not just
  // fill an empty one.
  FillCurve(&copy, CurveLinear, {{0, 3}, {5, 3}});
  Curve_CopyFrom(&copy, &source);
  EXPECT_EQ(copy.type, CurveBezier);
  EXPECT_EQ(copy.count, 3);
  EXPECT_EQ(Values(copy), Values(source));
  // The current key must be the matching key of the copy, since a pointer into the source's list
  // would dangle once the source is gone.
  EXPECT_EQ(copy.currentKey->time, 2);
  EXPECT_EQ(Curve_GetExtrapolation(&copy, 1), ExtrapolateOscillate);
  EXPECT_EQ(Curve_FrameTableCount(&copy), 1);
  // Changing the source afterwards shows that the keys are separate objects and not shared.
  KeyNumber(source, 1)->value = 50;
  EXPECT_EQ(KeyNumber(copy, 1)->value, 0);
  EXPECT_NE(KeyNumber(copy, 1), KeyNumber(source, 1));
}

// The copy has to be completed before the target is changed. Were the old keys released first, a
// failure on the third key would lose them; instead type, keys and frame table all stay as they
// were.
TEST(CurveKeys, CopyFromOutOfMemoryRaisesAndLeavesTheTarget) {
  CurveBlock source;
  FillCurve(&source, CurveLinear, {{0, 0}, {1, 5}, {2, 1}});
  CurveBlock target;
  FillCurve(&target, CurveHermite, {{0, 3}, {5, 4}});
  Curve_FrameTablePut(&target, 2, 6);
  {
    FailingAllocations fail(2);  // the third key cannot be made
    EXPECT_THROW(Curve_CopyFrom(&target, &source), Atlas::AllocException);
  }
  EXPECT_EQ(target.type, CurveHermite);
  EXPECT_EQ(target.count, 2);
  EXPECT_EQ(Values(target), (std::vector<double>{3, 4}));
  EXPECT_EQ(Curve_FrameTableCount(&target), 1);
}

// The copy is appended at the end without sorting, so the times read 0, 1, 2, 1 until something
// reorders them. Selection passes from the original to the copy, which also becomes current, so a
// following move acts on the copy alone.
TEST(CurveKeys, DuplicateSelectedAppendsSelectedCopies) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {1, 1}, {2, 2}});
  KeyNumber(c, 2)->flags |= KeySelectedBit | KeySelected2Bit;
  Curve_DuplicateSelected(&c);
  EXPECT_EQ(c.count, 4);
  EXPECT_EQ(Times(c), (std::vector<double>{0, 1, 2, 1}));
  EXPECT_FALSE(KeyNumber(c, 2)->flags & KeySelectedBit);
  EXPECT_TRUE(KeyNumber(c, 4)->flags & KeySelectedBit);
  EXPECT_EQ(c.currentKey, KeyNumber(c, 4));

  // A constant has no key to be selected, yet it is duplicated all the same: its value becomes key
  // 1 and the selected copy becomes key 2.
  CurveBlock constant;
  Curve_Init(&constant, 3, CurveLinear, 0);
  Curve_DuplicateSelected(&constant);
  EXPECT_EQ(constant.count, 2);
  EXPECT_FALSE(KeyNumber(constant, 1)->flags & KeySelectedBit);
  EXPECT_TRUE(KeyNumber(constant, 2)->flags & KeySelectedBit);
}

TEST(CurveKeys, CopySelectionCopiesKeyAndCurveBits) {
  CurveBlock a, b;
  FillCurve(&a, CurveLinear, {{0, 0}, {1, 1}});
  FillCurve(&b, CurveLinear, {{0, 0}, {1, 1}});
  KeyNumber(a, 2)->flags |= KeySelectedBit;
  a.flags |= CurveSelectedBit;
  // The hold bit is there to show that only selection bits are overwritten: key 1 loses its
  // selection but keeps its hold.
  KeyNumber(b, 1)->flags |= KeySelectedBit | KeyHoldBit;
  Curve_CopySelection(&a, &b);
  EXPECT_EQ(KeyNumber(b, 1)->flags, KeyHoldBit);
  EXPECT_EQ(KeyNumber(b, 2)->flags, KeySelectedBit);
  EXPECT_TRUE(b.flags & CurveSelectedBit);
}

TEST(CurveKeys, SetTypeToBezierTurnsTangentsIntoAngles) {
  CurveBlock c;
  FillCurve(&c, CurveLinear, {{0, 0}, {2, 2}, {3, 4}});
  Curve_SetType(&c, CurveBezier);
  CurveKey* k = KeyNumber(c, 2);
  // The angle is the arctangent of tangent over span: 2 / 2 gives 45 degrees, and 2 / 1 gives
  // about 63.43.
  EXPECT_NEAR(k->inAngle, 45, 1e-4);   // in-tangent 2 over 2 s
  EXPECT_NEAR(k->outAngle, 63.4349, 1e-3);  // out-tangent 2 over 1 s
  EXPECT_EQ(k->tangentFlags, TangentByHandBit | TangentBrokenBit);
}

TEST(FrameTable, PutKeepsFramesSortedAndUnique) {
  CurveBlock c;
  Curve_FrameTablePut(&c, 9, 1);
  Curve_FrameTablePut(&c, 2, 2);
  Curve_FrameTablePut(&c, 5, 3);
  // Putting to a frame that is already present overwrites its value, so the count stays at 3.
  Curve_FrameTablePut(&c, 5, 4);
  ASSERT_EQ(Curve_FrameTableCount(&c), 3);
  EXPECT_EQ(Curve_FrameTableFirst(&c), 2);
  EXPECT_EQ(Curve_FrameTableLast(&c), 9);
  // Indices count from 1, so frame 5 in 2, 5, 9 is number 2.
  EXPECT_EQ(Curve_FrameTableIndex(&c, 5), 2);
  double v = 0;
  EXPECT_TRUE(Curve_FrameTableGet(&c, 5, &v));
  EXPECT_EQ(v, 4);
  EXPECT_FALSE(Curve_FrameTableGet(&c, 6, &v));
  Curve_FrameTableSet(&c, 6, 1);  // set never adds
  EXPECT_EQ(Curve_FrameTableCount(&c), 3);
  // Frame -1 is not stored as a frame here; it writes the value into every existing entry.
  Curve_FrameTablePut(&c, -1, 0.5);
  for (const FrameEntry& e : *c.frameTable) EXPECT_EQ(e.value, 0.5);
}

TEST(FrameTable, RemovingTheLastEntriesDropsTheTable) {
  CurveBlock c;
  for (int f : {2, 4, 6}) Curve_FrameTablePut(&c, f, f);
  // The bounds need not be present in the table: 3 to 4 removes just frame 4.
  Curve_FrameTableRemoveRange(&c, 3, 4);
  EXPECT_EQ(Curve_FrameTableCount(&c), 2);
  Curve_FrameTableRemove(&c, 2);
  Curve_FrameTableRemove(&c, 6);
  EXPECT_FALSE(Curve_HasFrameTable(&c));
}

TEST(FrameTable, ARangeTooLargeToHoldIsRefusedAndTheTableKept) {
  CurveBlock c;
  for (int f : {2, 4}) Curve_FrameTablePut(&c, f, f);
  // This range spans 2^32 frames, more than a 32-bit count can hold. It has to be refused before
  // any entry is touched.
  EXPECT_THROW(Curve_FrameTableEnsure(&c, INT32_MIN, INT32_MAX), Atlas::AllocException);
  ASSERT_EQ(Curve_FrameTableCount(&c), 2);
  EXPECT_EQ(Curve_FrameTableLast(&c), 4);
  Curve_FrameTableEnsure(&c, 5, 4);  // an empty range adds nothing
  EXPECT_EQ(Curve_FrameTableCount(&c), 2);
}

// Zero and negative bounds are plain numbers when removing, unlike the -1 that Curve_FrameTablePut
// takes for every entry. So -7 to -1 removes nothing, and -5 to 3 removes 1 and 3.
TEST(FrameTable, RangesReachingBelowFrameOneRemoveOnlyWhatTheyCover) {
  struct Case {
    int first, last;
    std::vector<int> left;
  };
  for (const Case& test : {Case{0, 0, {1, 3, 5}}, Case{-7, -1, {1, 3, 5}}, Case{0, 1, {3, 5}}, Case{-5, 3, {5}},
                           Case{INT32_MIN, 4, {5}}}) {
    CurveBlock c;
    for (int f : {1, 3, 5}) Curve_FrameTablePut(&c, f, f);
    Curve_FrameTableRemoveRange(&c, test.first, test.last);
    std::vector<int> frames;
    if (c.frameTable)
      for (const FrameEntry& e : *c.frameTable) frames.push_back(e.frame);
    EXPECT_EQ(frames, test.left) << test.first << ".." << test.last;
  }
}

TEST(FrameTable, EnsureFillsTheRangeKeepingEntries) {
  struct Case {
    std::vector<int> before;
    std::vector<int> after;
  };
  for (const Case& test : {Case{{2, 6, 9}, {2, 5, 6, 7, 9}}, Case{{2}, {2, 5, 6, 7}}, Case{{}, {5, 6, 7}}}) {
    CurveBlock c;
    // The 100 added to each value tells kept entries from newly made ones, which start at 0.
    for (int f : test.before) Curve_FrameTablePut(&c, f, 100 + f);
    Curve_FrameTableEnsure(&c, 5, 7);
    std::vector<int> frames;
    for (const FrameEntry& e : *c.frameTable) frames.push_back(e.frame);
    EXPECT_EQ(frames, test.after);
    double v;
    ASSERT_TRUE(Curve_FrameTableGet(&c, 6, &v));
    // Only the first case, the one with three entries, already held frame 6, so it keeps 106.
    EXPECT_EQ(v, test.before.size() == 3 ? 106 : 0);
  }
}

}  // namespace
