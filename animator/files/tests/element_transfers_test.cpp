/*
 * Checks that elements survive the way into bytes and back, both directly through a memory stream
 * and through a deletion that is undone. MakeEveryKind fills one element per kind with
 * recognisable values, RecordOf turns an element into bytes, and DeleteAndUndo compares the bytes
 * from before the deletion with those of the restored element. Byte equality cannot reveal a field
 * that writing and reading both skip, so restored values are also checked one by one. Further
 * tests read shortened, overlong and damaged records and expect an exception with nothing left
 * behind. In the transfer calls here, mode 1 writes and mode 0 reads.
 */
#include "animator/elements/records/camera_record.h"
#include "animator/files/element_transfers.h"

#include "animator/channels/curves/curve_block.h"
#include "animator/files/attached_object_transfers.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/element_removal.h"
#include "base/files/fs_exceptions.h"

#include <algorithm>
#include <cstring>

namespace {

using element_records_test::BytesOf;
using element_records_test::ByteEngine;
using element_records_test::ElementRecordTest;

// The yardstick of these tests: two elements count as equal when their written records are equal
// byte for byte.
std::vector<std::uint8_t> RecordOf(Element* e) {
  return BytesOf([&](Atlas::Strm_Stream& s) { TransferElementRecord(s, e, 1); });
}

class ElementTransfersTest : public ElementRecordTest {
 protected:
  // Settings in every part of the common head, so that a field read back
  // wrong changes the record's bytes.
  void FillHead(Element* e, int seed) {
    Element_SetName(e, FWStr<31>(("element " + std::to_string(seed)).c_str()));
    e->label = seed;
    // Elements of the smaller storage classes get a name and a label only; the settings below are
    // for full elements.
    if (!Element_IsFull(e)) return;
    // The seeds used here run from 1 to 12 and fit in the low four bits, so they never disturb bit
    // 0x40: seed 3 gives 0x43.
    e->optionWord = 0x40u | std::uint32_t(seed);
    e->linkMode = 3;
    e->link.restMatrix.m[0][1] = seed + 0.25;
    e->link.poff[2] = seed * 1.5;
    e->joint.jointType = 4;
    e->joint.stif[1] = seed;
    e->transform.m[kWorldMatrixIndex].m[3][0] = seed * 10.0;
    e->transform.ownScale[0] = 2;
    e->rotationOrder = 3;
    e->displayOptions = 2;
    e->linkValue3 = seed + 1;
    e->linkValue4 = seed + 2;
    auto* constraint = ConstraintNodeNew();
    constraint->typeCode = 7;
    // The two codes are the key under which the inventory finds the engine again on reading. SetUp
    // registers seconds 0 to 39 for type 7, so a seed above 39 would find none.
    constraint->secondCode = seed;
    constraint->engine = &engine_;
    constraint->targets.push_back({parent_, 9});
    constraint->value = 11;
    // The element owns the constraint from here on, while the engine stays a member of the
    // fixture.
    Element_SetLinkedObject(e, constraint);
    // The remainder keeps the channel ids between 2000 and 2040: seed 7 gives channel 2020 with
    // the value 21.
    scene_test::SceneTest::WithValue(AddChannel(e, 2000 + 10 * (seed % 5)), seed * 3.0);
  }

  // One element of every kind with something in each of its parts, placed
  // under the fixture's parent and model file.
  struct EveryKind {
    CameraElement* camera;
    LightElement* light;
    GroupElement* group;
    EffectorElement* effector;
    SoundElement* sound;
    SmokeElement* smoke;
    WorldElement* world;
    MaterialElement* material;
    IKHandleElement* handle;
    StageElement* stage;
    ForceElement* force;
    ModelFileElement* otherFile;
    GroupDisplayMesh* mesh;
    EffectorElement* leaf;
    // Leaves out the mesh, which is no element, and the leaf, which must stay in the scene while
    // the handle is deleted and restored.
    std::vector<Element*> All() const {
      return {camera, light, group, effector, sound, smoke, world, material, handle, stage, force, otherFile};
    }
  };
  // Apart from the handle's leaf, references to other elements lead to parent_, which the tests do
  // not delete, so they can be resolved when a record is read. The fractions are exact in binary,
  // which lets the tests compare them with EXPECT_EQ.
  EveryKind MakeEveryKind() {
    int seed = 1;
    auto* camera = Make<CameraElement>(kKindCamera);
    FillHead(camera, seed++);
    AppendMap(camera, NewMap(camera, 7, 70));
    AppendMap(camera, NewMap(camera, kProjectionShaderMap, 71));
    // Points into the camera's own map list, at the map marked 71. The list is rebuilt on undo, so
    // the old address is useless then and the pointer has to lead to the second map of the new
    // list.
    camera->pictureSource = camera->textureMaps->next;
    camera->mapTargetMode = 2;
    camera->mapTarget = parent_;
    camera->jitterAmount = 0.125;
    camera->filmFormat.filmHeight = 3.5;
    camera->pictureWord2 = -4;
    camera->matchMove = std::make_unique<MatchMoveRecord>();
    camera->matchMove->pixelAspect = 2.0f;
    // Two targets cover both forms, one with tracked points and one attached to an element. Only
    // the last of three points is set, so a wrong count or stride would misplace the 6.5.
    camera->matchMove->targets.resize(2);
    camera->matchMove->targets[0].points.resize(3);
    camera->matchMove->targets[0].points[2].values[1] = 6.5f;
    camera->matchMove->targets[1].kind = TrackingTarget::kAttached;
    camera->matchMove->targets[1].attached = parent_;

    auto* light = Make<LightElement>(kKindLight);
    FillHead(light, seed++);
    light->shadow.type = 1;
    light->shadow.values[1][0] = 17;
    light->flags[kLightRangeMode] = 1;
    light->glowSmoke = parent_;
    light->luxValue = 2.5;
    light->geometryFile = Atlas::FS_Locator("/tmp/lights/a.ies");
    light->photonMapSettings.file = Atlas::FS_Locator("/tmp/lights/a.phm");
    light->photonMapSettings.flags = 1234;

    auto* mesh = new GroupDisplayMesh;
    // The list owns the mesh and the group is only a user of it. A group's record refers to a mesh
    // without containing it, so the mesh must still be there when the record is read.
    MeshListAdd(nullptr, mesh);
    auto* group = Make<GroupElement>(kKindGroup);
    FillHead(group, seed++);
    Group_SetModel(group, mesh);
    const double k0 = 1, k1 = 5;
    // FillHead gave the group channel 2030 from seed 3, so this is a second channel. Its two keys
    // show whether a whole curve returns and not just a current value.
    Channel* keyed = AddChannel(group, 2110);
    Channel_InsertKey(keyed, 0, ValueTypeDouble, &k0);
    Channel_InsertKey(keyed, 2, ValueTypeDouble, &k1);
    auto* skin = new SkinData;
    skin->bind.m[2][3] = 6;
    skin->maxInfluences = 8;
    Element_SetSkin(group, skin);
    auto* deformation = MorphSet_New();
    deformation->name = FWStr<255>("bend");
    auto* morph = MorphRecord_New();
    morph->weight = 0.75;
    auto* target = MorphTarget_New();
    // The target is parent_ and not the group itself, so it is still in the scene while the group
    // is deleted.
    target->group = parent_;
    target->groupId = parent_->id;
    morph->targets = target;
    deformation->records = morph;
    Element_SetDeformations(group, deformation);
    auto* entry = NewGroupMapEntry(group);
    entry->entryKind = 2;
    // This map belongs to the entry and is freed with it; it is not in the group's texture map
    // list.
    entry->map = NewMap(group, 2, 90);
    entry->colour = 0x11223344;
    entry->data = {9, 8, 7};
    static_cast<GroupElement*>(group)->strengthMaps = entry;
    group->source.extent.corners[7][2] = 4.5f;
    group->material.scale = 3;
    group->tessellationU = 33;
    group->instanceSource = parent_;
    group->sequence.start = 4;
    group->sequence.rate = 0.25;
    group->sequence.endMode = 1;

    auto* effector = Make<EffectorElement>(kKindEffector);
    FillHead(effector, seed++);
    effector->kindData.boxSize[1] = 2;
    effector->boneSelectedColor = Atlas::ColorARGB{1, 2, 3, 4};
    effector->influences.push_back({parent_, 5});
    SkinBinding binding;
    binding.bound = parent_;
    binding.matrices[1].m[0][0] = 9;
    binding.weights.push_back({1, 2, 0.5});
    // The binding is copied here, so it has to be complete before this line.
    effector->skinBindings.push_back(binding);

    auto* sound = Make<SoundElement>(kKindSound);
    FillHead(sound, seed++);
    sound->volm = 80;
    sound->file = Atlas::FS_Locator("/tmp/sounds/a.wav");
    sound->cues.resize(2);
    // Only the second cue is named, which makes a swapped order or a reader that stops after one
    // cue visible.
    sound->cues[1].name = FWStr<255>("cue");

    auto* smoke = Make<SmokeElement>(kKindSmoke);
    FillHead(smoke, seed++);
    smoke->sizes[2] = 7;
    smoke->secondVector[2] = 1.25;
    smoke->point[0] = -2;

    auto* world = Make<WorldElement>(kKindWorld);
    FillHead(world, seed++);
    world->fogType = 3;
    AppendMap(world, NewMap(world, 3, 40));

    auto* material = Make<MaterialElement>(kKindMaterial);
    FillHead(material, seed++);
    material->surface.values[5] = 6;
    material->surface.factors[1] = 0.5;
    AppendMap(material, NewMap(material, 1, 55));
    // Two maps with different marks, so that their order can be checked after the undo.
    AppendMap(material, NewMap(material, 3, 56));

    auto* handle = Make<IKHandleElement>(kKindIKHandle);
    FillHead(handle, seed++);
    // Its leaf is not deleted here: the handle refers to it by pointer.
    auto* leaf = Make<EffectorElement>(kKindEffector);
    handle->leaf = leaf;
    handle->root = parent_;

    auto* stage = Make<StageElement>(kKindLightingStage);
    FillHead(stage, seed++);
    // Mode 2 selects the short entries for the record; in mode 1 the three entries below would not
    // be written.
    stage->mode = 2;
    stage->shortEntries.resize(3);
    stage->shortEntries[2].direction[1] = 0.5;
    stage->mapp.blur = 1.5;
    stage->mapp.rects[0].right = 20;

    auto* force = Make<ForceElement>(kKindForce);
    FillHead(force, seed++);
    force->referenceMass = 9.75f;
    force->serial = 975;
    force->forceType = kForceAttractor;

    auto* otherFile = Make<ModelFileElement>(kKindModelFile);
    FillHead(otherFile, seed++);
    otherFile->file = Atlas::FS_Locator("/tmp/models/a.obj");
    otherFile->region.corners[0][0] = -1;

    for (Element* e : std::initializer_list<Element*>{camera, light, group, effector, sound, smoke, world, material,
                                                        handle, stage, force, otherFile})
      Place(e);
    // Aggregate initialisation goes by position, so this order must match the members of
    // EveryKind. The compiler would not notice a swap of effector and leaf, which have the same
    // type.
    return {camera, light, group, effector, sound, smoke, world, material, handle, stage, force, otherFile, mesh, leaf};
  }

  void SetUp() override {
    ElementRecordTest::SetUp();
    engine_.bytes = {1, 2, 3, 4, 5};
    inventory_.engines[{7, 0}] = &engine_;
    // One engine answers for all these pairs, so each constraint from FillHead finds it again
    // whatever its seed.
    for (int i = 0; i < 40; ++i) inventory_.engines[{7, i}] = &engine_;
    parent_ = Make<GroupElement>(kKindGroup);
    modelFile_ = Make<ModelFileElement>(kKindModelFile);
    Make<CameraElement>(kKindCamera);  // the scene keeps one camera
  }

  // Deletes the element with undo, undoes, and checks that it is back in
  // its place with its id, parent, first link value and record.
  void DeleteAndUndo(Element* e) {
    // Everything to compare is noted now, because the deletion frees the element and afterwards
    // only its id leads to the restored one.
    const std::vector<std::uint8_t> before = RecordOf(e);
    const std::int32_t id = e->id;
    // Neighbours are compared by id, with 0 standing for no predecessor, so the first element of
    // the list can be checked too.
    const std::int32_t previousId = e->previous ? e->previous->id : 0;
    const std::int32_t kind = Atlas::ObjectNodeKind(e);
    Element* parent = Element_GetParent(e);
    Element* link = Element_IsFull(e) ? e->modelFile : nullptr;
    const std::int32_t indexInKind = Element_IndexInKind(e);

    Undo_BeginStep();
    if (kind == kKindWorld) {
      // The scene's removal keeps the world; its deletion is recorded the same way.
      Undo::Get()->Undo_RecordDeletion(e);
      // The deletion is recorded first, while the element is whole and still in its place; then it
      // is unlinked, and only then freed.
      ElementList_Remove(e);
      Element_Delete(e);
    } else {
      Element_RemoveFromScene(e, true);
    }
    Undo_EndStep();
    // Without this check an element that was never deleted would be found below and pass as
    // restored.
    ASSERT_EQ(Element_FindById(id), nullptr) << "kind " << kind;
    Undo_PerformStep();

    Element* back = Element_FindById(id);
    ASSERT_NE(back, nullptr) << "kind " << kind;
    EXPECT_EQ(Atlas::ObjectNodeKind(back), kind);
    EXPECT_EQ(back->previous ? back->previous->id : 0, previousId) << "kind " << kind;
    EXPECT_EQ(Element_IndexInKind(back), indexInKind);
    EXPECT_EQ(Element_GetParent(back), parent) << "kind " << kind;
    if (Element_IsFull(back)) {
      EXPECT_EQ(back->modelFile, link) << "kind " << kind;
    }
    // Covers whatever the record holds in one comparison, but says nothing about fields that are
    // not written.
    EXPECT_EQ(RecordOf(back), before) << "kind " << kind;
  }

  // Elements that are not full stay unplaced. A camera gets the parent but keeps the model file
  // link it was created with, so DeleteAndUndo meets elements with and without the fixture's link.
  void Place(Element* e) {
    if (!Element_IsFull(e)) return;
    Atlas::ObjectNodeSetParent(e, parent_);
    if (Atlas::ObjectNodeKind(e) != kKindCamera) e->modelFile = modelFile_;
  }

  // Constraints point at this engine until the base TearDown frees them, so it is a member and not
  // a local of a test.
  ByteEngine engine_;
  Element* parent_ = nullptr;
  Element* modelFile_ = nullptr;
};

TEST_F(ElementTransfersTest, EveryKindComesBackWholeAfterItsDeletionIsUndone) {
  auto [camera, light, group, effector, sound, smoke, world, material, handle, stage, force, otherFile, mesh, leaf] =
      MakeEveryKind();

  // The loop below frees the elements behind these pointers, so the ids are taken first. Only leaf
  // and mesh may still be used directly afterwards.
  const std::int32_t handleId = handle->id, forceId = force->id, groupId = group->id, cameraId = camera->id,
                     lightId = light->id, effectorId = effector->id, soundId = sound->id, stageId = stage->id,
                     materialId = material->id;
  // Each element is back before the next one is deleted, so neighbours and references are found
  // again in each round.
  for (Element* e : std::initializer_list<Element*>{camera, light, group, effector, sound, smoke, world, material,
                                                      handle, stage, force, otherFile})
    DeleteAndUndo(e);

  // What is rebuilt on reading: the handle's attachments, the force's own
  // settings, the mesh counted once more.
  Element* backHandle = Element_FindById(handleId);
  // The handle is hung on its leaf as attachment 2 and on its root as attachment 1. Both must lead
  // to the new object, not to the freed one.
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(leaf, 2), backHandle);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(parent_, 1), backHandle);
  auto* backForce = Force_Record(Element_FindById(forceId));
  ASSERT_NE(backForce, nullptr);
  EXPECT_EQ(backForce->referenceMass, 9.75f);
  EXPECT_EQ(backForce->serial, 975);
  EXPECT_EQ(backForce->forceType, kForceAttractor);
  auto* backGroup = Group_Record(Element_FindById(groupId));
  EXPECT_EQ(backGroup->mesh, mesh);
  // Deleting the group takes its use away and reading it adds one again. A 0 would mean that the
  // pointer came back uncounted, a 2 that a use was counted twice or not given up.
  EXPECT_EQ(mesh->useCount, 1);

  // A field left out on both sides would not change the bytes: the values
  // themselves are back.
  auto* backCamera = static_cast<CameraElement*>(Element_FindById(cameraId));
  EXPECT_EQ(backCamera->jitterAmount, 0.125);
  EXPECT_EQ(backCamera->mapTarget, parent_);
  // ObjectNodeAt counts from 1, so place 2 is the node that was textureMaps->next before the
  // deletion.
  EXPECT_EQ(backCamera->pictureSource, Atlas::ObjectNodeAt(backCamera->textureMaps, 2));
  EXPECT_EQ(static_cast<MapRecord*>(backCamera->pictureSource)->head[0], 71);
  ASSERT_NE(backCamera->matchMove, nullptr);
  EXPECT_EQ(backCamera->matchMove->pixelAspect, 2.0f);
  ASSERT_EQ(backCamera->matchMove->targets.size(), 2u);
  ASSERT_EQ(backCamera->matchMove->targets[0].points.size(), 3u);
  EXPECT_EQ(backCamera->matchMove->targets[0].points[2].values[1], 6.5f);
  EXPECT_EQ(backCamera->matchMove->targets[1].attached, parent_);
  auto* backLight = static_cast<LightElement*>(Element_FindById(lightId));
  EXPECT_EQ(backLight->photonMapSettings.flags, 1234u);
  EXPECT_EQ(backLight->photonMapSettings.file.PathString(), "/tmp/lights/a.phm");
  EXPECT_EQ(backLight->glowSmoke, parent_);
  EXPECT_EQ(backLight->shadow.values[1][0], 17);
  EXPECT_EQ(Element_GetSkin(backGroup)->maxInfluences, 8);
  EXPECT_EQ(Channel_GetMainCurve(Channel_FindById(Element_GetChannels(backGroup), 2110))->count, 2);
  auto* backDeformation = static_cast<MorphSet*>(Element_GetDeformations(backGroup));
  EXPECT_STREQ(backDeformation->name.CString(), "bend");
  EXPECT_EQ(static_cast<MorphTarget*>(static_cast<MorphRecord*>(backDeformation->records)->targets)->group, parent_);
  auto* backEntry = static_cast<GroupMapEntry*>(backGroup->strengthMaps);
  EXPECT_EQ(backEntry->colour, 0x11223344u);
  EXPECT_EQ(backEntry->map->head[0], 90);
  EXPECT_EQ(backGroup->instanceSource, parent_);
  EXPECT_EQ(backGroup->sequence.start, 4);
  EXPECT_EQ(backGroup->sequence.rate, 0.25);
  EXPECT_EQ(backGroup->sequence.endMode, 1);
  auto* backConstraint = static_cast<ConstraintNode*>(Element_GetLinkedObject(backGroup));
  // The engine is not rebuilt but looked up in the inventory, here under the pair 7 and 3, since
  // the group was filled with seed 3.
  EXPECT_EQ(backConstraint->engine, &engine_);
  ASSERT_EQ(backConstraint->targets.size(), 1u);
  EXPECT_EQ(backConstraint->targets[0].element, parent_);
  auto* backEffector = static_cast<EffectorElement*>(Element_FindById(effectorId));
  ASSERT_EQ(backEffector->skinBindings.size(), 1u);
  EXPECT_EQ(backEffector->skinBindings[0].weights[0].weight, 0.5);
  EXPECT_EQ(backEffector->influences[0].element, parent_);
  auto* backSound = static_cast<SoundElement*>(Element_FindById(soundId));
  EXPECT_STREQ(backSound->cues[1].name.CString(), "cue");
  auto* backStage = static_cast<StageElement*>(Element_FindById(stageId));
  EXPECT_EQ(backStage->shortEntries[2].direction[1], 0.5);
  EXPECT_EQ(backStage->mapp.rects[0].right, 20);
  auto* backMaterial = static_cast<MaterialElement*>(Element_FindById(materialId));
  EXPECT_EQ(backMaterial->surface.factors[1], 0.5);
  // The marks are collected in list order, so a swapped, lost or doubled map fails the comparison.
  std::vector<std::int32_t> materialMaps;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(backMaterial); n; n = n->next)
    materialMaps.push_back(static_cast<MapRecord*>(n)->head[0]);
  EXPECT_EQ(materialMaps, (std::vector<std::int32_t>{55, 56})) << "the material's maps come back with it";
}

// A record cut short anywhere raises; what was read into the element before
// the cut goes with it when it is freed (the sanitizer build shows leaks).
TEST_F(ElementTransfersTest, RecordsCutAtEveryLengthRaise) {
  for (Element* e : MakeEveryKind().All()) {
    const std::vector<std::uint8_t> bytes = RecordOf(e);
    const auto kind = Atlas::ObjectNodeKind(e);
    // Runs from an empty stream to one byte short of the whole; the full length is left out
    // because it would read without an error.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      // A copy of exactly n bytes, so that a read beyond the cut would leave the buffer, which a
      // sanitizer build can notice, instead of quietly finding the rest of the record.
      std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
      Atlas::Strm_MemoryStream s(cut.data(), std::uint32_t(n));
      // A new element for each cut, since the failed read leaves it partly filled. Element_Delete
      // must be able to free it in that state.
      Element* fresh = Element_Create(kind);
      ASSERT_NE(fresh, nullptr);
      EXPECT_THROW(TransferElementRecord(s, fresh, 0), Atlas::FS_Exception)
          << "kind " << kind << " cut at " << n << " of " << bytes.size();
      Element_Delete(fresh);
    }
  }
}

// The body reads past its block's count: the record is refused, and the
// handle that is freed with it is not left hanging on its leaf and root.
TEST_F(ElementTransfersTest, AHandleRecordLongerThanItsBlockLeavesNoAttachmentBehind) {
  auto* leaf = Make<EffectorElement>(kKindEffector);
  auto* handle = Make<IKHandleElement>(kKindIKHandle);
  handle->leaf = leaf;
  handle->root = parent_;
  std::vector<std::uint8_t> bytes = RecordOf(handle);
  // The record begins with the 32-bit length of its body. Lowering it by one keeps all the bytes
  // in the stream, so the error has to come from the block's limit and not from the end of the
  // data.
  std::uint32_t count = 0;
  std::memcpy(&count, bytes.data(), 4);
  --count;
  std::memcpy(bytes.data(), &count, 4);

  Element* fresh = Element_Create(kKindIKHandle);
  Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
  EXPECT_THROW(TransferIKHandleRecord(s, static_cast<IKHandleElement*>(fresh), 0), Atlas::FS_EndOfDataX);
  // Setting leaf and root by hand above makes no attachments, so one found here could only come
  // from the failed read. The check stands before the deletion, which might otherwise clear it
  // away.
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(leaf, 2), nullptr);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(parent_, 1), nullptr);
  Element_Delete(fresh);
}

TEST_F(ElementTransfersTest, ElementsDeletedInOneStepFindEachOtherAgainById) {
  auto* group = Make<GroupElement>(kKindGroup);
  auto* light = Make<LightElement>(kKindLight);
  light->glowSmoke = group;
  auto* other = Make<CameraElement>(kKindCamera);
  Channel* channel = WithValue(AddChannel(other, 3010), 1);
  const std::int32_t groupId = group->id, lightId = light->id;
  Undo_BeginStep();
  Element_RemoveFromScene(light, true);  // refers to the group by id
  Element_RemoveFromScene(group, true);
  // A channel value in the same step as two deletions shows that entries of different sorts are
  // undone together.
  Undo::Get()->Undo_RecordChannelCurrentValue(other, 3010);
  Undo_EndStep();
  // Changed only after the step is closed, so the step holds the 1 and undoing it must replace the
  // 9.
  WithValue(channel, 9);
  Undo_PerformStep();
  double v = 0;
  Channel_GetScalar(channel, &v);
  EXPECT_EQ(v, 1);
  auto* backLight = static_cast<LightElement*>(Element_FindById(lightId));
  ASSERT_NE(backLight, nullptr);
  // Both elements are new objects after the undo, so the old pointer to the group would be stale;
  // the reference has to be looked up by id.
  EXPECT_EQ(backLight->glowSmoke, Element_FindById(groupId));
  // If the group were not restored, both sides of the comparison above could be null and still
  // agree.
  EXPECT_NE(backLight->glowSmoke, nullptr);
}

TEST_F(ElementTransfersTest, FieldsThatComeAndGoWithASetting) {
  // A camera aimed at nothing carries no target kind and place.
  auto* camera = Make<CameraElement>(kKindCamera);
  const std::size_t free = RecordOf(camera).size();
  camera->mapTargetMode = 2;
  camera->mapTarget = parent_;
  // The mode is written in either case; aiming at an element adds the target's kind and place, 8
  // bytes together.
  EXPECT_EQ(RecordOf(camera).size(), free + 8);

  // A choice selector other than 0 and 1 carries nothing after it.
  for (std::int16_t selector : {0, 1, 2, -1}) {
    ShadowSettings pair;
    pair.type = selector;
    auto bytes = BytesOf([&](Atlas::Strm_Stream& s) { TransferShadowSettings(s, &pair, 1); });
    // The selector takes 2 bytes and the chosen settings 8, so 0 and 1 give 10 bytes, while 2 and
    // -1 give the selector alone.
    EXPECT_EQ(bytes.size(), selector == 0 || selector == 1 ? 10u : 2u) << selector;
  }

  // A stage's entries: 16 bytes each in entry mode 2, else 24.
  auto* stage = Make<StageElement>(kKindLightingStage);
  const std::size_t empty = RecordOf(stage).size();
  // Both lists are filled at the same time, so the size shows which one is written: 5 entries of
  // 16 bytes add 80 in mode 2, and 3 of 24 add 72 in mode 1.
  stage->shortEntries.resize(5);
  stage->longEntries.resize(3);
  stage->mode = 2;
  EXPECT_EQ(RecordOf(stage).size(), empty + 5 * 16);
  stage->mode = 1;
  EXPECT_EQ(RecordOf(stage).size(), empty + 3 * 24);
}

TEST_F(ElementTransfersTest, ReadingKeepsTheSoundsStartTimeAndDropsAMeshThatIsGone) {
  auto* sound = Make<SoundElement>(kKindSound);
  sound->startTime = 4;
  sound->volm = 12;
  auto bytes = RecordOf(sound);
  auto* other = Make<SoundElement>(kKindSound);
  // The start times differ, 4 in the record and 9 here, so a kept value can be told from one that
  // was read. The volume of 12 shows that the rest of the record did arrive.
  other->startTime = 9;
  Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
  TransferSoundRecord(s, other, 0);
  EXPECT_EQ(other->startTime, 9);
  EXPECT_EQ(other->volm, 12);

  auto* mesh = new GroupDisplayMesh;
  MeshListAdd(nullptr, mesh);
  auto* group = Make<GroupElement>(kKindGroup);
  Group_SetModel(group, mesh);
  auto groupBytes = RecordOf(group);
  // The group lets go of the mesh before it is unlinked and deleted, so no element is left with a
  // dangling pointer. The bytes taken above still refer to the mesh.
  Group_SetModel(group, nullptr);
  MeshListRemove(mesh);
  delete mesh;
  auto* fresh = Make<GroupElement>(kKindGroup);
  Atlas::Strm_MemoryStream g(groupBytes.data(), std::uint32_t(groupBytes.size()));
  TransferGroupRecord(g, fresh, 0);
  // A reference to a mesh that is no longer listed becomes null and raises no exception.
  EXPECT_EQ(fresh->mesh, nullptr);
}

TEST_F(ElementTransfersTest, ReadingReplacesTheListsTheElementHad) {
  auto* source = Make<EffectorElement>(kKindEffector);
  AppendMap(source, NewMap(source, 3, 1));
  auto bytes = RecordOf(source);

  auto* target = Make<EffectorElement>(kKindEffector);
  AppendMap(target, NewMap(target, 3, 2));
  AppendMap(target, NewMap(target, 3, 3));
  // The source has neither a constraint nor a channel, so its empty lists must clear what the
  // target holds and not merely leave it alone.
  Element_SetLinkedObject(target, ConstraintNodeNew());
  ChannelOf(target, 2000);
  Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
  TransferEffectorRecord(s, target, 0);
  // Appending would give three maps and skipping the list would leave the marks 2 and 3; only a
  // replacement gives the single map marked 1.
  ASSERT_EQ(Atlas::ObjectNodeCount(Element_GetTextureMaps(target)), 1);
  EXPECT_EQ(static_cast<MapRecord*>(Element_GetTextureMaps(target))->head[0], 1);
  EXPECT_EQ(Element_GetLinkedObject(target), nullptr);
  EXPECT_EQ(Element_GetChannels(target), nullptr);
}

TEST_F(ElementTransfersTest, ADamagedEntryCountIsRefusedBeforeAnythingIsMade) {
  auto* stage = Make<StageElement>(kKindLightingStage);
  stage->mode = 1;
  stage->longEntries.resize(1);
  // Serves as a landmark: its eight bytes are searched for in the record, so the value should not
  // occur anywhere earlier.
  stage->stag = 1234.5;  // the count stands just before it
  auto bytes = RecordOf(stage);
  const auto* mark = reinterpret_cast<const std::uint8_t*>(&stage->stag);
  auto found = std::search(bytes.begin(), bytes.end(), mark, mark + 8);
  ASSERT_NE(found, bytes.end());
  // The count is four bytes long and so begins four bytes before the landmark. The next check
  // confirms the place by finding the low byte of 1 there.
  const std::size_t count = std::size_t(found - bytes.begin()) - 4;
  ASSERT_EQ(bytes[count], 1);
  // The low byte stands first, so index 3 is the highest byte. The new count is 268,435,457, which
  // at 24 bytes an entry would need over 6 GB, far more than the stream holds.
  bytes[count + 3] = 0x10;  // 0x10000001 entries

  auto* fresh = Make<StageElement>(kKindLightingStage);
  Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
  EXPECT_THROW(TransferStageRecord(s, fresh, 0), Atlas::FS_EndOfDataX);
  // The list is still empty, so the count was refused before the vector was resized to it.
  EXPECT_TRUE(fresh->longEntries.empty());
}

}  // namespace
