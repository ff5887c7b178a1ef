/*
 * Removes elements, model files and selection sets from a small scene and checks what the rest of
 * the scene still holds of them: parents, light and material links, constraint targets, pending
 * changes, selection entries and open dialogs. The fixture installs plain-map owners and mesh
 * doubles, so a test can read afterwards what the removal asked of them. Undo is judged by the
 * kind, order and number of the logged records. The later tests turn to neighbouring helpers:
 * purging unheld meshes, bit edits with undo, walks over keys and text search.
 */
#include "animator/scene/element_removal.h"

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/scene/group_element.h"
#include "animator/scene/element_find.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/linking.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/tests/group_test_support.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/scene/transform_access.h"

namespace scene_test {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// The owners' side as plain maps: light links, constraint targets and the
// global list of display meshes.
class FakeOwners : public SceneOwnerServices {
 public:
  GroupDisplayMesh* MeshList_First() override { return meshes.empty() ? nullptr : meshes.front(); }
  // Answers null for the last mesh and also for one that is no longer listed, so a walk that
  // unlinks the current mesh has to fetch its successor beforehand.
  GroupDisplayMesh* MeshList_Next(GroupDisplayMesh* m) override {
    auto it = std::find(meshes.begin(), meshes.end(), m);
    return it == meshes.end() || it + 1 == meshes.end() ? nullptr : *(it + 1);
  }
  void MeshList_Unlink(GroupDisplayMesh* m) override { std::erase(meshes, m); }
  // Notes the mesh without deleting it, because the purge test lists meshes that live on its
  // stack.
  void MeshList_Free(GroupDisplayMesh* m) override { freed.push_back(m); }
  // The count test comes first because operator[] would add an empty entry for a light that was
  // never linked.
  Element* Light_LinkedElement(Element* l) override { return links.count(l) ? links[l] : nullptr; }
  void Light_SetLinkedElement(Element* l, Element* linked) override { links[l] = linked; }
  bool Constraint_HasTarget(Atlas::ObjectNode* node, Element* target) override {
    return std::count(targets[node].begin(), targets[node].end(), target) > 0;
  }
  void Constraint_RemoveTarget(Atlas::ObjectNode* node, Element*, Element* target, bool) override {
    std::erase(targets[node], target);
  }
  int32_t Constraint_TargetCount(Atlas::ObjectNode* node) override { return int32_t(targets[node].size()); }
  // Unlike MeshList_Free this really deletes, so a test must allocate its nodes with new and must
  // not delete a node that the removal has freed. The pointers kept in freedNodes serve for
  // comparing addresses.
  void ConstraintNode_Free(Atlas::ObjectNode* node) override {
    freedNodes.push_back(node);
    delete node;
  }
  void SelectionSet_ForgetReferences(Atlas::ObjectNode* set, bool) override { forgottenSets.push_back(set); }
  void View_SetViewElement(Element* camera) override { viewElement = camera; }

  std::map<Element*, Element*> links;
  std::map<Atlas::ObjectNode*, std::vector<Element*>> targets;
  std::vector<GroupDisplayMesh*> meshes, freed;
  std::vector<Atlas::ObjectNode*> freedNodes, forgottenSets;
  Element* viewElement = nullptr;
};

// A dialog that shows one object.
class DialogDouble : public SceneViewer {
 public:
  // A closed dialog no longer counts as showing its object, even though the pointer in shown stays
  // as it was.
  bool Shows(const Atlas::ObjectNode* object) override { return open && shown == object; }
  void Close() override { open = false; }
  void Refresh() override { ++refreshes; }
  const Atlas::ObjectNode* shown = nullptr;
  bool open = true;
  int refreshes = 0;
};

// Adds the owners' side, mesh doubles and a dependency graph to the selection fixture. The doubles
// are members, so they are still alive while TearDown dismantles the scene.
class RemovalTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    // The factory builds a fresh HierarchyGraph on each call, since the caller receives ownership
    // through the unique_ptr.
    ON_CALL(rigging_, NewDependencyGraph(_, _)).WillByDefault([](auto, auto) {
      return std::make_unique<HierarchyGraph>();
    });
    SceneOwners::Install(&owners);
    DisplayMeshes::Install(&meshDoubles);
    Time_ResetDefaults();
  }
  void TearDown() override {
    // The dialogs registered by tests are locals of the test body and already destroyed here, so
    // their registrations are cleared before anything else can ask them.
    for (int id = 1; id < kViewerCount; ++id) SceneViewer_Register(SceneViewerId(id), nullptr);
    SceneOwners::Install(nullptr);
    // The selection unmarks its elements: it goes before them.
    Selection_Reset();
    ElementList_DeleteAll();
    // The mesh doubles stay installed until the elements are deleted, because freeing a group
    // gives back its use of a mesh.
    DisplayMeshes::Install(nullptr);
    SelectionSet_FreeAll();
    SelectionTest::TearDown();
  }

  // A full element of the kind at a position (vector channel, rotation
  // order 5), posed.
  Element* At(int32_t kind, double x, double y, double z) {
    Element* e = Add(kind);
    Element_SetRotationMode(e, 5);
    Element_SetOptionBlock(e, 1);
    // The position goes into the channel and not straight into a matrix, so posing the element
    // again later brings back the same place.
    WithVector(ChannelOf(e, 1010), x, y, z);
    Pose(e);
    return e;
  }
  // Compares addresses without reading through e, so it can be asked about an element that has
  // already been freed.
  static bool InScene(const Element* e) {
    for (Element* x = Element_ListHead(); x; x = Element_Next(x))
      if (x == e) return true;
    return false;
  }
  // Wraps the removal in a step of its own for the tests that look at undo records. Tests that
  // don't need them call Element_RemoveFromScene directly.
  void RemoveWithUndo(Atlas::ObjectNode* object) {
    undo.Undo_BeginStep();
    Element_RemoveFromScene(object, true);
    undo.Undo_EndStep();
  }

  FakeOwners owners;
  MeshDoubles meshDoubles;
};

TEST_F(RemovalTest, TheOnlyCameraOutlivesItsParentGroup) {
  Element* group = At(kKindGroup, 1, 2, 3);
  Element* camera = At(kKindCamera, 0, 0, 0);
  ASSERT_TRUE(Element_LinkElementsTo(group, {camera}));
  // Linking the camera may have logged a parent change of its own; with the log emptied, the first
  // "parent" record below has to come from the removal.
  undo.records.clear();
  RemoveWithUndo(group);
  EXPECT_FALSE(InScene(group));
  EXPECT_TRUE(InScene(camera));
  EXPECT_EQ(Element_GetParent(camera), nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindCamera), 1);
  ASSERT_FALSE(undo.Of("parent").empty());
  EXPECT_EQ(undo.Of("parent")[0].object, camera);
  // The group's deletion must be the last one logged, and the camera must have its parent change
  // recorded, so that undo can restore both the group and the link.
  EXPECT_EQ(undo.Of("deletion").back().object, group);
}

TEST_F(RemovalTest, TheOnlyCameraIsNotRemoved) {
  Element* camera = At(kKindCamera, 0, 0, 0);
  // Empties the queue of what creating the camera posted, so the list compared below holds the
  // messages of the refused removal alone.
  Drain();
  Element_RemoveFromScene(camera, true);
  EXPECT_TRUE(InScene(camera));
  // Even a refused removal announces a project change, and nothing else.
  EXPECT_THAT(Codes(Drain()), ElementsAre(kChangeProject));
}

TEST_F(RemovalTest, RemovingTheViewCameraMakesTheFirstOtherCameraTheViewElement) {
  Element* first = At(kKindCamera, 0, 0, 0);
  Element* second = At(kKindCamera, 0, 0, 1);
  // The view double keeps answering first even after the switch, so the new view element is read
  // from what the owners were told.
  ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(first));
  DialogDouble cameraDialog;
  cameraDialog.shown = first;
  SceneViewer_Register(kViewerCameraDialog, &cameraDialog);
  Element_RemoveFromScene(first, false);
  EXPECT_EQ(owners.viewElement, second);
  EXPECT_FALSE(cameraDialog.open) << "the dialog that showed it is closed";
  EXPECT_FALSE(InScene(first));
}

TEST_F(RemovalTest, AChildOfARemovedGroupKeepsItsWorldPlacementWithoutAParent) {
  Element* group = At(kKindGroup, 4, 5, 6);
  Element* effector = At(kKindEffector, 1, 0, 0);
  ASSERT_TRUE(Element_LinkElementsTo(group, {effector}));
  // Taken after linking, so the comparison holds whether or not linking itself moved the effector.
  const Atlas::Matrix4 placed = World(effector);
  Element_RemoveFromScene(group, false);
  EXPECT_FALSE(InScene(group));
  ASSERT_TRUE(InScene(effector));
  EXPECT_EQ(Element_GetParent(effector), nullptr);
  const Atlas::Matrix4 after = World(effector);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(after.m[r][c], placed.m[r][c], 1e-9);
  // Renumbering must not follow the freed record.
  EXPECT_FALSE(Element_RenumberHierarchy());
}

TEST_F(RemovalTest, RemovingAMasterLightClearsBothLinksWithTwoRecords) {
  Element* master = At(kKindLight, 0, 0, 0);
  Element* light = At(kKindLight, 1, 0, 0);
  Element* stage = At(kKindLightingStage, 2, 0, 0);
  owners.links[light] = master;
  owners.links[stage] = master;
  // The link is held twice, in the owners' map and as an attachment on the element, and the
  // removal has to clear both; one left over would name a freed light.
  for (Element* e : {light, stage}) Atlas::ObjectNodeSetAttachment(e, master, kAttachLightOrMaterial);
  RemoveWithUndo(master);
  EXPECT_EQ(owners.links[light], nullptr);
  EXPECT_EQ(owners.links[stage], nullptr);
  EXPECT_EQ(Element_GetAttachment(light, kAttachLightOrMaterial), nullptr);
  EXPECT_EQ(Element_GetAttachment(stage, kAttachLightOrMaterial), nullptr);
  std::vector<const void*> recorded;
  // Other fields may be logged for the same objects, so only records of the linked-light field are
  // gathered. One is expected for each of the two followers, in no particular order.
  for (const auto& r : undo.Of("object"))
    if (r.field == kFieldLinkedLight) recorded.push_back(r.object);
  EXPECT_THAT(recorded, UnorderedElementsAre(light, stage));
}

TEST_F(RemovalTest, AModelFileTakesItsGroupsAlong) {
  Element* model = Add(kKindModelFile);
  Element* g1 = At(kKindGroup, 0, 0, 0);
  Element* g2 = At(kKindGroup, 1, 0, 0);
  Element* other = At(kKindGroup, 2, 0, 0);
  Element* child = At(kKindEffector, 3, 0, 0);
  // Groups of a model file are listed by their index in the file.
  const int32_t first = 1, second = 2;
  Element_AssignLinkValues(g1, &model, nullptr, &first, nullptr);
  Element_AssignLinkValues(g2, &model, nullptr, &second, nullptr);
  // Sets the parent on the node directly, without Element_LinkElementsTo, so the hierarchy is
  // renumbered by hand before the removal walks it.
  Atlas::ObjectNodeSetParent(child, g1);
  Element_RenumberHierarchy();
  DialogDouble modelDialog;
  modelDialog.shown = model;
  SceneViewer_Register(kViewerModelDialog, &modelDialog);
  RemoveWithUndo(model);
  for (Element* gone : {model, g1, g2}) EXPECT_FALSE(InScene(gone));
  // This group follows no model file and must survive, which shows that groups are chosen by their
  // link and not by their kind.
  EXPECT_TRUE(InScene(other));
  ASSERT_TRUE(InScene(child));
  // The child is not part of the model file: it stays, but its parent g1 is gone, so it has to end
  // up without one.
  EXPECT_EQ(Element_GetParent(child), nullptr);
  EXPECT_FALSE(Element_RenumberHierarchy());
  EXPECT_FALSE(modelDialog.open);
  EXPECT_EQ(undo.Of("deletion").size(), 3u) << "both groups and the model file";
}

// A duplicated group follows its model file at the same index as the
// original: the model file takes both, so no group follows one that is gone.
TEST_F(RemovalTest, AModelFileTakesTheCopiesOfItsGroupsToo) {
  Element* model = Add(kKindModelFile);
  Element* group = At(kKindGroup, 0, 0, 0);
  Element* copy = At(kKindGroup, 1, 0, 0);
  const int32_t index = 1;
  // Both groups get index 1, so a search that stopped at the first group with a given index would
  // leave the copy behind.
  for (Element* g : {group, copy}) Element_AssignLinkValues(g, &model, nullptr, &index, nullptr);
  RemoveWithUndo(model);
  for (Element* gone : {model, group, copy}) EXPECT_FALSE(InScene(gone));
  EXPECT_EQ(undo.Of("deletion").size(), 3u);
}

// A light its object file brought stays when the model file goes, and no
// longer follows it: a copy or a relink would reach the freed model file.
TEST_F(RemovalTest, ALightOfARemovedModelFileStaysAndFollowsNoModelFile) {
  Element* model = Add(kKindModelFile);
  Element* group = At(kKindGroup, 0, 0, 0);
  Element* light = At(kKindLight, 1, 0, 0);
  const int32_t first = 1, second = 2;
  Element_AssignLinkValues(group, &model, nullptr, &first, nullptr);
  Element_AssignLinkValues(light, &model, nullptr, &second, nullptr);
  RemoveWithUndo(model);
  EXPECT_FALSE(InScene(group));
  ASSERT_TRUE(InScene(light));
  // Starts out as the model file, so the check below fails if the getter leaves the value
  // untouched.
  Element* follows = model;
  Element_GetDeformLinks(light, &follows, nullptr, nullptr, nullptr);
  EXPECT_EQ(follows, nullptr);
}

TEST_F(RemovalTest, AChildOfAModelFilesGroupKeepsItsPlacementAndItsUndo) {
  Element* model = Add(kKindModelFile);
  Element* group = At(kKindGroup, 4, 5, 6);
  Element* child = At(kKindEffector, 1, 0, 0);
  const int32_t first = 1;
  Element_AssignLinkValues(group, &model, nullptr, &first, nullptr);
  ASSERT_TRUE(Element_LinkElementsTo(group, {child}));
  const Atlas::Matrix4 placed = World(child);
  // Linking the child may already have logged a parent change for it. Without this the search at
  // the end could be satisfied by that record and say nothing about the removal.
  undo.records.clear();
  RemoveWithUndo(model);
  ASSERT_TRUE(InScene(child));
  EXPECT_EQ(Element_GetParent(child), nullptr);
  Pose(child);  // from its channels, as the next evaluation places it
  const Atlas::Matrix4 after = World(child);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(after.m[r][c], placed.m[r][c], 1e-9) << "row " << r << " column " << c;
  // Looks for a record of the child anywhere in the list, as the removal may log parent changes of
  // other elements too.
  const auto parents = undo.Of("parent");
  EXPECT_TRUE(std::any_of(parents.begin(), parents.end(), [child](const UndoLog::Record& r) { return r.object == child; }))
      << "undo can put the child back under the group";
}

TEST_F(RemovalTest, RemovingAMaterialClearsTheGroupsThatUsedIt) {
  Element* material = Add(kKindMaterial);
  Element* user = At(kKindGroup, 0, 0, 0);
  Element* other = At(kKindGroup, 1, 0, 0);
  Group_SetLinkedMaterial(user, material);
  // The group refers to the material through its record and through an attachment; both are set
  // here because both are checked after the removal.
  Atlas::ObjectNodeSetAttachment(user, material, kAttachLightOrMaterial);
  RemoveWithUndo(material);
  EXPECT_FALSE(InScene(material));
  EXPECT_EQ(Group_GetLinkedMaterial(user), nullptr);
  EXPECT_EQ(Element_GetAttachment(user, kAttachLightOrMaterial), nullptr);
  std::vector<const void*> recorded;
  for (const auto& r : undo.Of("object"))
    if (r.field == kFieldLinkedMaterial) recorded.push_back(r.object);
  // Exactly one record: the group that never used the material must not be logged as changed.
  EXPECT_THAT(recorded, ElementsAre(user));
  EXPECT_EQ(Group_GetLinkedMaterial(other), nullptr);
}

TEST_F(RemovalTest, RemovingTheLastTargetOfAConstraintDeletesTheNode) {
  Element* owner = At(kKindGroup, 0, 0, 0);
  Element* target = At(kKindEffector, 1, 0, 0);
  Element* other = At(kKindEffector, 2, 0, 0);
  auto* lone = new Atlas::ObjectNode;
  auto* shared = new Atlas::ObjectNode;
  Atlas::ObjectNodeInit(lone, 23, 0);
  Atlas::ObjectNodeInit(shared, 23, 0);
  // Builds the owner's list as lone, then shared. Lone has one target and shared has two, so
  // removing target empties the first node and leaves the second with other.
  Atlas::ObjectNodeInsertAfter(lone, shared);
  Element_SetLinkedObject(owner, lone);
  owners.targets[lone] = {target};
  owners.targets[shared] = {target, other};
  RemoveWithUndo(target);
  // Lone was the head of the list, so the owner's own pointer has to move on to the next node, not
  // just a link between nodes.
  EXPECT_EQ(Element_GetLinkedObject(owner), shared) << "the node without targets left the list";
  EXPECT_THAT(owners.freedNodes, ElementsAre(lone));
  EXPECT_THAT(owners.targets[shared], ElementsAre(other));
  std::vector<const void*> nodeFields;
  for (const auto& r : undo.Of("object"))
    if (r.field == kFieldConstraintNode) nodeFields.push_back(r.object);
  // Both nodes are logged before they lose the target, in list order, including the one that is
  // then deleted.
  EXPECT_THAT(nodeFields, ElementsAre(lone, shared));
  // The node's deletion is the first one logged, ahead of that of the target element.
  EXPECT_EQ(undo.Of("deletion")[0].object, lone);
  // The owner lives until TearDown, so it must let go of the node before the test deletes it. Lone
  // needs no delete here, as the owners' double has already freed it.
  Element_SetLinkedObject(owner, nullptr);
  delete shared;
}

TEST_F(RemovalTest, RemovalForgetsPendingChangesSelectionAndSets) {
  Element* group = At(kKindGroup, 0, 0, 0);
  Element* keep = At(kKindGroup, 1, 0, 0);
  FWStr<255> name("S");
  SelectionSet* set = SelectionSet_Create(&name);
  SelectionSet_AddToList(nullptr, set);
  SelectionSet_AddElement(set, group);
  SelectionSet_AddElement(set, keep);
  Selection_Add(group);
  Selection_Add(keep);
  DirtyChannels_Clear();
  DirtyChannels_Add(ChannelOf(group, 1010), 0);
  DirtyChannels_Add(ChannelOf(keep, 1010), 0);
  // Clears what the setup posted; from here the queue holds the two posts below and whatever the
  // removal adds.
  Drain();
  Element_PostChange(kChangeShowInEditor, group, 0x7ffff0ff);
  Element_PostChange(kChangeShowInEditor, keep, 0x7ffff0ff);
  Element_RemoveFromScene(group, false);
  ASSERT_EQ(DirtyChannels_Count(), 1) << "the removed element's pending channels are dropped";
  EXPECT_EQ(DirtyChannels_At(0), ChannelOf(keep, 1010));
  const auto messages = Drain();
  // The post made for the group before its removal must have been dropped, or the receiver would
  // be handed a freed element. The message is compared by address only.
  for (const auto& m : messages) EXPECT_NE(m.object, static_cast<const void*>(group));
  EXPECT_NE(std::find_if(messages.begin(), messages.end(), [](const ChangeMessage& m) { return m.code == kChangeProject; }),
            messages.end());
  EXPECT_EQ(SelectionSet_Count(set), 1);
  // Entries are numbered from 1, so this is the first and only one left.
  EXPECT_EQ(SelectionSet_At(set, 1), keep);
  ASSERT_EQ(Selection_Count(), 1);
  EXPECT_EQ(Selection_Head()->element, keep);
}

TEST_F(RemovalTest, NoSelectionNodeOrSetEntryKeepsNamingARemovedElement) {
  // The selection list and the sets may hold an element more than once: a
  // replace-mode extend adds what it is given, and an entry whose flags are
  // 0 (read from a project, or marked in the dialog) lets the element be
  // added again.  Every one of them must go with the element.
  Element* group = At(kKindGroup, 0, 0, 0);
  Element* keep = At(kKindGroup, 1, 0, 0);
  FWStr<255> name("S");
  SelectionSet* both = SelectionSet_Create(&name);
  SelectionSet* deadOnly = SelectionSet_Create(&name);
  SelectionSet_AddToList(nullptr, both);
  SelectionSet_AddToList(nullptr, deadOnly);
  // The entry with flags 0 doesn't stop the next call from adding the group again, so this set
  // names the group twice and keep once: three entries before the removal, one after.
  SelectionSet_AppendEntry(both, group, kKindGroup, 0);
  ASSERT_TRUE(SelectionSet_AddElement(both, group));
  SelectionSet_AddElement(both, keep);
  SelectionSet_AppendEntry(deadOnly, group, kKindGroup, 0);
  Selection_Extend(group, false);
  Selection_Extend(group, false);
  Selection_Add(keep);
  // Two nodes for the group and one for keep, which confirms that the duplicates this test depends
  // on were really made.
  ASSERT_EQ(Selection_Count(), 3);
  Element_RemoveFromScene(group, false);
  for (SelectionSet* set : {both, deadOnly})
    for (int32_t n = 1; n <= SelectionSet_Count(set); ++n) EXPECT_NE(SelectionSet_At(set, n), group);
  // The counts are needed beside the loop above, which checks nothing for a set that is empty.
  EXPECT_EQ(SelectionSet_Count(both), 1);
  EXPECT_EQ(SelectionSet_Count(deadOnly), 0);
  std::vector<Element*> listed;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) listed.push_back(n->element);
  EXPECT_THAT(listed, ElementsAre(keep));
  EXPECT_EQ(Selection_Count(), 1);
  SelectionSet_Select(both, 1);  // applies every entry, whatever its flags
  EXPECT_EQ(Selection_Count(), 1);
}

TEST_F(RemovalTest, RemovingASelectionSetClearsItsReferencesAndFreesIt) {
  FWStr<255> name("S");
  SelectionSet* set = SelectionSet_Create(&name);
  SelectionSet_AddToList(nullptr, set);
  // The same entry point takes a selection set as well as an element, since both are object nodes.
  RemoveWithUndo(set);
  EXPECT_EQ(SelectionSet_ListHead(), nullptr);
  // The references have to be cleared through the owners, and once only. The set is gone by now,
  // so only its address is compared.
  EXPECT_THAT(owners.forgottenSets, ElementsAre(set));
  EXPECT_EQ(undo.Of("deletion")[0].object, set);
}

TEST_F(RemovalTest, PurgeKeepsSharedMeshesAndFreesUnheldOnes) {
  GroupDisplayMesh shared, unheld, single;
  owners.meshes = {&shared, &unheld, &single};
  Element* a = Add(kKindGroup);
  Element* b = Add(kKindGroup);
  Element* c = Add(kKindGroup);
  // Leaves shared with two uses, single with one and unheld with none; the use count decides what
  // the purge takes.
  Group_SetModel(a, &shared);
  Group_SetModel(b, &shared);
  Group_SetModel(c, &single);
  GroupModels_PurgeUnused();
  EXPECT_THAT(owners.meshes, ElementsAre(&shared, &single));
  EXPECT_THAT(owners.freed, ElementsAre(&unheld));
  EXPECT_EQ(shared.uses, 2);
  // The meshes are locals of this test while the groups live until TearDown, so the groups let go
  // of them here.
  for (Element* g : {a, b, c}) Group_SetModel(g, nullptr);
}

// The return value tells whether the bit changed, but a record is logged either way: the five
// calls with undo below give five records although two of them change nothing.
TEST_F(RemovalTest, BitEditsRecordTheOldBitFirst) {
  Element* group = At(kKindGroup, 0, 0, 0);
  undo.Undo_BeginStep();
  Element_SetFlagBit2(group, false);
  // The argument is the reverse of the bit: true clears bit 2. The line above has already cleared
  // it, so there is nothing to change.
  EXPECT_FALSE(Element_SetFlagBit2WithUndo(group, true)) << "already enabled";
  Element_SetFlagBit2(group, true);
  EXPECT_TRUE(Element_SetFlagBit2WithUndo(group, true));
  EXPECT_FALSE(Element_FlagBit2(group));
  // Asks for the opposite of the current state, so the call is a real change whatever the group
  // starts with.
  EXPECT_TRUE(Element_SetLockedWithUndo(group, !Element_IsLocked(group)));
  EXPECT_TRUE(Element_SetVisibleWithUndo(group, false));
  EXPECT_FALSE(Element_SetVisibleWithUndo(group, false));
  undo.Undo_EndStep();
  std::vector<int32_t> fields;
  for (const auto& r : undo.Of("object")) fields.push_back(r.field);
  EXPECT_THAT(fields, ElementsAre(kFieldAnimationLock, kFieldAnimationLock, kFieldLocked, kFieldVisible,
                                  kFieldVisible));
}

TEST_F(RemovalTest, WalksOverKeysOfEveryAnimatedElement) {
  Element* a = Add(kKindEffector);
  Element* b = Add(kKindEffector);
  Element_SetOptionBlock(a, 2);
  Element_SetOptionBlock(b, 2);
  // Start values that are not 0 show that the call writes both results even when there are no keys
  // at all.
  double first = -1, last = -1;
  Element_TimeRangeAll(&first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  Channel* ca = ChannelOf(a, 1030);
  Channel* cb = ChannelOf(b, 1030);
  const double v = 1;
  // The keys are spread over two elements, at 1 and 2 on one and at -0.5, 1.5 and 3 on the other,
  // so the earliest, latest and nearest keys can come out right only if both are walked.
  for (double t : {1.0, 2.0}) ASSERT_TRUE(Channel_InsertKey(ca, t, ValueTypeDouble, &v));
  for (double t : {-0.5, 1.5, 3.0}) ASSERT_TRUE(Channel_InsertKey(cb, t, ValueTypeDouble, &v));
  Element_TimeRangeAll(&first, &last);
  EXPECT_DOUBLE_EQ(first, -0.5);
  EXPECT_DOUBLE_EQ(last, 3.0);
  // From 1.9 the key at 2.0 is 0.1 away and the one at 1.5 is 0.4 away, on different elements.
  EXPECT_DOUBLE_EQ(Time_NearestKeyAll(1.9), 2.0);
  EXPECT_DOUBLE_EQ(Time_NearestKeyAll(2.8), 3.0);
  gProjectTime.timeMode = 1;
  EXPECT_DOUBLE_EQ(Time_SnapToKey(1.45, 0.1), 1.45) << "key time mode keeps the time";
  gProjectTime.timeMode = 2;
  // The first element's nearest key, 1.0, is 0.45 away and out of reach; the second's, 1.5, is
  // 0.05 away and wins.
  EXPECT_DOUBLE_EQ(Time_SnapToKey(1.45, 0.1), 1.5);
  EXPECT_DOUBLE_EQ(Time_SnapToKey(0.97, 0.1), 1.0) << "the nearest of the elements' answers";
  // Both 2.0 and 3.0 are 0.5 away, beyond the tolerance of 0.1, so the time comes back unchanged.
  EXPECT_DOUBLE_EQ(Time_SnapToKey(2.5, 0.1), 2.5) << "no key within the tolerance";
}

TEST(NameSearchText, ContainsTextFindsRunsAndComparesEqualLengthsWhole) {
  struct Case {
    const char* find;
    const char* text;
    bool found;
  };
  // An empty search text is found in everything, even in an empty text, and a search text longer
  // than the text never is. "DA" fails although both letters occur, because they have to stand
  // next to each other in that order.
  const Case cases[] = {
      {"CD", "ABCD", true}, {"", "ABCD", true}, {"", "", true},   {"ABCD", "ABCD", true},
      {"ABCE", "ABCD", false}, {"BC", "ABCD", true}, {"ABCDE", "ABCD", false}, {"DA", "ABCD", false},
  };
  for (const Case& c : cases) EXPECT_EQ(String_ContainsText(c.find, c.text), c.found) << c.find << " in " << c.text;
}

TEST_F(RemovalTest, AGroupRowTakesItsColourChannelOnce) {
  Element* group = Add(kKindGroup);
  GroupElement* g = Group_Record(group);
  // Starts with bit 7 clear, so the first matching row has something to change and to record.
  g->material.optionWord &= ~(1u << 7);
  undo.Undo_BeginStep();
  Layout_GroupRowFlag(group, 2030);
  EXPECT_FALSE(g->material.optionWord & (1u << 7)) << "only channels 2010-2019";
  Layout_GroupRowFlag(group, 2012);
  // The bit is already set by channel 2012, so this row must not log a second record.
  Layout_GroupRowFlag(group, 2010);
  undo.Undo_EndStep();
  EXPECT_TRUE(g->material.optionWord & (1u << 7));
  ASSERT_EQ(undo.Of("object").size(), 1u);
  EXPECT_EQ(undo.Of("object")[0].field, kFieldGroupOptions);
}

// Letting an attached IK handle go keys it where its end effector is; the
// key is made once the bit is off, when the handle's channels take keys
// (while it is set they are locked and the value would go off the keys).
// Taking it back keys nothing.
TEST_F(RemovalTest, LettingAnIKHandleGoKeysItOnceItsChannelsTakeKeys) {
  Element* handle = Add(kKindIKHandle);
  Element_SetFlagBit2(handle, true);
  // Answers from the live bit and not a fixed value, so the handle stops being active at the very
  // moment the bit is cleared.
  ON_CALL(rigging_, IKHandleIsActive(handle)).WillByDefault([](Element* h) { return Element_FlagBit2(h); });
  EXPECT_CALL(rigging_, IKHandleKeyTargetPosition(handle)).WillOnce([](Element* h) {
    EXPECT_FALSE(Element_FlagBit2(h));
  });
  EXPECT_TRUE(Element_SetFlagBit2WithUndo(handle, true));
  ::testing::Mock::VerifyAndClearExpectations(&rigging_);
  // The first expectation is verified and cleared by now while the ON_CALL default still applies,
  // so a key made while the bit is being set again fails the test.
  EXPECT_CALL(rigging_, IKHandleKeyTargetPosition(handle)).Times(0);
  EXPECT_TRUE(Element_SetFlagBit2WithUndo(handle, false));
  EXPECT_TRUE(Element_FlagBit2(handle));
}

}  // namespace
}  // namespace scene_test
