// The drags' channel binding: which channels each layout binds, the order and
// shape of the writes, and what each write form leaves for undo.
#include "animator/views/transform_channel_binding.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/channel_edit.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/undo_transfers.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"

namespace {

using scene_test::SceneTest;

// Runs the binding against real channels and a real undo ring, over a two second project at 30
// frames a second. The undo store, the transfers and the project time are global, so each test
// sets them up afresh and takes them out again.
class BindingTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // A writable array, because mkdtemp puts the folder's real name over the six X characters.
    char pattern[] = "/tmp/binding_undo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterFolder(Atlas::kFolderTemp, Atlas::FS_Locator(folder_.c_str()));
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    Undo_CreateRing(8);
    Time_ResetDefaults();
    gProjectTime.framesPerSecond = 30;
    gProjectTime.startTime = 0;
    gProjectTime.endTime = 2;
    // Comes last, as the count follows from the rate and range set above.
    gProjectTime.frameCount = Time_FrameCount();
  }
  void TearDown() override {
    // The ring goes while the store and transfers are still installed; the folder is deleted once
    // the registry no longer names it.
    Undo_DestroyRing();
    Undo::Install(nullptr);
    UndoTransfers::Install(nullptr);
    Undo_SetStepReplayer(nullptr);
    SceneTest::TearDown();
    Atlas::FS_ClearFolderRegistry();
    std::filesystem::remove_all(folder_);
    Time_ResetDefaults();
  }

  // A group in the position and rotation modes, with every channel both
  // layouts use, each holding its own id's last digits as value.
  Element* Group(std::uint32_t positionMode, std::uint32_t rotationMode) {
    Element* g = Add(kKindGroup);
    // The position mode fills the lowest four bits and the rotation mode the next four, so modes 2
    // and 2 give 0x1022.
    Element_SetOptionBlock(g, positionMode | (rotationMode << 4) | 0x1000);
    Element_SetDisplayOption(g, 1, true);
    Element_SetDisplayOption(g, 2, true);
    // All channels start at 0, so a nonzero value read later was written by the test. 1010 and
    // 1100 hold three numbers each, the others one.
    for (std::int32_t id : {1010, 1100}) WithVector(ChannelOf(g, id), 0, 0, 0);
    for (std::int32_t id : {1030, 1040, 1050, 1240, 1250, 1260}) WithValue(ChannelOf(g, id), 0);
    return g;
  }
  static std::vector<double> Vector(Element* e, std::int32_t id) {
    double v[3] = {};
    Channel_GetCurrentValue(Channel_FindById(Element_GetChannels(e), id), ValueTypeThree, v);
    return {v[0], v[1], v[2]};
  }
  static double Scalar(Element* e, std::int32_t id) {
    return ScalarOf(Channel_FindById(Element_GetChannels(e), id));
  }
  static Channel* Find(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
  // An unbound slot reads as id 0, which lets the tests compare slots as plain lists of ids.
  static std::int32_t IdOf(Channel* c) { return c ? c->id : 0; }
  static std::vector<std::int32_t> Ids(Channel* const* slots) { return {IdOf(slots[0]), IdOf(slots[1]), IdOf(slots[2])}; }
  static std::vector<std::int32_t> Position(const TransformChannelBinding& b) {
    Channel* s[3] = {b.PositionSlot(0), b.PositionSlot(1), b.PositionSlot(2)};
    return Ids(s);
  }
  static std::vector<std::int32_t> Rotation(const TransformChannelBinding& b) {
    Channel* s[3] = {b.RotationSlot(0), b.RotationSlot(1), b.RotationSlot(2)};
    return Ids(s);
  }
  static void Keyed(Channel* c, std::initializer_list<std::pair<double, double>> keys) {
    for (auto [t, v] : keys) Channel_InsertKey(c, t, ValueTypeDouble, &v);
  }
  // Keys count from 1: after inserting {0, 0} and {1, 10}, key 2 holds 10.
  static double KeyValue(Channel* c, int n) { return Curve_KeyValue(Channel_GetMainCurve(c), n); }

  std::string folder_;
};

TEST_F(BindingTest, EachLayoutBindsItsChannels) {
  struct Row {
    std::uint32_t positionMode, rotationMode;
    bool positionBound, rotationBound;
    std::vector<std::int32_t> position, rotation;
  };
  // In modes 1 and 1 the first slot alone carries a whole vector channel; in modes 2 and 2 each
  // axis has its own scalar channel.
  const Row rows[] = {
      {1, 1, true, true, {1010, 0, 0}, {1100, 0, 0}},
      {2, 2, true, true, {1030, 1040, 1050}, {1240, 1250, 1260}},
      // Rotation mode 3 keeps angles, which this binding does not write.
      {0, 3, false, false, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    Element* g = Group(row.positionMode, row.rotationMode);
    TransformChannelBinding b(g);
    EXPECT_EQ(Position(b), (std::vector<std::int32_t>{0, 0, 0})) << "null after construction";
    EXPECT_EQ(b.BindPosition(), row.positionBound) << row.positionMode;
    EXPECT_EQ(b.BindRotation(), row.rotationBound) << row.rotationMode;
    EXPECT_EQ(Position(b), row.position) << row.positionMode;
    EXPECT_EQ(Rotation(b), row.rotation) << row.rotationMode;
  }

  Element* hidden = Group(1, 1);
  // Display option 1 governs the position channels only, so the rotation still binds.
  Element_SetDisplayOption(hidden, 1, false);
  TransformChannelBinding b(hidden);
  EXPECT_FALSE(b.BindPosition()) << "no position channels shown: nothing to drag";
  EXPECT_TRUE(b.BindRotation());
}

TEST_F(BindingTest, WritesTheWholeVectorOrScalarsAndTwoIdsBindOnlyXAndY) {
  const double p[3] = {1, 2, 3}, r[3] = {10, 20, 30};
  Element* vector = Group(1, 1);
  TransformChannelBinding one(vector);
  one.BindPosition();
  one.BindRotation();
  one.Apply(p, r);
  EXPECT_EQ(Vector(vector, 1010), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Vector(vector, 1100), (std::vector<double>{10, 20, 30}));
  // Both layouts' channels exist on the group, so a write to the wrong set would show here.
  EXPECT_EQ(Scalar(vector, 1030), 0) << "the other layout's channels stay";

  Element* scalars = Group(2, 2);
  TransformChannelBinding three(scalars);
  three.BindPosition();
  three.BindRotation();
  three.Apply(p, nullptr);
  EXPECT_EQ((std::vector<double>{Scalar(scalars, 1030), Scalar(scalars, 1040), Scalar(scalars, 1050)}),
            (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Scalar(scalars, 1240), 0) << "a null rotation writes nothing";

  Element* pair = Group(2, 2);
  TransformChannelBinding two(pair);
  // An id of 0 leaves its slot empty: z is passed as 3 below, yet channel 1050 stays at 0.
  two.BindChannels(1030, 1040, 0);
  EXPECT_EQ(Position(two), (std::vector<std::int32_t>{1030, 1040, 0}));
  two.Apply(p, r);
  EXPECT_EQ((std::vector<double>{Scalar(pair, 1030), Scalar(pair, 1040), Scalar(pair, 1050)}),
            (std::vector<double>{1, 2, 0}));
  EXPECT_EQ(Scalar(pair, 1240), 0) << "rotation slots unbound";

  // A new call replaces all three slots, so x and y from the call before are gone.
  two.BindChannels(0, 0, 1050);
  EXPECT_EQ(Position(two), (std::vector<std::int32_t>{0, 0, 1050}));
  two.Apply(p, nullptr);
  EXPECT_EQ(Scalar(pair, 1050), 0) << "without x nothing is written";
}

TEST_F(BindingTest, ALockedChannelIsLeftAloneByEveryForm) {
  const double p[3] = {4, 5, 6};
  Element* g = Group(2, 2);
  // The channel gets its keys before the lock, so the key forms have something they could wrongly
  // move.
  Keyed(Find(g, 1040), {{0, 0}, {1, 10}});
  Find(g, 1040)->flags |= ChannelLockedBit;
  TransformChannelBinding b(g);
  b.BindPosition();
  b.ApplyWithUndo(p, nullptr);
  b.Apply(p, nullptr);
  b.ApplyKeysWithUndo(p, nullptr);
  b.ApplyKeys(p, nullptr);
  EXPECT_EQ(Scalar(g, 1040), 0);
  EXPECT_EQ(KeyValue(Find(g, 1040), 2), 10);
  // The lock counts per channel: x still takes its 4 while y is passed over.
  EXPECT_EQ(Scalar(g, 1030), 4) << "the other axes are written";
}

// A drag: the start values with undo, then steps without; one undo step
// gives back what the channel held before.
TEST_F(BindingTest, AValueDragKeysTheCurrentTimeAndUndoesAsOneStep) {
  Element* g = Group(1, 1);
  gProjectTime.timeMode = 2;
  // Half a second is frame 15 at 30 frames a second, the same frame and time given to
  // ChannelTiming_Init below.
  gProjectTime.currentTime = 0.5;
  Channel* c = Find(g, 1010);
  TransformChannelBinding b(g);
  ASSERT_TRUE(b.BindPosition());
  const double start[3] = {0, 0, 0}, step1[3] = {3, 0, 0}, step2[3] = {7, 1, 0};
  Undo_BeginStep();
  // Only this first write records for undo. The two steps after it add no record, so one undo
  // returns to the state before the drag and not to step1.
  b.ApplyWithUndo(start, nullptr);
  b.Apply(step1, nullptr);
  b.Apply(step2, nullptr);
  Undo_EndStep();
  EXPECT_EQ(Vector(g, 1010), (std::vector<double>{7, 1, 0}));
  // The channel had no keys, so one found here was made by the drag.
  ASSERT_GE(Channel_MainKeyCount(c), 1);
  double keyed[3] = {};
  ChannelTiming at;
  ChannelTiming_Init(&at, 2, 0, 15, 0.5, Time_FrameDuration());
  Channel_Evaluate(c, &at, ValueTypeThree, keyed);
  EXPECT_EQ(keyed[0], 7) << "the key at the current time holds the last step";

  Undo_PerformStep();
  Channel_RetimeCurrent(c);
  EXPECT_EQ(Vector(g, 1010), (std::vector<double>{0, 0, 0}));
}

// The arrays given to the key forms are increments, not totals. The selected x key goes 10 + 0 + 2
// + 3 = 15 and the selected y key 5 + 0 + 1 + 1 = 7, while unselected keys stay.
TEST_F(BindingTest, KeyFormsMoveTheSelectedKeysByEachChangeAndUndoRestoresThem) {
  for (std::int16_t timeMode : {2, 3}) {
    gProjectTime.timeMode = timeMode;
    Element* g = Group(2, 2);
    Channel* x = Find(g, 1030);
    Channel* y = Find(g, 1040);
    Keyed(x, {{0, 0}, {1, 10}, {2, 20}});
    Keyed(y, {{0, 5}, {1, 5}});
    Curve_KeyAt(Channel_GetMainCurve(x), 2)->flags |= KeySelectedBit;
    Curve_KeyAt(Channel_GetMainCurve(y), 1)->flags |= KeySelectedBit;
    // With no current key set, the selected flags alone tell which keys are to move.
    Channel_GetMainCurve(x)->currentKey = nullptr;
    Channel_GetMainCurve(y)->currentKey = nullptr;
    TransformChannelBinding b(g);
    b.BindPosition();
    const double none[3] = {0, 0, 0}, d1[3] = {2, 1, 9}, d2[3] = {3, 1, 9};
    Undo_BeginStep();
    // An increment of zero leaves the keys as they are but records them for the undo step.
    b.ApplyKeysWithUndo(none, nullptr);
    b.ApplyKeys(d1, nullptr);
    b.ApplyKeys(d2, nullptr);
    Undo_EndStep();
    EXPECT_EQ(KeyValue(x, 1), 0) << timeMode;
    EXPECT_EQ(KeyValue(x, 2), 15) << "moved by both changes, time mode " << timeMode;
    EXPECT_EQ(KeyValue(x, 3), 20) << timeMode;
    EXPECT_EQ(KeyValue(y, 1), 7) << timeMode;
    EXPECT_EQ(KeyValue(y, 2), 5) << timeMode;
    // The increments carry 9 for z, so a write to this channel would not go unnoticed.
    EXPECT_EQ(Scalar(g, 1050), 0) << "a channel without keys is not animated: the key forms leave it";

    Undo_PerformStep();
    // A single undo takes back both increments, 15 to 10 and 7 to 5.
    EXPECT_EQ(KeyValue(x, 2), 10) << "time mode " << timeMode;
    EXPECT_EQ(KeyValue(y, 1), 5) << "time mode " << timeMode;
  }
}

}  // namespace
