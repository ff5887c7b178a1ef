// Groups linked to materials through the selection, and whole surfaces
// copied between a material and a group: the undo step, the change codes,
// the refusal of a circular link, and the maps the copy brings.
#include "animator/materials/surfaces/surface_links.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/surfaces/material_channel_tree.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dependency_graph_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/scene/map_region.h"
#include "animator/scene/material_channel_services.h"
#include "animator/scene/material_world_records.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/tests/cycle_graph.h"
#include "animator/scene/tests/selection_test_support.h"
#include "base/object_list.h"

namespace {

// Counts the requests to leave the current tool mode. A link that goes through makes one; a
// refused link must make none.
class Shell final : public MaterialLinkShellServices {
 public:
  void App_CancelToolMode(bool) override { ++cancels; }
  int cancels = 0;
};

// The parts of a change message that the tests compare. The object is compared by address only and
// is never followed, which matters because some codes carry a small number there, packed by
// ChangeNumber.
struct Posted {
  std::int32_t code;
  const void* object;
  std::uint32_t mask;
  bool operator==(const Posted&) const = default;
};

// Empties the queue and returns the messages in the order they were taken. Tests also call it for
// the emptying alone, so that messages from their own preparation do not mix with those of the
// command under test.
std::vector<Posted> Drain() {
  std::vector<Posted> out;
  ChangeMessage m;
  while (ChangeQueue_TakeNext(&m)) out.push_back({m.code, m.object, m.mask});
  return out;
}

// The list links records through their base node, so each node is cast back to the map record it
// is. The pointers are borrowed and are good only while the owner keeps those maps.
std::vector<MapRecord*> MapsOf(const Element* e) {
  std::vector<MapRecord*> out;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = n->next) out.push_back(static_cast<MapRecord*>(n));
  return out;
}

// Each test gets fresh recording services and an empty selection. The services are installed in
// process-wide slots but live in the fixture, so set-up and tear-down have to mirror each other.
class SurfaceLinksTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Scene_Start();
    for (std::int32_t kind : {kKindGroup, kKindMaterial, kKindCamera}) Element_RegisterKind(kind);
  }
  void SetUp() override {
    resources_ = scene_test::OpenProgramResources();
    // The material's routines and channel table are put in place before a test can create a
    // material.
    Element_SetKindRoutines(kKindMaterial, &Material_KindRoutines());
    Kind_SetChannelTable(kKindMaterial, &Material_ChannelTable());
    MaterialChannels::Install(&surfaceChannels_);
    Undo::Install(&undo_);
    DependencyGraphs::Install(&graphs_);
    UserFeedback::Install(&feedback_);
    MaterialLinkShell::Install(&shell_);
    // The selection is reset before the queue is emptied, so that messages caused by the reset are
    // dropped as well.
    Selection_Reset();
    Drain();
  }
  void TearDown() override {
    // The selection and the list of selected groups hold element pointers, so both are cleared
    // before the elements go.
    Selection_Reset();
    ClearSelectedGroupList();
    // The installed services are members of this fixture, and the slots would point to dead
    // objects after the test. Taking them out before the elements are deleted also keeps the
    // clean-up out of the undo record.
    MaterialLinkShell::Install(nullptr);
    UserFeedback::Install(nullptr);
    DependencyGraphs::Install(nullptr);
    Undo::Install(nullptr);
    MaterialChannels::Install(nullptr);
    // Elements go in reverse order of creation. The map list is detached before it is freed, so
    // that Element_Delete does not meet freed records, and each element leaves the scene list
    // before it is deleted.
    for (auto e = made_.rbegin(); e != made_.rend(); ++e) {
      Atlas::ObjectNode* maps = Element_GetTextureMaps(*e);
      Element_SetTextureMaps(*e, nullptr);
      MapRecordListFree(maps);
      ElementList_Remove(*e);
      Element_Delete(*e);
    }
    // Queued messages can carry addresses of the elements just deleted, and the queue outlives the
    // test.
    Drain();
    if (resources_) CloseResourceFile(resources_);
  }
  // Elements go in at the end of the scene list, so the position used by the commands follows the
  // order in which a test adds its materials.
  Element* Add(std::int32_t kind) {
    Element* e = Element_Create(kind);
    ElementList_Insert(e, kInsertEnd);
    made_.push_back(e);
    return e;
  }
  static GroupElement* G(Element* e) { return static_cast<GroupElement*>(e); }
  // The attachment is separate from the link field read by Group_GetLinkedMaterial. A link sets
  // both and an unlink clears both, so tests look at each of them.
  static Element* Attached(Element* e) {
    return static_cast<Element*>(Atlas::ObjectNodeFindAttachment(e, kAttachLightOrMaterial));
  }
  // The fixed 1 is the projection, as the projection test shows by varying it. The append returns
  // the list's head, which must be stored back because the head changes when the owner had no
  // maps.
  MapRecord* AddMap(Element* owner, std::int16_t role, std::int16_t type, std::uint32_t flags = 0) {
    MapRecord* map = MapRecordCreate(owner, role, 1, type, 3, nullptr);
    map->mapFlags = flags;
    Element_SetTextureMaps(owner, Atlas::ListAppend(Element_GetTextureMaps(owner), map));
    return map;
  }
  static double Scalar(Element* e, std::int32_t id) {
    double v = -1;
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v);
    return v;
  }
  static void SetScalar(Element* e, std::int32_t id, double v) {
    Channel_SetValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeDouble, &v, 0);
  }

  MaterialChannelSlot surfaceChannels_;
  scene_test::UndoLog undo_;
  scene_test::CycleGraphs graphs_;
  RecordingFeedback feedback_;
  Shell shell_;
  // Elements made by Add, in order of creation. TearDown frees them, so a test must not delete one
  // itself.
  std::vector<Element*> made_;
  int resources_ = 0;
};

TEST_F(SurfaceLinksTest, LinkingTwoSelectedGroupsIsOneStepWithTheChangeCodes) {
  // This material only takes up position 1. Positions count from 1, so asking for 2 below must
  // pick the second one.
  Add(kKindMaterial);
  Element* material = Add(kKindMaterial);
  Element* a = Add(kKindGroup);
  Element* b = Add(kKindGroup);
  Element* camera = Add(kKindCamera);
  // The camera stands between the groups in the selection, to show that it is skipped and that the
  // order of the groups holds.
  for (Element* e : {a, camera, b}) Selection_Add(e);
  Drain();

  ASSERT_TRUE(LinkSelectedGroupsToMaterialAt(2));
  EXPECT_EQ(SelectedGroupList(), (std::vector<Element*>{a, b})) << "groups only, in selection order";
  for (Element* g : {a, b}) {
    EXPECT_EQ(Group_GetLinkedMaterial(g), material);
    EXPECT_EQ(G(g)->materialLinkMode, 1);
    EXPECT_EQ(Attached(g), material);
  }
  // Both groups share one undo step, so a single undo takes back the whole command, but each group
  // has its own record of the link field.
  EXPECT_EQ(undo_.steps, 1);
  const auto links = undo_.Of("object");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].object, a);
  EXPECT_EQ(links[1].object, b);
  for (const auto& r : links) EXPECT_EQ(r.field, kFieldLinkedMaterial);
  // Content and order both count here. The three messages with code 26 differ only in the number
  // they carry, 1 to 3.
  const std::vector<Posted> expected = {
      {25, nullptr, 0x4fffff0u},          {26, ChangeNumber(1), 0x4fffff0u}, {26, ChangeNumber(2), 0x4fffff0u},
      {26, ChangeNumber(3), 0x4fffff0u}, {19, nullptr, 0x4fffff0u},         {31, nullptr, 0x4ffffffu},
      {1, nullptr, 0x7fffff00u},          {16, nullptr, 0x7ffff0ffu}};
  EXPECT_EQ(Drain(), expected);
  EXPECT_EQ(shell_.cancels, 1);

  // Selecting the material's groups picks both and nothing else.
  Selection_Clear();
  // The camera is selected beforehand to show that the command replaces the selection instead of
  // adding to it.
  Selection_Add(camera);
  SelectGroupsLinkedToMaterialAt(2);
  std::vector<Element*> selected;
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) selected.push_back(n->element);
  EXPECT_EQ(selected, (std::vector<Element*>{a, b}));
}

TEST_F(SurfaceLinksTest, ACircularLinkIsRefusedWithTheAlertAndChangesNothing) {
  Element* material = Add(kKindMaterial);
  Element* other = Add(kKindMaterial);
  Element* a = Add(kKindGroup);
  Element* b = Add(kKindGroup);
  // b already shows another material, in mode 2; the material depends on a.
  Group_SetLinkedMaterial(b, other);
  Group_SetMaterialLinkMode(b, 2);
  Atlas::ObjectNodeSetAttachment(b, other, kAttachLightOrMaterial);
  // The graph already ties the material to a, so linking a to that material would close a loop.
  // Group b alone would make none.
  graphs_.existing = {{a, material}};
  Drain();

  // The loop must be found before anything is written. One bad group refuses the whole list: b
  // keeps its old material, mode and attachment, and no undo step, message or tool cancel is left
  // behind.
  EXPECT_FALSE(GroupsLinkMaterial(material, {a, b}));
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alertKinds[0], kAlertNote);
  EXPECT_NE(feedback_.alerts[0].find("depend on itself"), std::string::npos) << feedback_.alerts[0];
  EXPECT_EQ(Attached(a), nullptr);
  EXPECT_EQ(Group_GetLinkedMaterial(a), nullptr);
  EXPECT_EQ(Attached(b), other);
  EXPECT_EQ(Group_GetLinkedMaterial(b), other);
  EXPECT_EQ(G(b)->materialLinkMode, 2);
  EXPECT_EQ(undo_.steps, 0);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(shell_.cancels, 0);

  // Without the material's dependency on a, the same link goes through.
  graphs_.existing.clear();
  // The same call now succeeds and also moves b from its earlier material to the new one, so an
  // existing link is no obstacle.
  EXPECT_TRUE(GroupsLinkMaterial(material, {a, b}));
  EXPECT_EQ(Attached(b), material);
}

TEST_F(SurfaceLinksTest, CommandsWithNothingToActOnDoNothing) {
  Element* material = Add(kKindMaterial);
  Element* group = Add(kKindGroup);
  Element* camera = Add(kKindCamera);
  Selection_Add(group);
  // Positions run from 1 to the number of materials. With one material, 2 is past the end and 0 is
  // before the start; both are refused without touching the group.
  EXPECT_FALSE(LinkSelectedGroupsToMaterialAt(2)) << "one material only";
  EXPECT_FALSE(LinkSelectedGroupsToMaterialAt(0));
  EXPECT_FALSE(GroupsLinkMaterial(group, {group})) << "not a material";
  EXPECT_FALSE(GroupsLinkMaterial(material, {}));
  EXPECT_FALSE(GroupsLinkMaterial(material, {camera}));
  EXPECT_EQ(Group_GetLinkedMaterial(group), nullptr);

  // Unlinking with only a camera selected opens no step.
  ASSERT_TRUE(GroupsLinkMaterial(material, {group}));
  Selection_Clear();
  Selection_Add(camera);
  // The link above opened a step of its own, so later counts are taken relative to this one.
  const int steps = undo_.steps;
  Drain();
  GroupsUnlinkMaterial();
  EXPECT_EQ(undo_.steps, steps);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(Group_GetLinkedMaterial(group), material);

  // With the group selected: one step, no source, mode 2, no attachment.
  Selection_Add(group);
  // Mode 2 is the state of a group that has a surface of its own, and an unlinked group is left in
  // it.
  GroupsUnlinkMaterial();
  EXPECT_EQ(undo_.steps, steps + 1);
  EXPECT_EQ(Group_GetLinkedMaterial(group), nullptr);
  EXPECT_EQ(G(group)->materialLinkMode, 2);
  EXPECT_EQ(Attached(group), nullptr);
  EXPECT_FALSE(Drain().empty());
}

TEST_F(SurfaceLinksTest, MaterialToGroupCopiesTheSurfaceAndKeepsTheGroupsOwnFlagBits) {
  Element* material = Add(kKindMaterial);
  Element* group = Add(kKindGroup);
  GroupMaterialBlock& m = static_cast<MaterialElement*>(material)->surface;
  m.optionWord = 0xabcd00ffu;
  // The six values differ, 10 to 15, so that two swapped fields would show.
  for (int i = 0; i < 6; ++i) m.values[i] = 10 + i;
  m.factors[0] = 0.25;
  m.factors[1] = 7;
  G(group)->material.optionWord = 0x00001234u;
  SetScalar(material, 2090, 0.375);
  // Setting up the channel may have left entries of its own, and the list checked below must hold
  // those of the copy alone.
  undo_.records.clear();

  MaterialToGroup(material, group, 1);
  const GroupMaterialBlock& g = G(group)->material;
  // Under mask 0x0000ff7f the group keeps 0x1234, and the material supplies 0xabcd0080, the upper
  // half and bit 7. Together they make 0xabcd12b4; the material's other low bits do not get
  // through.
  EXPECT_EQ(g.optionWord, (0x00001234u & 0x0000ff7fu) | (0xabcd00ffu & ~0x0000ff7fu));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g.values[i], 10 + i);
  EXPECT_EQ(g.factors[0], 0.25);
  EXPECT_EQ(g.factors[1], 7);
  EXPECT_DOUBLE_EQ(Scalar(group, 2090), 0.375);

  std::vector<std::int32_t> fields;
  for (const auto& r : undo_.Of("object")) {
    EXPECT_EQ(r.object, group) << "the entries are the receiver's";
    fields.push_back(r.field);
  }
  // These are undo field codes and not channel ids, though some of the numbers look alike. There
  // are nine entries, as many as the word, the six values and the two factors set above, and their
  // order is fixed.
  EXPECT_EQ(fields, (std::vector<std::int32_t>{2140, 2120, 2150, 2160, 2170, 2180, 2190, 2200, 2210}));

  // Back into the material the word goes whole.
  G(group)->material.optionWord = 0x12345678u;
  // The receiver is the material, the first argument here as well as in the other direction where
  // it is the source. The mask protects a group's bits only, so the old low byte 0xff is replaced
  // too.
  MaterialFromGroup(material, group, 1);
  EXPECT_EQ(m.optionWord, 0x12345678u);
}

// Pasted channels come from outside: only those under the payload's surface
// folder reach the receiver, also when that folder holds none.
TEST_F(SurfaceLinksTest, OnlyChannelsUnderThePayloadsSurfaceFolderAreCopied) {
  Element* material = Add(kKindMaterial);
  for (bool withChild : {false, true}) {
    SCOPED_TRACE(withChild);
    // Set again on each pass, so that a wrong copy in the first one cannot affect the second.
    SetScalar(material, 2090, 0.375);
    Channel* payload = nullptr;
    // Builds a channel list that belongs to no element. The head is stored back after each append
    // because the first append creates it, and a value is set only on scalars since a folder has
    // none to take.
    const auto add = [&](std::int16_t kind, std::int32_t id, Channel* parent, double value) {
      ChannelDeclaration d;
      d.valueKind = kind;
      d.id = id;
      d.parent = parent;
      Channel* c = Channel_Create(d);
      payload = ChannelList_Append(payload, c, nullptr);
      Channel_ResetRefCounts(payload);
      if (kind == ChannelScalar) Channel_SetValue(c, ValueTypeDouble, &value, 0);
      return c;
    };
    Channel* folder = add(ChannelFolder, 2000, nullptr, 0);
    // Without this child, the entry after the folder in the list is 2090, which is its sibling. A
    // copy that walked on from the folder without checking the parent would take 0.875 from there.
    if (withChild) add(ChannelScalar, 2100, folder, 0.5);
    add(ChannelScalar, 2090, nullptr, 0.875);  // beside the folder, not in it
    CopySurfaceChannels(payload, material, 1);
    EXPECT_DOUBLE_EQ(Scalar(material, 2090), 0.375);
    // The copy does not take over the payload, so the test frees the whole list from its head.
    ChannelList_Free(payload);
  }
}

TEST_F(SurfaceLinksTest, APushAndPullReachTheLinkedMaterialThroughTheScene) {
  Element* material = Add(kKindMaterial);
  Element* group = Add(kKindGroup);
  Group_SetLinkedMaterial(group, material);
  // In mode 2 the group holds its own copy of the surface, so values have to be carried across in
  // both directions. In mode 1 there is no copy to update, and the propagation reports that it did
  // nothing.
  Group_SetMaterialLinkMode(group, 2);
  SetScalar(group, 2090, 0.5);
  MaterialPushFromGroup(group, false);
  EXPECT_DOUBLE_EQ(Scalar(material, 2090), 0.5);
  SetScalar(material, 2090, 0.125);
  EXPECT_TRUE(MaterialPropagateToGroups(material, 1));
  EXPECT_DOUBLE_EQ(Scalar(group, 2090), 0.125);
  Group_SetMaterialLinkMode(group, 1);
  EXPECT_FALSE(MaterialPropagateToGroups(material, 1)) << "mode 1 groups render the material itself";
}

TEST_F(SurfaceLinksTest, CopiedMapsAppendInOrderOrGoInByTheirSortKey) {
  Element* source = Add(kKindGroup);
  MapRecord* texture = AddMap(source, 1, 5);
  MapRecord* plain = AddMap(source, 3, 5);
  // The bit is set on the source only to show that a copy drops it. In a receiver this bit marks a
  // map that a surface copy must leave in place.
  texture->mapFlags = 1u << 7;

  Element* empty = Add(kKindMaterial);
  // Zeros for type, role and fit ask for the source's own. The receiver has no maps yet, so the
  // copies are appended in the source's order.
  ApplyMapListToElement(empty, Element_GetTextureMaps(source), Element_GetChannels(source), 0, 0, 0);
  std::vector<MapRecord*> maps = MapsOf(empty);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0]->role, 1) << "appended in source order";
  EXPECT_EQ(maps[1]->role, 3);
  for (MapRecord* m : maps) {
    EXPECT_EQ(m->owner, empty);
    EXPECT_EQ(m->mapFlags & (1u << 7), 0u);
    // Every copy needs a channel folder of its own in the receiver, so the folder number may not
    // stay 0.
    EXPECT_NE(m->channelFolder, 0);
  }
  // The undo log collects over the whole test, so this count has to be taken before the next copy
  // adds more entries.
  EXPECT_EQ(undo_.Of("creation").size(), 2u);

  Element* holding = Add(kKindMaterial);
  // One map already in the receiver switches from appending to placing by sort key. The roles then
  // stand 3, 2, 1, although the source has role 1 before role 3.
  AddMap(holding, 2, 5);
  ApplyMapListToElement(holding, Element_GetTextureMaps(source), Element_GetChannels(source), 0, 0, 0);
  maps = MapsOf(holding);
  ASSERT_EQ(maps.size(), 3u);
  EXPECT_EQ(maps[0]->role, 3) << "sort keys 100, 200, 300";
  EXPECT_EQ(maps[1]->role, 2);
  EXPECT_EQ(maps[2]->role, 1);

  // A given type and role go to every copy.
  Element* typed = Add(kKindMaterial);
  ApplyMapListToElement(typed, Element_GetTextureMaps(source), Element_GetChannels(source), 8, 2, 0);
  for (MapRecord* m : MapsOf(typed)) {
    EXPECT_EQ(m->mapType, 8);
    EXPECT_EQ(m->role, 2);
  }
}

TEST_F(SurfaceLinksTest, ASurfaceCopyReplacesOnlyTheReceiversUnkeptMaps) {
  Element* material = Add(kKindMaterial);
  Element* group = Add(kKindGroup);
  AddMap(material, 1, 5);
  // Bit 7 marks this map as one to keep. The other map of the material is deleted with one undo
  // entry, and the group's map of type 11 takes its place.
  MapRecord* kept = AddMap(material, 1, 6, 1u << 7);
  AddMap(group, 2, 11);
  MaterialFromGroup(material, group, 1);
  std::vector<MapRecord*> maps = MapsOf(material);
  ASSERT_EQ(maps.size(), 2u);
  // Only the survival of the kept map is fixed, not its position, so the copy is whichever record
  // is not the kept one.
  EXPECT_TRUE(maps[0] == kept || maps[1] == kept);
  EXPECT_EQ(undo_.Of("deletion").size(), 1u);
  const MapRecord* copy = maps[0] == kept ? maps[1] : maps[0];
  EXPECT_EQ(copy->mapType, 11);
}

TEST_F(SurfaceLinksTest, ACopysProjectionFollowsTheFitAndTheSourceProjection) {
  struct Case {
    std::int16_t source, role, fit, expected;
  };
  // With role 0 the copy keeps the source's role 1. Projections 7 and 8 then become 3, 9 becomes
  // 4, and 6 becomes 1 even when fit 2 is asked for. A source of 1 takes the fit, 2 or 6. Given
  // role 2, 7 and 9 stay as they are, and the shader map projection ignores the fit.
  const Case cases[] = {
      {7, 0, 0, 3}, {8, 0, 0, 3},  {9, 0, 0, 4},          {9, 2, 0, 9},  {7, 2, 0, 7},
      {6, 0, 0, 1}, {6, 0, 2, 1},  {1, 0, 2, 2},          {1, 0, 6, 6},  {kProjectionShaderMap, 0, 6, kProjectionShaderMap},
  };
  for (const Case& c : cases) {
    Element* source = Add(kKindGroup);
    MapRecord* map = MapRecordCreate(source, 1, c.source, 5, 3, nullptr);
    // 20 is chosen to lie above 16, the bound for ordinary map types, so the copy has to fall back
    // to 0.
    map->multiplyLevel = 20;
    Element_SetTextureMaps(source, map);
    Element* target = Add(kKindMaterial);
    ApplyMapListToElement(target, map, Element_GetChannels(source), 0, c.role, c.fit);
    ASSERT_EQ(MapsOf(target).size(), 1u);
    EXPECT_EQ(MapsOf(target)[0]->projection, c.expected) << c.source << " " << c.role << " " << c.fit;
    EXPECT_EQ(MapsOf(target)[0]->multiplyLevel, 0) << "above 16 only for map types 21 to 23";
  }
  Element* source = Add(kKindGroup);
  MapRecord* map = MapRecordCreate(source, 1, 1, 5, 3, nullptr);
  map->multiplyLevel = 20;
  Element_SetTextureMaps(source, map);
  Element* target = Add(kKindMaterial);
  // The type that counts is the one given to the copy. The source map has type 5, but the copy
  // becomes 22, and so the level of 20 is kept.
  ApplyMapListToElement(target, map, Element_GetChannels(source), 22, 0, 0);
  EXPECT_EQ(MapsOf(target)[0]->multiplyLevel, 20);
}

// Maps of the environment types refresh the environment dialog's list; the
// layout window's maps row follows every added map.
TEST_F(SurfaceLinksTest, EnvironmentMapsRefreshTheEnvironmentDialog) {
  struct Refresh final : EnvironmentMapRefreshServices {
    void RefreshEnvironmentDialogMaps() override { ++count; }
    int count = 0;
  } refresh;
  struct Layout final : LayoutChannelServices {
    void Layout_UpdateElementChannel(Element* e, std::int32_t id) override { rows.push_back({e, id}); }
    std::int32_t Layout_TimeDisplayMode() override { return 0; }
    std::vector<std::pair<Element*, std::int32_t>> rows;
  } layout;
  // Both services are local to this test and must be taken out again at its end. The checks in
  // between are of the kind that carries on after a failure, so the removal is still reached.
  EnvironmentMapRefresh::Install(&refresh);
  LayoutChannels::Install(&layout);
  Element* source = Add(kKindGroup);
  AddMap(source, 1, 5);
  Element* target = Add(kKindMaterial);
  // The result is 0 when the environment dialog was refreshed and 1 when it was not. No source
  // channels are given here, and the map is still added.
  EXPECT_EQ(ApplyMapListToElement(target, Element_GetTextureMaps(source), nullptr, 11, 0, 0), 1)
      << "type 11 refreshes only for a world";
  EXPECT_EQ(refresh.count, 0);
  EXPECT_EQ(ApplyMapListToElement(target, Element_GetTextureMaps(source), nullptr, 19, 0, 0), 0);
  EXPECT_EQ(refresh.count, 1);
  // One row update per added map, so two after two copies. The call with no maps that follows must
  // not add a third.
  EXPECT_EQ(layout.rows, (std::vector<std::pair<Element*, std::int32_t>>{{target, 1000000}, {target, 1000000}}));
  EXPECT_EQ(ApplyMapListToElement(target, nullptr, nullptr, 19, 0, 0), 1) << "nothing added";
  EXPECT_EQ(layout.rows.size(), 2u);
  LayoutChannels::Install(nullptr);
  EnvironmentMapRefresh::Install(nullptr);
}

TEST_F(SurfaceLinksTest, APlacementCandidateByFlagsAndRegions) {
  struct Case {
    std::uint32_t flags;
    bool first, second;
    std::int32_t candidate;
  };
  const Case cases[] = {
      {1u << 1, true, true, 2},           {1u << 1 | 1u << 9, true, false, 2}, {0, true, true, 0},
      {0, true, false, 0},                {1u << 9, true, true, 1},            {1u << 9, true, false, 2},
      {0, false, true, 1},                {1u << 9, false, true, 1},           {0, false, false, 2},
  };
  // Candidate 0 is the first set, 1 the second and 2 the bounds. Bit 1 gives the bounds whatever
  // else is set. Bit 9 asks for the second set and falls back to the bounds, never to the first.
  // With neither bit the first set is tried, then the second, then the bounds.
  for (const Case& c : cases)
    EXPECT_EQ(MapPlacementCandidate(c.flags, c.first, c.second), c.candidate)
        << c.flags << " " << c.first << " " << c.second;
}

// A group whose mesh keeps two texture-coordinate sets: the file's (0.2 to
// 0.7, a whole tile once rounded out) and a second one (2 to 4).  A map is
// put on the set its flags choose, and a copy onto the group is placed at
// the centre of that set's region.
class CoordinateSetsTest : public SurfaceLinksTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because Add needs the kinds and services that it puts in place.
    SurfaceLinksTest::SetUp();
    group = Add(kKindGroup);
    RegionSetBox(&G(group)->source.extent, 10, 10, 10, 14, 14, 14);  // bounds centred on 12
    mesh.textureVertices[0].list = List(0.2f, 0.7f);
    mesh.textureVertices[1].list = List(2, 4);
    G(group)->mesh = &mesh;
  }
  void TearDown() override {
    // The mesh is a member of this fixture. It is detached before the base tear-down deletes the
    // group, so that the deletion cannot reach a mesh the group does not own.
    G(group)->mesh = nullptr;
    SurfaceLinksTest::TearDown();
  }
  // Two opposite corners are enough, since only the box around the vertices matters: it runs from
  // lo to hi on each axis.
  static std::unique_ptr<VertexList> List(float lo, float hi) {
    auto list = std::make_unique<CVertexListVec<Fxyz>>();
    list->Items().assign({{lo, lo, lo}, {hi, hi, hi}});
    return list;
  }
  // The box holds three minima followed by three maxima. The test regions are the same on each
  // axis, so the first axis, places 0 and 3, stands for all three.
  static double Low(const RegionBox& r) {
    double box[6];
    RegionGetBoxDoubles(r, box);
    return box[0];
  }
  static double High(const RegionBox& r) {
    double box[6];
    RegionGetBoxDoubles(r, box);
    return box[3];
  }

  Element* group = nullptr;
  GroupDisplayMesh mesh;
};

TEST_F(CoordinateSetsTest, AMapCoversTheCoordinateSetItsFlagsChoose) {
  struct Case {
    std::uint8_t byList, normalise;
    bool second;  // the mesh keeps set 1
    std::uint32_t flags;
    double low, high;
  };
  // Rounding out takes 0.2 down to 0 and 0.7 up to 1. With the option off the same set gives 0.2
  // to 0.7 unchanged.
  const Case cases[] = {
      {1, 1, true, 0, 0, 1},                // set 0 rounded out to its tile
      {1, 0, true, 0, 0.2, 0.7},            // set 0 as it is
      {1, 1, true, 1u << 9, 2, 4},          // the second set, never rounded
      {0, 1, true, 0, 2, 4},                // not mapping by the list: the second set
      {0, 1, false, 0, 10, 14},             // ... which the mesh lacks: the bounds
      {1, 1, true, 1u << 1, 10, 14},        // the owner's bounds
      {1, 1, true, 1u << 1 | 1u << 9, 10, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.byList) << int(c.normalise) << c.second << " " << c.flags);
    G(group)->coordinateList = c.byList;
    G(group)->coordinateNormalise = c.normalise;
    // The set is not put back for later rows. Those after this one carry bit 1 and take the bounds
    // whichever sets exist, so a new row that needs the second set must stand before it.
    if (!c.second) mesh.textureVertices.erase(1);
    RegionBox region;
    GroupMapRegion(group, c.flags, &region);
    EXPECT_FLOAT_EQ(Low(region), c.low);
    EXPECT_FLOAT_EQ(High(region), c.high);
  }
}

TEST_F(CoordinateSetsTest, ACopyOntoAGroupIsPlacedOnTheRegionItsFlagsChoose) {
  G(group)->coordinateList = 1;
  Element* source = Add(kKindMaterial);
  // Three maps alike except for their flags, one for each region. The group has no maps yet, so
  // the copies keep this order and can be matched to the centres by position.
  AddMap(source, 1, 5, 0);
  AddMap(source, 1, 5, 1u << 9);
  AddMap(source, 1, 5, 1u << 1);
  ApplyMapListToElement(group, Element_GetTextureMaps(source), Element_GetChannels(source), 0, 0, 0);
  const std::vector<MapRecord*> maps = MapsOf(group);
  ASSERT_EQ(maps.size(), 3u);
  // Each centre is the middle of its region: (0 + 1) / 2, (2 + 4) / 2 and (10 + 14) / 2. The first
  // would be 0.45 if the set were taken as it is, without rounding out to the tile.
  const double centres[3] = {0.5, 3, 12};  // set 0's tile, set 1, the bounds
  for (std::size_t i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(maps[i]->origin[k], centres[i]) << "map " << i << " axis " << k;

  // Without the list option the first set is no candidate: the second one
  // takes its maps.
  G(group)->coordinateList = 0;
  // A second group gives an empty map list to copy into. Its first map has no flags and lands at
  // 3, the centre of the second set.
  Element* other = Add(kKindGroup);
  RegionSetBox(&G(other)->source.extent, 10, 10, 10, 14, 14, 14);
  G(other)->mesh = &mesh;
  ApplyMapListToElement(other, Element_GetTextureMaps(source), Element_GetChannels(source), 0, 0, 0);
  EXPECT_DOUBLE_EQ(MapsOf(other)[0]->origin[0], 3);
  // TearDown detaches the mesh from the first group only, so this one has to let go of it here
  // before it is deleted.
  G(other)->mesh = nullptr;
}

}  // namespace
