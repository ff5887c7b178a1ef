/*
 * Records edits in an undo step, changes the scene, replays the step and checks that the old state
 * is back. The fixture installs the real undo store with a ring of steps kept as files in a
 * temporary folder, and small transfer doubles decide how links, channels and keys look in those
 * files. Most tests open a step, record before they change something, close the step and call
 * Undo_PerformStep. Replay runs from the newest record to the oldest, which several tests depend
 * on. Writer and reader in a transfer double must agree on field order and width, or the records
 * after it are misread.
 */
#include "animator/scene/undo_replay.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "animator/scene/element_removal.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/map_record.h"
#include "animator/scene/map_record_fields.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

namespace {

using scene_test::SceneTest;

// The project file code's transfers in small: an element as kind and global
// position, a channel as value kind, id and constant value.
class SmallTransfers : public UndoTransferServices {
 public:
  // A link takes ten bytes: kind in 16 bits, list position in 32 and companion in 32. Mode 1
  // writes them, and the other modes read them back in the same order. A position of 0 or less
  // reads as no object.
  void TransferElementLink(Atlas::Strm_Stream& s, Atlas::ObjectNode** object, std::int32_t* companion,
                           int mode) override {
    if (mode == 1) {
      Element* e = static_cast<Element*>(*object);
      Atlas::Strm_Write16Native(s, Atlas::ObjectNodeKind(e));
      Atlas::Strm_Write32Native(s, std::uint32_t(Element_IndexInGlobalList(e)));
      Atlas::Strm_Write32Native(s, std::uint32_t(*companion));
      return;
    }
    // The kind is read only to move the stream on to the position; the global list position alone
    // identifies the element.
    Atlas::Strm_Read16Native(s);
    auto position = std::int32_t(Atlas::Strm_Read32Native(s));
    *companion = std::int32_t(Atlas::Strm_Read32Native(s));
    // The position is 1-based, as Element_IndexInGlobalList answers it.
    *object = position > 0 ? static_cast<Atlas::ObjectNode*>(Atlas::ObjectNodeAt(Element_ListHead(), position))
                           : nullptr;
  }
  void TransferKeyRef(Atlas::Strm_Stream&, std::int16_t*, Element**, std::int32_t*, CurveKey**, int) override {}
  // Whole curves and frame tables are checked with the project transfers.
  void TransferKeyList(Atlas::Strm_Stream&, CurveBlock*, int) override {}
  void TransferKey(Atlas::Strm_Stream&, CurveKey*, int, int) override {}
  void TransferTimeSettings(Atlas::Strm_Stream&, int) override {}
  void TransferSelectionSet(Atlas::Strm_Stream&, SelectionSet*, int) override {}
  void TransferElementOrder(Atlas::Strm_Stream&, int) override {}
  void TransferCurveValues(Atlas::Strm_Stream&, std::int16_t*, Element**, std::int32_t*, int) override {}
  void TransferFrameTable(Atlas::Strm_Stream&, CurveBlock*, int) override {}
  // Whole elements are checked with the project transfers.
  void TransferElement(Atlas::Strm_Stream&, std::uint16_t, Element*, int) override {}
  void TransferDeformerData(Atlas::Strm_Stream&, Element*, int) override {}
  void TransferSkin(Atlas::Strm_Stream&, Element*, int) override {}
  void TransferSkinBindings(Atlas::Strm_Stream&, Element*, int) override {}
  void TransferOffsetKeySettings(Atlas::Strm_Stream&, int) override {}
  Atlas::ObjectNode* NewSubObject(std::uint16_t, Element*) override { return nullptr; }
  void TransferSubObject(Atlas::Strm_Stream&, std::uint16_t, Atlas::ObjectNode*, Element*, int) override {}
  void FreeSubObject(std::uint16_t, Atlas::ObjectNode*) override {}
  bool HasOwnFieldTransfer(std::uint16_t, std::int32_t) override { return false; }
  void TransferField(Atlas::Strm_Stream&, std::uint16_t, Atlas::ObjectNode*, Element*, std::int32_t, const void*,
                     int) override {}
  void TransferShockwaveSettings(Atlas::Strm_Stream&, int) override {}
  void TransferRadiositySettings(Atlas::Strm_Stream&, int) override {}
  // A channel takes 14 bytes: value kind in 16 bits, id in 32 and the scalar in 64. Mode 1 writes
  // them, mode 0 reads them and creates a channel for the caller, and other modes only read past
  // them.
  void TransferChannel(Atlas::Strm_Stream& s, Channel** channel, Channel*, int mode) override {
    if (mode == 1) {
      Atlas::Strm_Write16Native(s, std::uint16_t((*channel)->valueKind));
      Atlas::Strm_Write32Native(s, std::uint32_t((*channel)->id));
      double v = 0;
      Channel_GetScalar(*channel, &v);
      Atlas::Strm_Write64Native(s, *reinterpret_cast<std::uint64_t*>(&v));
      return;
    }
    ChannelDeclaration d;
    d.valueKind = std::int16_t(Atlas::Strm_Read16Native(s));
    d.id = std::int32_t(Atlas::Strm_Read32Native(s));
    double v = Atlas::Strm_ReadDoubleNative(s);
    // The test comes after the reads on purpose: a caller that only skips the record still needs
    // the stream to stand behind its 14 bytes.
    if (mode != 0) return;
    *channel = Channel_Create(d);
    Channel_StoreValue(*channel, KeyAll, ValueTypeDouble, &v);
    Channel_StoreCurrent(*channel, ValueTypeDouble, &v);
  }
};

// Adds real key references to the small transfers, which the key value tests need to find their
// curve and key again on replay.
class KeyTransfers : public SmallTransfers {
 public:
  // A reference takes 14 bytes: kind in 16 bits, then the element's index within its kind, the
  // channel id and the key id in 32 bits each. Key id 0 stands for no key, as for a curve's
  // constant. KeyRecordCurves reads this same layout by hand, so both must change together.
  void TransferKeyRef(Atlas::Strm_Stream& s, std::int16_t* kind, Element** element, std::int32_t* channelId,
                      CurveKey** key, int mode) override {
    if (mode == 1) {
      Atlas::Strm_Write16Native(s, std::uint16_t(*kind));
      Atlas::Strm_Write32Native(s, std::uint32_t(Element_IndexInKind(*element)));
      Atlas::Strm_Write32Native(s, std::uint32_t(*channelId));
      Atlas::Strm_Write32Native(s, std::uint32_t(*key ? (*key)->id : 0));
      return;
    }
    *kind = std::int16_t(Atlas::Strm_Read16Native(s));
    auto index = std::int32_t(Atlas::Strm_Read32Native(s));
    *channelId = std::int32_t(Atlas::Strm_Read32Native(s));
    auto keyId = std::int32_t(Atlas::Strm_Read32Native(s));
    *element = Element_NthOfKind(*kind, index);
    *key = nullptr;
    // The id names a component curve, not a whole channel. An element that is gone gives no curve,
    // and no curve or key id 0 skips the search, so the key stays null and the caller gets no
    // stale pointer.
    CurveBlock* curve = *element ? Channel_FindComponentCurve(Element_GetChannels(*element), *channelId) : nullptr;
    for (CurveKey* k = curve && keyId ? curve->firstKey : nullptr; k; k = NextKey(k))
      if (k->id == keyId) *key = k;
  }
};

class UndoReplayTest : public SceneTest {
 protected:
  // The temporary folder is registered before the store and the ring are set up, because the steps
  // are kept in files. The ring has eight slots. The last Drain throws away change messages from
  // the set-up, so a test counts only its own.
  void SetUp() override {
    SceneTest::SetUp();
    char pattern[] = "/tmp/undo_replay_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
    resources_ = scene_test::OpenProgramResources();
    ASSERT_NE(resources_, 0);
    UndoTransfers::Install(&transfers_);
    Undo_InstallStore();
    Undo_CreateRing(8);
    Drain();
  }
  void TearDown() override {
    // The ring is taken down while the store, the transfers and the folder are still in place; the
    // folder itself is deleted only after its registration is gone.
    Undo_DestroyRing();
    Undo::Install(nullptr);
    UndoTransfers::Install(nullptr);
    Undo_SetStepReplayer(nullptr);
    CloseResourceFile(resources_);
    Atlas::FS_ClearFolderRegistry();
    std::filesystem::remove_all(folder_);
    SceneTest::TearDown();
  }
  static UndoServices& Store() { return *Undo::Get(); }
  // Collects ids in list order, so comparing two results checks the channels' places as well as
  // their presence.
  static std::vector<std::int32_t> Ids(Element* e) {
    std::vector<std::int32_t> ids;
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) ids.push_back(c->id);
    return ids;
  }
  // Deletes a channel as removing it does: record first, then unlink it.
  static void DeleteChannel(Element* e, std::int32_t id) {
    Store().Undo_RecordWholeChannel(e, id);
    Channel_DeleteGroup(e, id);
    Channel_ResetRefCounts(Element_GetChannels(e));
  }

  KeyTransfers transfers_;
  std::string folder_;
  int resources_ = 0;
};

// Positions count from 1 and 0 means none. Choosing 1 and then 0 makes two steps from second to
// first to none, and two undos walk the same way back. The refused choices leave the depth at 0.
TEST_F(UndoReplayTest, ChoosingTheIBLLightSetIsOneStepOnlyWhenItChanges) {
  SelectionSet* first = SelectionSet_AddToList(nullptr, SelectionSet_Create(nullptr));
  SelectionSet* second = SelectionSet_AddToList(first, SelectionSet_Create(nullptr));
  SetIBLLightSet(second);

  // The set already chosen: no record, so nothing to undo.
  EXPECT_FALSE(ChooseIBLLightSetByPosition(2));
  EXPECT_EQ(Undo_Depth(), 0);
  // A position beyond the list means none, as choosing none does.
  SetIBLLightSet(nullptr);
  EXPECT_FALSE(ChooseIBLLightSetByPosition(7));
  EXPECT_EQ(Undo_Depth(), 0);
  SetIBLLightSet(second);

  EXPECT_TRUE(ChooseIBLLightSetByPosition(1));
  EXPECT_EQ(IBLLightSet(), first);
  EXPECT_TRUE(ChooseIBLLightSetByPosition(0));
  EXPECT_EQ(IBLLightSet(), nullptr);
  Undo_PerformStep();
  EXPECT_EQ(IBLLightSet(), first);
  Undo_PerformStep();
  EXPECT_EQ(IBLLightSet(), second);

  // The choice is dropped before the sets are freed, so that it does not go on naming a freed set.
  SetIBLLightSet(nullptr);
  SelectionSet_FreeAll();
}

// Deletes the first, the middle and the last channel in turn, since putting one back at the head,
// between two others or at the tail are different cases of relinking.
TEST_F(UndoReplayTest, ADeletedChannelComesBackInItsPlace) {
  for (std::int32_t deleted : {3010, 3020, 3030}) {
    Element* camera = Add(kKindCamera);
    for (std::int32_t id : {3010, 3020, 3030}) WithValue(AddChannel(camera, id), id / 10.0);
    std::vector<std::int32_t> before = Ids(camera);
    Undo_BeginStep();
    DeleteChannel(camera, deleted);
    Undo_EndStep();
    ASSERT_EQ(Ids(camera).size(), 2u);
    Undo_PerformStep();
    EXPECT_EQ(Ids(camera), before) << deleted;
    EXPECT_EQ(ScalarOf(Channel_FindById(Element_GetChannels(camera), deleted)), deleted / 10.0);
    // Each round works on a camera of its own, so no channel or order carries over to the next.
    Element_RemoveFromScene(camera, false);
  }
}

// The record of the vanished channel is written between the other two, so one of them is read
// after it. If replay did not step over exactly the width of the lost value, the next record would
// start in the wrong place and a surviving channel would not get its value back.
TEST_F(UndoReplayTest, AValueOfAVanishedChannelIsPassedOverByItsWidth) {
  Element* camera = Add(kKindCamera);
  Channel* gone = WithValue(AddChannel(camera, 3010), 1);
  Channel* kept = WithValue(AddChannel(camera, 3020), 2);
  Channel* colour = nullptr;
  {
    ChannelDeclaration d;
    d.valueKind = ChannelColour;
    d.id = 3030;
    d.element = camera;
    colour = Channel_Create(d);
    Element_SetChannels(camera, ChannelList_Append(Element_GetChannels(camera), colour, nullptr));
    const std::uint8_t red[4] = {255, 200, 0, 0};
    Channel_StoreCurrent(colour, ValueTypeColour, red);
  }
  Undo_BeginStep();
  Store().Undo_RecordChannelCurrentValue(camera, 3020);
  Store().Undo_RecordChannelCurrentValue(camera, 3010);
  Store().Undo_RecordChannelCurrentValue(camera, 3030);
  Undo_EndStep();
  // Both surviving values are changed after the step is closed; without that the checks would pass
  // even if replay did nothing.
  WithValue(kept, 20);
  const std::uint8_t blue[4] = {255, 0, 0, 200};
  Channel_StoreCurrent(colour, ValueTypeColour, blue);
  (void)gone;
  Channel_DeleteGroup(camera, 3010);
  Undo_PerformStep();
  EXPECT_EQ(ScalarOf(kept), 2);
  std::uint8_t back[4] = {};
  Channel_GetColor(colour, back);
  EXPECT_EQ(std::vector<int>(back, back + 4), (std::vector<int>{255, 200, 0, 0}));
}

// The three records belong to one element, so replay has to notice that it has already dealt with
// it. It uses a scratch flag on the element, which must be clear again afterwards or a later undo
// would find it set.
TEST_F(UndoReplayTest, ThreeChannelsOfOneElementRefreshTheViewsOnce) {
  Element* camera = Add(kKindCamera);
  std::vector<Channel*> channels;
  for (std::int32_t id : {3010, 3020, 3030}) channels.push_back(WithValue(AddChannel(camera, id), 1));
  Undo_BeginStep();
  for (Channel* c : channels) {
    Store().Undo_RecordChannelCurrentValue(camera, c->id);
    WithValue(c, 5);
  }
  Undo_EndStep();
  // Discards messages queued while the test built and changed the channels, so the count below
  // covers the undo alone.
  Drain();
  Undo_PerformStep();
  int redraws = 0;
  // Only redraw messages without an object are counted, which is the request for the views as a
  // whole.
  for (const ChangeMessage& m : Drain()) redraws += m.code == kChangeRedrawViews && m.object == nullptr;
  EXPECT_EQ(redraws, 1);
  for (Channel* c : channels) EXPECT_EQ(ScalarOf(c), 1);
  EXPECT_FALSE(Element_FlagBit16(camera)) << "the scratch mark is cleared";
}

// The creation is the oldest record in the step. Running backwards, replay first restores the
// light's channel value while the light still exists and removes the light last.
TEST_F(UndoReplayTest, UndoingACreationRemovesTheElementAfterItsEdits) {
  Undo_BeginStep();
  Element* light = Add(kKindLight);
  Store().Undo_RecordCreation(light);
  Channel* c = WithValue(AddChannel(light, 3010), 1);
  Store().Undo_RecordChannelCurrentValue(light, 3010);
  WithValue(c, 4);
  Undo_EndStep();
  ASSERT_EQ(Element_CountOfKind(kKindLight), 1);
  EXPECT_NO_THROW(Undo_PerformStep());
  EXPECT_EQ(Element_CountOfKind(kKindLight), 0);
}

// A sound brought in or recorded is taken away again like any other element.
TEST_F(UndoReplayTest, UndoingTheCreationOfASoundTakesItAway) {
  Undo_BeginStep();
  Element* sound = Add(kKindSound);
  Store().Undo_RecordCreation(sound);
  Undo_EndStep();
  ::testing::internal::CaptureStdout();
  // The output is captured because removing the sound must print nothing as well as succeed.
  Undo_PerformStep();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Element_CountOfKind(kKindSound), 0);
}

TEST_F(UndoReplayTest, NamesAndParentsComeBack) {
  Element* parent = Add(kKindGroup);
  Element* child = Add(kKindLight);
  Element_SetName(child, FWStr<255>("Key light"));
  // No record call here names the hierarchy flags, so the 0x24 checked at the end has to come back
  // with the records taken for the name and the parent link.
  Element_SetHierarchyFlags(child, 0x24);
  Undo_BeginStep();
  Undo_RecordName(child);
  Store().Undo_RecordParentLink(child);
  Undo_EndStep();
  Element_SetName(child, FWStr<255>("Fill"));
  Atlas::ObjectNodeSetParent(child, parent);
  Element_SetHierarchyFlags(child, 0);
  Undo_PerformStep();
  FWDynamicString name;
  Element_GetName(child, name);
  EXPECT_STREQ(name.CString(), "Key light");
  EXPECT_EQ(Element_GetParent(child), nullptr);
  EXPECT_EQ(Element_GetHierarchyFlags(child), 0x24u);
}

// A parent record that no longer fits the hierarchy (damage, or a relink
// that was not recorded) would close a loop of parents.
TEST_F(UndoReplayTest, AParentThatWouldCloseALoopIsNotRestored) {
  // The record says that b is the parent of a. By the time of the undo a is free and b hangs under
  // a, so restoring the link would make a the child of its own child. Replay has to leave both
  // links as they are, and a result of false from the renumbering means that no loop was found.
  Element* a = Add(kKindLight);
  Element* b = Add(kKindLight);
  Atlas::ObjectNodeSetParent(a, b);
  Undo_BeginStep();
  Store().Undo_RecordParentLink(a);
  Undo_EndStep();
  Atlas::ObjectNodeSetParent(a, nullptr);
  Atlas::ObjectNodeSetParent(b, a);
  Undo_PerformStep();
  EXPECT_EQ(Element_GetParent(b), a);
  EXPECT_EQ(Element_GetParent(a), nullptr);
  EXPECT_FALSE(Element_RenumberHierarchy()) << "the parents form a loop";
}

// The curve ids of the kind 3 records of the newest step, as the slot file
// holds them, newest first.
std::vector<std::int32_t> KeyRecordCurves() {
  Atlas::Strm_FileStream file(Undo_SlotLocation(Undo_RingIndex()), Atlas::kStrmRead);
  // The slot file starts with a 32-bit length, which must be read first because it tells
  // Undo_WalkStep how far the records go.
  auto length = std::int32_t(Atlas::Strm_Read32Native(file));
  std::vector<std::int32_t> curves;
  // The walk reads each record's kind and leaves the body to this callback, which must consume it
  // entirely: 6 bytes of element kind and index, 4 of curve id, then 14 more, 24 in all. One byte
  // too few and the next kind is read from the middle of a record.
  Undo_WalkStep(file, length, [&](std::uint16_t kind) {
    EXPECT_EQ(kind, kUndoKeyValue);
    file.Read(std::vector<char>(6).data(), 6);
    curves.push_back(std::int32_t(Atlas::Strm_Read32Native(file)));
    file.Read(std::vector<char>(4 + 2 + 8).data(), 14);
  });
  return curves;
}

// Appends the channel at the end of the element's list, so channels stand in the order in which a
// test creates them. With speed the channel gets a speed curve besides its components.
Channel* NewChannel(Element* e, std::int16_t valueKind, std::int32_t id, bool speed = false) {
  ChannelDeclaration d;
  d.speedOn = speed ? 1 : 0;
  d.valueKind = valueKind;
  d.id = id;
  d.element = e;
  Channel* c = Channel_Create(d);
  Element_SetChannels(e, ChannelList_Append(Element_GetChannels(e), c, nullptr));
  return c;
}

// A negative id names a whole group and a positive one a single curve. Thus -4100 records 4102,
// 4103, 4104 and then 4101, while 4104 records only itself. A group that does not exist, -4300,
// records nothing, and the empty step is not kept.
TEST_F(UndoReplayTest, AKeyChangeOfAGroupRecordsEachComponentInOrder) {
  Element* light = Add(kKindLight);
  NewChannel(light, ChannelColour, 4000);
  Channel* three = NewChannel(light, ChannelThree, 4100, true);
  const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  Channel_InsertKey(three, 0, ValueTypeThree, a);
  Channel_InsertKey(three, 1, ValueTypeThree, b);
  NewChannel(light, ChannelScalar, 4200);
  struct Case {
    std::int32_t id;
    std::vector<std::int32_t> curves;  // oldest first
  };
  for (const Case& c : {Case{-4000, {4003, 4004, 4005, 4002}}, Case{-4100, {4102, 4103, 4104, 4101}},
                        Case{-4200, {4200}}, Case{4104, {4104}}, Case{-4300, {}}}) {
    Undo_BeginStep();
    Store().Undo_RecordKeyChange(light, c.id, 1, 0);
    Undo_EndStep();
    if (c.curves.empty()) {
      EXPECT_EQ(Undo_Depth(), 0) << "an unknown group records nothing";
      continue;
    }
    // The expected curves are listed in the order of recording but the file is walked from the
    // newest record, so the list is turned round before comparing.
    std::vector<std::int32_t> newestFirst(c.curves.rbegin(), c.curves.rend());
    EXPECT_EQ(KeyRecordCurves(), newestFirst) << c.id;
    // Undoing the step takes it out of the ring again. The last case relies on this when it
    // expects a depth of 0.
    Undo_PerformStep();
  }
}

// Covers a keyed curve and a curve with only a constant in one step. The two records for 4000
// differ in their third argument, 1 and 2, and between them bring back both the value and the time
// of the key.
TEST_F(UndoReplayTest, KeyAndConstantValuesComeBack) {
  Element* light = Add(kKindLight);
  Channel* keyed = NewChannel(light, ChannelScalar, 4000);
  const double v0 = 1, v1 = 2;
  Channel_InsertKey(keyed, 0, ValueTypeDouble, &v0);
  Channel_InsertKey(keyed, 1, ValueTypeDouble, &v1);
  Channel* still = WithValue(NewChannel(light, ChannelScalar, 4100), 7);
  CurveBlock* curve = Channel_FindComponentCurve(Element_GetChannels(light), 4000);
  CurveBlock* constant = Channel_FindComponentCurve(Element_GetChannels(light), 4100);
  ASSERT_EQ(curve->count, 2);
  Undo_BeginStep();
  Store().Undo_RecordKeyChange(light, 4000, 1, 2);
  Store().Undo_RecordKeyChange(light, 4000, 2, 2);
  Store().Undo_RecordKeyChange(light, -4100, 1, 0);
  Undo_EndStep();
  // Keys count from 1, so this is the second key, inserted at time 1 with value 2. Those are the
  // numbers expected after the undo.
  Curve_KeyAt(curve, 2)->value = 9;
  Curve_KeyAt(curve, 2)->time = 1.5;
  constant->constant = 0;
  Undo_PerformStep();
  EXPECT_EQ(Curve_KeyAt(curve, 2)->value, 2);
  EXPECT_EQ(Curve_KeyAt(curve, 2)->time, 1);
  EXPECT_EQ(constant->constant, 7);
  (void)still;
}

TEST_F(UndoReplayTest, FlagsFieldsAndCreatedChannelsAreUndone) {
  Add(kKindCamera);  // the light is not the first element, as after other tests
  Element* light = Add(kKindLight);
  Element_SetVisible(light, true);
  Element_SetLocked(light, false);
  Element_SetFlagBit2(light, false);
  Channel* c = WithValue(AddChannel(light, 3010), 1);
  c->flags = 0x11;
  Undo_BeginStep();
  Element_SetVisibleWithUndo(light, false);
  Element_SetLockedWithUndo(light, true);
  // The argument runs against the bit: passing false here sets it, as the assertion after the step
  // shows, and the undo clears it again.
  Element_SetFlagBit2WithUndo(light, false);
  Store().Undo_RecordChannelFlags(light, 3010);
  c->flags = 0x22;
  AddChannel(light, 3020);
  // A creation is recorded after the channel exists, unlike the flag change above, whose old value
  // must be recorded before it is overwritten. Undoing it removes 3020 and leaves 3010 alone.
  Undo_RecordChannelCreation(light, 3020);
  Undo_EndStep();
  ASSERT_FALSE(Element_IsVisible(light));
  ASSERT_TRUE(Element_IsLocked(light));
  ASSERT_TRUE(Element_FlagBit2(light));

  Undo_PerformStep();
  EXPECT_TRUE(Element_IsVisible(light));
  EXPECT_FALSE(Element_IsLocked(light));
  EXPECT_FALSE(Element_FlagBit2(light));
  EXPECT_EQ(c->flags, 0x11u);
  EXPECT_EQ(Ids(light), std::vector<std::int32_t>{3010});
}

// The three channels belong to groups 1, 2 and 3. Filter 0 takes every group, 2 takes just that
// group, and -2 takes the groups up to 2, so the third value stays out of the step.
TEST_F(UndoReplayTest, ChannelsByTypeFollowTheGroupFilter) {
  Element* light = Add(kKindLight);
  WithValue(AddChannel(light, 3010, 1), 1);
  WithValue(AddChannel(light, 3020, 2), 2);
  WithValue(AddChannel(light, 3030, 3), 3);
  struct Case {
    std::int16_t filter;
    std::vector<double> restored;  // the values after the undo
  };
  for (const Case& k : {Case{0, {1, 2, 3}}, Case{2, {0, 2, 0}}, Case{-2, {1, 2, 0}}}) {
    Undo_BeginStep();
    Store().Undo_RecordChannelsByType(light, 0, 0, k.filter, 1);
    Undo_EndStep();
    std::vector<Channel*> channels;
    for (Channel* c = Element_GetChannels(light); c; c = Channel_Next(c)) channels.push_back(c);
    std::vector<double> before;
    for (Channel* c : channels) {
      before.push_back(Channel_GetMainCurve(c)->constant);
      // Zero marks what replay did not touch: with filter 2 the values 1, 2, 3 become 0, 0, 0 and
      // the undo brings back 0, 2, 0.
      Channel_GetMainCurve(c)->constant = 0;
    }
    Undo_PerformStep();
    std::vector<double> after;
    for (Channel* c : channels) after.push_back(Channel_GetMainCurve(c)->constant);
    EXPECT_EQ(after, k.restored) << k.filter;
    // A filter that leaves channels out also leaves their curves at 0, so the starting values are
    // put back by hand for the next filter.
    for (std::size_t i = 0; i < channels.size(); ++i) Channel_GetMainCurve(channels[i])->constant = before[i];
  }
}

}  // namespace

namespace {

// Every map field with an undo code: recorded, changed, and put back by one
// undo step.  The sizes of projections differ only in the slot they name.
TEST_F(UndoReplayTest, AMapsFieldsComeBackByTheirCodes) {
  Element* group = Add(kKindGroup);
  auto* map = new MapRecord;
  Atlas::ObjectNodeInit(map, kObjectTextureMap, 0);
  Element_SetTextureMaps(group, map);
  // The fields get values that differ from the 0x11 pattern written later. The four parameter
  // doubles are 10 to 13, so a value restored into the wrong slot would show.
  map->origin[1] = 2;
  map->offset[2] = 3;
  map->rotation[1] = 45;
  map->projection = 2;
  map->mmapValue = 0.5f;
  map->mmapCount = 7;
  map->cropRect = FWRect(1, 2, 30, 40);
  map->mapFlags = 0x80000800u;
  for (int i = 0; i < 4; ++i) map->params.doubles[i] = 10.0 + i;
  const MapRecord& m = *map;
  struct Case {
    std::int32_t code;
    double (*read)(const MapRecord&);
  } cases[] = {
      {10, [](const MapRecord& r) { return r.origin[1]; }},
      {20, [](const MapRecord& r) { return r.offset[2]; }},
      {40, [](const MapRecord& r) { return r.rotation[1]; }},
      {70, [](const MapRecord& r) { return double(r.projection); }},
      {110, [](const MapRecord& r) { return double(r.mmapValue); }},
      {140, [](const MapRecord& r) { return double(r.mmapCount); }},
      {170, [](const MapRecord& r) { return double(r.cropRect.bottom); }},
      {300, [](const MapRecord& r) { return double(r.mapFlags); }},
      {210, [](const MapRecord& r) { return r.params.doubles[1]; }},
      {250, [](const MapRecord& r) { return r.params.doubles[2]; }},
      {330, [](const MapRecord& r) { return r.params.doubles[3]; }},
      {260, [](const MapRecord& r) { return r.params.doubles[0]; }},
      {400, [](const MapRecord& r) { return r.params.doubles[2]; }},
      {500, [](const MapRecord& r) { return r.params.doubles[0]; }},
      {60, [](const MapRecord& r) { return double(r.options); }},
      {80, [](const MapRecord& r) { return double(r.channelUse); }},
      {130, [](const MapRecord& r) { return r.opacity; }},
      {150, [](const MapRecord& r) { return r.bumpScale; }},
      {240, [](const MapRecord& r) { return r.params.doubles[1]; }},
      {290, [](const MapRecord& r) { return r.params.doubles[3]; }},
      {320, [](const MapRecord& r) { return double(r.multiplyLevel); }},
      {370, [](const MapRecord& r) { return double(r.repeatV); }},
      {420, [](const MapRecord& r) { return double(r.alignTarget); }},
      {460, [](const MapRecord& r) { return double(r.startFrame); }},
      {520, [](const MapRecord& r) { return r.displaceScale; }},
      {530, [](const MapRecord& r) { return r.colorScale; }},
      {540, [](const MapRecord& r) { return r.displaceOffset; }},
  };
  for (const Case& c : cases) {
    const double before = c.read(m);
    Undo_BeginStep();
    // The field must be recorded before its bytes are overwritten, and both happen within the same
    // open step.
    MapRecordUndoField(map, c.code);
    const MapFieldBytes bytes = MapRecordFieldBytes(*map, c.code);
    ASSERT_NE(bytes.data, nullptr) << c.code;
    // Overwrites the whole field, not just the component that the case reads. Cases that read a
    // later component, such as origin[1] or the bottom of cropRect, therefore also notice a record
    // that is too short.
    std::memset(bytes.data, 0x11, bytes.size);
    Undo_EndStep();
    // Confirms that the pattern really changed the value read by this case; otherwise the
    // comparison after the undo would prove nothing.
    ASSERT_NE(c.read(m), before) << c.code;
    Undo_PerformStep();
    EXPECT_EQ(c.read(m), before) << c.code;
  }
  // Fields without a code are not undone as raw bytes: they go through
  // their channels.
  EXPECT_EQ(MapRecordFieldBytes(*map, 510).data, nullptr);
  // A byte count that does not match the field is refused: five bytes for code 10 answer false.
  EXPECT_FALSE(MapRecordRestoreField(map, 10, std::vector<std::uint8_t>(5)));
  // The test owns the map, so it is taken off the group before it is deleted; the fixture deletes
  // the group later, when the map is already gone.
  Element_SetTextureMaps(group, nullptr);
  delete map;
}

}  // namespace
