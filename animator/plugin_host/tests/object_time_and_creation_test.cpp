// Elements made by plug-ins, and objects and the scene brought to a time.
#include <limits>
#include <stdexcept>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/object_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/tests/geometry_test_doubles.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/resource_file.h"
#include "base/string_lists.h"
#include "base/tests/resource_test_files.h"

namespace {

using ::testing::_;
using ::testing::Throw;

// Sends requests that create elements, bring one object or the whole scene to a time, or queue a
// notice. The fixture ties an instance and its group to each other and installs a recording undo
// and a mock layout, so a creation can be judged by the id it returns, by the element found in the
// scene and by the calls it caused. Creations that fail are also checked for what they leave
// behind: the id field, the element count and the undo log.
class NewObjectTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    group_ = Add(kKindGroup);
    instance_ = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator("/p/cube.plm"), 0, PlugInHostCallbackModel,
                                  group_, kPlugInCreatorModel, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance_);
    // The instance already knows its group from the constructor argument; this sets the way back.
    // TearDown clears it before the instances are freed, so the group is not left pointing at a
    // freed one.
    Element_SetPlugInInstance(group_, instance_);
    Undo::Install(&undo_);
    Layout::Install(&layout_);
    Drain();
  }
  void TearDown() override {
    Element_SetPlugInInstance(group_, nullptr);
    PlugInFreeAll();
    Undo::Install(nullptr);
    Layout::Install(nullptr);
    SceneTest::TearDown();
  }
  // Makes a request that should succeed, with the fields not set here at zero, so a test only has
  // to change what it is about. The name and its length byte have to fit the block's name array.
  HostAddObjectBlock Block(const char* kind, const char* name = "Made") {
    HostAddObjectBlock b{};
    b.refcon = instance_;
    // MakeFourCC wants an array of five characters, while kind is only a pointer. The cast views
    // the four letters and the terminator as that array, so the code passed in must be four
    // letters long.
    b.kind = Atlas::MakeFourCC(*reinterpret_cast<const char(*)[5]>(kind));
    b.displayFlags = 7;  // shown, unlocked, animated
    b.name[0] = std::uint8_t(std::strlen(name));
    std::memcpy(b.name + 1, name, b.name[0]);
    return b;
  }
  std::int32_t Create(HostAddObjectBlock* b) { return PlugInHostCallbackModel(kHost_AOBJ, sizeof *b, b); }
  // An id of 0 means nothing was made, so no lookup is tried.
  Element* Made(const HostAddObjectBlock& b) { return b.newId ? Element_FindById(std::int32_t(b.newId)) : nullptr; }

  Element* group_ = nullptr;
  PlugInInstance* instance_ = nullptr;
  channel_test::RecordingUndo undo_;
  scene_test::NiceMockLayout layout_;
};

TEST_F(NewObjectTest, EachKindCodeMakesItsKindAndType) {
  struct Case {
    const char* code;
    std::int32_t kind;
    std::int16_t subtype;  // effectors and lighting stages
    // 0 means that no LightSetType call is expected for the row.
    std::int32_t lightType;
  } const cases[] = {
      {"CAMA", kKindCamera, 0, 0},     {"ALTE", kKindLight, 0, 4},        {"SLTE", kKindLight, 0, 5},
      {"CLTE", kKindLight, 0, 1},      {"EFFR", kKindEffector, 1, 0},     {"CRSS", kKindEffector, 2, 0},
      {"JOIN", kKindEffector, 3, 0},   {"BONE", kKindEffector, 4, 0},     {"ILMB", kKindLightingStage, 2, 0},
      {"ILMD", kKindLightingStage, 1, 0}, {"FORC", kKindForce, 0, 0},     {"MATR", kKindMaterial, 0, 0},
      {"SMOK", kKindSmoke, 0, 0},
  };
  // The element mock is verified and cleared at the end of each pass, so an expected call has to
  // come from the creation of the same row and cannot be made up by a later one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The light type is checked through the call on the mock, not on the finished element, so the
    // expectation has to stand before Create runs.
    if (c.lightType) EXPECT_CALL(elements_, LightSetType(_, c.lightType));
    if (std::string(c.code) == "BONE") EXPECT_CALL(elements_, Effector_SetBoneColor(_, _));
    HostAddObjectBlock b = Block(c.code);
    ASSERT_EQ(Create(&b), 0);
    Element* e = Made(b);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Atlas::ObjectNodeKind(e), c.kind);
    if (c.kind == kKindEffector || c.kind == kKindLightingStage) {
      EXPECT_EQ(e->kindData.subtype, c.subtype);
    }
    EXPECT_EQ(Element_NameString(e), FWStr<31>("Made"));
    ::testing::Mock::VerifyAndClearExpectations(&elements_);
  }
}

TEST_F(NewObjectTest, ACodeThatNamesNoKindMakesNothing) {
  const std::int32_t before = Element_CountAll();
  // GRUP and PLUG are kinds that the object listing reports, yet they cannot be asked for here.
  for (const char* code : {"GRUP", "PLUG", "FILE", "NONE"}) {
    HostAddObjectBlock b = Block(code);
    // A nonzero id is put in first to show that a refusal resets the field to 0.
    b.newId = 77;
    EXPECT_EQ(Create(&b), 3) << code;
    EXPECT_EQ(b.newId, 0) << code;
  }
  // A number that is no number makes nothing either.
  HostAddObjectBlock b = Block("EFFR");
  b.rotationOrSize[1] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Create(&b), 3);
  // The block is built anew so that the infinity is its only bad value.
  b = Block("CAMA");
  b.positionMaximum[2] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Create(&b), 3);
  EXPECT_EQ(Element_CountAll(), before);
  // Not even a begin is recorded, so the refusal comes before an undo step is opened.
  EXPECT_TRUE(undo_.calls.empty());
}

TEST_F(NewObjectTest, SmokeGetsTheUnitBoxAndAnEffectorItsSize) {
  HostAddObjectBlock smoke = Block("SMOK");
  ASSERT_EQ(Create(&smoke), 0);
  const KindDisplayData& box = Made(smoke)->kindData;
  for (int axis = 0; axis < 3; ++axis) {
    // A corner of -0.5 and a size of 1 give an upper edge at 0.5 on each axis.
    EXPECT_DOUBLE_EQ(box.boxCorner[axis], -0.5);
    EXPECT_DOUBLE_EQ(box.boxCorner[axis] + box.boxSize[axis], 0.5);
  }
  HostAddObjectBlock effector = Block("EFFR");
  // For an effector these three values are its size, centred on the origin: 2, 4, 6 puts the
  // corner at -1, -2, -3 and keeps the size as given.
  effector.rotationOrSize[0] = 2;
  effector.rotationOrSize[1] = 4;
  effector.rotationOrSize[2] = 6;
  ASSERT_EQ(Create(&effector), 0);
  const KindDisplayData& extent = Made(effector)->kindData;
  EXPECT_DOUBLE_EQ(extent.boxCorner[0], -1);
  EXPECT_DOUBLE_EQ(extent.boxCorner[2], -3);
  EXPECT_DOUBLE_EQ(extent.boxSize[1], 4);
}

TEST_F(NewObjectTest, TheBlockPlacesTheElementAndOneUndoStepRecordsIt) {
  // Taken before the creation, since the block needs its id as the element to insert after.
  Element* first = Element_ListHead();
  HostAddObjectBlock b = Block("EFFR");
  b.parent = group_->id;
  b.after = first->id;
  b.displayFlags = 1u << 0 | 1u << 2 | 1u << 3;  // animated, locked, hidden, flag 6
  b.mode = 1;
  b.rotationOrder = 4;
  b.linkOffset[0] = 1.5;
  b.pivotOffset[2] = -2;
  b.linkType = 3;
  b.linkFlags = 1u << 1 | 1u << 4;
  b.rotationMinimum[1] = -45;
  b.positionMaximum[2] = 9;
  b.jointVector2[1] = -9.8;
  EXPECT_CALL(layout_, Layout_AddElement(_));
  ASSERT_EQ(Create(&b), 0);
  Element* e = Made(b);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Element_Next(first), e);
  EXPECT_EQ(Element_GetParent(e), group_);
  EXPECT_FALSE(Element_IsVisible(e));
  EXPECT_TRUE(Element_IsLocked(e));
  EXPECT_FALSE(Element_FlagBit2(e));
  EXPECT_TRUE(e->flagWord & 1u << 6);
  EXPECT_FALSE(e->flagWord & 1u << 7);
  // Mode 1 in the block arrives as link mode 2 on the element, so the two numberings must not be
  // mixed.
  EXPECT_EQ(Atlas::ObjectNodeLinkMode(e), 2);
  EXPECT_EQ(e->rotationOrder, 4);
  HierarchyLink link;
  Element_GetBaseFrame(e, &link);
  EXPECT_DOUBLE_EQ(link.loff[0], 1.5);
  EXPECT_DOUBLE_EQ(link.poff[2], -2);
  JointConstraint joint;
  Element_GetPivotRecord(e, &joint);
  EXPECT_EQ(joint.jointType, 3);
  // Only four joint bits are compared. Link flag 1 arrives as joint bit 1 and link flag 4 as joint
  // bit 16, while bits 7 and 15, which nothing here asked for, must be clear. The mask leaves the
  // other bits open.
  EXPECT_EQ(joint.jointFlags & (1u << 1 | 1u << 7 | 1u << 15 | 1u << 16), 1u << 1 | 1u << 16);
  EXPECT_DOUBLE_EQ(joint.rmin[1], -45);
  EXPECT_DOUBLE_EQ(joint.pmax[2], 9);
  // The value was given as jointVector2 and ends up in grvt.
  EXPECT_DOUBLE_EQ(joint.grvt[1], -9.8);
  // The list is compared whole: one creation record, carrying the new element's id, between one
  // begin and one end.
  const std::vector<channel_test::UndoCall> expected = {{"begin", 0}, {"creation", e->id}, {"end", 0}};
  EXPECT_EQ(undo_.calls, expected);
  const std::vector<std::int32_t> codes = Codes(Drain());
  // Only the presence of each code is checked; their order and further codes are left open.
  for (std::int32_t code : {45, 9, 1}) EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
}

// A step that throws leaves no element, no undo step, shows the kind's
// alert and answers 1.
TEST_F(NewObjectTest, AStepThatThrowsTakesTheElementBack) {
  struct Case {
    const char* code;
    std::int16_t item;
    int step;  // 0 the type, 1 the layout rows, 2 the undo record
  } const cases[] = {{"ALTE", 27, 0}, {"BONE", 93, 0}, {"CAMA", 26, 1}, {"SMOK", 25, 1}, {"FORC", 230, 2}};
  // The file has to be open before the loop, which reads each alert text from a string list in it.
  const int resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(resources, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    FWDynamicString text;
    GetIndStringToFWString(text, 25102, c.item);
    EXPECT_GT(text.Length(), 0) << "the alert has a text";
    const std::int32_t before = Element_CountAll();
    // A second count beside the number of elements in the scene: it would show an element that was
    // taken off the list but not freed.
    const int alive = scene_test::TestKindRoutines::alive;
    undo_.calls.clear();
    if (c.step == 0) {
      // Both calls are made to throw, though a row needs just one of them: ALTE the light type,
      // BONE the bone color. WillRepeatedly also accepts that the other is not called.
      EXPECT_CALL(elements_, LightSetType(_, _)).WillRepeatedly(Throw(std::runtime_error("type")));
      EXPECT_CALL(elements_, Effector_SetBoneColor(_, _)).WillRepeatedly(Throw(std::runtime_error("hue")));
    }
    if (c.step == 1) EXPECT_CALL(layout_, Layout_AddElement(_)).WillOnce(Throw(std::runtime_error("rows")));
    // From the layout step on, taking the element back includes telling the layout to forget it,
    // even when adding the rows is the very call that threw.
    if (c.step >= 1) EXPECT_CALL(layout_, LayoutWindow_ForgetElement(_));
    // Records like its base but throws at the creation record, after the step has been opened. It
    // lives for one pass, so undo_ is installed again before the pass ends.
    struct ThrowingUndo : channel_test::RecordingUndo {
      void Undo_RecordCreation(Atlas::ObjectNode*) override { throw std::runtime_error("undo"); }
    } throwingUndo;
    if (c.step == 2) Undo::Install(&throwingUndo);
    EXPECT_CALL(shell_, ShowAlert(25102, c.item));
    HostAddObjectBlock b = Block(c.code);
    EXPECT_EQ(Create(&b), 1);
    EXPECT_EQ(b.newId, 0);
    EXPECT_EQ(Element_CountAll(), before);
    EXPECT_EQ(scene_test::TestKindRoutines::alive, alive);
    // Looks at whichever undo double was installed in this pass. A begin and an end may be there;
    // a creation may not.
    for (const auto& call : (c.step == 2 ? throwingUndo.calls : undo_.calls)) EXPECT_NE(call.what, "creation");
    if (c.step == 2) {
      // The step was closed although recording threw inside it.
      EXPECT_FALSE(throwingUndo.recording);
      Undo::Install(&undo_);
    }
    ::testing::Mock::VerifyAndClearExpectations(&elements_);
    ::testing::Mock::VerifyAndClearExpectations(&layout_);
    ::testing::Mock::VerifyAndClearExpectations(&shell_);
  }
  CloseResourceFile(resources);
}

TEST_F(NewObjectTest, OneObjectIsBroughtToATimeOnlyWhereItNeedsIt) {
  plugin_test::GroupPlugInsDouble groups;
  GroupPlugIns::Install(&groups);
  Element* camera = Add(kKindCamera);
  HostObjectSyncBlock b{};
  b.refcon = instance_;
  b.frame = 12;
  b.time = 0.5;
  b.secondTime = 0.52;
  // The camera exists, yet it gets the same answer, 3, as an id without an element.
  b.object = camera->id;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_OSYN, sizeof b, &b), 3);
  b.object = 0x7FFFFFF0;  // no element
  EXPECT_EQ(PlugInHostCallbackModel(kHost_OSYN, sizeof b, &b), 3);
  b.object = 0;  // the own group, its geometry up to date
  EXPECT_EQ(PlugInHostCallbackModel(kHost_OSYN, sizeof b, &b), 0);
  EXPECT_TRUE(groups.regenerated.empty());
  // The request stays the same and only this bit changes, so the stale geometry is what triggers
  // the regeneration.
  instance_->stateFlags |= 1u << kPlugInGeometryStale;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_OSYN, sizeof b, &b), 0);
  ASSERT_EQ(groups.regenerated.size(), 1u);
  EXPECT_EQ(groups.regenerated[0].group, group_);
  EXPECT_EQ(groups.regenerated[0].frame, 12);
  // Of the two times in the block, secondTime is handed on, not the 0.5 in time.
  EXPECT_DOUBLE_EQ(groups.regenerated[0].second, 0.52);
  // Not again from inside its own regeneration.
  instance_->stateFlags |= 1u << kPlugInRegenerating;
  // The answer is 0 here as well, so it does not tell the plug-in whether a regeneration took
  // place.
  EXPECT_EQ(PlugInHostCallbackModel(kHost_OSYN, sizeof b, &b), 0);
  EXPECT_EQ(groups.regenerated.size(), 1u);
  // The double is a local of this test, so it is taken out before it goes out of scope.
  GroupPlugIns::Install(nullptr);
}

TEST_F(NewObjectTest, TheSceneIsBroughtToTheAskedTime) {
  Element* camera = Add(kKindCamera);
  Channel* length = AddChannel(camera, 2000);
  // The keys make the value equal to the frame number: 1 at frame 1, 5 at frame 5 and 3 halfway.
  // Each check below therefore reads off the frame the scene was brought to.
  const double values[2] = {1, 5};
  Channel_InsertKey(length, Time_FrameToTime(1), ValueTypeDouble, &values[0]);
  Channel_InsertKey(length, Time_FrameToTime(5), ValueTypeDouble, &values[1]);
  gProjectTime.frameNumberOffset = 100;
  HostSyncBlock b{};
  b.refcon = instance_;
  b.mode = 1;
  b.frame = 105;  // frame 5 as the plug-in counts with the offset
  ASSERT_EQ(PlugInHostCallbackModel(kHost_SYNC, sizeof b, &b), 0);
  EXPECT_DOUBLE_EQ(ScalarOf(length), 5);
  b.mode = 2;
  // The frame field still says 105, so a result of 3 shows that mode 2 goes by the time alone.
  b.time = Time_FrameToTime(3);
  ASSERT_EQ(PlugInHostCallbackModel(kHost_SYNC, sizeof b, &b), 0);
  EXPECT_DOUBLE_EQ(ScalarOf(length), 3);
  // Mode 0 uses the time kept in the instance. It is set to frame 1 while the block still holds
  // the time of frame 3, so the two cannot be confused.
  PlugInSetTime(instance_, 3, 1, Time_FrameToTime(1));
  b.mode = 0;
  ASSERT_EQ(PlugInHostCallbackModel(kHost_SYNC, sizeof b, &b), 0);
  EXPECT_DOUBLE_EQ(ScalarOf(length), 1);
  // Modes it does not know, and times that are no times, change nothing.
  b.mode = 3;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_SYNC, sizeof b, &b), 3);
  b.mode = 2;
  b.time = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(PlugInHostCallbackModel(kHost_SYNC, sizeof b, &b), 3);
  // Still the value from the mode 0 request, so neither refused request moved the scene.
  EXPECT_DOUBLE_EQ(ScalarOf(length), 1);
  // The project time is global, so the offset is put back for the tests that follow.
  gProjectTime.frameNumberOffset = 0;
}

TEST_F(NewObjectTest, ANoticeRequestQueuesTheRequestForTheOwnElement) {
  EXPECT_CALL(host_, PluginHost_NotifyElement(group_, nullptr, kEventPlugInRequest));
  HostCallbackBlock b{instance_};
  EXPECT_EQ(PlugInHostCallbackModel(kHost_PIRQ, sizeof b, &b), 0);
  // The expectation above allows one notice, so this request must answer 3 without queuing a
  // second.
  b.refcon = nullptr;
  EXPECT_EQ(PlugInHostCallbackModel(kHost_PIRQ, sizeof b, &b), 3);
}

}  // namespace
