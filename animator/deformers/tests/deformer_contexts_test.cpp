// Deformer contexts: their lists, copies, channels and whole-context walks.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "renderer/DeformMgr/source/DeformGeometry.h"

namespace {

using deformers_test::DeformersTest;

// Builds small deformer contexts and checks two things: the linked tree of regions and their
// deformers, and the messages that edits send to the fixture's element. The element works in both
// directions. Edits and stores append to element.sent, while element.values, keyed by channel id,
// supplies what a load reads back. Adding a region logs messages too, so tests that count or order
// the messages of a later call clear the log first. Contexts made by copying are entered in
// contexts_ by hand.
class DeformerContextsTest : public DeformersTest {};

TEST_F(DeformerContextsTest, AddWithDeformerMakesTheRegionItsChannelsAndOneDeformer) {
  DeformerContext* c = NewContext();
  DeformerNode* n = DeformRegionAddWithDeformer(c, Atlas::MakeFourCC("BEND"), "Arm", {-1, 0, -1}, {1, 10, 1});
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(c->regionCount, 1);
  const DeformRegion* r = c->firstRegion;
  EXPECT_EQ(r->firstDeformer, n);
  EXPECT_EQ(element.Count("ADRG"), 1);
  EXPECT_EQ(element.Count("ADFM"), 1);
  EXPECT_EQ(element.Count("ADCH"), 7);  // six of the region, the amount
  EXPECT_EQ(DeformRegionChannelCount(*r), 6);
  EXPECT_NE(n->record.channels[0], 0);
  EXPECT_EQ(n->record.settings.kind, 4);
  // Initialised as a new Bend: along Y it bends towards X.
  EXPECT_EQ(n->record.settings.deformed[0], 1);
  EXPECT_EQ(n->record.settings.deformed[1], 0);
  EXPECT_TRUE(r->record.settings.box.toObject.Equals(Atlas::Matrix4{}));

  // Emptied so that the check below sees only what the refused call sent. An unknown kind must
  // leave neither a second region nor a message behind.
  element.sent.clear();
  EXPECT_EQ(DeformRegionAddWithDeformer(c, Atlas::MakeFourCC("XXXX"), "None", {0, 0, 0}, {1, 1, 1}), nullptr);
  EXPECT_EQ(c->regionCount, 1);
  EXPECT_EQ(c->firstRegion->next, nullptr);
  EXPECT_TRUE(element.sent.empty());
  EXPECT_EQ(DeformRegionAddWithDeformer(nullptr, Atlas::MakeFourCC("BEND"), "", {}, {}), nullptr);
}

TEST_F(DeformerContextsTest, NodesLinkAfterTheirPredecessorOrAtTheirEnd) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionInsertWithBox(c, nullptr, "R", {}, {}, {0, 0, 0}, {1, 1, 1});
  // With no predecessor DeformerNodeNew appends, whereas DeformerNodeNewForLoad puts its node
  // first. The list therefore grows as a; a, b; a, mid, b; first, a, mid, b.
  DeformerNode* a = DeformerNodeNew(c, r, nullptr, 3);
  DeformerNode* b = DeformerNodeNew(c, r, nullptr, 4);  // at the end
  DeformerNode* mid = DeformerNodeNew(c, r, a, 3);      // between
  DeformerNode* first = DeformerNodeNewForLoad(c, r, nullptr);
  ASSERT_EQ(r->deformerCount, 4);
  std::vector<DeformerNode*> order;
  for (DeformerNode* n = r->firstDeformer; n; n = n->next) {
    // The last node has no successor, so only the links between neighbours are checked for
    // pointing back.
    if (n->next) {
      EXPECT_EQ(n->next->previous, n);
    }
    order.push_back(n);
  }
  EXPECT_EQ(order, (std::vector<DeformerNode*>{first, a, mid, b}));
  EXPECT_EQ(a->record.settings.flags, 0x800u);
  // The load variant is given no kind, so its node starts out as kind 4.
  EXPECT_EQ(first->record.settings.kind, 4);
  // A region inserted without predecessor goes first; with a box, at the end.
  DeformRegion* front = DeformRegionInsert(c, nullptr);
  DeformRegion* back = DeformRegionInsertWithBox(c, nullptr, "B", {}, {}, {}, {});
  // The regions now stand as front, r, back.
  EXPECT_EQ(c->firstRegion, front);
  EXPECT_EQ(r->next, back);
  EXPECT_EQ(c->regionCount, 3);
  EXPECT_EQ(DeformerNodeNew(nullptr, r, nullptr, 4), nullptr);
  EXPECT_EQ(DeformerNodeNew(c, nullptr, nullptr, 4), nullptr);
}

TEST_F(DeformerContextsTest, ACopyOfTwoRegionsAndThreeDeformersIsEqual) {
  DeformerContext* c = NewContext();
  DeformerContextSetOrigin(c, {1, 2, 3}, false);
  DeformRegion* r1 = DeformRegionInsertWithBox(c, nullptr, "One", {1, 0, 0}, {0, 0, 30}, {0, 0, 0}, {1, 5, 1});
  DeformRegion* r2 = DeformRegionInsertWithBox(c, r1, "Two", {0, 2, 0}, {10, 0, 0}, {-1, -1, -1}, {1, 1, 1});
  // Only the first region's matrices are rebuilt, with the origin included. The second keeps those
  // it was inserted with, so the matrix comparison below covers both states.
  DeformRegionUpdateMatrices(r1->record, &c->origin);
  r2->record.settings.flags = kRegionOff;
  // From here on fields get distinct, unusual values, so that one the copy leaves out shows up as
  // a difference and not as two equal defaults.
  r1->channels[0] = 7;
  DeformerNode* bend = DeformerNodeNew(c, r1, nullptr, 4);
  bend->record.settings.amount = 45;
  bend->record.settings.centred = 1;
  bend->record.channels[0] = 12;
  DeformerNode* taper = DeformerNodeNew(c, r1, nullptr, 3);
  taper->record.settings.taper = {1, 1};
  taper->record.settings.axis = 2;
  DeformerNode* third = DeformerNodeNew(c, r2, nullptr, 4);
  third->record.settings.flags = kDeformerOff;
  third->record.settings.deformed[2] = 1;

  DeformerContext* copy = DeformerContextCopy(c, nullptr);
  contexts_.push_back(copy);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->origin, c->origin);
  EXPECT_EQ(copy->flags, c->flags);
  ASSERT_EQ(copy->regionCount, 2);
  // The loop runs while either list has a region, so a list that is too short fails the assertion
  // instead of ending the comparison early.
  for (const DeformRegion *a = c->firstRegion, *b = copy->firstRegion; a || b; a = a->next, b = b->next) {
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->record.name, b->record.name);
    EXPECT_EQ(a->record.settings.flags, b->record.settings.flags);
    EXPECT_EQ(a->record.settings.position, b->record.settings.position);
    EXPECT_EQ(a->record.settings.box.maximum, b->record.settings.box.maximum);
    EXPECT_TRUE(a->record.settings.box.toObject.Equals(b->record.settings.box.toObject));
    EXPECT_TRUE(std::equal(a->channels, a->channels + 6, b->channels));
    ASSERT_EQ(a->deformerCount, b->deformerCount);
    // Testing x alone is enough, because the deformer counts were asserted equal just before.
    for (const DeformerNode *x = a->firstDeformer, *y = b->firstDeformer; x; x = x->next, y = y->next) {
      const DeformerSettings &p = x->record.settings, &q = y->record.settings;
      EXPECT_EQ(p.kind, q.kind);
      EXPECT_EQ(p.amount, q.amount);
      EXPECT_EQ(p.axis, q.axis);
      EXPECT_TRUE(std::equal(p.deformed, p.deformed + 3, q.deformed));
      EXPECT_EQ(p.flags, q.flags);
      EXPECT_EQ(p.centred, q.centred);
      EXPECT_EQ(p.taper.smooth, q.taper.smooth);
      EXPECT_EQ(p.taper.sine, q.taper.sine);
      EXPECT_TRUE(std::equal(x->record.channels, x->record.channels + 8, y->record.channels));
    }
  }
  // The copy replaces the target; without a source the target stays.
  DeformerContext* target = NewDeformerContext(nullptr);
  DeformerContext* replaced = DeformerContextReplaceWithCopy(c, target, nullptr);
  // Only the returned context is entered in contexts_; the target it replaces never was.
  contexts_.push_back(replaced);
  EXPECT_NE(replaced, target);
  EXPECT_EQ(replaced->regionCount, 2);
  EXPECT_EQ(DeformerContextReplaceWithCopy(nullptr, replaced, nullptr), replaced);
}

TEST_F(DeformerContextsTest, RenameWithUndoRecordsTheOldNameFirst) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionInsertWithBox(c, nullptr, "Old", {}, {}, {}, {});
  // 31 bytes of name: the last character would be split at 32.
  const std::string longName = std::string(30, 'n') + "\xC3\xA9";
  // The name is 30 + 2 = 32 bytes. Keeping 31 would leave half of the two-byte character, so the
  // whole character goes and 30 bytes remain.
  DeformRegionRename(c, r, longName, true);
  EXPECT_EQ(r->record.name, std::string(30, 'n'));
  // The element noted the region's name when the undo message arrived. It must still be the old
  // one, or undoing would restore the new name.
  ASSERT_EQ(element.namesAtUndo, std::vector<std::string>{"Old"});
  std::vector<std::string> codes;
  for (const auto& s : element.sent) codes.push_back(s.code + s.detail);
  EXPECT_EQ(codes, (std::vector<std::string>{"UDCHOPUN", "UDCHUNST", "UDCHCLUN", "SNAM"}));
  element.sent.clear();
  // This name fills the 31 bytes exactly and is kept whole. Passing false leaves out the three
  // UDCH messages.
  DeformRegionRename(c, r, "Exactly thirty-one bytes long..", false);
  EXPECT_EQ(r->record.name.size(), 31u);
  EXPECT_EQ(element.Count("UDCH"), 0);
}

TEST_F(DeformerContextsTest, DeleteRecordsTheRegionForUndoBeforeRemovingIt) {
  DeformerContext* c = NewContext();
  DeformerNode* n = DeformRegionAddWithDeformer(c, Atlas::MakeFourCC("TAPR"), "T", {0, 0, 0}, {1, 1, 1});
  ASSERT_NE(n, nullptr);
  // Read now, because the region is gone once it has been deleted.
  const std::int32_t regionId = c->firstRegion->record.settings.id;
  element.sent.clear();
  DeformRegionDelete(c, c->firstRegion);
  EXPECT_EQ(c->regionCount, 0);
  EXPECT_EQ(c->firstRegion, nullptr);
  ASSERT_FALSE(element.sent.empty());
  // Only the first message's place is checked: the undo record has to precede every removal, while
  // it can still describe the complete region. The counts below say nothing about the order of the
  // removals.
  EXPECT_EQ(element.sent.front().code, "IIUN");
  EXPECT_EQ(element.sent.front().id, regionId);
  EXPECT_EQ(element.Count("RDFM"), 1);
  // Six is the number of the region's own channels; the deformer adds no further RDCH.
  EXPECT_EQ(element.Count("RDCH"), 6);
  EXPECT_EQ(element.Count("RDRG"), 1);
}

TEST_F(DeformerContextsTest, LoadingChannelsRebuildsTheRegionMatrices) {
  DeformerContext* c = NewContext();
  EXPECT_EQ(DeformersLoadChannels(c), 0);  // no regions: nothing sent
  EXPECT_TRUE(element.sent.empty());
  DeformerNode* n = DeformRegionAddWithDeformer(c, Atlas::MakeFourCC("BEND"), "R", {0, 0, 0}, {1, 1, 1});
  DeformRegion* r = c->firstRegion;
  // Slot 0 carries the position, slot 3 the turn about z and slot 5 the box's maximum. The
  // deformer's slot 0 is its amount.
  element.values = {{r->channels[0], {5, 0, 0}},  {r->channels[3], {90}},     {r->channels[5], {2, 3, 4}},
                    {n->record.channels[0], {30}}};
  DeformerContextSetOrigin(c, {0, 1, 0}, true);
  ASSERT_EQ(DeformersLoadChannels(c), 0);
  EXPECT_EQ(r->record.settings.box.maximum, (DeformPoint{2, 3, 4}));
  EXPECT_EQ(n->record.settings.amount, 30);
  // Turned 90° about z, then moved by position plus origin.
  double p[3] = {1, 0, 0};
  // The turn takes (1, 0, 0) to (0, 1, 0); adding position (5, 0, 0) and origin (0, 1, 0) gives
  // (5, 2, 0).
  MatrixTransformPoint(r->record.settings.box.toObject, p);
  EXPECT_NEAR(p[0], 5, 1e-6);
  EXPECT_NEAR(p[1], 2, 1e-6);
  // Carries on with the moved point, so the two matrices must be inverses of each other to bring
  // it back to (1, 0, 0).
  MatrixTransformPoint(r->record.settings.box.fromObject, p);
  EXPECT_NEAR(p[0], 1, 1e-9);
  EXPECT_NEAR(p[1], 0, 1e-9);
  EXPECT_EQ(DeformersLoadChannels(nullptr), 0);
}

TEST_F(DeformerContextsTest, ExtentNamesAndChannelEnumeration) {
  DeformerContext* c = NewContext();
  DeformPoint lo{9, 9, 9}, hi{9, 9, 9};
  // Without regions the extent is not written, so the caller's own values survive.
  DeformerContextExtent(c, lo, hi);
  EXPECT_EQ(lo, (DeformPoint{9, 9, 9}));
  DeformRegionInsertWithBox(c, nullptr, "A", {}, {}, {0, 0, 0}, {1, 1, 1});
  DeformRegionInsertWithBox(c, nullptr, "B", {}, {}, {-2, 0.5, 0}, {0, 3, 0.5});
  // The union is taken per axis: x from -2 (B) to 1 (A), y from 0 (A) to 3 (B), z from 0 to 1.
  // Both regions have zero position and rotation.
  DeformerContextExtent(c, lo, hi);
  EXPECT_EQ(lo, (DeformPoint{-2, 0, 0}));
  EXPECT_EQ(hi, (DeformPoint{1, 3, 1}));

  FWStr<255> name;
  EXPECT_TRUE(DeformerKindDisplayName(c, 3, name));
  EXPECT_TRUE(name == "Taper");
  // An unknown kind answers false but still fills in a general name that can be shown.
  EXPECT_FALSE(DeformerKindDisplayName(c, 14, name));
  EXPECT_TRUE(name == "Deformer");

  DeformerRecord d;
  d.channels[0] = 11, d.channels[1] = 12, d.channels[2] = 13;
  EXPECT_EQ(DeformerChannelCount(d), 3);
  // Channel numbers count from 1, so number 1 reads slot 0. Number 0, the unset fourth slot and a
  // number past the slots all give 0.
  EXPECT_EQ(DeformerChannelAt(d, 0), 0);
  EXPECT_EQ(DeformerChannelAt(d, 1), 11);
  EXPECT_EQ(DeformerChannelAt(d, 3), 13);
  EXPECT_EQ(DeformerChannelAt(d, 4), 0);
  EXPECT_EQ(DeformerChannelAt(d, 9), 0);
}

TEST_F(DeformerContextsTest, StoringValuesNamesTheirChannelsAndKinds) {
  DeformerContext* c = NewContext();
  DeformerNode* n = DeformRegionAddWithDeformer(c, Atlas::MakeFourCC("BEND"), "R", {0, 0, 0}, {1, 1, 1});
  DeformRegion* r = c->firstRegion;
  element.sent.clear();
  // Value numbers count from 1 as well: 3 is stored through slot 2 and 6 through slot 5. The last
  // argument chooses the message, TRCH for true and SDCH for false.
  DeformRegionStoreChannel(c, r, 3, true);
  DeformRegionStoreChannel(c, r, 6, false);
  DeformRegionStoreChannel(c, r, 7, false);  // no such value: nothing sent
  DeformerStoreAmount(c, n, 1, false);
  DeformRegionSetName(c, r, "Arm");
  // Five calls give four messages, as value 7 sends none. The detail tells a single number (REAL)
  // from a point (CORD).
  ASSERT_EQ(element.sent.size(), 4u);
  EXPECT_EQ(element.sent[0].code, "TRCH");
  EXPECT_EQ(element.sent[0].id, r->channels[2]);
  EXPECT_EQ(element.sent[0].detail, "REAL");
  EXPECT_EQ(element.sent[1].detail, "CORD");
  EXPECT_EQ(element.sent[2].detail, "REAL");
  EXPECT_EQ(element.sent[1].code, "SDCH");
  EXPECT_EQ(element.sent[1].id, r->channels[5]);
  EXPECT_EQ(element.sent[2].id, n->record.channels[0]);
  EXPECT_EQ(element.sent[3].code, "SNAM");
  EXPECT_EQ(element.sent[3].name, "Arm");
}

}  // namespace
