// The IK handle dialog, headless, on a handle bound to an arm of groups:
// the chain list, the number fields with uniform scale, the settings that
// undo through the scene's replay, and text that is not a number.
#include "animator/rigging/commands/ik_handle_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/deformers/apply_to_others_services.h"
#include "animator/display/evaluation/element_evaluation.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/files/undo_transfers.h"
#include "animator/rigging/commands/ik_handle_binding.h"
#include "animator/rigging/commands/tests/rigging_dialog_fixture.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/shell/dialog_notices.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "base/files/resource_file.h"
#include "base/object_list.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/dependable.h"
#include "framework/headless/headless_window_system.h"
#include "framework/draw/disk_image.h"
#include "framework/icon_cache.h"
#include "framework/idle.h"
#include "framework/view_manager.h"

namespace {

using D = DFWDialogIKHandle;

// Applies to every other element of the shown one's kind, whatever the keys.
class AllOthers : public ApplyToOthersServices {
 public:
  void ApplyToOthersSameKind(CopySettingFunction copy, std::uint32_t, Element* shown, std::int32_t item) override {
    // Walks the elements of the shown one's kind and leaves out the shown one, so a setting is not
    // copied onto its own source.
    for (Element* e = Element_FirstOfKind(shown->kind); e; e = Element_NextOfKind(e))
      if (e != shown) copy(shown, e, item);
  }
  // These two stay empty, so the settings under test have to arrive through the same-kind call; a
  // copy sent either of these ways would have no effect and fail the test.
  void ApplyToOthersAnyKind(CopySettingFunction, std::uint32_t, Element*, std::int32_t) override {}
  void ApplyToOthersWithData(CopyDataFunction, std::uint32_t, Element*, void*) override {}
};

// SetUp creates and installs the dialog without a handle. A test builds its joints and then calls
// Shown, which binds a new handle to them and opens it, and from there the helpers work on the one
// dialog.
class IKHandleDialogTest : public rigging_test::RiggingDialogTest {
 protected:
  void SetUp() override {
    RiggingDialogTest::SetUp();
    IKHandles_Install();
    IKHandleSettingsInit();
    ASSERT_TRUE(IKHandleDialogCreate());
    ASSERT_NE(IKHandleDialog(), nullptr);
    IKHandleDialog_Install();
  }
  // The editor slot is emptied before the dialog is destroyed, and the handle kind is uninstalled
  // after the base teardown, which may still have handles to deal with.
  void TearDown() override {
    IKHandleEditor::Install(nullptr);
    IKHandleDialogDestroy();
    RiggingDialogTest::TearDown();
    IKHandles_Uninstall();
  }
  // The joint stands one unit above its parent in y, or at the origin without one. It gets a name
  // because the dialog's chain list shows the joints by name.
  Element* Joint(Element* parent, const char* name) {
    Element* g = Add(kKindGroup);
    WithVector(ChannelOf(g, 1010), 0, parent ? 1 : 0, 0);
    for (std::int32_t id : {1120, 1130, 1140}) WithValue(ChannelOf(g, id), 0);
    WithVector(ChannelOf(g, 1230), 1, 1, 1);
    if (parent) Atlas::ObjectNodeSetParent(g, parent);
    Element_SetName(g, FWDynamicString(name));
    return g;
  }
  // A handle in the scene on the chain, shown in the dialog.
  Element* Shown(std::vector<Element*> chain) {
    // Renumbering here lets a test add joints freely up to this call.
    Element_RenumberHierarchy();
    Element* h = Add(kKindIKHandle);
    // A plain expectation, because the fatal kind cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(IKHandleSetChainFromSelection(h, chain));
    EXPECT_TRUE(OpenInEditorSlot<IKHandleEditorTag>(h));
    DeliverNotices();
    EXPECT_EQ(IKHandleDialogElement(), h);
    return h;
  }
  static D& Dialog() { return *IKHandleDialog(); }
  // Puts the text into the field and then has the dialog handle it as an edit. Setting the text
  // alone would leave the handle unchanged.
  static void Type(std::int32_t item, const char* text) {
    FWSetEditTextString(&Dialog(), item, FWStr<255>(text), nullptr);
    Dialog().HandleControl(Dialog().ViewMngr().FindViewById(item));
  }
  static void Check(std::int32_t item, bool on) {
    FWSetCheckBoxValue(&Dialog(), item, on, nullptr);
    Dialog().DoControl(Dialog().ViewMngr().FindViewById(item));
  }
  // Collects the list's texts from its first row to its last, so a comparison covers the order as
  // well as the names.
  static std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (ListNode<ListBoxItem>* n = Dialog().Chain()->Items().Head(); n; n = n->next)
      out.push_back(n->item->GetText().CString());
    return out;
  }
  // The curves at time 0 (the current values wait for the scene's evaluation).
  static ChannelTiming AtZero() {
    ChannelTiming t;
    t.mode = 2;
    return t;
  }
  // Reads the curves, so that the result is right straight after an edit or an undo.
  static std::vector<double> Scale(Element* h) {
    double v[3];
    const ChannelTiming t = AtZero();
    Element_GetScale(h, &t, v);
    return {v[0], v[1], v[2]};
  }
};

TEST_F(IKHandleDialogTest, TheChainListRunsFromTheEndEffectorToTheRoot) {
  Element* root = Joint(nullptr, "Root");
  Element* elbow = Joint(root, "Elbow");
  Element* tip = Joint(elbow, "Tip");
  Shown({tip, root});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Tip", "Elbow", "Root"}));
  Element* other = Joint(nullptr, "Other");
  // Showing a second handle has to replace the rows of the first, not add to them. The joint made
  // inside the argument is covered too, since Shown renumbers the hierarchy first.
  Shown({Joint(other, "Child"), other});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Child", "Other"})) << "a direct child: two rows";
}

TEST_F(IKHandleDialogTest, ChainRowsCarryTheirKindsIcons) {
  // The program caches the kinds' icons at start-up.
  if (!FindCachedIcon(530)) ASSERT_TRUE(AddCachedIcon(530));
  Element* root = Joint(nullptr, "Root");
  // With Tip alone selected, the binding walks up to Root, so the list has two rows to check.
  Shown({Joint(root, "Tip")});
  // The icons are compared as pointers: a row must use the cached icon itself and not a copy.
  for (ListNode<ListBoxItem>* n = Dialog().Chain()->Items().Head(); n; n = n->next)
    EXPECT_EQ(n->item->GetIcon(), FindCachedIcon(530)) << n->item->GetText().CString();
}

// A context click copies the shown handle's setting to the others in one
// undo step, and copies nothing a handle already has.
TEST_F(IKHandleDialogTest, AContextClickAppliesTheSettingToTheOtherHandles) {
  // The service is a local object, so it has to be uninstalled at the end of the test, before it
  // goes out of scope.
  AllOthers others;
  ApplyToOthers::Install(&others);
  Element* root = Joint(nullptr, "Root");
  Element* tip = Joint(root, "Tip");
  // This handle has no chain. It is there to receive the settings and is not the one shown.
  Element* other = Add(kKindIKHandle);
  Element* h = Shown({tip});
  struct Case {
    const char* what;
    std::int32_t item;
    std::function<void()> setShown;
    std::function<std::int32_t(Element*)> read;
    // False for a setting whose copy is checked without its undo; such a case ends after the first
    // comparison.
    bool undoes;
  };
  // The settings are written directly to the shown handle, not through the dialog, so the undo
  // steps counted in the loop come from the context click.
  const Case cases[] = {
      {"solver", D::kSolver, [h] { IKHandleSetSolver(h, 2); }, [](Element* e) { return IKHandleGetSolverKind(e); },
       true},
      {"position goal", D::kPositionGoal, [h] { IKHandleSetOptionA(h, false); },
       [](Element* e) { return std::int32_t(IKHandleGetOptionA(e)); }, true},
      {"orientation goal", D::kOrientationGoal, [h] { IKHandleSetOptionB(h, true); },
       [](Element* e) { return std::int32_t(IKHandleGetOptionB(e)); }, true},
      {"twist disc", D::kShowTwist, [h] { IKHandle_Record(h)->optionWord |= 1u; },
       [](Element* e) { return std::int32_t(IKHandle_Record(e)->optionWord & 1u); }, true},
      {"pole vector", D::kShowPole, [h] { IKHandle_Record(h)->optionWord |= 2u; },
       [](Element* e) { return std::int32_t(IKHandle_Record(e)->optionWord & 2u); }, true},
      {"solve enabled", D::kSolveEnabled, [h] { IKHandleSetFollowOption(h, 0); },
       [](Element* e) { return std::int32_t(IKHandleFollowOption(e)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setShown();
    const std::int32_t before = c.read(other);
    // Guards against an empty test: if both handles already agreed, the copy would prove nothing.
    ASSERT_NE(before, c.read(h));
    const std::int32_t depth = Undo_Depth();
    Dialog().DoControlContextClick(Dialog().ViewMngr().FindViewById(c.item));
    EXPECT_EQ(c.read(other), c.read(h)) << "copied";
    if (!c.undoes) continue;
    EXPECT_EQ(Undo_Depth(), depth + 1) << "one step";
    Undo_PerformStep();
    EXPECT_EQ(c.read(other), before);
    // The setting is copied again after the undo, and the click that follows finds both handles
    // equal. That last click is the one that must not record a step.
    Dialog().DoControlContextClick(Dialog().ViewMngr().FindViewById(c.item));
    const std::int32_t copied = Undo_Depth();
    Dialog().DoControlContextClick(Dialog().ViewMngr().FindViewById(c.item));
    EXPECT_EQ(Undo_Depth(), copied) << "a handle that has the setting records nothing";
  }
  ApplyToOthers::Install(nullptr);
}

// With uniform scale on, "2" in the x field gives 2, 2, 2. With it off, "3" in the y field changes
// y alone, and x and z keep the values from before.
TEST_F(IKHandleDialogTest, UniformScaleSetsAllThreeAxesInOneStep) {
  Element* root = Joint(nullptr, "Root");
  Element* h = Shown({Joint(root, "Tip")});
  const std::vector<double> before = Scale(h);
  Check(D::kUniformScale, true);
  // Taken after the check box, so that it counts the scale edit alone.
  const std::int32_t depth = Undo_Depth();
  Type(D::kScaleX, "2");
  EXPECT_EQ(Scale(h), (std::vector<double>{2, 2, 2}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(Scale(h), before);

  Check(D::kUniformScale, false);
  Type(D::kScaleX + 1, "3");
  EXPECT_EQ(Scale(h), (std::vector<double>{before[0], 3, before[2]}));
  // Text without a number must not be stored as zero or anything else, so y stays at 3.
  Type(D::kScaleX + 1, "three");
  EXPECT_EQ(Scale(h), (std::vector<double>{before[0], 3, before[2]})) << "not a number: unchanged";
}

// Each setting is recorded before it changes and the undo replay restores it.
TEST_F(IKHandleDialogTest, SettingsUndo) {
  Element* root = Joint(nullptr, "Root");
  Element* h = Shown({Joint(root, "Tip")});
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<std::int32_t()> read;
  };
  // The twist disc and the pole vector are two bits of the same option word, 1 and 2. The reader
  // returns the whole word, so an undo that disturbed another bit would fail as well.
  const Case cases[] = {
      {"solver",
       [] {
         FWSetPopupValue(&Dialog(), D::kSolver, 2, nullptr);
         Dialog().DoControl(Dialog().ViewMngr().FindViewById(D::kSolver));
       },
       [h] { return IKHandleGetSolverKind(h); }},
      {"position goal", [] { Check(D::kPositionGoal, false); }, [h] { return std::int32_t(IKHandleGetOptionA(h)); }},
      {"orientation goal", [] { Check(D::kOrientationGoal, true); }, [h] { return std::int32_t(IKHandleGetOptionB(h)); }},
      {"twist disc", [] { Check(D::kShowTwist, true); }, [h] { return std::int32_t(IKHandle_Record(h)->optionWord); }},
      {"pole vector", [] { Check(D::kShowPole, true); }, [h] { return std::int32_t(IKHandle_Record(h)->optionWord); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t before = c.read();
    const std::int32_t depth = Undo_Depth();
    c.change();
    EXPECT_NE(c.read(), before);
    EXPECT_EQ(Undo_Depth(), depth + 1);
    Undo_PerformStep();
    EXPECT_EQ(c.read(), before);
  }
}

// Each field has a channel of its own: twist writes 2000, and the third pole field, kPoleX + 2,
// writes 2030.
TEST_F(IKHandleDialogTest, TwistAndPoleFieldsSetTheirChannels) {
  Element* root = Joint(nullptr, "Root");
  Element* h = Shown({Joint(root, "Tip")});
  auto value = [h](std::int32_t id) {
    double v = 0;
    const ChannelTiming t = AtZero();
    Channel_Evaluate(Channel_FindById(Element_GetChannels(h), id), &t, ValueTypeDouble, &v);
    return v;
  };
  Type(D::kTwist, "-90");
  EXPECT_EQ(value(2000), -90);
  Type(D::kPoleX + 2, "4");
  EXPECT_EQ(value(2030), 4);
  // One undo takes back the pole edit and leaves the twist at -90, so the two edits are separate
  // steps.
  Undo_PerformStep();
  EXPECT_EQ(value(2030), 0);
  EXPECT_EQ(value(2000), -90);
}


// A joint of the shown handle's chain deleted (with undo, as Edit > Clear
// does): the handle names no element that is gone, the dialog's chain list
// and the solve touch none, and Undo brings the chain back.
TEST_F(IKHandleDialogTest, DeletingAJointOfTheShownChainLeavesNothingDangling) {
  ConstraintSceneOwners owners;  // the program's: the removal reaches the handles
  SceneOwners::Install(&owners);
  // The root, the middle joint and the end effector are removed in turn, each time from a new arm,
  // because the two ends are held by the handle itself while the middle joint is reached through
  // the hierarchy.
  for (int removed = 0; removed < 3; ++removed) {
    SCOPED_TRACE(removed);
    Element* root = Joint(nullptr, "Root");
    Element* elbow = Joint(root, "Elbow");
    Element* tip = Joint(elbow, "Tip");
    Element* joints[3] = {root, elbow, tip};
    Element* h = Shown({tip, root});
    // Solved once beforehand, so the removal meets a handle that has already worked on this chain.
    IKHandleSolve(h);
    // The removal is wrapped in a step, so that the single undo further down brings back
    // everything it changed.
    Undo_BeginStep();
    ASSERT_TRUE(Element_RemoveFromScene(joints[removed], true));
    Undo_EndStep();
    DeliverNotices();
    // Filling the dialog makes it go through the chain again with the joint gone.
    Dialog().Fill();
    // After the removal an end may be null. One that is set must still be found in the scene by
    // its id.
    for (Element* e : {IKHandleGetChainRoot(h), IKHandleGetEndEffector(h)})
      if (e) {
        EXPECT_NE(Element_FindById(e->id), nullptr) << "an end that is gone";
      }
    // The solved flag is cleared so that the solve does its work again on the changed chain.
    IKHandleClearSolvedFlag(h);
    IKHandleSolve(h);
    EvaluateElementsAtCurrentFrame(h);
    Undo_PerformStep();
    DeliverNotices();
    Dialog().Fill();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Tip", "Elbow", "Root"}));
    ASSERT_NE(IKHandleGetChainRoot(h), nullptr);
    FWDynamicString name;
    // The root is compared by name and not with the pointer from before the removal.
    Element_GetName(IKHandleGetChainRoot(h), name);
    EXPECT_STREQ(name.CString(), "Root");
    // The selection is cleared before the elements in it are deleted, and the next pass starts
    // with an empty scene.
    Selection_Clear();
    ElementList_DeleteAll();
  }
  // The installed owners object is local to this test and must not be reached after it ends.
  SceneOwners::Install(nullptr);
}


// Text no field can hold leaves the handle as it was and solvable; a number
// past any scene's size is stored and the solve stays finite.
TEST_F(IKHandleDialogTest, NonsenseInTheNumberFieldsKeepsTheHandleFinite) {
  Element* root = Joint(nullptr, "Root");
  Element* elbow = Joint(root, "Elbow");
  Element* tip = Joint(elbow, "Tip");
  Element* h = Shown({tip, root});
  const std::string longText(300, '9');
  // The list mixes text that is no number, names of non-finite values, an empty field and numbers
  // at the edge. 1e300 fits a double but its square does not, so it tests the solve's arithmetic;
  // 1e400 does not fit at all.
  const char* texts[] = {"abc", "nan", "inf", "-inf", "1e300", "-1e300", "1e400", longText.c_str(), "", "@*"};
  const std::int32_t items[] = {D::kPositionX, D::kScaleX, D::kScaleX + 2, D::kRotationX + 1, D::kTwist,
                                D::kPoleX, D::kPoleX + 1};
  // Checks the current value of every channel of an element. Channels with a single number fill
  // just the first of the three places, and the zeros in the others pass the test.
  auto finite = [](Element* e) {
    for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) {
      double v[3] = {0, 0, 0};
      Channel_GetCurrentValue(c, c->valueKind == ChannelThree ? ValueTypeThree : ValueTypeDouble, v);
      for (double x : v)
        if (!std::isfinite(x)) return false;
    }
    return true;
  };
  for (std::int32_t item : items)
    for (const char* text : texts) {
      SCOPED_TRACE(std::to_string(item) + " " + std::string(text).substr(0, 8));
      Type(item, text);
      IKHandleClearSolvedFlag(h);
      // Each text goes through the whole path: the edit, a fresh solve, the evaluation of the
      // scene and the refilled dialog. The joints are checked along with the handle because the
      // solve acts on them.
      IKHandleSolve(h);
      EvaluateElementsAtCurrentFrame(h);
      Dialog().Fill();
      EXPECT_TRUE(finite(h));
      for (Element* j : {root, elbow, tip}) EXPECT_TRUE(finite(j));
      // An ordinary number goes back into the field, so that an extreme one does not carry over
      // into the next case.
      Type(item, "0.5");
    }
}

// Chains of odd shape: every joint on one point, and a thousand joints.
TEST_F(IKHandleDialogTest, CoincidentAndLongChainsSolveToFiniteAngles) {
  for (const int count : {3, 1000}) {
    SCOPED_TRACE(count);
    std::vector<Element*> joints{Joint(nullptr, "Root")};
    for (int i = 1; i < count; ++i) {
      joints.push_back(Joint(joints.back(), "J"));
      // In the short chain all three joints lie on one point, so the distances between them are 0
      // and a solve that divided by them would give no finite angle. The long chain keeps its
      // one-unit steps and measures 999 from root to end.
      if (count == 3) WithVector(ChannelOf(joints.back(), 1010), 0, 0, 0);
    }
    Element* h = Shown({joints.back(), joints.front()});
    EXPECT_EQ(Rows().size(), std::size_t(count));
    // Puts the handle off the chain's straight line, about 0.71 from the origin. The solve then
    // has a real target in both chains: out of reach for the first, near the root for the second.
    WithVector(ChannelOf(h, 1010), 0.3, 0.4, 0.5);
    IKHandleClearSolvedFlag(h);
    IKHandleSolve(h);
    for (Element* j : joints)
      for (std::int32_t id : {1120, 1130, 1140}) {
        // The solved angles are read as current values, not from the curves.
        double v = 0;
        Channel_GetCurrentValue(ChannelOf(j, id), ValueTypeDouble, &v);
        ASSERT_TRUE(std::isfinite(v));
      }
    Selection_Clear();
    ElementList_DeleteAll();
  }
}

}  // namespace
