// Binding an IK handle to the selected chain on an arm of groups (root,
// elbow, hand, tip, and a second arm beside it): which ends each selection
// gives, the refusals with their alerts, and a rebind undone with the old
// ends' attachments.
#include "animator/rigging/commands/ik_handle_binding.h"
#include "animator/rigging/commands/tests/rigging_dialog_fixture.h"
#include "animator/files/ik_handle_chunks.h"
#include "animator/rigging/ik_handle_display.h"
#include "base/files/strm_memory_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/files/undo_transfers.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/ik_handle_chain_services.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "base/math/matrix.h"
#include "base/files/resource_file.h"
#include "base/object_list.h"
#include "base/string_lists.h"

namespace {

// Each test starts with six joints: root has the children elbow and other, elbow leads on to hand
// and tip, and other to otherTip. A binding is stored twice, as the two ends in the handle and as
// attachments on the two joints, and the tests check that both sides agree after a bind, a rebind
// and an undo.
class IKHandleBindingTest : public rigging_test::RiggingDialogTest {
 protected:
  void SetUp() override {
    RiggingDialogTest::SetUp();
    IKHandles_Install();
    IKHandleSettingsInit();
    root = Joint(nullptr);
    elbow = Joint(root);
    hand = Joint(elbow);
    tip = Joint(hand);
    other = Joint(root);  // elbow's sibling
    otherTip = Joint(other);
    // The hierarchy is renumbered after all parents are set. Tests that add joints of their own do
    // the same again before they bind.
    Element_RenumberHierarchy();
  }
  void TearDown() override {
    // The candidate list is emptied before the base teardown, and the handle kind is uninstalled
    // after it, so whatever the base tears down still finds the kind installed.
    IKHandleCandidatesClear();
    RiggingDialogTest::TearDown();
    IKHandles_Uninstall();
  }
  // A joint with a parent sits one unit above it in y and a top joint at the origin, without
  // rotation. The untouched arm is therefore straight: elbow at y 1, hand at 2 and tip at 3.
  Element* Joint(Element* parent) {
    Element* g = Add(kKindGroup);
    WithVector(ChannelOf(g, 1010), 0, parent ? 1 : 0, 0);
    for (std::int32_t id : {1120, 1130, 1140}) WithValue(ChannelOf(g, id), 0);
    WithVector(ChannelOf(g, 1230), 1, 1, 1);
    if (parent) Atlas::ObjectNodeSetParent(g, parent);
    return g;
  }
  // Fetches the alert's text by its item number, so that a test compares the words the user would
  // read.
  static std::string Alert(std::int16_t item) {
    FWDynamicString text;
    GetIndStringToFWString(text, 25102, item);
    return text.CString();
  }
  static void* Attached(Element* e, std::int32_t key) { return Atlas::ObjectNodeFindAttachment(e, key); }

  Element *root = nullptr, *elbow = nullptr, *hand = nullptr, *tip = nullptr, *other = nullptr, *otherTip = nullptr;
};

// With one element selected, that element is the end effector and the root is found by walking up.
// With two, the lower one becomes the end effector and the upper one the root, in whichever order
// they were selected.
TEST_F(IKHandleBindingTest, TheSelectionGivesTheEnds) {
  // A second, separate chain without branches, for the walk that ends at an element without
  // parent.
  Element* single = Joint(nullptr);
  Element* singleChild = Joint(single);
  Element_RenumberHierarchy();
  struct Case {
    const char* what;
    std::vector<Element*> list;
    Element* end;
    Element* root;
  };
  // The first case goes from tip to hand to elbow and stops there, because the next parent, root,
  // has two children. The last case has no branch to stop it and ends at single, the top element.
  const Case cases[] = {
      // Up through parents with one child; the root has two.
      {"one element", {tip}, tip, elbow},
      {"descendant first", {tip, root}, tip, root},
      {"ancestor first", {root, hand}, hand, root},
      {"only the first two count", {hand, elbow, other}, hand, elbow},
      {"up to the top", {singleChild}, singleChild, single},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The handle is made without being added to the scene and is deleted at the end of the case.
    // If it stayed, its ends would stand in the way of the next case's chain, which is refused for
    // chains of another handle.
    Element* h = Element_Create(kKindIKHandle);
    EXPECT_TRUE(IKHandleSetChainFromSelection(h, c.list));
    EXPECT_EQ(IKHandleGetEndEffector(h), c.end);
    EXPECT_EQ(IKHandleGetChainRoot(h), c.root);
    EXPECT_EQ(Attached(c.end, kAttachEndEffector), h);
    EXPECT_EQ(Attached(c.root, kAttachChainRoot), h);
    Element_Delete(h);
  }
  EXPECT_TRUE(feedback_.alerts.empty());
}

// Two handles are set up first: bound holds elbow to hand and serves as the obstacle, and h holds
// other to otherTip. Every refused selection must raise exactly one alert and leave h on that
// second chain.
TEST_F(IKHandleBindingTest, ARefusedChainAlertsAndKeepsTheEnds) {
  Element* bound = Add(kKindIKHandle);
  IKHandleSetChainRoot(bound, elbow);
  IKHandleSetEndEffector(bound, hand);
  Element* lone = Joint(nullptr);
  Element_RenumberHierarchy();
  struct Case {
    const char* what;
    std::vector<Element*> list;
    std::int16_t alert;
  };
  // Alert 144 is for a single element with no parent to become the root, and 145 for two elements
  // of which neither is above the other. 147 is for a chain that meets another handle's: from tip
  // to root it passes hand, where bound has its end effector.
  const Case cases[] = {
      {"one element without parent", {lone}, 144},
      {"siblings", {elbow, other}, 145},
      {"unrelated", {tip, otherTip}, 145},
      {"through another handle's end effector", {tip, root}, 147},
      {"onto another handle's chain root", {hand, elbow}, 147},
  };
  Element* h = Add(kKindIKHandle);
  IKHandleSetChainRoot(h, other);
  IKHandleSetEndEffector(h, otherTip);
  // Taken after both handles have their ends, so the final comparison covers the refused
  // selections alone.
  const std::int32_t depth = Undo_Depth();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that the count of 1 means this refusal's own alert.
    feedback_.alerts.clear();
    EXPECT_FALSE(IKHandleSetChainFromSelection(h, c.list));
    ASSERT_EQ(feedback_.alerts.size(), 1u);
    EXPECT_EQ(feedback_.alerts[0].second, Alert(c.alert));
    EXPECT_EQ(IKHandleGetEndEffector(h), otherTip);
    EXPECT_EQ(IKHandleGetChainRoot(h), other);
  }
  EXPECT_EQ(Undo_Depth(), depth) << "a refusal leaves no undo step";
  // Its own chain again is no conflict.
  EXPECT_TRUE(IKHandleSetChainFromSelection(h, {otherTip, other}));
  // An empty selection is no refusal: the call succeeds and the chain stays as it was.
  EXPECT_TRUE(IKHandleSetChainFromSelection(h, {}));
  EXPECT_EQ(IKHandleGetEndEffector(h), otherTip);
}

// The rebind moves both ends, so it has four attachments to change: two to take off the old joints
// and two to put on the new ones. The undo has to reverse all four along with the handle's own
// ends.
TEST_F(IKHandleBindingTest, UndoingARebindBringsBackTheOldChainAndItsAttachments) {
  Element* h = Add(kKindIKHandle);
  ASSERT_TRUE(IKHandleSetChainFromSelection(h, {tip, elbow}));
  ASSERT_EQ(Attached(elbow, kAttachChainRoot), h);
  // Taken after the first binding, so that the rebind alone is counted.
  const std::int32_t depth = Undo_Depth();
  ASSERT_TRUE(IKHandleSetChainFromSelection(h, {otherTip, root}));
  EXPECT_EQ(Undo_Depth(), depth + 1) << "one step";
  EXPECT_EQ(Attached(tip, kAttachEndEffector), nullptr);
  EXPECT_EQ(Attached(elbow, kAttachChainRoot), nullptr);
  EXPECT_EQ(Attached(otherTip, kAttachEndEffector), h);

  Undo_PerformStep();
  EXPECT_EQ(IKHandleGetEndEffector(h), tip);
  EXPECT_EQ(IKHandleGetChainRoot(h), elbow);
  EXPECT_EQ(Attached(tip, kAttachEndEffector), h);
  EXPECT_EQ(Attached(elbow, kAttachChainRoot), h);
  EXPECT_EQ(Attached(otherTip, kAttachEndEffector), nullptr);
  EXPECT_EQ(Attached(root, kAttachChainRoot), nullptr);
}

// Resetting the pose of a bent arm: the joints from the end effector up to
// the chain root go back to rest, the root keeps its place, the handle (one
// on its own, one under an element outside the arm) lands on the end effector, and one
// Undo brings the bent arm back.
TEST_F(IKHandleBindingTest, ResettingThePosePutsTheChainToRestAndTheHandleOnItsEnd) {
  // Without a timing these helpers return the current values, which do not follow the channels by
  // themselves after an undo. That is why retime runs before the undone values are compared.
  const auto position = [](Element* e) {
    std::vector<double> v(3);
    Element_GetPosition(e, nullptr, v.data());
    return v;
  };
  const auto rotation = [](Element* e) {
    std::vector<double> v(3);
    Element_GetRotation(e, nullptr, v.data());
    return v;
  };
  // The current values again from what the channels hold, as the scene's
  // evaluation after an Undo takes them.
  const auto retime = [](std::initializer_list<Element*> elements) {
    // The same ids are tried on joints and on the handle, and a channel that an element lacks is
    // skipped.
    for (Element* e : elements)
      for (std::int32_t id : {1010, 1120, 1130, 1140})
        if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_RetimeCurrent(c);
  };
  // The transform is updated before the matrices built from it.
  const auto place = [](Element* e) {
    Group_UpdateTransform(e);
    Element_UpdateMatrices(e);
  };
  // The translation is in the matrix's fourth row, so the result is the element's position in the
  // world without its rotation.
  const auto world = [](Element* e) {
    Atlas::Matrix4 m;
    Element_GetWorldMatrix(e, &m);
    return std::vector<double>{m.m[3][0], m.m[3][1], m.m[3][2]};
  };
  // The joints are turned by 30 degrees about every axis, so the computed positions carry rounding
  // errors and are compared with a tolerance.
  const auto expectNear = [](const std::vector<double>& a, const std::vector<double>& b, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[std::size_t(i)], b[std::size_t(i)], 1e-9) << what << " axis " << i;
  };
  for (const bool parented : {false, true}) {
    SCOPED_TRACE(parented ? "handle under another element" : "handle on its own");
    // The arm is posed anew in each pass, because the first pass has already changed and restored
    // it. The offsets are uneven, so a joint that the reset missed would not happen to be at rest.
    WithVector(ChannelOf(root, 1010), 2, 3, 4);
    WithVector(ChannelOf(elbow, 1010), 0, 1, 0.5);
    WithVector(ChannelOf(hand, 1010), 0.25, 1, 0);
    WithVector(ChannelOf(tip, 1010), 0, 1.5, 0);
    for (Element* e : {elbow, hand, tip})
      for (std::int32_t id : {1120, 1130, 1140}) WithValue(ChannelOf(e, id), 30);
    Element* stand = Joint(nullptr);  // at (0, 0, 0)
    // With the stand one unit up in y, local and world positions of an element under it differ,
    // which the parented pass needs.
    WithVector(ChannelOf(stand, 1010), 0, 1, 0);
    // Parents are placed before their children, since a child's world matrix builds on its
    // parent's.
    for (Element* e : {root, elbow, hand, tip, stand}) place(e);
    Element* h = Add(kKindIKHandle);
    if (parented) Atlas::ObjectNodeSetParent(h, stand);
    ASSERT_TRUE(IKHandleSetChainFromSelection(h, {tip, root}));
    ASSERT_FALSE(IKHandleIsActive(h));
    retime({h});  // the binding keyed it onto the bent arm's end
    // These are copies, taken before the reset overwrites the values they are compared with later.
    const std::vector<double> bentHand = position(hand), bentHandRotation = rotation(hand), handleAt = position(h);
    expectNear(handleAt, world(tip), "bound on the bent arm");
    const std::int32_t depth = Undo_Depth();

    IKHandleResetPose(h);
    EXPECT_EQ(Undo_Depth(), depth + 1) << "one step";
    // The chain root is left out of this loop: it is part of the chain but keeps its position.
    // With the other three at zero offset, the whole chain lies on the root at (2, 3, 4).
    for (Element* e : {elbow, hand, tip}) {
      expectNear(position(e), {0, 0, 0}, "joint position");
      expectNear(rotation(e), {0, 0, 0}, "joint rotation");
    }
    expectNear(position(root), {2, 3, 4}, "the root stays");
    // The handle alone is placed again. The tip's world position has to be right after the reset
    // without further help.
    place(h);
    expectNear(world(tip), {2, 3, 4}, "the end effector at rest");
    expectNear(world(h), world(tip), "the handle on the end effector");
    // The world position (2, 3, 4) less the stand's offset (0, 1, 0) gives (2, 2, 4).
    if (parented) expectNear(position(h), {2, 2, 4}, "in its parent's space");

    Undo_PerformStep();
    retime({elbow, hand, tip, h});
    expectNear(position(hand), bentHand, "undone position");
    expectNear(rotation(hand), bentHandRotation, "undone rotation");
    expectNear(position(h), handleAt, "undone handle");
    // Both leave the scene list before they are deleted, the handle ahead of its parent. The arm
    // is then free for the next pass, whose new handle would otherwise meet this one's chain.
    for (Element* e : {h, stand}) {
      ElementList_Remove(e);
      Element_Delete(e);
    }
  }
}

// The program's command: New IK Handle makes a bound handle from the selection.
TEST_F(IKHandleBindingTest, TheInstalledServiceBindsFromTheSelection) {
  IKHandleBinding_Install();
  IKHandleChainServices* chains = IKHandleChains::Get();
  ASSERT_NE(chains, nullptr);
  // The ancestor is selected first, so the service too has to sort out which of the two is the end
  // effector.
  Selection_Add(root);
  Selection_Add(tip);
  Element* h = Element_Create(kKindIKHandle);
  // The rebuild collects the selected elements as candidates and returns their number; the setup
  // call after it takes the handle's ends from that list.
  EXPECT_EQ(chains->IKHandleListRebuild(), 2);
  EXPECT_TRUE(chains->IKHandleSetupFromList(h));
  chains->IKHandleListClear();
  EXPECT_TRUE(IKHandleCandidates().empty());
  EXPECT_EQ(IKHandleGetEndEffector(h), tip);
  EXPECT_EQ(IKHandleGetChainRoot(h), root);
  // The service is taken out again, so that it does not stay installed for later tests. The handle
  // was not added to the scene, so the test deletes it itself.
  IKHandleChains::Install(nullptr);
  Element_Delete(h);
}

}  // namespace

namespace {

// The display values go into the IK handle list's 'prim' chunk and come back
// from it (they were written as 1, 1, 1, 1 whatever they were).
TEST_F(IKHandleBindingTest, TheDisplayValuesTravelWithTheHandleList) {
  Element* h = Add(kKindIKHandle);
  ASSERT_TRUE(IKHandleSetChainFromSelection(h, {tip, elbow}));
  // Four different numbers, none of them 1, so that a swapped, skipped or fixed value would show
  // after reading.
  IKHandleSetDisplaySettings({9, 4.5f, 7, 2});
  Atlas::Strm_MemoryStream out;
  WriteIKHandleList(out);
  // The defaults are put back between writing and reading, so the values compared at the end can
  // come from the stream alone.
  IKHandleDisplayDefaults();
  EXPECT_EQ(IKHandleDisplaySettings().size, 3.0f);
  ElementList_DeleteAll();
  Atlas::Strm_MemoryStream in;
  in.SetContents(out.Data(), out.GetSize());
  // The list's FORM header: its id, size and type.
  Atlas::Strm_Read32(in);
  // The size in the header counts the four bytes of the type, which are read next. What is left
  // for the reader is therefore size - 4.
  const std::uint32_t size = Atlas::Strm_Read32(in);
  Atlas::Strm_Read32(in);
  ReadIKHandleList(in, size - 4, 0);
  const IKHandleDisplayValues back = IKHandleDisplaySettings();
  EXPECT_EQ(back.first, 9.0f);
  EXPECT_EQ(back.size, 4.5f);
  EXPECT_EQ(back.third, 7.0f);
  EXPECT_EQ(back.lineWidth, 2.0f);
  // The display settings are shared by all handles and outlive the test, so they go back to their
  // defaults.
  IKHandleDisplayDefaults();
}

}  // namespace
