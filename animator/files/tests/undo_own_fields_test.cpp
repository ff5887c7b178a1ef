// Fields of kind 1 records that travel in a form of their own.
#include <cstring>
#include <string>
#include <fstream>
#include <iterator>

#include "animator/files/rigid_body_records.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/rigid_body_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_part_records.h"

namespace {

using element_records_test::ByteEngine;
using element_records_test::ElementRecordTest;

// Records single fields into an undo step, changes or clears them and performs the step. Some
// tests also look at the stored bytes. The recording calls come in two sorts:
// Undo_RecordObjectField takes the field's present value from the object, while Undo_RecordObject
// is handed the old value by the caller.
class UndoOwnFieldsTest : public ElementRecordTest {
 protected:
  // Returns the newest record's body from the undo file of the current ring slot. The step must
  // have been ended first.
  std::vector<std::uint8_t> NewestBody() {
    std::ifstream in(Undo_SlotLocation(Undo_RingIndex()).PathString(), std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::uint32_t length, start;
    std::memcpy(&length, bytes.data(), 4);
    // The leading word gives the length of what follows it, and the last 8 of those bytes are a
    // trailer whose first word is the record's start, counted from the beginning of the file. With
    // a length of 100 the trailer sits at 96, which is also where the body ends.
    std::memcpy(&start, bytes.data() + 4 + length - 8, 4);
    // The first 2 bytes at the start offset are left out, so the offsets used in the tests count
    // from the object reference.
    return {bytes.begin() + start + 2, bytes.begin() + 4 + length - 8};
  }
};

TEST_F(UndoOwnFieldsTest, ALightsGeometryFollowsACountOfOne) {
  auto* light = Make<LightElement>(kKindLight);
  auto* group = Make<GroupElement>(kKindGroup);
  light->geometryKind = 2;
  light->geometryScale[2] = 1.5;
  light->geometryElement = group;
  light->geometryFile = Atlas::FS_Locator("abc");
  Undo_BeginStep();
  Undo::Get()->Undo_RecordObjectField(light, 57);
  Undo_EndStep();
  auto body = NewestBody();
  // Reference, field, count 1, then mode, three values, two flags, the
  // element's id and the counted text.
  ASSERT_EQ(body.size(), 6u + 4 + 4 + 4 + 24 + 2 + 4 + 4);
  std::int32_t count, id;
  // The reference takes 6 bytes and the field number 4, which puts the count at 10 and the content
  // at 14.
  std::memcpy(&count, body.data() + 10, 4);
  // Within the content the id comes after the mode (4), three doubles (24) and two flag bytes (2),
  // hence the 30.
  std::memcpy(&id, body.data() + 14 + 30, 4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(id, group->id);

  // An empty link clears the geometry, so the values checked below can only come from the undo.
  LightRestoreGeometryRecord(*light, LightLink{});
  EXPECT_EQ(light->geometryElement, nullptr);
  Undo_PerformStep();
  EXPECT_EQ(light->geometryKind, 2);
  EXPECT_EQ(light->geometryScale[2], 1.5);
  EXPECT_EQ(light->geometryElement, group);
  EXPECT_EQ(light->geometryFile.Leaf(), "abc");
}

TEST_F(UndoOwnFieldsTest, HandlesConstraintsMapsAndForcesGetTheirFieldsBack) {
  auto* leaf = Make<EffectorElement>(kKindEffector);
  auto* handle = Make<IKHandleElement>(kKindIKHandle);
  handle->leaf = leaf;
  auto* owner = Make<GroupElement>(kKindGroup);
  ByteEngine engine;
  engine.bytes = {4, 5, 6};
  // The engine is filed under the same pair of codes, 2 and 3, that the node carries below. The
  // two must match for the engine to be found from the node.
  inventory_.engines[{2, 3}] = &engine;
  auto* node = ConstraintNodeNew();
  node->typeCode = 2;
  node->secondCode = 3;
  node->channelId = 8;
  node->engine = &engine;
  Element_SetLinkedObject(owner, node);
  MapRecord* map = NewMap(owner, 3, 1);
  AppendMap(owner, map);
  // The map itself never holds 2.5. The undo must bring back the value the caller passed, not the
  // one in the map at the time.
  WordRecord old;
  old.value = 2.5;
  auto* force = Force_Record(Make<Element>(kKindForce));
  force->referenceMass = 3;

  Undo_BeginStep();
  Undo::Get()->Undo_RecordObjectField(handle, 22);
  Undo::Get()->Undo_RecordObjectField(node, 10);
  Undo::Get()->Undo_RecordObjectField(node, 20);
  Undo::Get()->Undo_RecordObject(map, 340, 24, &old);
  // Set before field 190 is recorded, because that call takes the map's present file. The later
  // change to other.tif is what the undo reverses.
  map->alphaFile = Atlas::FS_Locator("/tmp/maps/b.tif");
  Undo::Get()->Undo_RecordObjectField(map, 190);
  Undo::Get()->Undo_RecordObjectField(force, 20);
  Undo_EndStep();
  // Every recorded field is overwritten after the step is closed, so none of the checks can pass
  // on a value that was simply left in place.
  handle->leaf = nullptr;
  node->channelId = 0;
  engine.bytes = {9};
  map->sequence.rate = 7;
  map->alphaFile = Atlas::FS_Locator("/tmp/maps/other.tif");
  force->referenceMass = 0;

  Undo_PerformStep();
  EXPECT_EQ(handle->leaf, leaf);
  EXPECT_EQ(node->channelId, 8);
  EXPECT_EQ(engine.bytes, (std::vector<std::uint8_t>{4, 5, 6}));
  EXPECT_EQ(map->sequence.rate, 2.5);
  EXPECT_EQ(map->alphaFile.Locator().PathString(), "/tmp/maps/b.tif");
  EXPECT_EQ(force->referenceMass, 3);
}

TEST_F(UndoOwnFieldsTest, SelectionSetListsComeBack) {
  SelectionSet* set = SelectionSet_Create(nullptr);
  SelectionSet_PushFront(set);
  auto* stage = Make<StageElement>(kKindLightingStage);
  stage->sets.mode = 3;
  stage->sets.entries = {{set, 4}};
  // The element services are mocked here, so the list's count has to be given by hand to match the
  // one entry above.
  ON_CALL(elements_, SetList_Count(stage)).WillByDefault(::testing::Return(1));
  Undo_BeginStep();
  Undo_RecordSetList(stage, 30);
  Undo_EndStep();
  std::int32_t count;
  std::memcpy(&count, NewestBody().data() + 10, 4);
  // The word at offset 10 is 16 for a list of one entry; unlike a light's geometry, it is not a
  // plain count of one.
  EXPECT_EQ(count, 16);
  stage->sets = {};
  Undo_PerformStep();
  EXPECT_EQ(stage->sets.mode, 3);
  ASSERT_EQ(stage->sets.entries.size(), 1u);
  EXPECT_EQ(stage->sets.entries[0].set, set);
  SelectionSet_FreeAll();
}

// None of the elements is given these values beforehand. They are passed in as old values, so
// finding them after the undo shows that each field number reached its member.
TEST_F(UndoOwnFieldsTest, RawFieldsOfTheElementRecordComeBack) {
  auto* effector = Make<EffectorElement>(kKindEffector);
  auto* group = Make<GroupElement>(kKindGroup);
  const double size[3] = {1, 2, 3};
  const double length = 4.5;
  const std::int32_t order = 3;
  JointConstraint joint;
  joint.stif[2] = 7;
  Undo_BeginStep();
  Undo::Get()->Undo_RecordObject(effector, 20, 24, size);
  Undo::Get()->Undo_RecordObject(effector, 32, 8, &length);
  Undo::Get()->Undo_RecordObject(effector, 23, 4, &order);
  // The same member has another number on another kind: rotationOrder is 23 on the effector and 22
  // on the group.
  Undo::Get()->Undo_RecordObject(group, 22, 4, &order);
  Undo::Get()->Undo_RecordObject(group, 7, sizeof joint, &joint);
  Undo::Get()->Undo_RecordObject(group, 23, 2, &order);  // a width the field does not have
  Undo_EndStep();
  Undo_PerformStep();
  EXPECT_EQ(effector->kindData.boxSize[2], 3);
  EXPECT_EQ(effector->kindData.storedLength, 4.5);
  EXPECT_EQ(effector->rotationOrder, 3);
  EXPECT_EQ(group->rotationOrder, 3);
  EXPECT_EQ(group->joint.stif[2], 7);
}

TEST_F(UndoOwnFieldsTest, AFieldOfAMapEntrysMapGoesThroughTheEntry) {
  auto* group = Make<GroupElement>(kKindGroup);
  auto* first = NewGroupMapEntry(group);
  auto* second = NewGroupMapEntry(group);
  // The map is put on the second entry, so a lookup that stopped at the head of the list would
  // miss it.
  Atlas::ObjectNodeInsertAfter(first, second);
  group->strengthMaps = first;
  second->entryKind = 2;
  second->map = NewMap(group, 3, 1);
  WordRecord old;
  // Passed as the old contents of the map's sequence; the map itself does not hold this 6 before
  // the undo.
  old.words[1] = 6;
  Undo_BeginStep();
  Undo::Get()->Undo_RecordObject(second->map, 340, 24, &old);
  Undo_EndStep();
  auto body = NewestBody();
  std::int32_t words[4];
  // Copied out with memcpy because the words are not aligned in the body: one at offset 2, then
  // three in a row from 12. The last is 340, the field number given to the recording call.
  std::memcpy(words, body.data() + 2, 4);
  std::memcpy(words + 1, body.data() + 12, 12);
  EXPECT_EQ(std::vector<std::int32_t>(words, words + 4), (std::vector<std::int32_t>{2, 40, 4, 340}));
  EXPECT_EQ(body[0], 24);
  Undo_PerformStep();
  EXPECT_EQ(second->map->sequence.words[1], 6);
  // The undo must also mark the entry that holds the map, not just restore the map's field.
  EXPECT_TRUE(second->changed);
}

// The main cue and the cue list come back whole: every field of each cue,
// and as many cues as there were.
TEST_F(UndoOwnFieldsTest, ASoundsMainCueAndCueListComeBack) {
  auto* sound = Make<SoundElement>(kKindSound);
  auto cue = [](std::int32_t value, double start, double length, const char* name) {
    SoundMarker m;
    m.value = value;
    m.times[0] = start;
    m.times[1] = length;
    m.name = name;
    return m;
  };
  // Compares names by their text and the numbers exactly, which is sound because the times used
  // are exact in binary.
  auto same = [](const SoundMarker& a, const SoundMarker& b) {
    return a.value == b.value && a.times[0] == b.times[0] && a.times[1] == b.times[1] &&
           std::string(a.name.CString()) == b.name.CString();
  };
  // The last cue has no length and no name, so an empty cue must survive as a cue and not be
  // dropped from the list.
  const SoundMarker whole = cue(5, 0, 2.5, "Whole"), first = cue(6, 0.5, 0.25, "Knock"), second = cue(7, 1, 0, "");
  sound->marker = whole;
  sound->cues = {first, second};
  Undo_BeginStep();
  Undo_RecordSoundMainCue(sound);
  // Recorded last, so the newest body examined below is the cue list and not the main cue.
  Undo_RecordSoundCues(sound);
  Undo_EndStep();
  std::int32_t count;
  std::memcpy(&count, NewestBody().data() + 10, 4);
  // Two cues of 276 bytes each (20 of numbers and a 256-byte name) and 4 bytes more, 556 in all.
  EXPECT_EQ(count, 276 * 2 + 4);
  sound->marker = cue(0, 9, 9, "changed");
  // One cue in place of two, so the undo has to restore the length of the list as well as its
  // contents.
  sound->cues = {cue(99, 3, 3, "other")};
  Undo_PerformStep();
  EXPECT_TRUE(same(sound->marker, whole));
  ASSERT_EQ(sound->cues.size(), 2u);
  EXPECT_TRUE(same(sound->cues[0], first));
  EXPECT_TRUE(same(sound->cues[1], second));
}

// The numbers move in tens from slot to slot: 2150 reaches values[1] and 2190 values[5], while
// 2200 and 2210 reach factors[0] and factors[1]. Materials keep these in surface and groups in
// material, so the element's kind decides where a number lands.
TEST_F(UndoOwnFieldsTest, MaterialSettingsOfMaterialsGroupsAndWorldsComeBack) {
  auto* material = Make<MaterialElement>(kKindMaterial);
  auto* group = Make<GroupElement>(kKindGroup);
  auto* world = Make<WorldElement>(kKindWorld);
  const std::int32_t six = 6;
  const double half = 0.5;
  const std::int16_t mode = 3;
  Undo_BeginStep();
  Undo::Get()->Undo_RecordObject(material, 2190, 4, &six);
  Undo::Get()->Undo_RecordObject(material, 2210, 8, &half);
  Undo::Get()->Undo_RecordObject(group, 2150, 4, &six);
  Undo::Get()->Undo_RecordObject(group, 2200, 8, &half);
  Undo::Get()->Undo_RecordObject(world, 22, 2, &mode);
  Undo_EndStep();
  Undo_PerformStep();
  EXPECT_EQ(material->surface.values[5], 6);
  EXPECT_EQ(material->surface.factors[1], 0.5);
  EXPECT_EQ(group->material.values[1], 6);
  EXPECT_EQ(group->material.factors[0], 0.5);
  EXPECT_EQ(world->fogType, 3);
}

// Rigid-body properties as one number.
class Bodies : public RigidBodyServices, public RigidBodyRecordServices {
 public:
  // The properties type stays opaque to the code under test, so a pointer to it can really point
  // at a double. Every pointer given to this class must come from its own RigidBodyProperties_New.
  static double& Of(RigidBodyProperties* p) { return *reinterpret_cast<double*>(p); }
  RigidBodyProperties* RigidBodyProperties_New() override { return reinterpret_cast<RigidBodyProperties*>(new double(0)); }
  void RigidBodyProperties_Copy(const RigidBodyProperties* a, RigidBodyProperties* b) override {
    Of(b) = *reinterpret_cast<const double*>(a);
  }
  // Freed through the type it was allocated as; deleting through the opaque pointer would be
  // wrong.
  void RigidBodyProperties_Free(RigidBodyProperties* p) override { delete &Of(p); }
  std::int32_t RigidBodyPropertiesSize(const RigidBodyProperties&) override { return 8; }
  // These three do nothing, as the undo path uses the separate pair of undo calls below.
  void RigidBodyPropertiesWrite(Atlas::Strm_Stream&, const RigidBodyProperties&) override {}
  void RigidBodyPropertiesRead(Atlas::Strm_Stream&, RigidBodyProperties*) override {}
  void RigidBodyPropertiesDecodeWithoutSets(RigidBodyProperties*) override {}
  void RigidBodyPropertiesWriteUndo(Atlas::Strm_Stream& s, const RigidBodyProperties& p) override {
    s.Write(reinterpret_cast<const double*>(&p), 8);
  }
  void RigidBodyPropertiesReadUndo(Atlas::Strm_Stream& s, RigidBodyProperties* p) override {
    // Native byte order, to match the raw 8 bytes that the undo write puts out.
    Of(p) = Atlas::Strm_ReadDoubleNative(s);
    // Lets the test see that the undo went through this reader, and how often.
    ++rebound;
  }
  int rebound = 0;
};

TEST_F(UndoOwnFieldsTest, RigidBodyPropertiesComeBackFromTheCallersOldRecord) {
  Bodies bodies;
  RigidBodies::Install(&bodies);
  RigidBodyRecords::Install(&bodies);
  auto* group = Make<GroupElement>(kKindGroup);
  group->rigidBody = bodies.RigidBodyProperties_New();
  // The group holds 9 and the caller's old record 4. Getting 4 back shows that the record passed
  // in was stored and not the group's own.
  Bodies::Of(group->rigidBody) = 9;
  RigidBodyProperties* old = bodies.RigidBodyProperties_New();
  Bodies::Of(old) = 4;
  Undo_BeginStep();
  Undo::Get()->Undo_RecordObject(group, 29, 1, old);
  Undo_EndStep();
  Undo_PerformStep();
  EXPECT_EQ(Bodies::Of(group->rigidBody), 4);
  EXPECT_EQ(bodies.rebound, 1);
  bodies.RigidBodyProperties_Free(old);
  bodies.RigidBodyProperties_Free(group->rigidBody);
  // The group outlives this test body, so it must not keep a pointer to the freed properties. The
  // services are uninstalled as well, because bodies is a local object.
  group->rigidBody = nullptr;
  RigidBodies::Install(nullptr);
  RigidBodyRecords::Install(nullptr);
}

}  // namespace

namespace {

// The scene's view of links that removal takes away: lights linked to
// elements, and constraint targets.
class LinkOwners : public element_records_test::MeshOwners {
 public:
  // Indexing the map gives null for a light that was never linked, and adds an entry for it.
  Element* Light_LinkedElement(Element* light) override { return linked[light]; }
  void Light_SetLinkedElement(Element* light, Element* element) override { linked[light] = element; }
  Element* Light_ElementReference(Element* light, int32_t n) override { return refs[{light, n}]; }
  void Light_SetElementReference(Element* light, int32_t n, Element* e) override { refs[{light, n}] = e; }
  bool Constraint_HasTarget(Atlas::ObjectNode* node, Element* target) override {
    for (auto& t : static_cast<ConstraintNode*>(node)->targets)
      if (t.element == target) return true;
    return false;
  }
  // Drops every entry with that target and closes the gap, so the undo must put the target back in
  // its place as well as in the list.
  void Constraint_RemoveTarget(Atlas::ObjectNode* node, Element*, Element* target, bool) override {
    std::erase_if(static_cast<ConstraintNode*>(node)->targets, [&](auto& t) { return t.element == target; });
  }
  int32_t Constraint_TargetCount(Atlas::ObjectNode* node) override {
    return std::int32_t(static_cast<ConstraintNode*>(node)->targets.size());
  }
  std::map<Element*, Element*> linked;
  std::map<std::pair<Element*, int32_t>, Element*> refs;
};

TEST_F(UndoOwnFieldsTest, LinksThatRemovingAnElementTakesAwayComeBack) {
  LinkOwners owners;
  SceneOwners::Install(&owners);
  auto* group = Make<GroupElement>(kKindGroup);
  auto* light = Make<LightElement>(kKindLight);
  auto* master = Make<LightElement>(kKindLight);
  auto* smoke = Make<SmokeElement>(kKindSmoke);
  auto* material = Make<MaterialElement>(kKindMaterial);
  auto* holder = Make<EffectorElement>(kKindEffector);
  owners.linked[light] = master;
  owners.refs[{light, 2}] = smoke;
  Group_SetLinkedMaterial(group, material);
  auto* node = ConstraintNodeNew();
  node->targets = {{group, 1}, {light, 2}};
  Element_SetLinkedObject(holder, node);

  // Each removal and its undo: the element is back under its id and what
  // referred to it refers to it again.
  auto removeAndUndo = [](Element* e) {
    // The id is taken before the removal, since the element may be gone afterwards. The undo can
    // bring it back at another address, so the lookup goes by id and callers must use the pointer
    // returned.
    const std::int32_t id = e->id;
    Undo_BeginStep();
    Element_RemoveFromScene(e, true);
    Undo_EndStep();
    Undo_PerformStep();
    return Element_FindById(id);
  };
  Element* backMaster = removeAndUndo(master);
  EXPECT_EQ(owners.linked[light], backMaster);
  Element* backSmoke = removeAndUndo(smoke);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ((owners.refs[{light, 2}]), backSmoke);
  Element* backMaterial = removeAndUndo(material);
  EXPECT_EQ(Group_GetLinkedMaterial(group), backMaterial);
  Element* backGroup = removeAndUndo(group);
  ASSERT_EQ(node->targets.size(), 2u);
  // The group was the first of two targets and must be first again, ahead of the light.
  EXPECT_EQ(node->targets[0].element, backGroup);
  // Without this, a link and an element that both came back null would have compared equal above.
  for (Element* e : {backMaster, backSmoke, backMaterial, backGroup}) EXPECT_NE(e, nullptr);
  // The local owners end with this test, so the fixture's own are installed again before it is
  // torn down.
  SceneOwners::Install(&owners_);
}

}  // namespace
