/*
 * Follows elements of the different kinds from creation to deletion: their names, copying,
 * updates, visibility and what the plug-ins are told. Kind-specific work ends in mocks or in the
 * test's own kind routines, which count copies and living instances, so the tests see where a call
 * was sent as well as its result. Deletion takes two steps, first out of the scene list and then
 * the delete itself. The later tests check that queued messages and dirty channels do not outlive
 * the element they name.
 */
#include <string>
#include <vector>

#include "animator/scene/tests/scene_test_support.h"

using namespace scene_test;
using ::testing::_;
using ::testing::AnyNumber;
using ::testing::Return;

namespace {

class LifecycleTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    resources_ = OpenProgramResources();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without the resources.
    ASSERT_NE(resources_, 0);
  }
  void TearDown() override {
    // Closed before the base class tears down, the reverse of the order in SetUp.
    CloseResourceFile(resources_);
    SceneTest::TearDown();
  }
  int resources_ = 0;
};

std::string NameOf(const Element* e) {
  FWDynamicString name;
  Element_GetName(e, name);
  return name.CString();
}

TEST_F(LifecycleTest, EveryKindIsCreatedWithItsClassAndThePlugInsHearOfIt) {
  for (int32_t kind : kKindsInStartupOrder) {
    // Code 20001 announces a creation and has no second element. The kind is checked inside the
    // callback because plug-ins must already find it set when they are told.
    EXPECT_CALL(host_, PluginHost_NotifyElement(_, nullptr, 20001)).WillOnce([&](Element* e, Element*, int32_t) {
      EXPECT_EQ(Atlas::ObjectNodeKind(e), kind);
    });
    Element* e = Add(kind);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Atlas::ObjectNodeClass(e), ElementKind_StorageClass(kind));
    ::testing::Mock::VerifyAndClearExpectations(&host_);
  }
  // One element of each kind is still in the scene, since the loop deletes none of them.
  EXPECT_EQ(Element_CountInScene(), 12);
}

TEST_F(LifecycleTest, ACodeOutsideTheTableCreatesNothingAndTellsNoOne) {
  EXPECT_CALL(host_, PluginHost_NotifyElement(_, _, _)).Times(0);
  EXPECT_EQ(Element_Create(2), nullptr);
  EXPECT_EQ(Element_CreateNamed(99, FWStr<31>("x")), nullptr);
}

TEST_F(LifecycleTest, DefaultNamesNumberTheElementsOfTheKind) {
  Add(kKindLight);
  Add(kKindLight);
  Add(kKindLightingStage);
  // Lights and lighting stages share one count: two lights and a stage exist, so the next light is
  // number 4 and the next stage number 5.
  EXPECT_EQ(NameOf(Add(kKindLight)), "Light 4");
  EXPECT_EQ(NameOf(Add(kKindLightingStage)), "Light 5");
  EXPECT_EQ(NameOf(Add(kKindCamera)), "Camera 1");
  EXPECT_EQ(NameOf(Add(kKindIKHandle)), "IK Handle 1");
  // Groups get a plain name without a number, so two of them may be called the same.
  EXPECT_EQ(NameOf(Add(kKindGroup)), "Group");
  EXPECT_EQ(NameOf(Add(kKindGroup)), "Group");
  // Worlds, materials and model files are named by their creators.
  Add(kKindWorld);
  // The kind's routine records the name it was handed, here none at all.
  EXPECT_EQ(Routines(kKindWorld).lastName, "<null>");
  EXPECT_EQ(NameOf(Add(kKindForce)), "Force 1");
}

TEST_F(LifecycleTest, ModelFilesIgnoreAGivenNameAndCopyNothing) {
  Element* file = Element_CreateNamed(kKindModelFile, FWStr<31>("given"));
  EXPECT_EQ(Routines(kKindModelFile).lastName, "<null>");
  Element* other = Element_Create(kKindModelFile);
  Element_SetName(file, FWStr<31>("source"));
  Element_SetName(other, FWStr<31>("target"));
  // The notification names the target first and the source second, the reverse of Element_Copy's
  // arguments. Plug-ins hear of the copy even though the kind copies nothing.
  EXPECT_CALL(host_, PluginHost_NotifyElement(other, file, 20004));
  Element_Copy(file, other);
  EXPECT_EQ(NameOf(other), "target");
  EXPECT_EQ(Routines(kKindModelFile).copies, 0);
  Element_Delete(file);
  Element_Delete(other);
}

TEST_F(LifecycleTest, CopyingGoesThroughTheKindAndTellsThePlugIns) {
  Element* camera = Add(kKindCamera);
  Element* copy = Element_CreateNamed(kKindCamera, FWStr<31>("copy"));
  EXPECT_CALL(host_, PluginHost_NotifyElement(copy, camera, 20004));
  Element_Copy(camera, copy);
  EXPECT_EQ(Routines(kKindCamera).copies, 1);
  // The name given at creation is replaced by the source's, unlike with a model file.
  EXPECT_EQ(NameOf(copy), NameOf(camera));
  Element_Delete(copy);
}

TEST_F(LifecycleTest, UpdatesGoToEachKindsRoutine) {
  Element* camera = Add(kKindCamera);
  Element* light = Add(kKindLight);
  Element* group = Add(kKindGroup);
  Element* handle = Add(kKindIKHandle);
  EXPECT_CALL(elements_, CameraUpdate(camera));
  EXPECT_CALL(elements_, LightUpdateMatrix(light));
  // A group rebuilds its local matrix from its channels.
  Element_SetOptionBlock(group, 1);  // position from channel 1010
  WithVector(ChannelOf(group, 1010), 0, 4.0, 0);
  EXPECT_CALL(rigging_, IKHandleUpdate(handle));
  // These three kinds share one update routine.
  for (int32_t kind : {kKindSmoke, kKindLightingStage, kKindForce}) {
    Element* e = Add(kind);
    EXPECT_CALL(rigging_, ForceRecordApply(e));
    Element_Update(e);
  }
  for (Element* e : {camera, light, group, handle}) Element_Update(e);
  // Row 3 of the matrix holds the translation, so the channel's y of 4 appears in column 1.
  EXPECT_EQ(group->transform.m[kLocalMatrixIndex].m[3][1], 4.0);

  // Materials have no update; effectors rebuild their local matrix.
  Element_Update(Add(kKindMaterial));
  Element* effector = Add(kKindEffector);
  Element_SetOptionBlock(effector, 1);  // position from channel 1010
  WithVector(AddChannel(effector, 1010), 3.0, 0, 0);
  Element_Update(effector);
  EXPECT_EQ(effector->transform.m[kLocalMatrixIndex].m[3][0], 3.0);
}

TEST_F(LifecycleTest, DeletionTellsThePlugInsFirstAndForgetsWhatWasPending) {
  Element* light = Add(kKindLight);
  Element* camera = Add(kKindCamera);
  Channel* channel = AddChannel(light, 2000);
  Element_PostChange(16, light);
  Element_PostChange(16, camera);
  DirtyChannels_Add(channel, 0);
  ASSERT_EQ(DirtyChannels_Count(), 1);

  ::testing::InSequence order;
  EXPECT_CALL(host_, PluginHost_NotifyElement(light, nullptr, 20002));
  // Taking the light off the list already drops its waiting channel, before the element itself is
  // deleted.
  ElementList_Remove(light);
  EXPECT_EQ(DirtyChannels_Count(), 0);
  Element_Delete(light);
  const auto messages = Drain();
  // The light's own message 16 is gone and the camera's is kept. The 49 was posted after it, in
  // the course of the removal and deletion.
  EXPECT_EQ(Codes(messages), (std::vector<int32_t>{16, 49}));
  EXPECT_EQ(messages[0].object, camera);
}

TEST_F(LifecycleTest, ShownByKind) {
  Element* camera = Add(kKindCamera);
  Element* light = Add(kKindLight);
  Element* master = Add(kKindLight);
  Element* stage = Add(kKindLightingStage);
  Element* group = Add(kKindGroup);
  EXPECT_TRUE(Element_IsShown(camera));
  Element_SetVisible(camera, false);
  EXPECT_FALSE(Element_IsShown(camera));

  // From here on the light takes its attribute group 0 from the master, so its visibility depends
  // on the master's too.
  ON_CALL(elements_, LightGetAttributeSource(light, 0)).WillByDefault(Return(master));
  EXPECT_TRUE(Element_IsShown(light));
  Element_SetVisible(master, false);
  EXPECT_FALSE(Element_IsShown(light)) << "its attribute group 0 comes from a hidden master";

  EXPECT_FALSE(Element_IsShown(stage)) << "no linked light";
  // The linked light is not shown at this point, as its master is still hidden; for the stage it
  // is enough that a link exists.
  ON_CALL(elements_, LightingStageGetLinkedLight(stage, 0)).WillByDefault(Return(light));
  EXPECT_TRUE(Element_IsShown(stage));

  EXPECT_TRUE(Element_IsShown(group));
  Element_SetVisible(group, false);
  EXPECT_FALSE(Element_IsShown(group));
  // A new material is not shown, although nothing has hidden it.
  EXPECT_FALSE(Element_IsShown(Add(kKindMaterial)));
}

// Create, copy and delete an element of every kind while messages and
// channels for it wait: nothing that stays behind may refer to it. Run under
// AddressSanitizer, working off the queue afterwards would catch any use.
TEST_F(LifecycleTest, NothingRefersToDeletedElementsOfAnyKind) {
  Element* survivor = Add(kKindCamera);
  Element_PostChange(11, survivor);
  for (int32_t kind : kKindsInStartupOrder) {
    Element* original = Add(kind);
    Element* copy = Element_Create(kind);
    Element_Copy(original, copy);
    // The copy joins the scene list as well, so both elements go through the same removal below.
    Element_AddToScene(copy);
    for (Element* e : {original, copy}) {
      Element_PostChange(16, e);
      Element_PostChange(43, e);
      // Kinds without a channel list are left out here, as they have nothing to attach a channel
      // to.
      if (Element_HasChannelList(e)) DirtyChannels_Add(AddChannel(e, 1010), 0);
    }
    ElementList_Remove(original);
    Element_Delete(original);
    ElementList_Remove(copy);
    Element_Delete(copy);
  }
  EXPECT_EQ(DirtyChannels_Count(), 0);
  // The count is already 0, so this flush must find nothing to work on; a leftover entry would
  // lead it into a deleted element.
  DirtyChannels_Flush();
  const auto messages = Drain();
  // A message may stay in the queue after its element is gone, but only without naming it.
  for (const auto& m : messages) EXPECT_TRUE(m.object == nullptr || m.object == survivor) << m.code;
  std::vector<Element*> left;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) left.push_back(e);
  EXPECT_EQ(left, (std::vector<Element*>{survivor}));
  for (int32_t kind : kKindsInStartupOrder) {
    // The survivor is a camera, so that kind still has a first element.
    if (kind != kKindCamera) {
      EXPECT_EQ(Element_FirstOfKind(kind), nullptr);
    }
  }
  // Counts the instances the kind routines still hold, which also catches an element that left the
  // list but was not freed.
  EXPECT_EQ(TestKindRoutines::alive, 1);
}

TEST_F(LifecycleTest, DeletingTheWholeSceneFreesEveryElement) {
  for (int32_t kind : kKindsInStartupOrder) {
    Element* e = Add(kind);
    if (Element_HasChannelList(e)) AddChannel(e, 1000);
  }
  // Leaves a message waiting for the first element, so that deleting the whole scene has a
  // reference to clear.
  Element_PostChange(16, Element_ListHead());
  ElementList_DeleteAll();
  EXPECT_EQ(Element_ListHead(), nullptr);
  EXPECT_EQ(Element_FirstOfKind(kKindLight), nullptr);
  EXPECT_EQ(TestKindRoutines::alive, 0);
  for (const auto& m : Drain()) EXPECT_EQ(m.object, nullptr);
}

}  // namespace
