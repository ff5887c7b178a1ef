// Group records: creation, copies and their meshes, accessors, and the
// deformed-vertex caches.
#include "animator/scene/deformer_context_services.h"
#include "animator/scene/element_find.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_display_services.h"
#include "animator/scene/tests/group_test_support.h"

namespace {

using ::testing::_;
using ::testing::Return;

// Fixed neutral answers for drawing, hit tests and manipulators, which the group tests don't look
// at; copying a vertex list is the one call that does real work.
class DisplayDouble : public DisplayServices {
 public:
  bool HasFlaggedKind4Ancestor(const Element*) override { return false; }
  int32_t Manipulator_ActiveMode() override { return 0; }
  int32_t Manipulator_PartAt(int32_t, ViewRecord*, const FWPoint&, const double*) override { return 0; }
  void PathCurve_SetPath(const ElementPathCurves&, bool, bool) override {}
  bool PathCurve_Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4&, int32_t, int32_t, int32_t) override {
    return true;
  }
  int32_t PathCurve_HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&, int32_t*) override {
    return 0;
  }
  void CopyVertexList(const VertexList* source, VertexList* destination) override {
    *destination = *source;
    ++copies;
  }
  int copies = 0;
};

// Runs group records against doubles for meshes, vertex lists and display, and fails a test that
// leaves a vertex list alive.
class GroupTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    resources_ = scene_test::OpenProgramResources();
    DisplayMeshes::Install(&meshes_);
    Groups::Install(&groups_);
    Display::Install(&display_);
  }
  void TearDown() override {
    // Elements go first, while the doubles are still installed, because deleting a group releases
    // its caches and its use of a mesh through them.
    ElementList_DeleteAll();
    // A mesh outlives the groups that used it, so the lists it holds are freed here by hand. Until
    // that is done the count checked below can't reach zero.
    for (GroupDisplayMesh* m : meshes_.made) {
      if (m->vertices) groups_.VertexList_Delete(m->vertices);
      if (m->normals) groups_.VertexList_Delete(m->normals);
      m->vertices = m->normals = nullptr;
    }
    EXPECT_EQ(groups_.lists, 0) << "vertex lists left alive";
    DisplayMeshes::Install(nullptr);
    Groups::Install(nullptr);
    Display::Install(nullptr);
    if (resources_) CloseResourceFile(resources_);
    SceneTest::TearDown();
  }
  // A group with a mesh of n vertices and normals.
  Element* GroupWithMesh(int n) {
    // The mesh comes straight from the double and is not put in its list; the group's use is its
    // first, so a test starts from a count of 1.
    Element* g = Add(kKindGroup);
    GroupDisplayMesh* mesh = meshes_.GroupDisplayMesh_New();
    mesh->vertices = groups_.NewList(n);
    mesh->normals = groups_.NewList(n);
    Group_SetModel(g, mesh);
    return g;
  }

  int resources_ = 0;
  scene_test::MeshDoubles meshes_;
  scene_test::GroupDoubles groups_;
  DisplayDouble display_;
};

TEST_F(GroupTest, ANewGroupHasItsDefaults) {
  NewGroupPreferences prefs;
  prefs.displayMode = 4;
  // All bits set in the preference, so the exact comparison below shows which ones a new group may
  // end up with: bits 0, 1, 2, 6, 7 and 29, or 0x200000c7.
  prefs.hierarchyWord = 0xffffffff;
  ON_CALL(shell_, NewGroupDefaults()).WillByDefault(Return(prefs));
  Element* g = Element_Create(kKindGroup);
  ASSERT_NE(Group_Record(g), nullptr);
  EXPECT_EQ(Element_NameString(g), FWStr<31>("Group"));
  EXPECT_EQ(Element_GetHierarchyFlags(g), (1u << 0 | 1u << 1 | 1u << 2 | 1u << 6 | 1u << 7 | 1u << 29));
  EXPECT_EQ(Group_Record(g)->displayMode, 4);
  EXPECT_EQ(Group_GetMaterialLinkMode(g), 0) << "no material linked";
  // The stored mode is 2 even now; the accessor answers 0 as long as there is no material to apply
  // it to.
  EXPECT_EQ(Group_Record(g)->materialLinkMode, 2);
  EXPECT_EQ(Group_GetMaterialSource(g), g);
  EXPECT_EQ(Element_GetRotationMode(g), 5);
  EXPECT_TRUE(Element_HasDisplayOption(g, 1));
  EXPECT_NE(Channel_FindById(Element_GetChannels(g), 1000), nullptr) << "the visibility channel";
  EXPECT_EQ(Group_Record(g)->source.samples, 2);
  Element_Delete(g);
}

TEST_F(GroupTest, CopiesShareTheMeshUnlessAPlugInGeneratesIt) {
  Element* source = GroupWithMesh(4);
  GroupDisplayMesh* mesh = Element_GetGroupModel(source);
  Element* copy = Add(kKindGroup);
  Group_Copy(source, copy);
  EXPECT_EQ(Element_GetGroupModel(copy), mesh);
  EXPECT_EQ(mesh->uses, 2);

  // Made-up addresses, good for comparing but not for reading through. That is why both groups
  // have them taken away again before they are deleted.
  auto* instance = reinterpret_cast<PlugInInstance*>(0x1000);
  auto* copiedInstance = reinterpret_cast<PlugInInstance*>(0x2000);
  Element_SetPlugInInstance(source, instance);
  EXPECT_CALL(host_, PlugInInstance_Copy(instance, _)).WillOnce(Return(copiedInstance));
  Element* generated = Add(kKindGroup);
  Group_Copy(source, generated);
  EXPECT_EQ(Element_GetPlugInInstance(generated), copiedInstance);
  // A generated mesh depends on its own plug-in instance, so this copy gets a separate mesh with
  // one use, and the original's count stays at 2 for the source and the first copy.
  ASSERT_NE(Element_GetGroupModel(generated), mesh);
  EXPECT_EQ(Element_GetGroupModel(generated)->uses, 1);
  EXPECT_EQ(meshes_.listed, (std::vector<GroupDisplayMesh*>{Element_GetGroupModel(generated)}));
  EXPECT_EQ(mesh->uses, 2);
  Element_SetPlugInInstance(source, nullptr);
  Element_SetPlugInInstance(generated, nullptr);

  // Freeing gives the uses back; the mesh stays in the list.
  ElementList_Remove(copy);
  Element_Delete(copy);
  EXPECT_EQ(mesh->uses, 1);
}

// The target of a copy belongs to the caller, who may already list it in the
// scene: a copy that fails must leave it alive and whole.
TEST_F(GroupTest, ACopyThatFailsLeavesTheTargetToItsOwner) {
  Element* source = GroupWithMesh(3);
  Group_VertexCacheOp(source, kCachePrepare);  // a list to clone
  auto* instance = reinterpret_cast<PlugInInstance*>(0x1000);
  ON_CALL(host_, PlugInInstance_Copy(_, _)).WillByDefault(Return(nullptr));
  // Two points of failure: first the copy of a plug-in's mesh, then the clone of a cached vertex
  // list. The target is checked the same way after both.
  for (int failure = 0; failure < 2; ++failure) {
    Element* target = Add(kKindGroup);
    if (failure == 0) {
      Element_SetPlugInInstance(source, instance);
      // Replaces the null default, so the instance copy succeeds and the failure comes later, at
      // the mesh.
      ON_CALL(host_, PlugInInstance_Copy(_, _)).WillByDefault(Return(instance));
      meshes_.failCopy = true;
      EXPECT_THROW(Group_Copy(source, target), std::runtime_error);
      // The one mesh left is the source's own.
      EXPECT_EQ(meshes_.made.size(), 1u) << "the new mesh is freed";
      // The failed copy may already have given the target the made-up instance, which must not be
      // there when the target is deleted.
      Element_SetPlugInInstance(target, nullptr);
    } else {
      // Without an instance the copy shares the mesh, so it gets past the mesh step and reaches
      // the clone that fails.
      Element_SetPlugInInstance(source, nullptr);
      meshes_.failCopy = false;
      groups_.failClone = true;
      EXPECT_THROW(Group_Copy(source, target), std::bad_alloc);
      groups_.failClone = false;
    }
    // Still a group of the scene that can be used and freed.
    EXPECT_EQ(Group_Record(target), target);
    Element_SetName(target, FWStr<31>("still here"));
    // Finding the target by its new name shows that it is still listed as well as alive.
    EXPECT_EQ(Element_FindNamed(nullptr, FWStr<31>("still here")), target);
    ElementList_Remove(target);
    Element_Delete(target);
  }
}

TEST_F(GroupTest, AccessorsAnswerByTheGroupsSettings) {
  Element* g = Add(kKindGroup);
  GroupElement* r = Group_Record(g);
  EXPECT_EQ(Group_DisplayModeFor(g), 9);
  // Sets bits 8 to 11, so the four-bit field reads 15 and replaces the answer of 9 from before.
  r->material.optionWord |= 0xf00;  // shading field 15
  EXPECT_EQ(Group_DisplayModeFor(g), 3) << "whatever the display mode";
  EXPECT_EQ(Group_DisplayModeFor(nullptr), 3);
  ON_CALL(shell_, ViewsShowOnlySelectedGroups()).WillByDefault(Return(true));
  // The selection test takes precedence: the shading field is still 15 here, yet the answer is 0
  // and not 3.
  EXPECT_EQ(Group_DisplayModeFor(g), 0) << "unselected while only selected groups show";

  const uint32_t word = 1u << 13 | 1u << 16 | 1u << 18;
  Group_SetOptionWord(g, word);
  EXPECT_EQ(Group_GetOptionWord(g), word);
  EXPECT_TRUE(Group_Option13(g));
  // Once the override is set, the option word no longer decides: Option13 turns false although bit
  // 13 is set, and Option15 is true although bit 15 is clear.
  r->plugInOverride = 1u << 31 | 1u << 0;
  EXPECT_FALSE(Group_Option13(g)) << "the plug-in decides";
  EXPECT_TRUE(Group_Option15(g));
  EXPECT_FALSE(Group_UsesCoordinateList(g));

  r->tessellationMode = 2;
  r->tessellationU = 0;
  EXPECT_FALSE(Group_ApplyTessellation(g)) << "no derived copy";
  EXPECT_EQ(Group_GetSourceValue(Add(kKindCamera)), 0) << "other kinds answer neutrally";

  // Texture-coordinate sets: bit 1 of the map refuses, bit 9 or the option
  // off chooses list 1, else list 0, each only when the mesh has it.
  Element* meshed = GroupWithMesh(3);
  VertexList list0;
  // The mesh has list 0 but not list 1. An answer of 0 therefore means list 0 was chosen, and -1
  // means either a refusal or a choice of the missing list.
  ON_CALL(groups_, MeshGetUVList(_, 1)).WillByDefault(Return(nullptr));
  ON_CALL(groups_, MeshGetUVList(_, 0)).WillByDefault(Return(&list0));
  EXPECT_EQ(Group_MapCoordinateSet(meshed, 1u << 1), -1);
  EXPECT_EQ(Group_MapCoordinateSet(meshed, 0), -1) << "option off: list 1, which the mesh lacks";
  Group_Record(meshed)->coordinateList = 1;
  EXPECT_EQ(Group_MapCoordinateSet(meshed, 0), 0);
  // Bit 9 asks for list 1 even with the option on, and the mesh has none.
  EXPECT_EQ(Group_MapCoordinateSet(meshed, 1u << 9), -1);
  EXPECT_FALSE(Group_IsSequence(g));
}

TEST_F(GroupTest, TheColourComesFromTheMaterialInLinkMode1) {
  Element* g = Add(kKindGroup);
  Element* material = Add(kKindMaterial);
  GroupMaterialBlock block;
  // Bit 7 is set in the material's block and clear in the group's own, so the result tells which
  // block was read.
  block.optionWord = 1u << 7;
  scene_test::NiceMockMaterials materials;
  ON_CALL(materials, Material_GetBlock(material)).WillByDefault(Return(&block));
  Materials::Install(&materials);
  WithVector(ChannelOf(g, 2010), 0, 0, 0);
  Group_SetLinkedMaterial(g, material);
  Group_SetMaterialLinkMode(g, 1);
  uint32_t colour = 0;
  EXPECT_TRUE(Group_GetColor(g, &colour)) << "bit 7 of the material's block";
  Group_SetMaterialLinkMode(g, 2);
  // A false return does not mean that no colour was written: the value checked next is filled in
  // from the black channel all the same.
  EXPECT_FALSE(Group_GetColor(g, &colour)) << "the group's own block has bit 7 clear";
  EXPECT_EQ(colour, 0xff000000u) << "opaque black";
  EXPECT_CALL(materials, Material_PushFromGroup(g, true));
  EXPECT_TRUE(Group_PushMaterial(g, true)) << "link mode 2 hands the block over";
  Group_SetMaterialLinkMode(g, 1);
  EXPECT_FALSE(Group_PullMaterial(g, true));
  // The double is a local of this test, so it is uninstalled before it goes out of scope and
  // before TearDown deletes the elements.
  Materials::Install(nullptr);
}

TEST_F(GroupTest, AGroupThatNothingDeformsHasNoCaches) {
  Element* g = GroupWithMesh(5);
  // With neither skin nor deformations the rebuild makes no lists, and level -1 with no pending
  // passes marks the caches as empty.
  Group_RebuildDerivedGeometry(g);
  const GroupElement* r = Group_Record(g);
  for (const GroupVertexCache* c : {&r->vertexCache, &r->normalCache}) {
    EXPECT_EQ(c->list, nullptr);
    EXPECT_EQ(c->level, -1);
    EXPECT_EQ(c->deformPending + c->skinPending, 0);
  }
  EXPECT_EQ(r->boxCache.level, -1);
  EXPECT_EQ(r->boxCache.corners, nullptr);
}

TEST_F(GroupTest, ASkinnedGroupIsSkinnedOncePerPassSequence) {
  Element* g = GroupWithMesh(5);
  // An arbitrary address that marks the group as skinned; the pass itself is only logged by the
  // mesh doubles. It is removed at the end, before the group is deleted.
  Element_SetSkin(g, reinterpret_cast<SkinData*>(0x40));
  Group_RebuildDerivedGeometry(g);
  const GroupElement* r = Group_Record(g);
  ASSERT_NE(r->vertexCache.list, nullptr);
  EXPECT_EQ(r->vertexCache.level, -1);
  EXPECT_EQ(r->vertexCache.skinPending, 1);
  EXPECT_EQ(r->vertexCache.state, 1);
  ASSERT_NE(r->boxCache.corners, nullptr);
  EXPECT_EQ(r->boxCache.skinPending, 1);
  Group_SkinVertexCache(g);
  // The second call finds no pass pending and must add nothing, as skinning vertices that are
  // already skinned would move them twice.
  Group_SkinVertexCache(g);
  ASSERT_EQ(meshes_.passes.size(), 1u);
  EXPECT_EQ(meshes_.passes[0].list, r->vertexCache.list);
  // Vertices and normals go through the same pass, so they can't get out of step.
  EXPECT_EQ(meshes_.passes[0].second, r->normalCache.list);
  EXPECT_EQ(r->vertexCache.state, 2) << "refreshed from the mesh first";
  Group_RefreshVertexCache(g);
  // The box corners are skinned as points of their own, in a later pass than the vertices.
  EXPECT_EQ(meshes_.passes.back().list, r->boxCache.corners);
  Element_SetSkin(g, nullptr);
}

TEST_F(GroupTest, PreparingKeepsAListOnlyWhileItMatchesItsSource) {
  Element* g = GroupWithMesh(4);
  GroupElement* r = Group_Record(g);
  // Four elements of 12 bytes against the mesh's four of 24: a comparison by count alone would
  // keep this list.
  r->vertexCache.list = groups_.NewList(4, 12);  // same count, other storage
  VertexList* old = r->vertexCache.list;
  Group_VertexCacheOp(g, kCachePrepare);
  EXPECT_NE(r->vertexCache.list, old);
  EXPECT_EQ(r->vertexCache.list->elementSize, 24);
  VertexList* kept = r->vertexCache.list;
  // Nothing has changed since the last call, so the list must be the same object and not merely an
  // equal one.
  Group_VertexCacheOp(g, kCachePrepare);
  EXPECT_EQ(r->vertexCache.list, kept);
  r->normalCache.list = groups_.NewList(4, 12);  // normals compare counts only
  VertexList* normals = r->normalCache.list;
  Group_NormalCacheOp(g, kCachePrepare);
  EXPECT_EQ(r->normalCache.list, normals);
}

TEST_F(GroupTest, DeformationPassesRunOnceAndRebuildTheBox) {
  Element* g = GroupWithMesh(4);
  scene_test::NiceMockDeformers deformers;
  ON_CALL(deformers, Deformation_TargetCount(_)).WillByDefault(Return(1));
  Deformers::Install(&deformers);
  Atlas::ObjectNode list;  // the double counts its targets
  Element_SetDeformations(g, &list);
  Group_RebuildDerivedGeometry(g);
  const GroupElement* r = Group_Record(g);
  EXPECT_EQ(r->vertexCache.deformPending, 1);
  EXPECT_EQ(r->normalCache.deformPending, 1);
  // Called twice on purpose: the first call uses up the pending pass, so a single one is logged,
  // and it covers vertices and normals together.
  Group_DeformCaches(g);
  Group_DeformCaches(g);
  ASSERT_EQ(meshes_.passes.size(), 1u);
  EXPECT_EQ(meshes_.passes[0].what, "morph both");
  EXPECT_EQ(r->boxCache.corners, nullptr) << "neither skinned nor under deformer contexts: no box";
  // The node is a local of this test, so the group has to let go of it before TearDown deletes the
  // group.
  Element_SetDeformations(g, nullptr);
  Deformers::Install(nullptr);
}

// Deformer contexts reduced to a centre and a flag word that the test sets and reads directly.
class CentreContexts : public DeformerContextServices {
 public:
  bool DeformPlacement(Element*, double*, Atlas::Matrix4*) override { return false; }
  DeformerContext* NewDeformerContext(Element*) override { return nullptr; }
  void DeformersGetBones(DeformerContext*, Element*) override {}
  void DeformerContext_GetCentre(DeformerContext*, double out[3]) override { std::copy(centre, centre + 3, out); }
  uint32_t DeformerContext_Flags(DeformerContext*) override { return flags; }
  void DeformerContext_SetFlags(DeformerContext*, uint32_t f) override { flags = f; }
  void Deformations_AddMorphTargetsFor(Element*, Element*, Element*) override {}
  double centre[3] = {0, 0, 0};
  uint32_t flags = 0x3;
};

TEST_F(GroupTest, ADeformerCentreOutsideTheBoundsStopsCountingAsTheGroups) {
  Element* g = Add(kKindGroup);
  GroupElement* r = Group_Record(g);
  r->source.extent.kind = 3;
  for (int c = 0; c < 8; ++c)
    for (int axis = 0; axis < 3; ++axis) r->source.extent.corners[c][axis] = float((c >> axis) & 1);
  // The corners above form a unit cube, with the bits of the index as coordinates: corner 5 is (1,
  // 0, 1).
  CentreContexts contexts;
  DeformerContexts::Install(&contexts);
  r->deformerData = reinterpret_cast<DeformerContext*>(0x90);
  contexts.centre[0] = 1.0;  // on the boundary
  Group_CheckDeformerCentre(g);
  // The centre (1, 0, 0) lies on a face, which still counts as inside, so both flag bits stay.
  EXPECT_EQ(contexts.flags, 0x3u);
  // At (1, 0, 1.5) the centre is outside along one axis, which is enough: bit 1 is cleared and bit
  // 0 is kept, so 0x3 becomes 0x1.
  contexts.centre[2] = 1.5;
  Group_CheckDeformerCentresAll();
  EXPECT_EQ(contexts.flags, 0x1u);
  // Another made-up address, taken away before the group is deleted.
  r->deformerData = nullptr;
  DeformerContexts::Install(nullptr);
}

}  // namespace
