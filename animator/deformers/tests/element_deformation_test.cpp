// Deformer contexts on real elements: the channels their regions and
// deformers make in the element's deformation folder, values both ways,
// the element side's answers, undo, the element's whole stream and the
// refresh order after an edit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "animator/channels/channel_values.h"
#include "animator/deformers/deform_dialog_state.h"
#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deform_render_services.h"
#include "animator/deformers/deformer_table.h"
#include "animator/scene/deformer_context_services.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/element_context_callback.h"
#include "animator/deformers/element_deformation.h"
#include "animator/deformers/morph_sets.h"
#include "animator/deformers/mesh_deform_services.h"
#include "animator/deformers/region_editing.h"
#include "animator/files/deformer_element_chunks.h"
#include "animator/deformers/tests/deformer_records_fixture.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/hierarchy.h"
#include "base/math/matrix.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "base/string_lists.h"

namespace {

using element_records_test::ElementRecordTest;
using ::testing::_;
namespace R = DeformRequest;

class ElementDeformationTest : public deformers_test::DeformerRecordsTest {
 protected:
  void SetUp() override {
    DeformerRecordsTest::SetUp();
    Drain();
  }
  static DeformerContext* Context(Element* e) { return Element_GetDeformerData(e); }
  static int ChannelCount(Element* e) {
    int n = 0;
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) ++n;
    return n;
  }
  static Channel* ChannelAt(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
  static std::string NameOf(const Channel* c) {
    FWStr<255> text;
    ChannelNameTable().Get(c->nameIndex, text);
    return text.CString();
  }
  static bool HasCode(const std::vector<ChangeMessage>& messages, std::int32_t code) {
    for (const ChangeMessage& m : messages)
      if (m.code == code) return true;
    return false;
  }
  // A region of y 0 to 10 holding one deformer of the code, channels made.
  static DeformerNode* AddDeformer(Element* e, const char (&code)[5], double amount) {
    DeformerNode* n = DeformRegionAddWithDeformer(Context(e), Atlas::MakeFourCC(code), "R", {-1, 0, -1}, {1, 10, 1});
    n->record.settings.amount = amount;
    DeformerStoreAmount(Context(e), n, 1, false);
    return n;
  }
};

TEST_F(ElementDeformationTest, RegionsAndDeformersMakeTheirChannelsInTheDeformationFolder) {
  Element* group = WithContext(kKindGroup);
  DeformerNode* bend = AddDeformer(group, "BEND", 90);
  ASSERT_NE(bend, nullptr);
  DeformRegion* region = Context(group)->firstRegion;

  Channel* folder = ChannelAt(group, kDeformationFolderId);
  ASSERT_NE(folder, nullptr);
  Channel* regionFolder = ChannelAt(group, region->record.settings.id);
  ASSERT_NE(regionFolder, nullptr);
  EXPECT_EQ(regionFolder->parent, folder);
  EXPECT_EQ(NameOf(regionFolder), "R");
  // Position, the three rotations and the box's corners, in that order right
  // inside the region's folder.
  const char* names[6] = {"Position", "Rotation X", "Rotation Y", "Rotation Z", "Box Minimum", "Box Maximum"};
  Channel* c = Channel_Next(regionFolder);
  for (int i = 0; i < 6; ++i, c = Channel_Next(c)) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->id, region->channels[i]) << i;
    EXPECT_EQ(c->parent, regionFolder) << i;
    EXPECT_EQ(NameOf(c), names[i]) << i;
  }
  double maximum[3];
  Channel_GetCurrentValue(ChannelAt(group, region->channels[5]), ValueTypeThree, maximum);
  EXPECT_EQ(maximum[1], 10);
  // Then the deformer's folder with its amount channel.
  Channel* deformerFolder = ChannelAt(group, bend->record.settings.id);
  ASSERT_NE(deformerFolder, nullptr);
  EXPECT_EQ(deformerFolder->parent, regionFolder);
  Channel* amount = ChannelAt(group, bend->record.channels[0]);
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->parent, deformerFolder);
  EXPECT_EQ(ScalarOf(amount), 90);
  EXPECT_EQ(NameOf(deformerFolder), "Bend");

  // An unknown kind makes nothing at all.
  const std::int32_t before = ChannelCount(group);
  EXPECT_EQ(DeformRegionAddWithDeformer(Context(group), Atlas::MakeFourCC("XXXX"), "X", {0, 0, 0}, {1, 1, 1}),
            nullptr);
  EXPECT_EQ(ChannelCount(group), before);

  // Deleting the only region takes the whole folder with it.
  DeformRegionDelete(Context(group), region);
  EXPECT_EQ(ChannelAt(group, kDeformationFolderId), nullptr);
  EXPECT_EQ(Context(group)->regionCount, 0);
}

TEST_F(ElementDeformationTest, ValuesGoBetweenRecordsAndChannels) {
  Element* group = WithContext(kKindGroup);
  DeformerNode* bend = AddDeformer(group, "BEND", 45);
  DeformRegion* region = Context(group)->firstRegion;
  region->record.settings.position = {1, 2, 3};
  ASSERT_EQ(DeformRegionStoreChannel(Context(group), region, 1, false), 0);
  double position[3];
  Channel_GetCurrentValue(ChannelAt(group, region->channels[0]), ValueTypeThree, position);
  EXPECT_EQ(position[2], 3);

  // Channels changed elsewhere come back into the records, matrices too.
  WithVector(ChannelAt(group, region->channels[0]), 4, 5, 6);
  WithValue(ChannelAt(group, bend->record.channels[0]), 30);
  DeformersLoadChannels(Context(group));
  EXPECT_EQ(region->record.settings.position[1], 5);
  EXPECT_EQ(region->record.settings.box.toObject.m[3][2], 6);
  EXPECT_EQ(bend->record.settings.amount, 30);

  // At a pinned time the keys count, not the current value.
  Channel* amount = ChannelAt(group, bend->record.channels[0]);
  const double early = 10, late = 70;
  ASSERT_TRUE(Channel_InsertKey(amount, 0.0, ValueTypeDouble, &early));
  ASSERT_TRUE(Channel_InsertKey(amount, 2.0, ValueTypeDouble, &late));
  {
    DeformerChannelTime at(2.0);
    DeformersLoadChannels(Context(group));
  }
  EXPECT_NEAR(bend->record.settings.amount, 70, 1e-9);
  DeformersLoadChannels(Context(group));
  EXPECT_EQ(bend->record.settings.amount, 30);
}

TEST_F(ElementDeformationTest, TheElementSideAnswersAsChannelsDo) {
  Element* group = WithContext(kKindGroup);
  DeformerNode* bend = AddDeformer(group, "BEND", 20);
  Channel* amount = ChannelAt(group, bend->record.channels[0]);

  // A set of the value the channel has changes nothing but still posts 39.
  Drain();
  DeformerRequest same;
  same.id = amount->id;
  same.valueKind = R::kReal;
  double twenty = 20;
  same.value = &twenty;
  const std::int32_t depth = Undo_Depth();
  Undo_BeginStep();
  EXPECT_EQ(DeformerSendRequest(Context(group), R::kSetChannel, same), 0);
  Undo_EndStep();
  // Nothing was set, so nothing was recorded and the step was dropped.
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_TRUE(HasCode(Drain(), kChangeUndoStepClosed));
  double twentyFive = 25;
  same.value = &twentyFive;
  Undo_BeginStep();
  DeformerSendRequest(Context(group), R::kSetChannel, same);
  Undo_EndStep();
  EXPECT_EQ(ScalarOf(amount), 25);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_TRUE(HasCode(Drain(), kChangeUndoStepClosed));

  // A truth value without a value starts at 1 and takes no keys.
  DeformerRequest flag;
  flag.valueKind = R::kBool;
  flag.name = "Flag";
  flag.parent = bend->record.settings.id;
  flag.previous = amount->id;
  ASSERT_EQ(DeformerSendRequest(Context(group), R::kAddChannel, flag), 0);
  Channel* made = ChannelAt(group, flag.result);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(ScalarOf(made), 1);
  EXPECT_NE(made->flags & ChannelLockedBit, 0u);
  EXPECT_EQ(Channel_Previous(made), amount);
  std::uint8_t read = 7;
  DeformerRequest get;
  get.id = made->id;
  get.valueKind = R::kBool;
  get.value = &read;
  DeformerSendRequest(Context(group), R::kGetChannel, get);
  EXPECT_EQ(read, 1);
  DeformerRequest unknown = flag;
  unknown.valueKind = Atlas::MakeFourCC("QUAT");
  EXPECT_EQ(DeformerSendRequest(Context(group), R::kAddChannel, unknown), 3);
  DeformerRequest missing;
  missing.id = 99990;
  EXPECT_EQ(DeformerSendRequest(Context(group), R::kRemoveChannel, missing), 3);

  // Without a context nothing is asked of any element.
  const std::int32_t count = ChannelCount(group);
  DeformerRequest orphan = flag;
  orphan.context = nullptr;
  EXPECT_EQ(ElementDeformerContextCallback(R::kAddChannel, &orphan), 0);
  EXPECT_EQ(ChannelCount(group), count);
}

// The deformation channels take the ids from 30010 up and stop below the
// morph sets' range: a region channel given 40000 became the root a morph
// set then put its folder in, and deleting that region took the set's
// channels.  Past the range a region works from its record alone.
TEST_F(ElementDeformationTest, DeformationChannelsStopBelowTheMorphRangeAndAMorphSetKeepsItsOwnFolder) {
  Element* group = WithContext(kKindGroup);
  // Nine channels a region with one deformer: 115 of them run out of ids.
  for (int i = 0; i < 115; ++i) ASSERT_NE(AddDeformer(group, "BEND", 10), nullptr) << i;
  Channel* folder = ChannelAt(group, kDeformationFolderId);
  ASSERT_NE(folder, nullptr);
  Channel* c = folder;
  std::int32_t highest = 0;
  for (std::int32_t n = 0; n < folder->descendantCount && (c = Channel_Next(c)); ++n) highest = std::max(highest, c->id);
  EXPECT_EQ(highest, kMorphChannelBase - 10) << "every id below the range was used, none in it";
  EXPECT_EQ(Context(group)->regionCount, 115);

  MorphSet* set = NewMorphSet(nullptr, group, true);
  ASSERT_NE(set, nullptr);
  Channel* setFolder = ChannelAt(group, set->channelFolder);
  ASSERT_NE(setFolder, nullptr);
  ASSERT_NE(setFolder->parent, nullptr);
  EXPECT_EQ(setFolder->parent->id, kMorphChannelBase) << "inside the morph row";
  EXPECT_EQ(setFolder->parent->parent, nullptr) << "which is a folder of its own";
  FreeMorphSet(set, false);
}

TEST_F(ElementDeformationTest, RemovingTheLastRegionCanBeUndoneWithItsChannels) {
  Element* group = WithContext(kKindGroup);
  AddDeformer(group, "TAPR", 50);
  const std::int32_t count = ChannelCount(group);
  ASSERT_GT(count, 0);
  Undo_BeginStep();
  DeformRegionDelete(Context(group), Context(group)->firstRegion);
  Undo_EndStep();
  ASSERT_EQ(ChannelAt(group, kDeformationFolderId), nullptr);
  Undo_PerformStep();
  // 'IIUN' recorded the whole deformation folder, not only the region's.
  EXPECT_NE(ChannelAt(group, kDeformationFolderId), nullptr);
  EXPECT_EQ(ChannelCount(group), count);
}

TEST_F(ElementDeformationTest, ARenameWithUndoIsUndone) {
  Element* group = WithContext(kKindGroup);
  AddDeformer(group, "BEND", 90);
  DeformRegion* region = Context(group)->firstRegion;
  DeformRegionRename(Context(group), region, "Elbow", true);
  EXPECT_EQ(Context(group)->firstRegion->record.name, "Elbow");
  EXPECT_EQ(NameOf(ChannelAt(group, region->record.settings.id)), "Elbow");
  Undo_PerformStep();
  DeformerContext* restored = Context(group);
  ASSERT_NE(restored, nullptr);
  ASSERT_NE(restored->firstRegion, nullptr);
  EXPECT_EQ(restored->firstRegion->record.name, "R");
  // The list read back is the element's again, with its deformer.
  EXPECT_EQ(restored->owner, group);
  EXPECT_EQ(restored->callback, &ElementDeformerContextCallback);
  ASSERT_NE(restored->firstRegion->firstDeformer, nullptr);
  EXPECT_EQ(restored->firstRegion->firstDeformer->record.settings.amount, 90);
}

// A parent effector deforms; of its children one inherits, one does not.
TEST_F(ElementDeformationTest, UpdatesRefreshTheInheritingSubtreeThenTheElementThenItsAncestor) {
  Element* parent = WithContext(kKindEffector);
  AddDeformer(parent, "BEND", 90);
  Element* inheriting = Add(kKindEffector);
  Element* own = Add(kKindEffector);
  Atlas::ObjectNodeSetParent(inheriting, parent);
  Atlas::ObjectNodeSetParent(own, parent);
  Element_SetHierarchyFlags(inheriting, Element_GetHierarchyFlags(inheriting) | kElementInheritsDeformation);
  Element_SetHierarchyFlags(own, Element_GetHierarchyFlags(own) & ~kElementInheritsDeformation);
  Element_RenumberHierarchy();
  ::testing::Mock::VerifyAndClearExpectations(&elements_);
  {
    ::testing::InSequence order;
    EXPECT_CALL(elements_, Effector_Update(inheriting));
    EXPECT_CALL(elements_, Effector_Update(parent));
  }
  UpdateDeformedElement(parent);
  ::testing::Mock::VerifyAndClearExpectations(&elements_);
  // A child: itself, as its parent deforms it, then the parent's hierarchy.
  {
    ::testing::InSequence order;
    EXPECT_CALL(elements_, Effector_Update(own));
    EXPECT_CALL(elements_, Effector_Update(inheriting));
    EXPECT_CALL(elements_, Effector_Update(parent));
  }
  Deformers::Get()->UpdateDeformedElement(own);
  ::testing::Mock::VerifyAndClearExpectations(&elements_);
  EXPECT_TRUE(InheritsDeformationFrom(parent, inheriting));
  EXPECT_FALSE(InheritsDeformationFrom(parent, own));
  Atlas::ObjectNodeSetParent(inheriting, nullptr);
  Atlas::ObjectNodeSetParent(own, nullptr);
  Element_RenumberHierarchy();
}

// The element's stream: its own section, then its parent's with the matrix
// from its space into the parent's.  Every vertex deformed from the stream
// lands where the live contexts put it, in the element's space.
TEST_F(ElementDeformationTest, AnInheritingChildsStreamCarriesItsParentsSection) {
  Element* parent = WithContext(kKindGroup);
  DeformerNode* bend = AddDeformer(parent, "BEND", 90);
  DeformerNode* taper = DeformerNodeNew(Context(parent), Context(parent)->firstRegion, bend, 3);
  taper->record.settings.amount = 50;
  Element* child = WithContext(kKindGroup);
  DeformerNode* childTaper = AddDeformer(child, "TAPR", 40);
  childTaper->record.settings.deformed[2] = 1;
  Atlas::ObjectNodeSetParent(child, parent);
  Element_SetHierarchyFlags(child, Element_GetHierarchyFlags(child) | kElementInheritsDeformation);
  // The child sits 0.5 along x and 2 up in world space; the parent at the origin.
  Atlas::MatrixTranslate(child->transform.m[6], 0.5, 2, 0);

  std::vector<std::uint8_t> stream;
  ASSERT_TRUE(GeometryBufferBuildForElement(child, 0, &stream));
  std::vector<std::uint8_t> own;
  ASSERT_TRUE(GeometryBufferBuildForElement(parent, 0, &own));
  EXPECT_GT(stream.size(), own.size());

  const double points[][3] = {{0, 1, 0}, {0.2, 4, -0.3}, {-0.4, 7.5, 0.1}, {0, 9.9, 0}, {0.3, -2, 0}};
  for (const auto& p : points) {
    double walked[3] = {p[0], p[1], p[2]};
    ASSERT_EQ(DeformElementIfEnabled(&stream, -1, walked, nullptr, nullptr), 0);
    double direct[3] = {p[0], p[1], p[2]};
    DeformPointDirect(Context(child), -1, direct, nullptr, nullptr);
    direct[0] += 0.5;
    direct[1] += 2;
    DeformPointDirect(Context(parent), -1, direct, nullptr, nullptr);
    // Each section hands its points back in the element's own space.
    direct[0] -= 0.5;
    direct[1] -= 2;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(walked[k], direct[k], 1e-9) << p[1] << " axis " << k;
  }

  // Without inheritance the child's stream is its own section alone; an
  // element nothing deforms has none.
  Element_SetHierarchyFlags(child, Element_GetHierarchyFlags(child) & ~kElementInheritsDeformation);
  std::vector<std::uint8_t> alone;
  ASSERT_TRUE(GeometryBufferBuildForElement(child, 0, &alone));
  EXPECT_LT(alone.size(), stream.size());
  Element* plain = Add(kKindGroup);
  EXPECT_FALSE(GeometryBufferBuildForElement(plain, 0, &alone));
  EXPECT_FALSE(DeformRender::Get()->GroupIsDeformed(plain));
  Atlas::ObjectNodeSetParent(child, nullptr);
}

// The hand-off's streams are those of the frame and of the blur time,
// whatever the current values are when it asks.
TEST_F(ElementDeformationTest, RebuiltStreamsFollowTheFrameAndBlurTimes) {
  Element* group = WithContext(kKindGroup);
  DeformerNode* bend = AddDeformer(group, "BEND", 0);
  Channel* amount = ChannelAt(group, bend->record.channels[0]);
  const double a = 10, b = 80;
  Channel_InsertKey(amount, 1.0, ValueTypeDouble, &a);
  Channel_InsertKey(amount, 2.0, ValueTypeDouble, &b);
  DeformRenderServices& render = *DeformRender::Get();
  render.RebuildGroupGeometry(group, 1.0, 2.0);
  std::vector<std::uint8_t> frame, blur;
  ASSERT_TRUE(render.GeometryBufferBuildForElement(group, false, 0, &frame));
  ASSERT_TRUE(render.GeometryBufferBuildForElement(group, true, 0, &blur));
  ASSERT_EQ(frame.size(), blur.size());
  // The amount is the double at 16 of the 'DCLS' body, the one thing apart.
  std::vector<std::uint8_t> runs;
  EXPECT_EQ(GeometryBufferDiff(frame, blur, &runs), StreamDiff::kDifferent);
  double p[3] = {0, 10, 0}, q[3] = {0, 10, 0};
  DeformElementIfEnabled(&frame, -1, p, nullptr, nullptr);
  DeformElementIfEnabled(&blur, -1, q, nullptr, nullptr);
  EXPECT_GT(q[0], p[0]);
}

TEST_F(ElementDeformationTest, PlacementRidesOnTheDeformedElement) {
  Element* group = WithContext(kKindGroup);
  AddDeformer(group, "BEND", 90);
  double top[3] = {0, 10, 0};
  Atlas::Matrix4 frame;
  ASSERT_TRUE(DeformerContexts::Get()->DeformPlacement(group, top, &frame));
  EXPECT_NEAR(top[0], 6.3662, 1e-4);
  EXPECT_NEAR(top[1], 6.3662, 1e-4);
  // The bent axis: y has turned towards x.
  EXPECT_GT(std::fabs(frame.m[1][0]), 0.9);
  Element* plain = Add(kKindGroup);
  double p[3] = {1, 2, 3};
  EXPECT_FALSE(DeformerContexts::Get()->DeformPlacement(plain, p, nullptr));
  EXPECT_EQ(p[0], 1);
}

}  // namespace

namespace {

using element_records_test::ElementRecordTest;

class DeformationRecordsTest : public ElementDeformationTest {};

// 'IISO' puts the channel folders in the order of the context's lists.
TEST_F(DeformationRecordsTest, ChannelFoldersFollowTheListOrderWhenAsked) {
  Element* group = WithContext(kKindGroup);
  AddDeformer(group, "BEND", 10);
  AddDeformer(group, "TAPR", 20);
  DeformerContext* c = Context(group);
  DeformRegion* first = c->firstRegion;
  DeformRegion* second = first->next;
  ASSERT_NE(second, nullptr);
  // The second region becomes the first.
  c->firstRegion = second;
  second->previous = nullptr;
  second->next = first;
  first->previous = second;
  first->next = nullptr;
  DeformerNotifyChannelUpdate(c, Atlas::MakeFourCC("IISO"));
  std::vector<std::int32_t> folders;
  for (Channel* ch = Element_GetChannels(group); ch; ch = Channel_Next(ch))
    if (ch->parent && ch->parent->id == kDeformationFolderId) folders.push_back(ch->id);
  EXPECT_EQ(folders, (std::vector<std::int32_t>{second->record.settings.id, first->record.settings.id}));
  // Each region's channels and deformer went with it.
  Channel* secondFolder = ChannelAt(group, second->record.settings.id);
  EXPECT_EQ(Channel_Next(secondFolder)->id, second->channels[0]);
}

// The dialog's reorders: the channel folders follow the new region and
// instance order, each region folder moving with what it holds.
TEST_F(DeformationRecordsTest, TheDialogsReordersMoveTheChannelFolders) {
  Element* group = WithContext(kKindGroup);
  DeformerNode* bend = AddDeformer(group, "BEND", 10);
  AddDeformer(group, "TAPR", 20);
  DeformerContext* c = Context(group);
  DeformRegion* first = c->firstRegion;
  DeformRegion* second = first->next;
  DeformerNode* twist = DeformerNodeAdd(c, first, bend, 2, false);  // a Twist
  ASSERT_NE(twist, nullptr);
  auto childrenOf = [&](std::int32_t folder) {
    std::vector<std::int32_t> ids;
    for (Channel* ch = Element_GetChannels(group); ch; ch = Channel_Next(ch))
      if (ch->parent && ch->parent->id == folder && ch->valueKind == ChannelFolder) ids.push_back(ch->id);
    return ids;
  };
  const std::int32_t bendId = bend->record.settings.id, twistId = twist->record.settings.id;
  ASSERT_EQ(childrenOf(first->record.settings.id), (std::vector<std::int32_t>{bendId, twistId}));

  DeformDialogReorderRegions(c, {second, first});
  EXPECT_EQ(childrenOf(kDeformationFolderId),
            (std::vector<std::int32_t>{second->record.settings.id, first->record.settings.id}));
  DeformDialogReorderInstances(c, first, {twist, bend});
  EXPECT_EQ(childrenOf(first->record.settings.id), (std::vector<std::int32_t>{twistId, bendId}));
  // Each deformer's channels stay behind its own folder.
  EXPECT_EQ(Channel_Next(ChannelAt(group, bendId))->id, bend->record.channels[0]);
}

// Deformation records: copied whole for a new owner, counted by their
// targets, a copied group's targets added where the source is named, and
// freed (the sanitizer sees every record go).
TEST_F(DeformationRecordsTest, RecordsAreCopiedCountedExtendedAndFreed) {
  Element* modelFile = Add(kKindGroup);
  Element* source = Add(kKindGroup);
  Element* copy = Add(kKindGroup);
  MorphSet* d = MorphSet_New();
  d->name = FWStr<255>("Smile");
  MorphRecord* m = MorphRecord_New();
  m->weight = 0.5;
  MorphTarget* t = MorphTarget_New();
  t->group = source;
  t->groupId = source->id;
  t->slots[0].size = 7;
  t->slots[0].list = std::make_unique<CVertexListVec<Fxyz>>();
  const double v[3] = {1, 2, 3};
  t->slots[0].list->PushBack(v);
  m->targets = t;
  d->records = m;
  Element_SetDeformations(modelFile, d);

  DeformersServices& deformers = *Deformers::Get();
  EXPECT_EQ(deformers.Deformation_TargetCount(d), 1);
  DeformerContexts::Get()->Deformations_AddMorphTargetsFor(modelFile, source, copy);
  EXPECT_EQ(deformers.Deformation_TargetCount(d), 2);
  auto* added = static_cast<MorphTarget*>(t->next);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->group, copy);
  EXPECT_EQ(added->slots[0].size, 7);
  ASSERT_NE(added->slots[0].list, nullptr);
  EXPECT_NE(added->slots[0].list.get(), t->slots[0].list.get());

  auto* twin = static_cast<MorphSet*>(deformers.Deformation_Copy(d, copy));
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(std::string(twin->name.CString()), "Smile");
  EXPECT_EQ(deformers.Deformation_TargetCount(twin), 2);
  EXPECT_NE(twin->records, d->records);
  EXPECT_EQ(static_cast<MorphRecord*>(twin->records)->weight, 0.5);
  EXPECT_EQ(deformers.DeformationList_Free(twin), nullptr);
}

}  // namespace
