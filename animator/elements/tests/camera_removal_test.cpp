// Cameras leaving the scene with undo: the whole record comes back, and the
// projection locks of a removed camera, group or map with it.
#include "animator/channels/curves/timing.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/files/element_transfers.h"
#include "animator/scene/map_record.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_ring.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

namespace {

using camera_test::CameraTest;
using ::testing::_;

// Mode 1 writes the element's record, so the bytes serve as a snapshot. Comparing two of them
// covers every field the transfer writes, without naming each one.
std::vector<std::uint8_t> RecordOf(Element* e) {
  Atlas::Strm_MemoryStream s;
  TransferElementRecord(s, e, 1);
  return {s.Data(), s.Data() + s.GetSize()};
}

// The map's own sub-records belong to the materials: here records that
// carry a word, so that a lost one changes the bytes.
class MarkRecord : public OwnTransferRecord {
 public:
  // Mode 1 writes the word, mode 0 reads it back, and mode 2 reads and discards it. The skip must
  // still consume the four bytes, or whatever follows in the stream would be read from the wrong
  // place.
  void Transfer(Atlas::Strm_Stream& s, int mode) override {
    if (mode == 1) Atlas::Strm_Write32Native(s, word);
    if (mode == 0) word = Atlas::Strm_Read32Native(s);
    if (mode == 2) Atlas::Strm_Read32Native(s);
  }
  std::uint32_t word = 0;
};

// Supplies the parts for maps rebuilt from a record. They have to be the same type as the parts
// written, so that reading takes exactly the bytes that writing produced.
class WordParts : public MapPartServices {
 public:
  std::unique_ptr<OwnTransferRecord> NewPrimitive() override { return std::make_unique<MarkRecord>(); }
  std::unique_ptr<OwnTransferRecord> NewSecondRecord() override { return std::make_unique<MarkRecord>(); }
  std::unique_ptr<OwnTransferRecord> NewCustomData() override { return std::make_unique<MarkRecord>(); }
};

class CameraRemovalTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    MapPartSlot::Install(&parts_);
    FreeMapsWithTheirElements();
    // Maps made through the materials mock get marked parts as well, so their sub-records take
    // part in the byte comparison.
    ON_CALL(materials_, MapRecordCreateDefault(_)).WillByDefault([](Element*) {
      auto* made = new MapRecord;
      Atlas::ObjectNodeInit(made, kObjectTextureMap, 0);
      Atlas::ObjectNodeNewID(made);
      made->primitive = std::make_unique<MarkRecord>();
      made->second = std::make_unique<MarkRecord>();
      return made;
    });
    // The set is put in the list as well as created, since a restored camera is expected to point
    // at this same set again.
    set_ = SelectionSet_Create(nullptr);
    SelectionSet_AddToList(nullptr, set_);
  }
  void TearDown() override {
    // Locks go before the elements they use as keys, and the elements before the selection sets,
    // because a camera's mapTarget may point at one. The part services stay installed until the
    // maps are gone.
    CLSet_FreeAll();
    ElementList_DeleteAll();
    SelectionSet_FreeAll();
    MapPartSlot::Install(nullptr);
    CameraTest::TearDown();
  }
  // The mark is spread over several fields so that maps can be told apart: mark 7 gives head[0] 7,
  // scale 3.5 and a primitive word of 7.
  MapRecord* AddMap(Element* camera, std::int32_t mark) {
    auto* map = static_cast<MapRecord*>(materials_.MapRecordCreateDefault(camera));
    map->head[0] = mark;
    map->scale = mark * 0.5;
    static_cast<MarkRecord*>(map->primitive.get())->word = std::uint32_t(mark);
    Atlas::ObjectNode* head = Element_GetTextureMaps(camera);
    // The first map has no predecessor and becomes the camera's head; later ones go behind the
    // last, so list order is the order of the calls.
    Atlas::ObjectNodeInsertAfter(head ? Atlas::ObjectNodeLast(head) : nullptr, map);
    if (!head) Element_SetTextureMaps(camera, map);
    return map;
  }
  // A camera with every group of its own settings away from the defaults.
  CameraElement* FullySetCamera() {
    CameraElement* c = NewCamera();
    Element_SetName(c, FWStr<31>("Hero"));
    AddMap(c, 7);
    // Points into the camera's own map list, at the second map. After an undo it has to name the
    // restored map, not the address of the removed one.
    c->pictureSource = AddMap(c, 8);
    c->cameraFlags = 0x75;
    c->mapTargetMode = 2;
    c->mapTarget = set_;
    c->renderBackgroundMaps = 0;
    c->renderOptionBits = 0x03000005;
    c->pictureMode = 2;
    c->pictureWord1 = 3;
    c->pictureWord2 = -4;
    c->viewFrameMode = 3;
    // A binary fraction, so exact comparison after the round trip is valid.
    c->jitterAmount = 0.125;
    c->stereoOn = 1;
    c->stereoOutput = 4;
    c->stereoConvergence = 1;
    c->dofOn = 1;
    c->dofFocusMode = 2;
    c->ownShutter = 1;
    c->ownFilmFormat = 1;
    c->filmFormat = {320, 240, 2.0f, 4.0 / 3, 1, 0, 3};
    c->iconColour[1] = 10;
    c->iconColour[2] = 20;
    c->iconColour[3] = 30;
    WithValue(ChannelById(c, 2000), 3.5);
    // Two keys with different values, so the record carries a real curve here and not just one
    // constant.
    const double rollKeys[2] = {15, 40};
    Channel_InsertKey(ChannelById(c, 1110), 0, ValueTypeDouble, &rollKeys[0]);
    Channel_InsertKey(ChannelById(c, 1110), 10, ValueTypeDouble, &rollKeys[1]);
    const std::uint8_t background[4] = {255, 0, 64, 128};
    Channel_StoreValue(ChannelById(c, 3070), KeyAll, ValueTypeColour, background);
    // Brings the values that depend on time up to date before a snapshot is taken; the restored
    // camera is evaluated the same way before it is compared.
    EvaluateAtStart(c);
    return c;
  }
  static void EvaluateAtStart(Element* e) {
    ChannelTiming atStart;
    ChannelTiming_Init(&atStart, 2, 0, 0, 0.0, 0);
    Element_EvaluateAtTime(e, &atStart);
  }
  // The tests check only the offset x. They pass small whole numbers, which come through float
  // storage unchanged.
  static Atlas::Matrix4 Moved(double x) {
    Atlas::Matrix4 m;
    m.m[3][0] = x;
    m.m[0][1] = 0.1;
    return m;
  }
  // One step encloses everything the removal records, elements and locks alike, so a single
  // Undo_PerformStep brings all of it back.
  static void RemoveInOneStep(Atlas::ObjectNode* object) {
    Undo_BeginStep();
    ASSERT_TRUE(Element_RemoveFromScene(object, true));
    Undo_EndStep();
  }

  SelectionSet* set_ = nullptr;
  WordParts parts_;
};

TEST_F(CameraRemovalTest, ADeletedCameraComesBackWithItsWholeRecordAndItsLocks) {
  NewCamera();  // the scene keeps its last camera
  CameraElement* c = FullySetCamera();
  Element* group = Add(kKindGroup);
  const Atlas::Matrix4 held = Moved(2);
  // ObjectNodeAt counts from 1, so this is the second map, the same one that pictureSource names.
  GetGlobalCLSet().Add(c, group, Atlas::ObjectNodeAt(Element_GetTextureMaps(c), 2), &held);
  // The id is how the camera is found again, since c must not be used once the removal has run.
  const std::int32_t id = c->id;
  const std::vector<std::uint8_t> record = RecordOf(c);

  RemoveInOneStep(c);
  ASSERT_EQ(Element_FindById(id), nullptr);
  EXPECT_EQ(GetGlobalCLSet().Count(), 0);
  Undo_PerformStep();

  CameraElement* back = Camera_Record(Element_FindById(id));
  ASSERT_NE(back, nullptr);
  // Both are compared as the scene leaves them after an undo: evaluated at
  // the current time.
  EvaluateAtStart(back);
  EXPECT_EQ(RecordOf(back), record);
  // The selection set never left the scene, so the pointer itself must match.
  EXPECT_EQ(back->mapTarget, set_);
  EXPECT_EQ(back->pictureSource, Atlas::ObjectNodeAt(Element_GetTextureMaps(back), 2));
  EXPECT_EQ(back->filmFormat.filmUnits, 3);
  EXPECT_EQ(back->jitterAmount, 0.125);
  ASSERT_EQ(GetGlobalCLSet().Count(), 1);
  Atlas::Matrix4 locked;
  // The lock must now be keyed by the restored camera and its restored map; the group was not
  // removed and keeps its address.
  EXPECT_TRUE(GetGlobalCLSet().FindMatrix(back, group, back->pictureSource, &locked));
  EXPECT_EQ(locked.m[3][0], 2);
}

// Every key of a lock takes the lock with it when it goes, through the
// scene's removal, and its undo puts the lock back on the restored keys.
TEST_F(CameraRemovalTest, RemovingACameraGroupOrMapDropsItsLocksUntilUndone) {
  enum Removed { kCamera, kGroup, kMap };
  for (Removed removed : {kCamera, kGroup, kMap}) {
    SCOPED_TRACE(removed);
    NewCamera();
    CameraElement* c = NewCamera();
    // A map in front of the locked one makes position matter: an undone map has to return to
    // second place to be found below.
    AddMap(c, 1);
    MapRecord* map = AddMap(c, 2);
    Element* group = Add(kKindGroup);
    Element* other = Add(kKindGroup);
    const Atlas::Matrix4 m = Moved(5);
    GetGlobalCLSet().Add(c, group, map, &m);
    // Both locks share the camera and the map and differ in the group. Removing the camera or the
    // map therefore drops both, while removing the group leaves one.
    GetGlobalCLSet().Add(c, other, map, &m);
    const std::int32_t cameraId = c->id, groupId = group->id;
    Atlas::ObjectNode* gone = removed == kCamera  ? static_cast<Atlas::ObjectNode*>(c)
                              : removed == kGroup ? static_cast<Atlas::ObjectNode*>(group)
                                                  : map;
    RemoveInOneStep(gone);
    EXPECT_EQ(GetGlobalCLSet().Count(), removed == kGroup ? 1 : 0);
    Undo_PerformStep();

    // All keys are looked up afresh by id or position, so the same checks serve whichever of the
    // three was removed.
    Element* camera = Element_FindById(cameraId);
    Element* backGroup = Element_FindById(groupId);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(backGroup, nullptr);
    Atlas::ObjectNode* backMap = Atlas::ObjectNodeAt(Element_GetTextureMaps(camera), 2);
    ASSERT_NE(backMap, nullptr);
    EXPECT_EQ(GetGlobalCLSet().Count(), 2);
    Atlas::Matrix4 back;
    EXPECT_TRUE(GetGlobalCLSet().FindMatrix(camera, backGroup, backMap, &back));
    EXPECT_EQ(back.m[3][0], 5);
    // No matrix is asked for here; the call only tests that the second lock exists.
    EXPECT_TRUE(GetGlobalCLSet().FindMatrix(camera, other, backMap, nullptr));
    // Clears locks and elements so that the next case starts its counts from zero.
    CLSet_FreeAll();
    ElementList_DeleteAll();
  }
}

// Deleting what undo gave back works as the first deletion did: the record
// and the locks come back each time.
TEST_F(CameraRemovalTest, ACameraDeletedAgainAfterItsUndoComesBackAgain) {
  NewCamera();
  CameraElement* c = FullySetCamera();
  Element* group = Add(kKindGroup);
  const Atlas::Matrix4 held = Moved(3);
  GetGlobalCLSet().Add(c, group, c->pictureSource, &held);
  const std::int32_t id = c->id;
  // Taken once, before the first deletion. Each round is compared with it, so a small loss that
  // builds up over repeated undos would show.
  const std::vector<std::uint8_t> record = RecordOf(c);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    RemoveInOneStep(c);
    ASSERT_EQ(Element_FindById(id), nullptr);
    EXPECT_EQ(GetGlobalCLSet().Count(), 0);
    Undo_PerformStep();
    // The next round deletes this restored camera, so c must follow it; the old pointer is stale
    // after each removal.
    c = Camera_Record(Element_FindById(id));
    ASSERT_NE(c, nullptr);
    EvaluateAtStart(c);
    EXPECT_EQ(RecordOf(c), record);
    ASSERT_EQ(GetGlobalCLSet().Count(), 1);
    // The map key is read from the restored camera, which checks the lock and pictureSource
    // against each other.
    EXPECT_TRUE(GetGlobalCLSet().FindMatrix(c, group, c->pictureSource, nullptr));
  }
}

}  // namespace
