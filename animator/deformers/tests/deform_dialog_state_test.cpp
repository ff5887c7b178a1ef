// The deformation dialog's selection and control edits: the proposed
// region name, the element box new regions take, the check marks that
// switch regions and instances off, and when a selection tells the views.
#include <gtest/gtest.h>

#include "animator/deformers/deform_dialog_state.h"

#include <string>
#include <vector>
#include "animator/deformers/region_editing.h"
#include "animator/deformers/tests/deformers_test_support.h"

namespace {

using deformers_test::DeformersTest;

// Each test builds a small context of regions through the fixture, calls one dialog function and
// checks three things: the list, the dialog's selection and the notices sent to the element. The
// selection is a plain pair of region and instance that the caller owns and the dialog functions
// rewrite. Creating regions may itself send notices, so tests that check notices clear the sent
// list just before the call under test.
class DeformDialogStateTest : public DeformersTest {};

TEST_F(DeformDialogStateTest, TheNewRegionButtonProposesTheNextNumber) {
  EXPECT_EQ(DeformDialogProposedRegionName(3), "Region 4");
  EXPECT_EQ(DeformDialogProposedRegionName(0), "Region 1");
}

TEST(DeformDialogBoxTest, TheBoxIsCentredWidenedAndNeverFlat) {
  // x spans 2..6, y is flat at 3, z spans -1..1.
  const double box[6] = {2, 3, -1, 6, 3, 1};
  // The input holds the three minima, then the three maxima; the result is a centre plus extents
  // relative to it. On x, 2 to 6 gives centre 4 and half-width 2, widened by the factor 1.0002 to
  // 2.0004.
  const DeformDialogBox b = DeformDialogCentredBox(box);
  EXPECT_DOUBLE_EQ(b.centre[0], 4);
  EXPECT_DOUBLE_EQ(b.centre[1], 3);
  EXPECT_DOUBLE_EQ(b.centre[2], 0);
  EXPECT_DOUBLE_EQ(b.maximum[0], 2.0004);
  EXPECT_DOUBLE_EQ(b.minimum[0], -2.0004);
  // The flat y axis has half-width 0, yet comes out as 0.005 times the same 1.0002, so the box
  // keeps some thickness on every axis.
  EXPECT_DOUBLE_EQ(b.minimum[1], -0.005001);
  EXPECT_DOUBLE_EQ(b.maximum[1], 0.005001);
  EXPECT_DOUBLE_EQ(b.maximum[2], 1.0002);
}

TEST_F(DeformDialogStateTest, ANewRegionTakesTheCurrentFrameAndTheBoxAndBecomesCurrent) {
  DeformerContext* c = NewContext();
  DeformRegion* first = DeformRegionCreate(c, nullptr, "A", {1, 2, 3}, {0, 45, 0}, {0, 0, 0}, {1, 1, 1}, false);
  DeformRegionCreate(c, first, "B", {9, 9, 9}, {10, 0, 0}, {0, 0, 0}, {1, 1, 1}, false);
  DeformDialogSelection s = DeformDialogFirstSelection(c);
  ASSERT_EQ(s.region, first);
  const double box[6] = {-2, 0, -2, 2, 0, 2};
  const DeformDialogBox b = DeformDialogCentredBox(box);
  // The context holds two regions here, so the proposed name is "Region 3".
  DeformRegion* made = DeformDialogNewRegion(c, &s, DeformDialogProposedRegionName(c->regionCount), b);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->record.name, "Region 3");
  EXPECT_EQ(made->previous->record.name, "B");  // at the end, not after the current one
  EXPECT_EQ(made->next, nullptr);
  // Position and rotation come from the current region A, not from B, the new region's neighbour
  // in the list. The box's own centre, (0, 1, 0) here, is not added to the position.
  EXPECT_EQ(made->record.settings.position, (DeformPoint{1, 2, 3}));
  EXPECT_EQ(made->record.settings.rotation, (DeformPoint{0, 45, 0}));
  EXPECT_EQ(made->record.settings.box.minimum, b.minimum);
  EXPECT_EQ(made->record.settings.box.maximum, b.maximum);
  ASSERT_NE(made->firstDeformer, nullptr);
  EXPECT_EQ(made->firstDeformer->record.settings.kind, 4);  // one Bend
  EXPECT_EQ(s.region, made);
  EXPECT_EQ(s.instance, made->firstDeformer);

  // Without a current region the frame is zero; without a context nothing.
  DeformDialogSelection none;
  DeformRegion* plain = DeformDialogNewRegion(c, &none, "P", b);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->record.settings.position, (DeformPoint{0, 0, 0}));
  EXPECT_EQ(DeformDialogNewRegion(nullptr, &none, "Q", b), nullptr);
  // The call with a null context also left the selection alone: it still holds the region made
  // just before.
  EXPECT_EQ(none.region, plain);
}

TEST_F(DeformDialogStateTest, CheckMarksSwitchOffWithoutMovingTheSelection) {
  DeformerContext* c = NewContext();
  DeformRegion* a = DeformRegionCreate(c, nullptr, "A", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformRegion* b = DeformRegionCreate(c, a, "B", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformDialogSelection s = DeformDialogFirstSelection(c);
  element.sent.clear();
  // Marks are matched to regions by list order, and true means on, the inverse of the off flag.
  // The result says whether any flag changed.
  EXPECT_TRUE(DeformDialogSyncRegionChecks(c, {true, false}));
  EXPECT_FALSE(a->record.settings.flags & kRegionOff);
  EXPECT_TRUE(b->record.settings.flags & kRegionOff);
  EXPECT_EQ(s.region, a);
  EXPECT_FALSE(element.sent.empty());  // the deformation was re-evaluated and told
  element.sent.clear();
  // The same marks again change nothing, so the call returns false and sends no notice.
  EXPECT_FALSE(DeformDialogSyncRegionChecks(c, {true, false}));
  EXPECT_TRUE(element.sent.empty());
  // Fewer marks than regions leave the rest as they are.
  EXPECT_TRUE(DeformDialogSyncRegionChecks(c, {false}));
  EXPECT_TRUE(a->record.settings.flags & kRegionOff);
  EXPECT_TRUE(b->record.settings.flags & kRegionOff);

  DeformerNode* second = DeformerNodeAdd(c, a, a->firstDeformer, 4, false);
  ASSERT_NE(second, nullptr);
  // Region A is itself switched off by now; its instances' marks are still applied and reported as
  // a change.
  EXPECT_TRUE(DeformDialogSyncInstanceChecks(c, a, {true, false}));
  EXPECT_FALSE(a->firstDeformer->record.settings.flags & kDeformerOff);
  EXPECT_TRUE(second->record.settings.flags & kDeformerOff);
}

TEST_F(DeformDialogStateTest, SelectingInASwitchedOffRegionDoesNotTellTheViews) {
  DeformerContext* c = NewContext();
  DeformRegion* a = DeformRegionCreate(c, nullptr, "A", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformRegion* b = DeformRegionCreate(c, a, "B", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformerNode* second = DeformerNodeAdd(c, a, a->firstDeformer, 4, false);
  ASSERT_NE(second, nullptr);
  DeformDialogSelection s = DeformDialogFirstSelection(c);
  EXPECT_TRUE(DeformDialogSelectInstance(&s, second));
  EXPECT_FALSE(DeformDialogSelectInstance(&s, second));  // already current
  // The flag is set directly, so the selection and the notices play no part in switching the
  // region off.
  a->record.settings.flags |= kRegionOff;
  EXPECT_FALSE(DeformDialogSelectInstance(&s, a->firstDeformer));
  EXPECT_EQ(s.instance, a->firstDeformer);  // still made current

  // Selecting a region also makes its first deformer current. B is on, so the result is true
  // although the selection leaves a switched-off region.
  EXPECT_TRUE(DeformDialogSelectRegion(&s, b));
  EXPECT_EQ(s.instance, b->firstDeformer);
  EXPECT_FALSE(DeformDialogSelectRegion(&s, b));
  // Selecting no region counts as a change and clears the instance too, so no instance stays
  // current without its region.
  EXPECT_TRUE(DeformDialogSelectRegion(&s, nullptr));
  EXPECT_EQ(s.instance, nullptr);
}

TEST(DeformDialogValueTest, LiveValueCodesReachTheirFields) {
  struct Case {
    std::int32_t code, count, fields[3];
  };
  // Each row gives a code, how many fields it reaches and their numbers: 1005 reaches 32, 33 and
  // 34. Codes 999 and 1007 lie just outside the range and reach none.
  const Case cases[] = {{1000, 1, {14}},         {1001, 3, {24, 25, 26}}, {1002, 1, {28}}, {1003, 1, {29}},
                        {1004, 1, {30}},         {1005, 3, {32, 33, 34}}, {1006, 3, {39, 40, 41}},
                        {999, 0, {}},            {1007, 0, {}}};
  for (const Case& k : cases) {
    std::int32_t got[3] = {};
    // The count is asserted first because the loop below compares that many entries of the array.
    ASSERT_EQ(DeformDialogValueFields(k.code, got), k.count) << k.code;
    for (std::int32_t i = 0; i < k.count; ++i) EXPECT_EQ(got[i], k.fields[i]) << k.code;
  }
}

}  // namespace

namespace {

class DeformDialogListEditTest : public deformers_test::DeformersTest {
 protected:
  static std::vector<std::string> Names(const DeformerContext* c) {
    std::vector<std::string> out;
    // This follows the forward links only, so the backward links need checks of their own after a
    // reorder.
    for (DeformRegion* r = c->firstRegion; r; r = r->next) out.push_back(r->record.name);
    return out;
  }
};

TEST_F(DeformDialogListEditTest, DeletingNothingRecordsNoStepAndDeletingResetsTheSelection) {
  DeformerContext* c = NewContext();
  DeformRegion* a = DeformRegionCreate(c, nullptr, "A", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformRegion* b = DeformRegionCreate(c, a, "B", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformDialogSelection s{b, b->firstDeformer};
  element.sent.clear();
  DeformDialogDeleteRegions(c, &s, {});
  EXPECT_TRUE(Notices().empty());
  // B was selected and is also the first region left, so the selection ends on it and its first
  // deformer.
  DeformDialogDeleteRegions(c, &s, {a});
  EXPECT_EQ(Notices().front(), "OPUN");
  EXPECT_EQ(Notices().back(), "CLUN");
  EXPECT_EQ(Names(c), std::vector<std::string>{"B"});
  EXPECT_EQ(s.region, b);
  EXPECT_EQ(s.instance, b->firstDeformer);

  DeformerNode* second = DeformerNodeAdd(c, b, b->firstDeformer, 4, false);
  ASSERT_NE(second, nullptr);
  s.instance = second;
  // The deleted instance is the current one; the selection has to move to the region's first
  // deformer rather than keep pointing at a removed node.
  DeformDialogDeleteInstances(c, &s, {second});
  EXPECT_EQ(b->deformerCount, 1);
  EXPECT_EQ(s.instance, b->firstDeformer);
}

TEST_F(DeformDialogListEditTest, ReorderingRelinksOnlyAWholeOrderAndAlwaysReordersTheFoldersAndTellsTheStructure) {
  DeformerContext* c = NewContext();
  DeformRegion* a = DeformRegionCreate(c, nullptr, "A", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformRegion* b = DeformRegionCreate(c, a, "B", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformRegion* d = DeformRegionCreate(c, b, "C", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  element.sent.clear();
  DeformDialogReorderRegions(c, {d, a, b});
  EXPECT_EQ(Names(c), (std::vector<std::string>{"C", "A", "B"}));
  // A reorder must mend both directions: the new head has nothing before it and the new tail
  // nothing after it.
  EXPECT_EQ(c->firstRegion->previous, nullptr);
  EXPECT_EQ(b->previous, a);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(Notices().front(), "OPUN");
  EXPECT_EQ(Notices().back(), "STRC");
  // A short or repeated order is no order: nothing moves, no step.
  for (const std::vector<DeformRegion*>& bad : {std::vector<DeformRegion*>{a, b}, {a, a, b}}) {
    element.sent.clear();
    DeformDialogReorderRegions(c, bad);
    // The first bad order names two of the three regions; the second has the right length but
    // repeats A and misses C.
    EXPECT_EQ(Names(c), (std::vector<std::string>{"C", "A", "B"}));
    // Even a refused order sends these two notices, but no "OPUN", which the accepted order sent
    // first.
    EXPECT_EQ(Notices(), (std::vector<std::string>{"IISO", "STRC"}));
  }
}

}  // namespace
