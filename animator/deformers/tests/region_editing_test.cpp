// Editing regions and instances: the display lattices, the notices and
// undo brackets each edit sends, and one Undo restoring a real element's
// deformation as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/deformers/deform_dialog_state.h"
#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/deformer_stream_writer.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/element_context_callback.h"
#include "animator/deformers/region_editing.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "animator/display/vertex/vertex_copy.h"
#include "animator/files/deformer_element_chunks.h"
#include "animator/deformers/tests/deformer_records_fixture.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/deformer_context_services.h"
#include "framework/headless/headless_window_system.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"

namespace {

using deformers_test::DeformersTest;

double Coord(const VertexList& list, std::int32_t i, int k) {
  double p[4];
  list.Get(i, p);
  return p[k];
}

class RegionEditingTest : public DeformersTest {
 protected:
  void Press(std::uint16_t key) {
    ws->InjectKeyDown(key);
    ws->InjectKeyUp(key);
  }
};

TEST_F(RegionEditingTest, TheLatticeLaysSixteenPointsOnEachBoxEdge) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionInsertWithBox(c, nullptr, "R", {}, {}, {0, 0, 0}, {15, 30, 45});
  ASSERT_TRUE(r->baseLattice && r->deformedLattice && r->latticeEdges);
  ASSERT_EQ(r->baseLattice->Count(), 192);
  ASSERT_EQ(r->latticeEdges->size(), 180u);
  // Edge 1 runs along x at the minimum y and z; edge 2 starts at maximum y.
  for (std::int32_t i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(Coord(*r->baseLattice, i, 0), i);
    EXPECT_EQ(Coord(*r->baseLattice, i, 1), 0);
    EXPECT_EQ(Coord(*r->baseLattice, i, 3), 1);
  }
  EXPECT_EQ(Coord(*r->baseLattice, 16, 1), 30);
  // Edge 12 ends at the minimum corner's top: (0, 0, 45).
  EXPECT_FLOAT_EQ(Coord(*r->baseLattice, 191, 2), 45);
  EXPECT_EQ(Coord(*r->baseLattice, 191, 0), 0);
  // Records join consecutive points of one edge and never two edges.
  const EdgeRecord& e = (*r->latticeEdges)[15];
  EXPECT_EQ(e.firstVertex, 16);
  EXPECT_EQ(e.secondVertex, 17);
  EXPECT_EQ(e.firstFace, -1);
  EXPECT_EQ(e.next, -1);
  EXPECT_EQ((*r->latticeEdges)[179].secondVertex, 191);
  EXPECT_TRUE(VertexListsEqual(r->baseLattice.get(), r->deformedLattice.get()));

  // Flat on one axis: still the whole lattice, many points equal.
  DeformRegion* flat = DeformRegionInsertWithBox(c, r, "F", {}, {}, {0, 2, 0}, {1, 2, 1});
  ASSERT_EQ(flat->baseLattice->Count(), 192);
  for (std::int32_t i = 0; i < 192; ++i) EXPECT_EQ(Coord(*flat->baseLattice, i, 1), 2);
  // An empty inserted region has its lattice too; an imported one none.
  EXPECT_EQ(DeformRegionInsert(c, nullptr)->baseLattice->Count(), 192);
  DeformerNode* imported = DeformRegionAddWithDeformer(c, Atlas::MakeFourCC("BEND"), "I", {}, {1, 1, 1});
  ASSERT_NE(imported, nullptr);
  DeformRegion* last = c->firstRegion;
  while (last->next) last = last->next;
  EXPECT_EQ(last->baseLattice, nullptr);
  DeformRegionsRefreshAll(c);  // a region without lattice is passed over
}

TEST_F(RegionEditingTest, LatticesShowTheWholeDeformation) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionCreate(c, nullptr, "R", {}, {}, {-1, 0, -1}, {1, 10, 1}, false);
  ASSERT_NE(r, nullptr);
  DeformerNode* taper = DeformerNodeAdd(c, r, nullptr, 3, false);
  ASSERT_NE(taper, nullptr);
  element.sent.clear();
  DeformerNodeTrackAmount(c, taper, 100);
  // Point 16 is (-1, 10, -1): at the top the taper doubles x.
  EXPECT_FLOAT_EQ(Coord(*r->deformedLattice, 16, 0), -2);
  EXPECT_FLOAT_EQ(Coord(*r->deformedLattice, 16, 2), -1);
  EXPECT_FLOAT_EQ(Coord(*r->deformedLattice, 0, 0), -1);
  EXPECT_FLOAT_EQ(Coord(*r->baseLattice, 16, 0), -1);
  EXPECT_EQ(Notices(), (std::vector<std::string>{"DATA"}));
  EXPECT_EQ(element.Count("TRCH"), 1);
  // A second region's lattice shows the first one's deformation too.
  DeformRegion* other = DeformRegionInsertWithBox(c, r, "O", {}, {}, {-1, 0, -1}, {1, 10, 1});
  DeformRegionUpdateMatrices(other->record, &c->origin);
  DeformRegionsRefresh(c, other);
  EXPECT_FLOAT_EQ(Coord(*other->deformedLattice, 16, 0), -2);
}

TEST_F(RegionEditingTest, ACreatedRegionHoldsOneBendAndSixChannelsInOneStep) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionCreate(c, nullptr, "Arm", {1, 2, 3}, {0, 0, 90}, {0, 0, 0}, {1, 1, 1}, true);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->deformerCount, 1);
  EXPECT_EQ(r->firstDeformer->record.settings.kind, 4);
  EXPECT_EQ(DeformRegionChannelCount(*r), 6);
  EXPECT_NE(r->firstDeformer->record.channels[0], 0);
  // Matrices with the position: the origin goes to (1, 2, 3).
  EXPECT_DOUBLE_EQ(r->record.settings.box.toObject.m[3][1], 2);
  const std::vector<std::string> notices = Notices();
  ASSERT_GE(notices.size(), 3u);
  EXPECT_EQ(notices.front(), "OPUN");
  EXPECT_EQ(notices[1], "UNST");
  EXPECT_EQ(notices.back(), "CLUN");
  EXPECT_EQ(element.Count("IIUN"), 1);
  EXPECT_EQ(element.sent.back().code, "UDCH");
  EXPECT_EQ(element.sent[element.sent.size() - 2].code, "IIUN");
  EXPECT_EQ(element.sent[element.sent.size() - 2].id, r->record.settings.id);
  EXPECT_EQ(DeformRegionCreate(nullptr, nullptr, "", {}, {}, {}, {}, true), nullptr);
}

// Boxes a user or a file can give: flat, inverted, not a number, huge.
// Every kind is made on each, at full amount; the lattices, the direct
// evaluation and the renderer's walk of the shipped stream all finish, and
// the walk moves a point as the program does.
TEST_F(RegionEditingTest, EveryKindOnDegenerateBoxesDeformsAndShipsAsTheProgramDoes) {
  const double nan = std::nan("");
  const struct {
    const char* what;
    DeformPoint minimum, maximum;
  } boxes[] = {{"zero", {0, 0, 0}, {0, 0, 0}},          {"flat", {-1, 2, -1}, {1, 2, 1}},
               {"inverted", {1, 10, 1}, {-1, 0, -1}},  {"not a number", {nan, 0, -1}, {1, nan, 1}},
               {"huge", {-1e300, -1e300, -1e300}, {1e300, 1e300, 1e300}}};
  for (const auto& box : boxes) {
    DeformerContext* c = NewContext();
    DeformRegion* r = DeformRegionCreate(c, nullptr, box.what, {}, {}, box.minimum, box.maximum, false);
    ASSERT_NE(r, nullptr) << box.what;
    for (std::int32_t kind = 0; kind < DeformerKindCount(); ++kind) {
      DeformerNode* n = DeformerNodeAdd(c, r, nullptr, kind, false);
      ASSERT_NE(n, nullptr) << box.what << " kind " << kind;
      DeformerNodeTrackAmount(c, n, 100);
    }
    DeformRegionsRefresh(c, r);
    GeometryBuffer b;
    DeformerObjectPass(b, *c, nullptr);
    std::vector<std::uint8_t> stream = b.Take();
    for (const DeformPoint& start : {DeformPoint{0.5, 5, 0.25}, DeformPoint{0, 0, 0}, box.maximum}) {
      double direct[3] = {start[0], start[1], start[2]}, walked[3] = {start[0], start[1], start[2]};
      DeformPointDirect(c, 0, direct, nullptr, nullptr);
      ASSERT_EQ(ParseDeformationData(stream.data(), stream.size(), 0, walked, nullptr, nullptr), 0) << box.what;
      for (int k = 0; k < 3; ++k)
        if (!std::isnan(direct[k]) || !std::isnan(walked[k])) EXPECT_EQ(walked[k], direct[k]) << box.what << " " << k;
    }
  }
}

TEST_F(RegionEditingTest, AKindWithoutAStepIsLeftOutOfTheStreamAsTheProgramPassesItOver) {
  // A project can name a kind this program has no code for (a later kind,
  // or damage): the program deforms with the others, and so must the
  // renderer, not refuse the element's whole deformation.
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionCreate(c, nullptr, "R", {}, {}, {-1, 0, -1}, {1, 10, 1}, false);
  DeformerNodeTrackAmount(c, r->firstDeformer, 90);
  for (std::int16_t kind : {std::int16_t(14), std::int16_t(-1), std::int16_t(0x7FFF)}) {
    SCOPED_TRACE(kind);
    DeformerNode* odd = DeformerNodeAdd(c, r, nullptr, 4, false);
    odd->record.settings.kind = kind;
    GeometryBuffer b;
    DeformerObjectPass(b, *c, nullptr);
    std::vector<std::uint8_t> stream = b.Take();
    double direct[3] = {0, 10, 0}, walked[3] = {0, 10, 0};
    DeformPointDirect(c, 0, direct, nullptr, nullptr);
    EXPECT_GT(direct[0], 1) << "the Bend acts";
    ASSERT_EQ(ParseDeformationData(stream.data(), stream.size(), 0, walked, nullptr, nullptr), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(walked[k], direct[k]) << k;
    odd->record.settings.kind = 4;
    DeformerNodeRemove(c, r, odd);
  }
}

TEST_F(RegionEditingTest, InstancesGoFirstAfterTheirPredecessorOrAtTheEnd) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionInsertWithBox(c, nullptr, "R", {}, {}, {0, 0, 0}, {1, 1, 1});
  DeformerNode* first = DeformerNodeAdd(c, r, nullptr, 3, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(r->firstDeformer, first);
  DeformerNode* end = DeformerNodeAdd(c, r, nullptr, 4, false);
  DeformerNode* mid = DeformerNodeAdd(c, r, first, 4, false);
  std::vector<DeformerNode*> order;
  for (DeformerNode* n = r->firstDeformer; n; n = n->next) order.push_back(n);
  EXPECT_EQ(order, (std::vector<DeformerNode*>{first, mid, end}));
  EXPECT_EQ(first->record.settings.flags, 0x800u);
  EXPECT_EQ(element.Count("ADFM"), 3);
  // Kinds without a handler, and no region, make nothing.
  element.sent.clear();
  EXPECT_EQ(DeformerNodeAdd(c, r, nullptr, 14, true), nullptr);
  EXPECT_EQ(DeformerNodeAdd(c, r, nullptr, -1, true), nullptr);
  EXPECT_EQ(DeformerNodeAdd(c, nullptr, nullptr, 4, true), nullptr);
  EXPECT_TRUE(element.sent.empty());
  EXPECT_EQ(r->deformerCount, 3);
  // Removal keeps the neighbours linked.
  DeformerNodeRemove(c, r, mid);
  EXPECT_EQ(first->next, end);
  EXPECT_EQ(end->previous, first);
  EXPECT_EQ(r->deformerCount, 2);
  DeformerNodeRemove(c, r, first);
  EXPECT_EQ(r->firstDeformer, end);
  EXPECT_EQ(end->previous, nullptr);
  EXPECT_EQ(Notices().back(), "DATA");
}

TEST_F(RegionEditingTest, ReKindingResetsTheInstanceAndRefusesUnknownKinds) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionCreate(c, nullptr, "R", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformerNode* n = r->firstDeformer;
  n->record.settings.amount = 45;
  n->record.settings.axis = -1;
  n->record.settings.flags = 0x3F | 0x80 | 0x400;
  n->record.settings.centred = 1;
  const std::int32_t oldFolder = n->record.settings.id;
  element.sent.clear();
  ASSERT_EQ(DeformerNodeSetKind(c, r, n, 3), 0);
  const DeformerSettings& d = n->record.settings;
  EXPECT_EQ(d.kind, 3);
  EXPECT_EQ(d.amount, 0);
  EXPECT_EQ(d.axis, 1);
  EXPECT_EQ(d.flags, 0x3Fu | 0x800u);  // the box tests stay
  EXPECT_EQ(d.deformed[0], 1);
  EXPECT_EQ(d.deformed[1], 0);
  EXPECT_EQ(r->firstDeformer, n);
  EXPECT_NE(d.id, oldFolder);
  EXPECT_EQ(element.Count("RDFM"), 1);
  EXPECT_EQ(element.Count("ADFM"), 1);
  EXPECT_EQ(Notices().front(), "OPUN");
  EXPECT_EQ(Notices().back(), "DATA");

  // A kind without a handler would leave the instance dead: refused.
  element.sent.clear();
  const std::int32_t folder = d.id;
  for (std::int32_t kind : {-1, 14, 0x7fffffff}) {
    EXPECT_EQ(DeformerNodeSetKind(c, r, n, kind), 3);
    EXPECT_EQ(d.kind, 3);
    EXPECT_EQ(d.id, folder);
  }
  EXPECT_TRUE(element.sent.empty());
}

TEST_F(RegionEditingTest, AxisAndFlagSettersKeepTheFlagWordInStep) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionCreate(c, nullptr, "R", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformerNode* n = r->firstDeformer;
  n->record.settings.flags = 0x80 | 0x100 | 0x1;
  element.sent.clear();
  DeformerNodeSetAxis(c, r, n, 2);
  EXPECT_EQ(n->record.settings.axis, 2);
  EXPECT_EQ(n->record.settings.flags & 0x380u, 0x200u);
  EXPECT_EQ(n->record.settings.flags & 0x1u, 0x1u);
  // The step holds the state before the change: closed before it.
  EXPECT_EQ(Notices(), (std::vector<std::string>{"OPUN", "UNST", "CLUN", "DATA"}));
  DeformerNodeSetAxisFlagZ(c, r, n, true);
  EXPECT_EQ(n->record.settings.deformed[2], 1);
  EXPECT_TRUE(n->record.settings.flags & 0x1000u);
  DeformerNodeSetAxisFlagZ(c, r, n, false);
  EXPECT_EQ(n->record.settings.deformed[2], 0);
  EXPECT_FALSE(n->record.settings.flags & 0x1000u);
  DeformerNodeSetFlags(c, r, n, 0x2000);
  EXPECT_EQ(n->record.settings.flags, 0x2000u);
}

TEST_F(RegionEditingTest, ADragMakesNoStepUntilTheFinalSet) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionCreate(c, nullptr, "R", {}, {}, {-1, 0, -1}, {1, 10, 1}, false);
  DeformerNode* taper = DeformerNodeAdd(c, r, nullptr, 3, false);
  DeformerNodeTrackAmount(c, taper, 100);
  element.sent.clear();
  for (double top : {12.0, 14.0, 20.0}) {
    DeformRegionTrackBox(c, r, nullptr, {-1, 0, -1}, {1, top, 1});
    // Point 16 is the top of edge 2: rebuilt and re-deformed on every step.
    EXPECT_DOUBLE_EQ(Coord(*r->baseLattice, 16, 1), top);
    EXPECT_FLOAT_EQ(Coord(*r->deformedLattice, 16, 0), -2);
    EXPECT_FLOAT_EQ(Coord(*r->deformedLattice, 16, 1), top);
  }
  EXPECT_EQ(element.Count("TRCH"), 6);
  for (const std::string& n : Notices()) EXPECT_EQ(n, "TOOL");
  element.sent.clear();
  DeformRegionSetBox(c, r, taper, {-1, 0, -1}, {1, 20, 1});
  EXPECT_EQ(Notices(), (std::vector<std::string>{"OPUN", "UNST", "CLUN", "TOOL"}));
  EXPECT_EQ(element.Count("SDCH"), 2);
  element.sent.clear();
  DeformRegionSetMaximum(c, r, nullptr, {1, 20, 1});
  EXPECT_EQ(Notices(), (std::vector<std::string>{"OPUN", "CLUN", "TOOL"}));
  element.sent.clear();
  DeformRegionTrackPosition(c, r, {5, 0, 0});
  EXPECT_DOUBLE_EQ(r->record.settings.box.toObject.m[3][0], 5);
  DeformRegionSetRotationZ(c, r, 90);
  EXPECT_EQ(r->record.settings.rotation[2], 90);
  EXPECT_EQ(Notices(), (std::vector<std::string>{"TOOL", "OPUN", "CLUN", "TOOL"}));
}

TEST_F(RegionEditingTest, AnOptionsDialogMakesOneStepEvenWhenCancelled) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionCreate(c, nullptr, "R", {}, {}, {0, 0, 0}, {1, 1, 1}, false);
  DeformerNode* bend = r->firstDeformer;
  element.sent.clear();
  Press(FWKey::kEscape);
  EXPECT_FALSE(DeformerRunOptionsDialog(c, r, bend));
  EXPECT_EQ(Notices(), (std::vector<std::string>{"OPUN", "UNST", "CLUN"}));
  element.sent.clear();
  Press(FWKey::kReturn);
  EXPECT_TRUE(DeformerRunOptionsDialog(c, r, bend));
  EXPECT_EQ(Notices(), (std::vector<std::string>{"OPUN", "UNST", "DATA", "TOOL", "CLUN"}));
  EXPECT_FALSE(DeformerRunOptionsDialog(c, r, nullptr));
}

// On a real group: one Undo after each edit gives back the deformation as
// it was, records and channels.
class RegionEditingUndoTest : public deformers_test::DeformerRecordsTest {
 protected:
  void SetUp() override {
    DeformerRecordsTest::SetUp();
    group_ = WithContext(kKindGroup);
    DeformRegion* r = DeformRegionCreate(Context(), nullptr, "Arm", {1, 0, 0}, {0, 0, 10}, {-1, 0, -1},
                                         {1, 10, 1}, false);
    DeformerNodeAdd(Context(), r, r->firstDeformer, 3, false);
    DeformerNodeSetAmount(Context(), r->firstDeformer, 30);
    bezier_ = DeformerNodeAdd(Context(), r, nullptr, 9, false);
    for (int i : {2, 3, 5}) bezier_->record.settings.bezier.controls[std::size_t(i)][0] += 0.5;
    Drain();
  }
  // An Undo as the program takes it: the step replayed, then the time change
  // it posts evaluates every channel at the current time again.
  static void UndoStep() {
    Undo_PerformStep();
    Element_SetChannelTimingAll(gProjectTime.timeMode);
  }
  DeformerContext* Context() const { return Element_GetDeformerData(group_); }
  DeformRegion* Region() const { return Context()->firstRegion; }

  // Everything the deformation holds, as bytes and names.
  std::vector<std::uint8_t> Snapshot() const {
    GeometryBuffer b;
    std::string names;
    for (const DeformRegion* r = Context()->firstRegion; r; r = r->next) {
      WriteRegionBody(b, r->record.settings);
      names += r->record.name + "|";
      for (std::int32_t id : r->channels) b.Write32(std::uint32_t(id));
      for (const DeformerNode* n = r->firstDeformer; n; n = n->next) {
        WriteDeformerBody(b, n->record.settings);
        for (std::int32_t id : n->record.channels) b.Write32(std::uint32_t(id));
      }
    }
    for (char ch : names) b.Write8(std::uint8_t(ch));
    // The channels in list order (the layout window's) with the values they
    // hold now, which the next evaluation reads into the records.
    for (Channel* ch = Element_GetChannels(group_); ch; ch = Channel_Next(ch)) {
      b.Write32(std::uint32_t(ch->id));
      double v[3] = {0, 0, 0};
      if (!Channel_GetVector(ch, v)) Channel_GetScalar(ch, v);
      for (double x : v) b.WriteDouble(x);
    }
    return b.bytes();
  }

  // The folders of the regions and of each region's instances in the
  // lists' order, as the layout window lists them; empty when they are.
  std::string FoldersOutOfOrder() const {
    auto folders = [&](std::int32_t parent) {
      std::vector<std::int32_t> ids;
      for (Channel* ch = Element_GetChannels(group_); ch; ch = Channel_Next(ch))
        if (ch->parent && ch->parent->id == parent && ch->valueKind == ChannelFolder) ids.push_back(ch->id);
      return ids;
    };
    std::vector<std::int32_t> regions;
    std::string out;
    for (const DeformRegion* r = Context()->firstRegion; r; r = r->next) {
      regions.push_back(r->record.settings.id);
      std::vector<std::int32_t> instances;
      for (const DeformerNode* n = r->firstDeformer; n; n = n->next) instances.push_back(n->record.settings.id);
      if (folders(r->record.settings.id) != instances) out += "instances of " + r->record.name + "; ";
    }
    if (folders(kDeformationFolderId) != regions) out += "regions";
    return out;
  }

  std::vector<std::pair<const char*, std::function<void()>>> Edits();

  Element* group_ = nullptr;
  DeformerNode* bezier_ = nullptr;
};

// Every edit the deformation takes, one user step each.
std::vector<std::pair<const char*, std::function<void()>>> RegionEditingUndoTest::Edits() {
  return {
      {"create", [&] { DeformRegionCreate(Context(), Region(), "New", {}, {}, {0, 0, 0}, {2, 2, 2}, true); }},
      {"add", [&] { DeformerNodeAdd(Context(), Region(), nullptr, 4, true); }},
      {"insert after", [&] { DeformerNodeAdd(Context(), Region(), Region()->firstDeformer, 5, true); }},
      {"move within",
       [&] {
         std::vector<DeformerNode*> order;
         for (DeformerNode* n = Region()->firstDeformer; n; n = n->next) order.insert(order.begin(), n);
         DeformDialogReorderInstances(Context(), Region(), order);
       }},
      {"re-kind", [&] { DeformerNodeSetKind(Context(), Region(), Region()->firstDeformer, 3); }},
      {"axis", [&] { DeformerNodeSetAxis(Context(), Region(), Region()->firstDeformer, 0); }},
      {"flag", [&] { DeformerNodeSetAxisFlagZ(Context(), Region(), Region()->firstDeformer, true); }},
      {"flags", [&] { DeformerNodeSetFlags(Context(), Region(), Region()->firstDeformer, 0x2000); }},
      // The Bezier's moved points come back with the box.
      {"box",
       [&] {
         DeformerNode* last = Region()->firstDeformer;
         while (last->next) last = last->next;
         DeformRegionSetBox(Context(), Region(), last, {-2, 0, -2}, {2, 12, 2});
       }},
      {"remove",
       [&] {
         DeformerContext* c = Context();
         DeformerNode* n = Region()->firstDeformer->next;
         DeformerNotifyChannelUpdate(c, DeformRequest::kOpenUndo);
         DeformerNotifyChannelUpdate(c, DeformRequest::kRecordUndo);
         DeformerRecordRemoval(c, n->record.settings.id, 11);
         DeformerNodeRemove(c, Region(), n);
         DeformerNotifyChannelUpdate(c, DeformRequest::kCloseUndo);
       }},
      {"inverted box",
       [&] {
         DeformerNode* last = Region()->firstDeformer;
         while (last->next) last = last->next;
         DeformRegionSetBox(Context(), Region(), last, {1, 10, 1}, {-1, 0, -1});
       }},
      {"re-kind to Bezier II", [&] { DeformerNodeSetKind(Context(), Region(), Region()->firstDeformer, 10); }},
  };
}

TEST_F(RegionEditingUndoTest, OneUndoRestoresTheDeformationAfterEachEdit) {
  for (const auto& [name, edit] : Edits()) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> before = Snapshot();
    const std::int32_t depth = Undo_Depth();
    edit();
    ASSERT_NE(Snapshot(), before);
    EXPECT_EQ(FoldersOutOfOrder(), "") << "after the edit";
    EXPECT_EQ(Undo_Depth(), depth + 1);
    UndoStep();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(FoldersOutOfOrder(), "") << "after its Undo";
  }
}

TEST_F(RegionEditingUndoTest, RegionsComeBackFromUndoWithTheirLatticesOnTheirBoxes) {
  // The context an Undo reads back (as a project opened) draws every
  // region's lattice on its box, deformed, not collapsed on the origin.
  DeformRegionCreate(Context(), Region(), "Leg", {}, {}, {2, 3, 4}, {5, 7, 9}, false);
  DeformerNodeSetAxis(Context(), Region(), Region()->firstDeformer, 0);
  Undo_PerformStep();
  for (const DeformRegion* r = Context()->firstRegion; r; r = r->next) {
    SCOPED_TRACE(r->record.name);
    ASSERT_TRUE(r->baseLattice && r->deformedLattice);
    const DeformRegionBox& box = r->record.settings.box;
    // Point 16 starts edge 2: the minimum's x and z at the maximum's y.
    EXPECT_DOUBLE_EQ(Coord(*r->baseLattice, 16, 0), box.minimum[0]);
    EXPECT_DOUBLE_EQ(Coord(*r->baseLattice, 16, 1), box.maximum[1]);
    EXPECT_DOUBLE_EQ(Coord(*r->baseLattice, 16, 2), box.minimum[2]);
  }
  // The arm's taper (30 at the top) shows in its deformed lattice.
  EXPECT_NE(Coord(*Region()->deformedLattice, 16, 0), Coord(*Region()->baseLattice, 16, 0));
}

TEST_F(RegionEditingUndoTest, UndoingAReKindGivesBackTheInstancesOwnChannels) {
  // The taper's folder, freed, comes before the Bezier's: the new kind's
  // folder takes its id, not the Bezier's.
  DeformerNodeRemove(Context(), Region(), Region()->firstDeformer->next);
  auto find = [&](std::int32_t id) { return Channel_FindById(Element_GetChannels(group_), id); };
  const std::vector<std::uint8_t> before = Snapshot();
  const std::int32_t id = bezier_->record.settings.id;
  ASSERT_EQ(DeformerNodeSetKind(Context(), Region(), bezier_, 5), 0);
  const std::int32_t made = Region()->firstDeformer->next->record.settings.id;
  ASSERT_NE(made, id);
  UndoStep();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(find(made), nullptr) << "the new kind's folder stays";
  const DeformerNode* back = Region()->firstDeformer->next;
  ASSERT_EQ(back->record.settings.id, id);
  EXPECT_NE(find(id), nullptr);
  for (std::int32_t channel : back->record.channels)
    if (channel) EXPECT_NE(find(channel), nullptr) << channel;
}

// Counts the Bend's deform steps of lattice points (no vertex index).
struct LatticeStepCounter {
  static inline std::int64_t steps = 0;
  static inline DeformerHandler bend = nullptr;
  static std::int32_t Handler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
    if (message == DeformMessage::kDeform && static_cast<DeformerDeformBlock*>(block)->vertexIndex == -1) ++steps;
    return bend(message, size, block);
  }
  LatticeStepCounter() {
    auto* row = const_cast<DeformerTableRow*>(DeformerTableRowOf(kBendKind));
    bend = row->handler;
    row->handler = Handler;
    steps = 0;
  }
  ~LatticeStepCounter() { const_cast<DeformerTableRow*>(DeformerTableRowOf(kBendKind))->handler = bend; }
  static constexpr std::int32_t kBendKind = 4;
};

TEST_F(RegionEditingUndoTest, LatticesAreDeformedOncePerChangeNotOncePerLoad) {
  // Ten regions of one Bend each (the arm's taper and Bezier are not
  // counted): a refresh deforms each region's 192 points by every Bend.
  constexpr std::int64_t kRegions = 10, kRefresh = kRegions * kRegions * kLatticePoints;
  for (int i = 1; i < kRegions; ++i)
    DeformRegionCreate(Context(), Region(), "R", {}, {}, {-1, 0, -1}, {1, 10, 1}, false);
  LatticeStepCounter counter;
  DeformersLoadChannels(Context());
  EXPECT_EQ(counter.steps, kRefresh) << "the new regions' Bends are shown";
  counter.steps = 0;

  // An evaluation loads the context several times (the scene, the vertex
  // and normal passes); nothing changed, nothing is deformed again.
  ChannelTiming t;
  ChannelTiming_Init(&t, 3, 0, gProjectTime.currentFrame, gProjectTime.currentTime, Time_FrameDuration());
  Element_EvaluateAtTime(group_, &t);
  DeformersLoadChannels(Context());
  EXPECT_EQ(counter.steps, 0);

  // A Bend amount changed behind the context (as an animated channel at a
  // new frame): the first load refreshes every lattice once, the next ones
  // nothing, and the lattices are those a full refresh draws.
  DeformerNode* bend = Region()->next->firstDeformer;
  const double amount = 45;
  Channel_StoreCurrent(Channel_FindById(Element_GetChannels(group_), bend->record.channels[0]), ValueTypeDouble,
                       &amount);
  DeformersLoadChannels(Context());
  DeformersLoadChannels(Context());
  EXPECT_EQ(counter.steps, kRefresh);
  EXPECT_EQ(bend->record.settings.amount, 45);
  std::vector<double> shown;
  for (const DeformRegion* r = Context()->firstRegion; r; r = r->next)
    for (std::int32_t i = 0; i < kLatticePoints; ++i) shown.push_back(Coord(*r->deformedLattice, i, 0));
  DeformRegionsRefreshAll(Context());
  std::size_t at = 0;
  for (const DeformRegion* r = Context()->firstRegion; r; r = r->next)
    for (std::int32_t i = 0; i < kLatticePoints; ++i) ASSERT_EQ(Coord(*r->deformedLattice, i, 0), shown[at++]);
  EXPECT_NE(Coord(*Region()->next->deformedLattice, 16, 0), Coord(*Region()->next->baseLattice, 16, 0));

  // A setting a kind reads from its own channels, a switched-off deformer
  // and a suspended deformation each count as a change.
  counter.steps = 0;
  bend->record.settings.centred = 1;
  DeformersLoadChannels(Context());
  EXPECT_EQ(counter.steps, kRefresh);
  bend->record.settings.flags |= kDeformerOff;
  DeformersLoadChannels(Context());
  EXPECT_EQ(counter.steps, 2 * kRefresh - kRegions * kLatticePoints);
  counter.steps = 0;
  SetDeformationSuspended(true);
  DeformersLoadChannels(Context());
  SetDeformationSuspended(false);
  EXPECT_EQ(counter.steps, 0);
  EXPECT_EQ(Coord(*Region()->deformedLattice, 16, 0), Coord(*Region()->baseLattice, 16, 0));
  DeformersLoadChannels(Context());
  EXPECT_EQ(counter.steps, kRefresh - kRegions * kLatticePoints);
}

TEST_F(RegionEditingUndoTest, AnUnkeyedAmountComesBackWithTheInstanceAnUndoRestores) {
  // The amount typed in the dialog is stored off any key; the instance an
  // Undo brings back reads it from its channel at the next evaluation.
  const struct {
    const char* what;
    std::function<void()> edit;
  } edits[] = {
      {"delete instance",
       [&] {
         DeformDialogSelection selection = DeformDialogFirstSelection(Context());
         DeformDialogDeleteInstances(Context(), &selection, {Region()->firstDeformer->next});
       }},
      {"delete region",
       [&] {
         DeformDialogSelection selection = DeformDialogFirstSelection(Context());
         DeformDialogDeleteRegions(Context(), &selection, {Region()});
       }},
      {"re-kind", [&] { DeformerNodeSetKind(Context(), Region(), Region()->firstDeformer->next, 5); }},
  };
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    DeformerNodeSetAmount(Context(), Region()->firstDeformer->next, 40);
    edit();
    Undo_PerformStep();
    DeformersLoadChannels(Context());
    ASSERT_TRUE(Region() && Region()->firstDeformer && Region()->firstDeformer->next);
    const DeformerNode* taper = Region()->firstDeformer->next;
    EXPECT_EQ(taper->record.settings.kind, 3);
    EXPECT_EQ(taper->record.settings.amount, 40);
    double stored = 0;
    Channel_GetScalar(Channel_FindById(Element_GetChannels(group_), taper->record.channels[0]), &stored);
    EXPECT_EQ(stored, 40);
  }
}

TEST_F(RegionEditingUndoTest, StackedEditsUndoOneByOneAndRepeatedCyclesDoNotDrift) {
  // All edits on top of each other, three rounds, past the ring's depth:
  // each Undo the ring holds gives back the state before its own edit, and
  // one more changes nothing.
  std::vector<std::vector<std::uint8_t>> states;
  for (int round = 0; round < 3; ++round)
    for (const auto& [name, edit] : Edits()) {
      states.push_back(Snapshot());
      edit();
    }
  const std::int32_t depth = Undo_Depth();
  ASSERT_GT(depth, 0);
  ASSERT_LT(std::size_t(depth), states.size());
  for (std::int32_t i = 0; i < depth; ++i) {
    UndoStep();
    EXPECT_EQ(Snapshot(), states.back()) << "undo " << i + 1;
    states.pop_back();
  }
  const std::vector<std::uint8_t> start = Snapshot();
  UndoStep();
  EXPECT_EQ(Snapshot(), start) << "nothing left to undo";
  // The same edit made and undone many times ends where it began.
  for (const auto& [name, edit] : Edits()) {
    SCOPED_TRACE(name);
    for (int i = 0; i < 20; ++i) {
      edit();
      UndoStep();
    }
    EXPECT_EQ(Snapshot(), start);
  }
}

}  // namespace
