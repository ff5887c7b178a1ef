/*
 * Records undo steps on a small scene, damages the scene by hand and checks that Undo_PerformStep
 * puts it back. The fixture builds a two-element scene, installs the file transfers and the undo
 * store, and makes the ring. The tests share one order: record between Undo_BeginStep and
 * Undo_EndStep while the old state still stands, change the scene, then perform the step. Pointers
 * to objects that were deleted are looked up again afterwards, while objects edited in place keep
 * theirs. Two tests also feed damaged streams straight to the transfers and expect a read error.
 */
#include "animator/files/undo_transfers.h"

#include "animator/files/fields/field_transfer.h"
#include "animator/files/selection_set_transfer.h"
#include "animator/files/setting_transfers.h"
#include "animator/scene/selection_set.h"
#include "base/fw_string.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/map_record_fields.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"

namespace {

// Undo records written and replayed through the project file transfers.
class UndoTransfersTest : public ::testing::Test {
 protected:
  // Builds the scene before the undo services. Kind 5 is registered before any element is
  // initialised with it, and the ring is made last, once the transfers and the store are
  // installed.
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/undo_transfers_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    Scene_Start();
    Element_ResetRegistry();
    Element_RegisterKind(5);
    for (Element*& e : elements_) {
      e = new Element;
      Element_InitFull(e, 5);
      Element_AddToScene(e);
    }
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    Undo_CreateRing(4);
  }
  // Undoes SetUp in an order that leaves no dangling use: the ring goes while its services are
  // still installed, then the services, then the elements.
  void TearDown() override {
    Undo_DestroyRing();
    Undo::Install(nullptr);
    UndoTransfers::Install(nullptr);
    Undo_SetStepReplayer(nullptr);
    for (Element* e : elements_) {
      // Each element leaves the scene list before it is deleted, so the list never holds a freed
      // node. Its channels are freed first and the result stored back, so that the element does
      // not keep the old list head.
      ElementList_Remove(e);
      Element_SetChannels(e, ChannelList_Free(Element_GetChannels(e)));
      Element_FreeParts(e);
      delete e;
    }
    Element_ResetRegistry();
    if (resources_) CloseResourceFile(resources_);
    Atlas::FS_ClearFolderRegistry();
    std::filesystem::remove_all(folder_);
  }
  // Appends a scalar channel and gives it the value both as stored value and as current value, so
  // a test can change one and find the other. The append may return a new list head, which is why
  // the element's channel pointer is set from it.
  Channel* AddScalar(Element* e, std::int32_t id, double value) {
    ChannelDeclaration d;
    d.valueKind = ChannelScalar;
    d.id = id;
    d.element = e;
    Channel* c = Channel_Create(d);
    Element_SetChannels(e, ChannelList_Append(Element_GetChannels(e), c, nullptr));
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
    Channel_StoreCurrent(c, ValueTypeDouble, &value);
    return c;
  }
  // Gives the channel ids in list order, so a comparison proves position as well as presence.
  static std::vector<std::int32_t> Ids(Element* e) {
    std::vector<std::int32_t> ids;
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) ids.push_back(c->id);
    return ids;
  }

  std::string folder_;
  int resources_ = 0;
  // The scene list holds these in array order, element 0 first.
  Element* elements_[2] = {};
};

// Uses three kinds of record in one step: a key, a current value and a whole channel. Channel
// values are a tenth of the id, so 2000 holds 200 and 2020 holds 202, and a value restored to the
// wrong channel would show.
TEST_F(UndoTransfersTest, ChannelsValuesAndKeysComeBackThroughTheFileTransfers) {
  Element* group = elements_[1];
  for (std::int32_t id : {2000, 2010, 2020}) AddScalar(group, id, id / 10.0);
  Channel* keyed = Channel_FindById(Element_GetChannels(group), 2010);
  const double v = 8;
  Channel_InsertKey(keyed, 0, ValueTypeDouble, &v);
  Channel_InsertKey(keyed, 1, ValueTypeDouble, &v);
  // Taken before the step and still used after the undo: the key record is written back into this
  // same curve, not into a new one.
  CurveBlock* curve = Channel_FindComponentCurve(Element_GetChannels(group), 2010);
  ASSERT_EQ(curve->count, 2);

  UndoServices& store = *Undo::Get();
  Undo_BeginStep();
  // Keys count from 1, so this is the key at time 0.
  store.Undo_RecordKeyChange(group, 2010, 1, 1);
  store.Undo_RecordChannelCurrentValue(group, 2020);
  store.Undo_RecordWholeChannel(group, 2000);
  Undo_EndStep();
  Curve_KeyAt(curve, 1)->value = -1;
  const double changed = 99;
  Channel_StoreCurrent(Channel_FindById(Element_GetChannels(group), 2020), ValueTypeDouble, &changed);
  // The channel object is gone after this, so the undo has to make a new one and put it back in
  // front of 2010.
  Channel_DeleteGroup(group, 2000);
  // Deleting changes the list, so the counts are rebuilt before the undo works on it.
  Channel_ResetRefCounts(Element_GetChannels(group));

  Undo_PerformStep();
  EXPECT_EQ(Ids(group), (std::vector<std::int32_t>{2000, 2010, 2020}));
  Channel* back = Element_GetChannels(group);
  // The restored channel must point at its element again, a link that only holds if the undo sets
  // it on the new object.
  EXPECT_EQ(back->element, group);
  EXPECT_EQ(Channel_GetMainCurve(back)->constant, 200);
  double value = 0;
  Channel_GetScalar(Channel_FindById(back, 2020), &value);
  EXPECT_EQ(value, 202);
  EXPECT_EQ(Curve_KeyAt(curve, 1)->value, 8);
}

// Rebuilds a curve from nothing: keys, end time and frame table are all removed, and the plain
// channel's constant is overwritten. The curve block itself stays, so the pointers taken before
// the step remain good.
TEST_F(UndoTransfersTest, WholeCurvesAndFrameTablesAreRebuilt) {
  Element* group = elements_[0];
  Channel* keyed = AddScalar(group, 2000, 0);
  Channel* plain = AddScalar(group, 2010, 4.5);
  for (double t : {0.0, 1.0, 2.0}) {
    const double v = t * 10;
    Channel_InsertKey(keyed, t, ValueTypeDouble, &v);
  }
  CurveBlock* curve = Channel_FindComponentCurve(Element_GetChannels(group), 2000);
  CurveBlock* constant = Channel_FindComponentCurve(Element_GetChannels(group), 2010);
  ASSERT_EQ(curve->count, 3);
  // Found again below by asking for frame 12, which must give 7.5.
  Curve_FrameTableAdd(curve, FrameEntry{0, 12, 7.5});

  Undo_BeginStep();
  // The keyed channel is recorded under its negated id, the plain one under its own.
  Undo::Get()->Undo_RecordChannel(group, -2000);
  Undo::Get()->Undo_RecordChannel(group, 2010);
  Undo::Get()->Undo_RecordChannelKeys(group, -2000);
  Undo_EndStep();
  // Keys and frame table go separately; the undo must bring back both, with key values 0, 10 and
  // 20 and the end time at the last key, 2.
  Curve_FreeKeys(curve);
  curve->frameTable.reset();
  constant->constant = -1;
  (void)plain;

  Undo_PerformStep();
  ASSERT_EQ(curve->count, 3);
  std::vector<double> values;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) values.push_back(k->value);
  EXPECT_EQ(values, (std::vector<double>{0, 10, 20}));
  EXPECT_EQ(curve->endTime, 2);
  EXPECT_EQ(constant->constant, 4.5);
  double v = 0;
  ASSERT_TRUE(Curve_FrameTableGet(curve, 12, &v));
  EXPECT_EQ(v, 7.5);
}

// Walks the keys by their links rather than by the count, so a key linked in the wrong place shows
// up as a time out of order.
std::vector<double> KeyTimes(const CurveBlock* curve) {
  std::vector<double> times;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) times.push_back(k->time);
  return times;
}

// Covers three cases on three channels: a middle key taken from three, a curve of two keys that
// falls back to a constant, and values and times edited in place.
TEST_F(UndoTransfersTest, RemovedKeysGoBackInTimeOrderAndValuesAreWrittenBack) {
  Element* group = elements_[0];
  Channel* three = AddScalar(group, 2000, 0);
  Channel* two = AddScalar(group, 2010, 0);
  Channel* values = AddScalar(group, 2020, 0);
  for (double t : {0.0, 1.0, 2.0}) {
    const double v = t * 10;
    Channel_InsertKey(three, t, ValueTypeDouble, &v);
    if (t < 2) Channel_InsertKey(two, t, ValueTypeDouble, &v);
    Channel_InsertKey(values, t, ValueTypeDouble, &v);
  }
  CurveBlock* a = Channel_FindComponentCurve(Element_GetChannels(group), 2000);
  CurveBlock* b = Channel_FindComponentCurve(Element_GetChannels(group), 2010);
  // The removal record is given a channel but no key number, so the key to be removed, the second
  // at time 1, is made the current one first.
  Curve_SelectCurrentKey(a, 2);
  // A mark on the key besides its time and value, to prove that the whole key comes back.
  Curve_KeyAt(a, 2)->tension = 0.25f;

  Undo_BeginStep();
  Undo_RecordCurveValues(group, 2020);
  Undo_RecordKeyRemoved(group, 2000);
  Undo_RecordKeyRemoved(group, -2010);
  Undo_EndStep();
  CurveBlock* c = Channel_FindComponentCurve(Element_GetChannels(group), 2020);
  Curve_KeyAt(c, 1)->value = 50;
  Curve_KeyAt(c, 3)->time = 2.5;
  // Removes the key by hand. Unlinking may change the head, so it is stored back; the count is
  // lowered and the current key moved off the node before that node is deleted.
  CurveKey* middle = Curve_KeyAt(a, 2);
  a->firstKey = static_cast<CurveKey*>(Atlas::ObjectNodeUnlink(a->firstKey, middle));
  a->count -= 1;
  a->currentKey = a->firstKey;
  delete middle;
  Curve_FreeKeys(b);  // one of two keys removed: the curve is a constant

  Undo_PerformStep();
  // Time 1 must land between 0 and 2, not at the end of the list.
  EXPECT_EQ(KeyTimes(a), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(Curve_KeyAt(a, 2)->tension, 0.25f);
  EXPECT_EQ(Curve_KeyAt(c, 1)->value, 0);
  EXPECT_EQ(Curve_KeyAt(c, 3)->time, 2);
  // Both keys return although the removal left none, and the second has its value 10 again.
  EXPECT_EQ(KeyTimes(b), (std::vector<double>{0, 1}));
  EXPECT_EQ(b->count, 2);
  EXPECT_EQ(Curve_KeyAt(b, 2)->value, 10);
}

// Puts a folder with two children between two unrelated channels, so that restoring it at the
// front or the end of the list would fail the order check.
TEST_F(UndoTransfersTest, AFolderWithItsRunComesBackInOrder) {
  Element* group = elements_[1];
  AddScalar(group, 1900, 1);
  ChannelDeclaration d;
  d.valueKind = ChannelFolder;
  d.id = 3000;
  d.element = group;
  Channel* folder = Channel_Create(d);
  Element_SetChannels(group, ChannelList_Append(Element_GetChannels(group), folder, nullptr));
  // The children belong to the folder by their parent pointer and sit after it in the list; their
  // values equal their ids.
  for (std::int32_t id : {3010, 3020}) AddScalar(group, id, id)->parent = folder;
  AddScalar(group, 4000, 4);
  Channel_ResetRefCounts(Element_GetChannels(group));
  const std::vector<std::int32_t> before = Ids(group);

  Undo_BeginStep();
  Undo::Get()->Undo_RecordChannelTree(folder, 1, 11);
  Undo_EndStep();
  // Takes the folder and both children, so the folder pointer must not be used from here on.
  Channel_DeleteGroup(group, 3000);
  Channel_ResetRefCounts(Element_GetChannels(group));
  ASSERT_EQ(Ids(group), (std::vector<std::int32_t>{1900, 4000}));

  Undo_PerformStep();
  EXPECT_EQ(Ids(group), before);
  Channel* back = Channel_FindById(Element_GetChannels(group), 3000);
  EXPECT_EQ(back->childCount, 2);
  // The parent must be the new folder object, as the old address is no longer valid.
  EXPECT_EQ(Channel_FindById(back, 3020)->parent, back);
  EXPECT_EQ(Channel_GetMainCurve(Channel_FindById(back, 3020))->constant, 3020);
}

TEST_F(UndoTransfersTest, TheElementOrderIsPutBack) {
  const std::vector<Element*> original{elements_[0], elements_[1]};
  Undo_BeginStep();
  Undo_RecordElementOrder();
  Undo_EndStep();
  // Swaps the two elements after the order was recorded, so the undo has a real change to put
  // back.
  ElementList_Reorder({elements_[1], elements_[0]});
  ASSERT_EQ(Element_ListHead(), elements_[1]);
  Undo_PerformStep();
  EXPECT_EQ(Element_ListHead(), elements_[0]);
  EXPECT_EQ(Element_Next(elements_[0]), elements_[1]);

  // A count that the data cannot hold is damage, raised before any use.
  Atlas::Strm_MemoryStream damaged;
  // The stream claims 1 << 28 entries and holds no byte after the count. The read must throw, and
  // the scene order must stay as it was.
  std::int32_t count = 1 << 28;
  TransferInt32(damaged, &count, kTransferWrite);
  damaged.SetPosition(0);
  EXPECT_THROW(TransferElementOrder(damaged, kTransferRead), Atlas::FS_EndOfDataX);
  EXPECT_EQ(Element_ListHead(), elements_[0]);
}

// The name is a length byte followed by its text, so "Wheels" has 6 in name[0] and starts at name
// + 1. The length is passed on because no terminator is relied upon.
std::string NameOf(const SelectionSet* set) {
  return std::string(reinterpret_cast<const char*>(set->name + 1), set->name[0]);
}

// Runs two steps: one undoes a deletion, the other an edit and a creation together.
TEST_F(UndoTransfersTest, SelectionSetsComeBackWithTheirIdsNamesAndMembers) {
  elements_[0]->id = 501;
  elements_[1]->id = 502;
  SelectionSet* first = SelectionSet_Create(nullptr);
  SelectionSet_SetName(first, FWStr<255>("Wheels"));
  SelectionSet_AddElement(first, elements_[0]);
  SelectionSet_AddElement(first, elements_[1]);
  first->sortRule = 2;
  // Chosen by hand so that the restored set can be told from any newly numbered one.
  first->id = 71;
  SelectionSet_AddToList(nullptr, first);
  SelectionSet* second = SelectionSet_Create(nullptr);
  second->id = 72;
  SelectionSet_AddToList(nullptr, second);

  // Deleted while first in the list: back in front, whole.
  Undo_BeginStep();
  // Recorded while the set is still whole and in the list; after the free there would be nothing
  // to write.
  Undo::Get()->Undo_RecordDeletion(first);
  Undo_EndStep();
  SelectionSet_RemoveFromList(first);
  SelectionSet_Free(first);
  Undo_PerformStep();
  // The old pointer was freed, so the restored set is taken from the head of the list, where it
  // stood before.
  SelectionSet* back = SelectionSet_ListHead();
  ASSERT_EQ(SelectionSet_ListCount(), 2);
  EXPECT_EQ(back->id, 71);
  EXPECT_EQ(NameOf(back), "Wheels");
  EXPECT_EQ(back->sortRule, 2);
  ASSERT_EQ(SelectionSet_Count(back), 2);
  EXPECT_EQ(SelectionSet_At(back, 2), elements_[1]);

  // Data edits are put back in place; a creation is taken away.
  Undo_BeginStep();
  Undo::Get()->Undo_RecordSubObjectData(back);
  SelectionSet* made = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, made);
  // Recorded once the set is in the list. The undo removes it, which brings the count from 3 back
  // to 2.
  Undo::Get()->Undo_RecordCreation(made);
  Undo_EndStep();
  SelectionSet_SetName(back, FWStr<255>("Tyres"));
  SelectionSet_RemoveEntryAt(back, 1);
  Undo_PerformStep();
  EXPECT_EQ(SelectionSet_ListCount(), 2);
  EXPECT_EQ(NameOf(back), "Wheels");
  EXPECT_EQ(SelectionSet_Count(back), 2);
  // The fixture does not free selection sets, and these still refer to its elements, so they go
  // before TearDown.
  SelectionSet_FreeAll();
}

// A null set must still move the stream exactly past the block. The 77 written behind it is read
// next, and any other value means that the block was left too early or too late.
TEST_F(UndoTransfersTest, ASelectionSetBlockIsPassedOverWithoutASet) {
  SelectionSet* set = SelectionSet_Create(nullptr);
  elements_[0]->id = 9;
  SelectionSet_AddElement(set, elements_[0]);
  Atlas::Strm_MemoryStream s;
  TransferSelectionSet(s, set, kTransferWrite);
  std::int32_t tail = 77;
  TransferInt32(s, &tail, kTransferWrite);
  for (int mode : {kTransferRead, kTransferSkip}) {
    s.SetPosition(0);
    TransferSelectionSet(s, nullptr, mode);
    std::int32_t read = 0;
    TransferInt32(s, &read, kTransferRead);
    EXPECT_EQ(read, 77) << mode;
  }
  // A member count past the block is damage.
  std::vector<std::uint8_t> bytes(s.Data(), s.Data() + s.GetSize() - 4);
  // For a name of six characters this would be 4 + 1 + 6 + 4 + 4 = 19.
  const std::uint32_t countAt = 4 + 1 + bytes[4] + 4 + 4;  // block size, name, flags, sort rule
  // The block holds one member. With its last byte set to 0x10 the count claims 16 or more in
  // either byte order.
  bytes[countAt + 3] = 0x10;
  Atlas::Strm_MemoryStream damaged(bytes.data(), std::uint32_t(bytes.size()));
  SelectionSet* target = SelectionSet_Create(nullptr);
  EXPECT_THROW(TransferSelectionSet(damaged, target, kTransferRead), Atlas::FS_EndOfDataX);
  // Neither set was put in the list, so each is freed by hand.
  SelectionSet_Free(target);
  SelectionSet_Free(set);
}

}  // namespace

namespace {

// A map's HDR block is undone whole through its own transfer, but for the
// tone channel ids, which belong to the channels.
TEST_F(UndoTransfersTest, AMapsHDRBlockComesBackButForItsToneChannels) {
  // Every field that is checked gets a value before the record and another after it, so one that
  // the transfer left out would show.
  auto* map = new MapRecord;
  Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
  Element_SetTextureMaps(elements_[1], map);
  map->hdr.low.value = 0.25f;
  map->hdr.high.mode = 3;
  map->hdr.high.colour[1] = 9;
  map->hdr.tone.values[1] = 4.0f;
  Undo_BeginStep();
  // Takes the values as they are now; the edits below fall inside the same step but after the
  // record.
  MapRecordUndoField(map, kMapFieldHDR);
  map->hdr.low.value = 8.0f;
  map->hdr.high.mode = 0;
  map->hdr.high.colour[1] = 200;
  map->hdr.tone.enabled = 1;
  map->hdr.tone.values[1] = 0.5f;
  // Must survive the undo, while enabled and values[1] in the same tone block go back to 0 and 4.
  map->hdr.tone.channels[2] = 1000070;
  Undo_EndStep();
  Undo_PerformStep();
  EXPECT_EQ(map->hdr.low.value, 0.25f);
  EXPECT_EQ(map->hdr.high.mode, 3);
  EXPECT_EQ(map->hdr.high.colour[1], 9);
  EXPECT_EQ(map->hdr.tone.enabled, 0);
  EXPECT_EQ(map->hdr.tone.values[1], 4.0f);
  EXPECT_EQ(map->hdr.tone.channels[2], 1000070);
  // Detached before the delete, so that TearDown does not reach a freed map through the element.
  Element_SetTextureMaps(elements_[1], nullptr);
  delete map;
}

}  // namespace
