/*
 * Gives each test a scene where elements are allocated as their concrete record classes, so that a
 * cast from Element to such a class holds. The service slots receive doubles that allocate and
 * free real nodes, which lets records be written to bytes, read back and released. The slots hold
 * raw pointers to fixture members, so SetUp fills them and TearDown empties them again after the
 * elements are gone. NumberRecord and ByteEngine carry small visible payloads, so a lost or
 * shifted part shows up as changed bytes.
 */
#pragma once
// A started scene whose kinds make their typed records, the doubles of the
// subsystems that own the attached objects, the project file transfers and
// an undo ring in a scratch Temp folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/undo_transfers.h"
#include "animator/rigging/constraint_node.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/material_world_records.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

namespace element_records_test {

// A sub-record that carries a number, so that its bytes show in a record.
class NumberRecord : public OwnTransferRecord {
 public:
  explicit NumberRecord(std::int32_t n = 0) : number(n) {}
  void Transfer(Atlas::Strm_Stream& s, int mode) override {
    // Mode 1 writes, mode 0 reads into the member, and mode 2 reads and drops the value. The
    // stream moves by the same four bytes in all three, so what follows stays aligned. A negative
    // number survives the casts: -2 goes out as 0xFFFFFFFE and comes back as -2.
    if (mode == 1) Atlas::Strm_Write32Native(s, std::uint32_t(number));
    if (mode == 0) number = std::int32_t(Atlas::Strm_Read32Native(s));
    if (mode == 2) Atlas::Strm_Read32Native(s);
  }
  std::int32_t number;
};

// The parts have the same type as those in the fixture's default maps, so a cast of a primitive to
// NumberRecord holds for maps from either source.
class MapParts : public MapPartServices {
 public:
  std::unique_ptr<OwnTransferRecord> NewPrimitive() override { return std::make_unique<NumberRecord>(); }
  std::unique_ptr<OwnTransferRecord> NewSecondRecord() override { return std::make_unique<NumberRecord>(); }
  std::unique_ptr<OwnTransferRecord> NewCustomData() override { return std::make_unique<NumberRecord>(); }
};

// An engine whose data is a run of bytes.
class ByteEngine : public ConstraintEngine {
 public:
  void Write(Atlas::Strm_Stream& s) override { s.Write(bytes.data(), std::uint32_t(bytes.size())); }
  void Read(Atlas::Strm_Stream& s, std::int32_t count) override {
    // Replaces the old content instead of appending to it. The count must not be negative, because
    // it is converted to an unsigned size.
    bytes.assign(std::size_t(count), 0);
    s.Read(bytes.data(), std::uint32_t(count));
  }
  std::vector<std::uint8_t> bytes;
};

// Finds an engine by its two codes alone and ignores the element. The engines are borrowed:
// whoever registers one keeps it alive. An unregistered pair gives null.
class Inventory : public ConstraintInventoryServices {
 public:
  ConstraintEngine* ConstraintInventoryFind(Element*, std::int32_t type, std::int32_t second) override {
    auto found = engines.find({type, second});
    return found != engines.end() ? found->second : nullptr;
  }
  std::map<std::pair<std::int32_t, std::int32_t>, ConstraintEngine*> engines;
};

// Covers allocation, listing and use counts only. MeshCopy leaves its target as it was and the
// apply calls report false, so a test must not expect deformed points.
class Meshes : public DisplayMeshServices {
 public:
  GroupDisplayMesh* GroupDisplayMesh_New() override { return new GroupDisplayMesh; }
  void MeshCopy(const GroupDisplayMesh*, GroupDisplayMesh*) override {}
  void MeshDelete(GroupDisplayMesh* mesh) override { delete mesh; }
  // The leading :: is needed: without it the name would find this member, which would call itself
  // without end.
  void MeshListAdd(GroupDisplayMesh* after, GroupDisplayMesh* mesh) override { ::MeshListAdd(after, mesh); }
  std::int32_t MeshUseCount(const GroupDisplayMesh* mesh) override { return mesh->useCount; }
  void MeshSetUseCount(GroupDisplayMesh* mesh, std::int32_t count) override { mesh->useCount = count; }
  bool MeshApplySkin(Element*, const Atlas::Matrix4*, VertexList*, VertexList*) override { return false; }
  bool MeshApplyMorphPoints(Element*, Element*, std::int32_t, const Atlas::Matrix4*, VertexList*) override {
    return false;
  }
  bool MeshApplyMorph(Element*, Element*, bool, const Atlas::Matrix4*, VertexList*, VertexList*) override {
    return false;
  }
  bool MeshApplyDeformers(DeformerContext*, std::int32_t, Element*, const Atlas::Matrix4*, VertexList*,
                          VertexList*) override {
    return false;
  }
};

// The scene's view of the list of display meshes.
class MeshOwners : public SceneOwnerServices {
 public:
  GroupDisplayMesh* MeshList_First() override { return MeshListFirst(); }
  GroupDisplayMesh* MeshList_Next(GroupDisplayMesh* mesh) override { return static_cast<GroupDisplayMesh*>(mesh->next); }
  void MeshList_Unlink(GroupDisplayMesh* mesh) override { MeshListRemove(mesh); }
  // Does not touch the list, so the mesh has to be unlinked first or its neighbours keep a
  // dangling pointer.
  void MeshList_Free(GroupDisplayMesh* mesh) override { delete mesh; }
};

// Frees a whole chain of maps; a null head does nothing. Each node must really be a MapRecord,
// since the delete goes through that type to release its sub-records. The successor is read first
// because the node is gone after the delete.
inline void FreeMaps(Atlas::ObjectNode* head) {
  while (head) {
    Atlas::ObjectNode* next = head->next;
    delete static_cast<MapRecord*>(head);
    head = next;
  }
}

// Kind routines that make the kind's typed record.
template <class Record>
class TypedRoutines : public ElementKindRoutines {
 public:
  explicit TypedRoutines(std::int32_t kind) : kind_(kind) {}
  Element* Create(const FWString* name) override {
    auto* e = new Record;
    // The storage class of the kind, not the type Record, picks the init call; whatever is neither
    // full nor light is set up as small.
    switch (ElementKind_StorageClass(kind_)) {
      case kStorageFull: Element_InitFull(e, kind_); break;
      case kStorageLight: Element_InitLight(e, kind_); break;
      default: Element_InitSmall(e, kind_); break;
    }
    if (name) Element_SetName(e, *name);
    ++alive;
    return e;
  }
  // Only the common copy routine runs; members that Record itself adds are not handled here.
  void Copy(const Element* source, Element* target) override { Element_CopyCommon(source, target); }
  void Free(Element* element) override {
    auto* record = static_cast<Record*>(element);
    // The mesh and the strength maps are members of groups alone, so the branch must be dropped at
    // compile time for other records. Both are let go while the group is still whole, and the
    // Groups service must still be installed if there are strength maps.
    if constexpr (std::is_same_v<Record, GroupElement>) {
      Group_SetModel(record, nullptr);
      if (record->strengthMaps) Groups::Require("groups").FreeGroupMapEntryList(record->strengthMaps);
      record->strengthMaps = nullptr;
    }
    // The parts hang on the element, so they are freed before it. The delete goes through the
    // Record pointer so that the destructor of the concrete class runs.
    Element_FreeParts(element);
    delete record;
    --alive;
  }
  // Elements of this type now alive. As a static of a template it is counted separately for each
  // Record, and it carries on from one test to the next.
  static inline int alive = 0;

 private:
  // Cannot be derived from Record, so it is kept for Create's init calls.
  std::int32_t kind_;
};

class ElementRecordTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    char pattern[] = "/tmp/element_records_XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and is
    // copied to folder_ only after the call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
    resources_ = scene_test::OpenProgramResources();
    Use<CameraElement>(kKindCamera);
    Use<ModelFileElement>(kKindModelFile);
    Use<LightElement>(kKindLight);
    Use<GroupElement>(kKindGroup);
    Use<EffectorElement>(kKindEffector);
    Use<SoundElement>(kKindSound);
    Use<SmokeElement>(kKindSmoke);
    Use<WorldElement>(kKindWorld);
    Use<MaterialElement>(kKindMaterial);
    Use<IKHandleElement>(kKindIKHandle);
    Use<StageElement>(kKindLightingStage);
    // Forces have no Use line above; their set-up comes from this call and is undone by
    // Forces_Uninstall.
    Forces_Install();
    using ::testing::_;
    // Both sub-records are made at once, because NewMap writes through the primitive without a
    // null check.
    ON_CALL(materials_, MapRecordCreateDefault(_)).WillByDefault([](Element*) {
      auto* map = new MapRecord;
      Atlas::ObjectNodeInit(map, kObjectTextureMap, 1);
      Atlas::ObjectNodeNewID(map);
      map->primitive = std::make_unique<NumberRecord>();
      map->second = std::make_unique<NumberRecord>();
      return static_cast<Atlas::ObjectNode*>(map);
    });
    ON_CALL(materials_, MapRecordListFree(_)).WillByDefault([](Atlas::ObjectNode* head) {
      FreeMaps(head);
      return static_cast<Atlas::ObjectNode*>(nullptr);
    });
    // Frees three levels from the inside out: the targets of a record, the record, then its set.
    // The group that a target points at is an element of the scene and is not freed here.
    ON_CALL(deformers_, DeformationList_Free(_)).WillByDefault([](Atlas::ObjectNode* head) {
      while (head) {
        Atlas::ObjectNode* next = head->next;
        auto* d = static_cast<MorphSet*>(head);
        for (Atlas::ObjectNode* m = d->records; m;) {
          Atlas::ObjectNode* nm = m->next;
          auto* record = static_cast<MorphRecord*>(m);
          for (Atlas::ObjectNode* t = record->targets; t;) {
            Atlas::ObjectNode* nt = t->next;
            delete static_cast<MorphTarget*>(t);
            t = nt;
          }
          delete record;
          m = nm;
        }
        delete d;
        head = next;
      }
      return static_cast<Atlas::ObjectNode*>(nullptr);
    });
    ON_CALL(rigging_, ConstraintListFree(_)).WillByDefault([](Atlas::ObjectNode* head) {
      while (head) {
        Atlas::ObjectNode* next = head->next;
        delete static_cast<ConstraintNode*>(head);
        head = next;
      }
      return static_cast<Atlas::ObjectNode*>(nullptr);
    });
    // The map chain of an entry can be reached only through the entry, so it is freed first.
    ON_CALL(groups_, FreeGroupMapEntryList(_)).WillByDefault([this](Atlas::ObjectNode* head) {
      while (head) {
        Atlas::ObjectNode* next = head->next;
        auto* entry = static_cast<GroupMapEntry*>(head);
        FreeMaps(entry->map);
        delete entry;
        head = next;
      }
    });
    Materials::Install(&materials_);
    Deformers::Install(&deformers_);
    Groups::Install(&groups_);
    DisplayMeshes::Install(&meshes_);
    SceneOwners::Install(&owners_);
    MapPartSlot::Install(&mapParts_);
    ConstraintInventory::Install(&inventory_);
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    Undo_CreateRing(8);
  }
  // Undo goes first, so the deletions below meet no undo service. The elements follow while their
  // kind routines and the freeing doubles are still installed, since freeing an element calls
  // them. Meshes go after the groups that use them, and the slots are emptied last.
  void TearDown() override {
    Undo_DestroyRing();
    Undo::Install(nullptr);
    UndoTransfers::Install(nullptr);
    Undo_SetStepReplayer(nullptr);
    ElementList_DeleteAll();
    MeshListFreeAll();
    // typed_ still owns the routines here; the scene has to forget its raw pointers before the map
    // is destroyed with the fixture.
    for (auto& [kind, routines] : typed_) Element_SetKindRoutines(kind, nullptr);
    SceneTest::TearDown();
    Materials::Install(nullptr);
    Deformers::Install(nullptr);
    Groups::Install(nullptr);
    DisplayMeshes::Install(nullptr);
    SceneOwners::Install(nullptr);
    MapPartSlot::Install(nullptr);
    ConstraintInventory::Install(nullptr);
    Forces_Uninstall();
    if (resources_) CloseResourceFile(resources_);
    Atlas::FS_ClearFolderRegistry();
    std::filesystem::remove_all(folder_);
    // The channel tests of this program run on the started scene.
    Scene_Start();
  }

  // The scene gets a raw pointer and typed_ takes ownership; moving the unique_ptr does not move
  // the object, so the pointer stays valid. On a second call for a kind, the old routines are
  // destroyed only after the new ones are registered.
  template <class Record>
  void Use(std::int32_t kind) {
    auto routines = std::make_unique<TypedRoutines<Record>>(kind);
    Element_SetKindRoutines(kind, routines.get());
    typed_[kind] = std::move(routines);
  }
  // The cast is unchecked: Record has to be the type registered for the kind.
  template <class Record>
  Record* Make(std::int32_t kind) {
    return static_cast<Record*>(Add(kind));
  }

  // Derives the values from the mark, so that maps with different marks differ in their bytes:
  // mark 70 gives head[0] 70, scale 35, primitive 71 and doubles[0] 140. The map is not linked to
  // its owner; the caller appends it or gives it to an entry.
  static MapRecord* NewMap(Element* owner, std::int16_t projection, std::int32_t mark) {
    auto* map = static_cast<MapRecord*>(Materials::Get()->MapRecordCreateDefault(owner));
    map->projection = projection;
    map->head[0] = mark;
    map->scale = mark * 0.5;
    static_cast<NumberRecord*>(map->primitive.get())->number = mark + 1;
    map->params.lead = mark;
    map->params.doubles[0] = mark * 2.0;
    return map;
  }
  // A group's morph set "Smile": one record of weight 0.5 whose target is the group.
  static MorphSet* AddSmileMorph(Element* group) {
    MorphSet* smile = MorphSet_New();
    smile->name = FWStr<63>("Smile");
    MorphRecord* record = MorphRecord_New();
    record->weight = 0.5;
    MorphTarget* target = MorphTarget_New();
    target->group = group;
    target->groupId = group->id;
    record->targets = target;
    smile->records = record;
    // The chain now belongs to the group and is freed with it, so callers must not delete the
    // returned set.
    Element_SetDeformations(group, smile);
    return smile;
  }
  // Keeps the order of the calls: a later map is linked behind the last node, and the head is
  // stored only for an empty list.
  static void AppendMap(Element* owner, MapRecord* map) {
    Atlas::ObjectNode* head = Element_GetTextureMaps(owner);
    Atlas::ObjectNodeInsertAfter(head ? Atlas::ObjectNodeLast(head) : nullptr, map);
    if (!head) Element_SetTextureMaps(owner, map);
  }

  scene_test::NiceMockMaterials materials_;
  scene_test::NiceMockDeformers deformers_;
  scene_test::NiceMockGroups groups_;
  Meshes meshes_;
  MeshOwners owners_;
  MapParts mapParts_;
  Inventory inventory_;
  // Owns the routines; its keys also tell TearDown which kinds to unregister.
  std::map<std::int32_t, std::unique_ptr<ElementKindRoutines>> typed_;
  std::string folder_;
  // Zero means that nothing is open, and TearDown then skips the close.
  int resources_ = 0;
};

// The bytes a transfer writes.
template <class F>
std::vector<std::uint8_t> BytesOf(F write) {
  Atlas::Strm_MemoryStream s;
  write(s);
  std::vector<std::uint8_t> bytes(s.GetSize());
  // Writing leaves the position at the end, so it is set back before the bytes are read out.
  s.SetPosition(0);
  if (!bytes.empty()) s.Read(bytes.data(), std::uint32_t(bytes.size()));
  return bytes;
}

}  // namespace element_records_test
