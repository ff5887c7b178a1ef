// The force dialog, headless, on a new force: each field and setting as one
// undo step, the fields' sign rules, the reference pick's hand-over, the
// contact mode's question, the copy to other forces, and the dialog closed
// with its force.
#include "animator/rigging/commands/force_dialog.h"
#include "animator/rigging/commands/tests/rigging_dialog_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/tool_modes.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/static_text.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

using D = DFWDialogForce;

// Each test starts with one new force in force_, already shown in the dialog. Edits go through the
// static helpers, which put a value into a control and then run the dialog's own handling of it.
// Results are read back from the force's record, its channels or the controls, so a test sees both
// what was stored and what is displayed.
class ForceDialogTest : public rigging_test::RiggingDialogTest {
 protected:
  void SetUp() override {
    RiggingDialogTest::SetUp();
    Forces_Install();
    ASSERT_TRUE(ForceDialogCreate());
    ASSERT_NE(ForceDialog(), nullptr);
    // The editor has to be installed before OpenInEditorSlot, which is given the editor's tag and
    // the element but no dialog.
    ForceDialog_Install();
    force_ = Add(kKindForce);
    ASSERT_NE(F(), nullptr);
    ASSERT_TRUE(OpenInEditorSlot<ForceEditorTag>(force_));
    // The test takes the dialog as showing the force once the queued notices are delivered, so the
    // check of the shown element comes after this call.
    DeliverNotices();
    ASSERT_EQ(ForceDialogElement(), force_);
    // The pick test compares the current tool with fixed numbers, so the tool state starts out
    // reset.
    App_ResetToolState();
  }
  // The order matters: the editor slot is emptied before the dialog behind it is freed, the
  // elements go before the selection sets a force may refer to, and the force kind is uninstalled
  // once no force is left.
  void TearDown() override {
    ForceEditor::Install(nullptr);
    ForceDialogFree();
    ElementList_DeleteAll();
    for (SelectionSet* set : sets_) {
      // A set leaves the list before it is freed, so that the list does not keep a link to freed
      // memory.
      SelectionSet_RemoveFromList(set);
      SelectionSet_Free(set);
    }
    Forces_Uninstall();
    RiggingDialogTest::TearDown();
  }
  static D& Dialog() { return *ForceDialog(); }
  static void Type(std::int32_t item, const char* text) { TypeInto(&Dialog(), item, text); }
  static void Click(std::int32_t item) { ClickOn(&Dialog(), item); }
  static void Check(std::int32_t item, bool on) { CheckOn(&Dialog(), item, on); }
  // Setting the popup's value changes the control alone; the click after it makes the dialog read
  // the entry and pass it on to the force. Choosing the entry already shown therefore still runs
  // the handling, which the unchanged-setting check relies on.
  static void Choose(std::int32_t item, std::int32_t entry) {
    FWSetPopupValue(&Dialog(), item, entry, nullptr);
    Click(item);
  }
  static std::string Field(std::int32_t item) { return FieldText(&Dialog(), item); }
  static std::string Label(std::int32_t item) { return FWFindControl<StaticText>(&Dialog(), item)->GetLabelText().CString(); }
  // The answer to the question the next click asks.
  void Answer(bool yes) {
    // The key is injected before the click that raises the question, so that it is already waiting
    // when the question opens. Return stands for yes and Escape for no.
    auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    ws.SetFocus(0);
    ws.InjectKeyDown(yes ? FWKey::kReturn : FWKey::kEscape);
    ws.InjectKeyUp(yes ? FWKey::kReturn : FWKey::kEscape);
  }
  // Evaluates the channel's curve with an explicit timing instead of reading its current value, so
  // an edit or an undo shows up without a scene evaluation in between.
  double Value(std::int32_t id) const {
    ChannelTiming t;
    t.mode = 2;
    double v = 0;
    Channel_Evaluate(Channel_FindById(Element_GetChannels(force_), id), &t, ValueTypeDouble, &v);
    return v;
  }
  // Looks the record up again at every call, so the readers in the case tables see the force as it
  // is after a change or an undo.
  ForceElement* F() const { return Force_Record(force_); }
  // The result of each AddToList goes into the next call as its position argument, starting from
  // null, so the sets are linked one after another. The fixture keeps them until TearDown.
  void MakeSets(int n) {
    SelectionSet* after = nullptr;
    for (int i = 0; i < n; ++i) {
      sets_.push_back(SelectionSet_Create(nullptr));
      after = SelectionSet_AddToList(after, sets_.back());
    }
  }

  Element* force_ = nullptr;
  std::vector<SelectionSet*> sets_;
};

// The fields follow three rules. Strength, noise amplitude and noise speed keep a negative number,
// fields such as maximum speed and falloff raise it to 0, and samples goes no lower than 1. Typing
// "-2" as maximum speed thus stores 0, while "-2" as noise amplitude stores -2.
TEST_F(ForceDialogTest, ChannelFieldsTakeTheirSignRuleAndUndoInOneStep) {
  struct Case {
    std::int32_t item, channel;
    const char* typed;
    double expected;
  };
  // Maximum speed and samples appear twice, once with a number that is raised to the limit and
  // once with one that passes unchanged, so a field that ignored its input and stored the limit
  // would fail.
  const Case cases[] = {
      {D::kStrength, 2010, "-3.5", -3.5},   {D::kMaximumSpeed, 2020, "-2", 0},  {D::kMaximumSpeed, 2020, "4", 4},
      {D::kSamples, 2120, "0", 1},          {D::kSamples, 2120, "25", 25},      {D::kKeepFactor, 2030, "-1", 0},
      {D::kLinearDrag, 2050, "0.25", 0.25}, {D::kAngularDrag, 2060, "-1", 0},   {D::kNoiseAmplitude, 2080, "-2", -2},
      {D::kNoiseSize, 2090, "-2", 0},       {D::kNoiseSpeed, 2100, "-0.5", -0.5}, {D::kFalloff, 2110, "-1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in item " + std::to_string(c.item));
    const double before = Value(c.channel);
    const std::int32_t depth = Undo_Depth();
    Type(c.item, c.typed);
    EXPECT_EQ(Value(c.channel), c.expected);
    EXPECT_EQ(Undo_Depth(), depth + 1);
    // The undo also prepares the next case: the second entry for maximum speed or samples starts
    // from the new force's value and not from the previous entry's result.
    Undo_PerformStep();
    EXPECT_EQ(Value(c.channel), before);
  }
}

// The values in the table have to differ from those of a new force, because the first change must
// be visible and must record a step. The same change then runs a second time and must leave the
// undo depth alone.
TEST_F(ForceDialogTest, EachSettingIsOneUndoStepAndAnUnchangedOneRecordsNothing) {
  MakeSets(2);
  // The sets were made after the dialog was filled for the force, so it is filled again to offer
  // them in the two set popups. The affected-set case chooses entry 2, which is why two sets are
  // needed.
  Dialog().Fill();
  struct Case {
    const char* what;
    std::function<void()> change;
    // Flags, enumerations and set indices are all read as one integer type, so that a single loop
    // can compare them.
    std::function<std::int32_t()> read;
  };
  const Case cases[] = {
      {"type", [] { Choose(D::kForceType, 2); }, [this] { return F()->forceType; }},
      {"axis", [] { Choose(D::kDirectionalAxis, 2); }, [this] { return F()->directionalAxis; }},
      {"point mode", [] { Choose(D::kPointMode, 1); }, [this] { return F()->pointMode; }},
      {"point axis", [] { Choose(D::kPointAxis, 1); }, [this] { return F()->pointAxis; }},
      {"attract target", [] { Choose(D::kAttractTarget, 3); }, [this] { return F()->attractTarget; }},
      {"noise kind", [] { Choose(D::kNoiseKind, 1); }, [this] { return F()->noiseKind; }},
      {"affected set", [] { Choose(D::kAffectedSet, 2); }, [this] { return ForceAffectedSetIndex(F()); }},
      {"target set", [] { Choose(D::kTargetSet, 1); }, [this] { return ForceTargetSetIndex(F()); }},
      {"region", [] { Check(D::kUseRegion, true); }, [this] { return std::int32_t(F()->useRegion); }},
      {"limit speed", [] { Check(D::kLimitSpeed, true); }, [this] { return std::int32_t(F()->limitSpeed); }},
      {"occlusion", [] { Check(D::kOcclusion, true); }, [this] { return std::int32_t(F()->occlusion); }},
      {"weight map", [] { Check(D::kUseWeightMap, true); }, [this] { return F()->useWeightMap; }},
      {"uniform scale", [] { Check(D::kUniformScale, true); }, [this] { return std::int32_t(F()->uniformScale); }},
      {"serial", [] { Type(D::kSerial, "41"); }, [this] { return F()->serial; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t before = c.read();
    const std::int32_t depth = Undo_Depth();
    c.change();
    EXPECT_NE(c.read(), before);
    EXPECT_EQ(Undo_Depth(), depth + 1);
    const std::int32_t after = c.read();
    c.change();  // the same value again
    EXPECT_EQ(Undo_Depth(), depth + 1) << "an unchanged setting records nothing";
    EXPECT_EQ(c.read(), after);
    // One undo must reach the value from before the first change. Had the repeated change recorded
    // a step of its own, this undo would stop at the changed value and the next check would fail.
    Undo_PerformStep();
    EXPECT_EQ(c.read(), before);
  }
  // After the whole table the affected set is still at index 0, so none of the later undos brought
  // entry 2 back.
  EXPECT_EQ(ForceAffectedSetIndex(F()), 0);
}

// The popups drive the two radio button sets, and check boxes drive whether dependent fields are
// enabled. Both are checked on the controls themselves, not on the force's record.
TEST_F(ForceDialogTest, TheRadioGroupsAndEnablingFollowTheSettings) {
  Choose(D::kForceType, 3);
  EXPECT_EQ(FWFindControl<RadioButtonSet>(&Dialog(), D::kTypeShown)->GetValue(), 3);
  // The shown value is not the popup's entry: target 0 gives 2, target 1 gives 1, and targets 2
  // and 3 share 0. The type popup above passes its entry on unchanged, so 3 shows 3.
  for (auto [target, shown] : {std::pair{0, 2}, {1, 1}, {2, 0}, {3, 0}}) {
    Choose(D::kAttractTarget, target);
    EXPECT_EQ(FWFindControl<RadioButtonSet>(&Dialog(), D::kTargetShown)->GetValue(), shown) << target;
  }
  // The lookup goes through the common view type, so the same check serves edit fields and static
  // texts.
  auto active = [](std::int32_t item) { return !FWFindControl<FWView>(&Dialog(), item)->IsDisabled(); };
  EXPECT_FALSE(active(D::kMaximumSpeed));
  Check(D::kLimitSpeed, true);
  EXPECT_TRUE(active(D::kMaximumSpeed));
  // The reference mass and area are static texts filled by the pick, and this force has no
  // reference yet. Turning on the speed limit must not enable them along with the maximum speed.
  EXPECT_FALSE(active(D::kReferenceMass));
  EXPECT_FALSE(active(D::kReferenceArea));
}

// A rotation or scale field edits its one component; a field that holds no
// finite number changes nothing and records no step.
TEST_F(ForceDialogTest, ATransformComponentFieldSetsItsAxisAloneAndIgnoresANonNumber) {
  const struct {
    // An offset from the first field selects the axis: kRotationX + 1 is the y rotation on channel
    // 1130, and kScaleX + 2 is the z scale on channel 1220. The third number is a neighbouring
    // axis that has to stay as it was.
    std::int32_t item, channel, other;
  } cases[] = {{D::kRotationX + 1, 1130, 1120}, {D::kScaleX + 2, 1220, 1210}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const double before = Value(c.channel), beside = Value(c.other);
    const std::int32_t depth = Undo_Depth();
    // "1e999" is written like a number but lies beyond the range of a double, so it tests the
    // finite check and not just the parsing.
    Type(c.item, "1e999");
    EXPECT_EQ(Undo_Depth(), depth);
    EXPECT_EQ(Value(c.channel), before);
    Type(c.item, "30");
    EXPECT_EQ(Undo_Depth(), depth + 1);
    EXPECT_EQ(Value(c.channel), 30);
    EXPECT_EQ(Value(c.other), beside);
    Undo_PerformStep();
    EXPECT_EQ(Value(c.channel), before);
  }
}

// The first edit runs without uniform scale and leaves x at 3 with y and z at 1. These unequal
// values let the undo at the end show that it restores each axis separately.
TEST_F(ForceDialogTest, UniformScaleSendsTheFirstScaleFieldToAllThreeInOneStep) {
  Type(D::kScaleX, "3");
  double s[3];
  Element_GetScale(force_, nullptr, s);
  EXPECT_EQ(s[0], 3);
  EXPECT_EQ(s[1], 1) << "without uniform scale only x";
  Check(D::kUniformScale, true);
  // The depth is taken after the check box, since turning uniform scale on is an undo step of its
  // own.
  const std::int32_t depth = Undo_Depth();
  Type(D::kScaleX, "-2");
  Element_GetScale(force_, nullptr, s);
  EXPECT_EQ(s[0], -2);
  EXPECT_EQ(s[1], -2);
  EXPECT_EQ(s[2], -2);
  // The z field was not typed into, so its text shows that the dialog refreshed the other fields
  // as well, with three decimals.
  EXPECT_EQ(Field(D::kScaleX + 2), "-2.000");
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  // These reads use the curves, because the undo restores them while the current values wait for
  // an evaluation. The z scale returns to 1 and x to 3, its value from the first edit.
  EXPECT_EQ(Value(1220), 1);
  EXPECT_EQ(Value(1200), 3);
}

// Without a reference the check box cannot take effect at once. The dialog unchecks it again,
// switches to the pick tool and remembers the item as pending; the picked values then arrive
// through ForceDialogReferencePicked, which turns on the setting behind that item.
TEST_F(ForceDialogTest, SampleSurfaceWithoutAReferenceStartsThePickAndThePickTurnsItOn) {
  Check(D::kSampleSurface, true);
  EXPECT_FALSE(F()->sampleSurface) << "no reference area yet";
  EXPECT_FALSE(FWGetCheckBoxValue(&Dialog(), D::kSampleSurface));
  EXPECT_EQ(App_ToolState().current, 280);
  EXPECT_EQ(Dialog().PendingPick(), D::kSampleSurface);

  const std::int32_t depth = Undo_Depth();
  // Both numbers are stored although just one setting was asked for. 2.5 and 0.75 are exact in
  // binary, so the float comparisons below can be exact too.
  ForceDialogReferencePicked(2.5f, 0.75f);
  EXPECT_TRUE(F()->sampleSurface);
  EXPECT_FALSE(F()->useReferenceMass) << "the pending item chooses what turns on";
  EXPECT_EQ(F()->referenceMass, 2.5f);
  EXPECT_EQ(F()->referenceArea, 0.75f);
  EXPECT_TRUE(FWGetCheckBoxValue(&Dialog(), D::kSampleSurface));
  EXPECT_EQ(Label(D::kReferenceMass), "2.5");
  EXPECT_EQ(Label(D::kReferenceArea), "0.75");
  EXPECT_FALSE(FWFindControl<FWView>(&Dialog(), D::kSamples)->IsDisabled());
  EXPECT_EQ(Dialog().PendingPick(), 0);
  // The flag, the mass and the area belong to one step, so a single undo turns the setting off and
  // takes the area back to 0.
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_FALSE(F()->sampleSurface);
  EXPECT_EQ(F()->referenceArea, 0.0f);

  // With a reference, the check box turns the setting on at once.
  F()->referenceMass = 1;
  // The earlier pick had changed the tool, so the tool state is reset here. A current tool of 0
  // after the click then shows that no second pick was started.
  App_ResetToolState();
  Check(D::kUseReferenceMass, true);
  EXPECT_TRUE(F()->useReferenceMass);
  EXPECT_EQ(App_ToolState().current, 0);
}

// Contact mode needs the region, so turning it on while the region is off asks first. A no must
// leave both settings off and clear the check box the click has set; a yes turns both on.
TEST_F(ForceDialogTest, ContactModeAsksForTheRegionAndADeclineLeavesBothOff) {
  Answer(false);
  Check(D::kContactMode, true);
  EXPECT_FALSE(F()->contactMode);
  EXPECT_FALSE(F()->useRegion);
  EXPECT_FALSE(FWGetCheckBoxValue(&Dialog(), D::kContactMode));

  const std::int32_t depth = Undo_Depth();
  Answer(true);
  Check(D::kContactMode, true);
  EXPECT_TRUE(F()->contactMode);
  EXPECT_TRUE(F()->useRegion);
  EXPECT_TRUE(FWGetCheckBoxValue(&Dialog(), D::kUseRegion));
  // The keep factor field is disabled while contact mode is on.
  EXPECT_TRUE(FWFindControl<FWView>(&Dialog(), D::kKeepFactor)->IsDisabled());
  // The region is switched on as part of the contact mode change, so one undo has to take back
  // both.
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_FALSE(F()->contactMode);
  EXPECT_FALSE(F()->useRegion);
}

// The copy function is called directly, with the item saying which setting to take over. The
// fields of the source are written straight into its record, which leaves the undo steps to the
// copies.
TEST_F(ForceDialogTest, ApplyingToAnotherForceCopiesTheSettingBehindTheItem) {
  Element* other = Add(kKindForce);
  ForceElement* o = Force_Record(other);
  F()->useReferenceMass = 1;
  F()->referenceMass = 4;
  F()->referenceArea = 2;
  F()->forceType = kForceDrag;
  ForceDialogApplyToOther(force_, other, D::kForceType);
  EXPECT_EQ(o->forceType, kForceDrag);
  EXPECT_EQ(o->referenceMass, 0.0f) << "one setting only";

  // Sample surface is not copied on to a force without a reference mass.
  F()->sampleSurface = 1;
  // The other force still has a reference mass of 0 here, so the copy is refused. Copying use
  // reference mass next brings the mass 4 and the area 2 along, and after that the same sample
  // surface copy succeeds.
  ForceDialogApplyToOther(force_, other, D::kSampleSurface);
  EXPECT_FALSE(o->sampleSurface);
  ForceDialogApplyToOther(force_, other, D::kUseReferenceMass);
  EXPECT_TRUE(o->useReferenceMass);
  EXPECT_EQ(o->referenceMass, 4.0f);
  EXPECT_EQ(o->referenceArea, 2.0f);
  ForceDialogApplyToOther(force_, other, D::kSampleSurface);
  EXPECT_TRUE(o->sampleSurface);

  // One undo takes back the last copy, the one that turned sample surface on.
  Undo_PerformStep();
  EXPECT_FALSE(o->sampleSurface) << "each copy recorded for undo";
}

TEST_F(ForceDialogTest, TheDialogClosesWhenItsForceIsDeleted) {
  ASSERT_TRUE(ForceDialogHasElement(force_));
  // No notices are delivered between the removal and the checks, so the dialog has to let go of
  // the force and hide during the removal itself. The dialog object stays alive until TearDown.
  Element_RemoveFromScene(force_, true);
  EXPECT_EQ(ForceDialogElement(), nullptr);
  EXPECT_FALSE(Dialog().IsVisible());
}

}  // namespace
