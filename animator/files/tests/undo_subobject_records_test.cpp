// Records of the objects that hang off elements, written and undone through
// the project file transfers.
#include <cstring>
#include <fstream>
#include <iterator>

#include "animator/elements/records/camera_record.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/undo_subobject_records.h"

namespace {

using element_records_test::ElementRecordTest;

class UndoSubObjectRecordsTest : public ElementRecordTest {
 protected:
  // Frees a single record by hanging it in a new set and freeing that as a list. The caller must
  // have unhooked the record from its own set first, or that set would keep a pointer to freed
  // memory.
  static void Transfers_FreeRecord(MorphRecord* record) {
    auto* holder = MorphSet_New();
    holder->records = record;
    Deformers::Get()->DeformationList_Free(holder);
  }
  // The body of the newest record of the step in the current slot.
  std::vector<std::uint8_t> NewestBody() {
    std::ifstream in(Undo_SlotLocation(Undo_RingIndex()).PathString(), std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The first word gives the length of the step that follows it, and the last 8 bytes of the
    // step begin with the newest record's offset from the start of the file. With a length of 34
    // that offset is read at 30. If it is 4, the body runs from 6, past the two-byte kind, up to
    // 30, which makes 24 bytes. The slot must already hold a finished step.
    std::uint32_t length, start;
    std::memcpy(&length, bytes.data(), 4);
    std::memcpy(&start, bytes.data() + 4 + length - 8, 4);
    return {bytes.begin() + start + 2, bytes.begin() + 4 + length - 8};
  }
  static std::int32_t Int32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::int32_t v;
    // Copied bytewise because offsets such as 2 are not aligned for a 32-bit read. The caller
    // makes sure that four bytes are there.
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  // A group with one deformation holding one morph record with two targets.
  GroupElement* Morphed() {
    auto* group = Make<GroupElement>(kKindGroup);
    deformation_ = MorphSet_New();
    record_ = MorphRecord_New();
    record_->weight = 0.5;
    first_ = MorphTarget_New();
    second_ = MorphTarget_New();
    // Marks the second target, so a test can tell that its data came back and not just an empty
    // target.
    second_->slots[1].chunkCode = 42;
    Atlas::ObjectNodeInsertAfter(first_, second_);
    record_->targets = first_;
    deformation_->records = record_;
    Element_SetDeformations(group, deformation_);
    return group;
  }
  // Plain pointers into the group built by Morphed. They go stale as soon as a test frees the
  // object, so ids are copied out beforehand.
  MorphSet* deformation_ = nullptr;
  MorphRecord* record_ = nullptr;
  MorphTarget* first_ = nullptr;
  MorphTarget* second_ = nullptr;
};

TEST_F(UndoSubObjectRecordsTest, AMorphTargetsCreationNamesItsDeformationAndRecordBeforeItself) {
  auto* group = Morphed();
  Undo_BeginStep();
  Undo::Get()->Undo_RecordCreation(second_);
  Undo_EndStep();
  auto body = NewestBody();
  // Kind, place in the target list, owner kind and place, then the ids.
  ASSERT_EQ(body.size(), 2u + 4 + 6 + 12);
  // Places count from 1 here, so the second target is 2.
  EXPECT_EQ(Int32At(body, 2), 2);
  // The ids begin at 12, after 2 bytes of kind, 4 of place and 6 for the owner's kind and place.
  // They run from the outermost object inward.
  EXPECT_EQ(Int32At(body, 12), deformation_->id);
  EXPECT_EQ(Int32At(body, 16), record_->id);
  EXPECT_EQ(Int32At(body, 20), second_->id);

  Undo_PerformStep();
  // Undoing the creation takes out the second target alone; the first still heads the list and now
  // ends it.
  EXPECT_EQ(record_->targets, first_);
  EXPECT_EQ(first_->next, nullptr);
  (void)group;
}

TEST_F(UndoSubObjectRecordsTest, DeletedMorphTargetsAndRecordsComeBackInTheirPlace) {
  auto* group = Morphed();
  // Copied now, because the target is deleted before the check.
  const std::int32_t targetId = second_->id;
  Undo_BeginStep();
  Undo::Get()->Undo_RecordDeletion(second_);
  Undo_EndStep();
  // Unlinking returns the head of the remaining list, which has to be stored back in case the head
  // itself was removed.
  record_->targets = Atlas::ObjectNodeUnlink(record_->targets, second_);
  delete second_;
  Undo_PerformStep();
  ASSERT_EQ(Atlas::ObjectNodeCount(record_->targets), 2);
  // This is a new object read from the record; second_ still points at the deleted one.
  auto* target = static_cast<MorphTarget*>(record_->targets->next);
  EXPECT_EQ(target->id, targetId);
  EXPECT_EQ(target->slots[1].chunkCode, 42);

  // The record comes back with its targets, under its own id.
  const std::int32_t recordId = record_->id;
  Undo_BeginStep();
  Undo::Get()->Undo_RecordDeletion(record_);
  Undo_EndStep();
  // The set lets go of the record before it is freed, so the undo finds an empty list to put it
  // back into.
  deformation_->records = nullptr;
  Transfers_FreeRecord(record_);
  Undo_PerformStep();
  auto* d = static_cast<MorphSet*>(Element_GetDeformations(group));
  ASSERT_NE(d->records, nullptr);
  auto* record = static_cast<MorphRecord*>(d->records);
  EXPECT_EQ(record->id, recordId);
  EXPECT_EQ(record->weight, 0.5);
  ASSERT_EQ(Atlas::ObjectNodeCount(record->targets), 2);
  // The targets hang off the record and had no records of their own in this step, so the 42 shows
  // that the record's deletion saved them too.
  EXPECT_EQ(static_cast<MorphTarget*>(record->targets->next)->slots[1].chunkCode, 42);
}

TEST_F(UndoSubObjectRecordsTest, TheFirstMapOfAListComesBackFirstWithItsData) {
  auto* camera = Make<CameraElement>(kKindCamera);
  MapRecord* first = NewMap(camera, 3, 1);
  AppendMap(camera, first);
  // A second map stays in the list, so the restored one has to be put in front of it and not
  // merely into an empty list.
  AppendMap(camera, NewMap(camera, 3, 2));
  const std::int32_t id = first->id;
  Undo_BeginStep();
  Undo::Get()->Undo_RecordDeletion(first);
  Undo_EndStep();
  EXPECT_EQ(Int32At(NewestBody(), 2), 0);  // no node before it
  Element_SetTextureMaps(camera, Atlas::ObjectNodeUnlink(Element_GetTextureMaps(camera), first));
  element_records_test::FreeMaps(first);

  Undo_PerformStep();
  auto* back = static_cast<MapRecord*>(Element_GetTextureMaps(camera));
  EXPECT_EQ(back->id, id);
  EXPECT_EQ(back->head[0], 1);
  EXPECT_EQ(static_cast<MapRecord*>(back->next)->head[0], 2);

  // A map's data restored in place.
  Undo_BeginStep();
  // Saves only the contents of a map that stays in its list, unlike the deletion above, so the
  // same node is read again after the undo.
  Undo::Get()->Undo_RecordSubObjectData(back->next);
  Undo_EndStep();
  static_cast<MapRecord*>(back->next)->scale = 99;
  Undo_PerformStep();
  EXPECT_EQ(static_cast<MapRecord*>(back->next)->scale, 1.0);
}

TEST_F(UndoSubObjectRecordsTest, CreatedConstraintsAndMapEntriesAreRemovedAgain) {
  auto* group = Make<GroupElement>(kKindGroup);
  // This node is not recorded and must survive; only the one linked after it is taken out.
  auto* kept = ConstraintNodeNew();
  Element_SetLinkedObject(group, kept);
  auto* added = ConstraintNodeNew();
  Atlas::ObjectNodeInsertAfter(kept, added);
  auto* entry = NewGroupMapEntry(group);
  group->strengthMaps = entry;
  Undo_BeginStep();
  Undo::Get()->Undo_RecordCreation(added);
  Undo::Get()->Undo_RecordCreation(entry);
  Undo_EndStep();
  Undo_PerformStep();
  EXPECT_EQ(Element_GetLinkedObject(group), kept);
  EXPECT_EQ(kept->next, nullptr);
  // The entry was the only one, so removing it leaves the list null.
  EXPECT_EQ(group->strengthMaps, nullptr);
}

TEST_F(UndoSubObjectRecordsTest, AGroupDeletedWithItsMeshComesBackWithTheMesh) {
  auto* mesh = new GroupDisplayMesh;
  mesh->source.slotValue = 7;
  MeshListAdd(nullptr, mesh);
  auto* group = Make<GroupElement>(kKindGroup);
  Group_SetModel(group, mesh);
  // Both objects are gone before the undo, so only their ids can be used to find them again.
  const std::int32_t meshId = mesh->id, groupId = group->id;
  Undo_BeginStep();
  // No separate deletion record is made for the group here, yet it comes back below: the removal
  // has to run inside the open step to be recorded.
  Element_RemoveFromScene(group, true);
  // Recorded after the group, so the replay, which starts with the newest record, brings the mesh
  // back first and the group can be joined to it.
  Undo::Get()->Undo_RecordDeletion(mesh);
  MeshListRemove(mesh);
  delete mesh;
  Undo_EndStep();
  ASSERT_EQ(MeshListFind(meshId), nullptr);

  Undo_PerformStep();
  GroupDisplayMesh* back = MeshListFind(meshId);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->source.slotValue, 7);
  EXPECT_EQ(Group_Record(Element_FindById(groupId))->mesh, back);
  // One group uses the mesh again, so its count is 1.
  EXPECT_EQ(back->useCount, 1);
}

}  // namespace

namespace {

TEST_F(UndoSubObjectRecordsTest, ADeletedPlugInRecordComesBackOnItsGroupWithItsData) {
  auto* group = Make<GroupElement>(kKindGroup);
  const std::uint8_t data[5] = {1, 2, 3, 4, 5};
  PlugInInstance* instance = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator("/tmp/plugins/a.plm"), 2,
                                               PlugInHostCallbackModel, group, kPlugInCreatorModel, data, 5);
  Element_SetPlugInInstance(group, instance);
  const std::int32_t id = instance->node.id;
  Undo_BeginStep();
  // The undo works on the node inside the instance, and the instance's id is that node's id.
  Undo::Get()->Undo_RecordDeletion(&instance->node);
  Undo_EndStep();
  // The group drops its pointer before the instance is freed, so it is not left with a stale one.
  Element_SetPlugInInstance(group, nullptr);
  PlugInInstanceFree(instance, false);

  Undo_PerformStep();
  PlugInInstance* back = Element_GetPlugInInstance(group);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->node.id, id);
  // The restored instance must call the very same host function, not just carry equal data.
  EXPECT_EQ(back->callback, &PlugInHostCallbackModel);
  EXPECT_EQ(back->libraryIndex, 2);
  // The size is checked first, because the comparison below reads five bytes.
  ASSERT_EQ(back->dataSize, 5);
  EXPECT_EQ(std::memcmp(back->data, data, 5), 0);
  EXPECT_EQ(PlugInFirstInstance(), back);
  // The restored instance is taken off the group and out of the plug-in list before it is freed,
  // so that neither still points to it.
  Element_SetPlugInInstance(group, nullptr);
  PlugInListRemove(back);
  PlugInInstanceFree(back, false);
}

}  // namespace
