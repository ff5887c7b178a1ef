// The editor door of the started program: which editor each kind opens for
// the keys held, over doubles of the dialogs not built yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/elements/smoke_dialog.h"
#include "animator/rigging/commands/force_dialog.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/path_window_commands.h"
#include "animator/channels/transform_channels.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/element_editors.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_flare_photon_services.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/groups/group_dialog.h"
#include "animator/groups/group_editors.h"
#include "animator/groups/model_dialog.h"
#include "animator/deformers/deform_dialog_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/program/element_editor_door.h"
#include "animator/program/tests/started_program.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/drag_routines.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/shell_alerts.h"
#include "framework/color_picker_services.h"
#include "framework/controls/edit_text.h"
#include "framework/event.h"

namespace {

// Asks the program's editor door to open elements under different modifier keys, and hands
// channels to the path window, with recording doubles in the service slots. The editor doubles
// append their names to gOpened, which the fixture's Open empties first, so a comparison sees the
// effect of one call. For the path window, one double notes each add and refresh and whether an
// undo step was open, while another supplies the user's answer. Doubles for slots that start-up
// fills have to be installed after it.
std::vector<std::string> gOpened;

// One template serves all the editor slots, with Tag choosing which. The constructor puts the
// object into its slot and the destructor leaves the slot empty, so no pointer to a destroyed
// double stays behind.
template <class Tag>
class SlotDouble : public ElementEditor<Tag> {
 public:
  explicit SlotDouble(const char* name) : name_(name) { ElementEditorSlot<Tag>::Install(this); }
  ~SlotDouble() override { ElementEditorSlot<Tag>::Install(nullptr); }
  bool OpenEditorFor(Element*) override {
    gOpened.push_back(name_);
    return true;
  }

 private:
  const char* name_;
};

class Picker : public ColorPickerServices {
 public:
  bool FWRunColorPicker(FWPickerColor& colour, const FWString*, bool) override {
    gOpened.push_back("picker");
    // Red flips across the middle, for example 1.0 to 0.0 or 0.2 to 1.0, so the colour handed back
    // differs from the one passed in and an accepted pick is a real change.
    colour.red = colour.red > 0.5f ? 0.0f : 1.0f;
    // With accept false the colour has been altered all the same, so the caller must go by the
    // result and not by the colour.
    return accept;
  }
  bool accept = true;
};

class Flares : public LightFlarePhotonServices {
 public:
  bool SelectLightFlare(Element*, std::int32_t) override { return false; }
  // Returns false, yet the case table expects the door to report the light as opened: the door's
  // result does not repeat this one.
  bool EditLightFlare(Element*) override {
    gOpened.push_back("flare settings");
    return false;
  }
  bool EditLightPhotonMapFile(Element*) override { return false; }
  bool RunPhotonMapBakeDialog(PhotonBakeSettings*, const FWString&, double) override { return false; }
};

class EditorDoor : public started_program::StartedProgram {
 protected:
  // The slot doubles already installed themselves when the fixture was constructed, but starting
  // the program put its own dialogs over them. They are therefore installed a second time, after
  // Start.
  void SetUp() override {
    StartedProgram::SetUp();
    ASSERT_TRUE(Start()->Started());
    // The start-up installs the program's own player, sound, effector,
    // deformation and link dialogs.
    SoundPlayer::Install(&play_);
    SoundEditor::Install(&sound_);
    LinkEditor::Install(&link_);
    EffectorEditor::Install(&effector_);
    DeformationEditor::Install(&deformation_);
    ColorPicker::Install(&picker_);
    LightFlarePhoton::Install(&flares_);
  }
  // The flare pointer may lead to a local of a test body that has ended, so it is cleared before
  // the base class tears down the program. Picker and Flares have no destructor that empties their
  // slots, so that is done here.
  void TearDown() override {
    if (Element* light = Element_FirstOfKind(kKindLight)) Light_Record(light)->flareInstance = nullptr;
    ColorPicker::Install(nullptr);
    LightFlarePhoton::Install(nullptr);
    StartedProgram::TearDown();
  }
  Element* Make(ElementKind kind) {
    Element* e = Element_Create(kind);
    Element_AddToScene(e);
    return e;
  }
  // Emptying gOpened first means that it afterwards holds just what this one call opened, and
  // stays empty when the door opened a real dialog or nothing.
  bool Open(Element* e, std::uint32_t keys) {
    gOpened.clear();
    return ElementEditors::Get()->Element_OpenEditor(e, keys);
  }

  Picker picker_;
  Flares flares_;
  SlotDouble<LinkEditorTag> link_{"link"};
  SlotDouble<DeformationEditorTag> deformation_{"deformation"};
  SlotDouble<EffectorEditorTag> effector_{"effector"};
  SlotDouble<SoundPlayerTag> play_{"play sound"};
  SlotDouble<SoundEditorTag> sound_{"sound"};
};

constexpr std::uint32_t kControl = kControlModifier, kAlt = kAltModifier, kF1 = kContextModifier,
                        kShift = kShiftModifier;

TEST_F(EditorDoor, EachKindOpensTheEditorItsKeysChoose) {
  Element* camera = Make(kKindCamera);
  Element* light = Make(kKindLight);
  Element* group = Make(kKindGroup);
  Element* sound = Make(kKindSound);
  // A kind not built yet: the door reads its kind alone.
  Element effectorRecord;
  // This element lives on the stack and is not added to the scene. That works because the effector
  // and deformation doubles, which its cases lead to, ignore the element they are given.
  effectorRecord.kind = kKindEffector;
  Element* effector = &effectorRecord;
  PlugInInstance flare;
  // opened is the expected result of the door and editors the names the doubles should record. The
  // two are separate: a group without keys gives true with an empty list, because the program's
  // real group dialog opens and records nothing.
  struct Case {
    Element* element;
    std::uint32_t keys;
    bool flare;
    bool opened;
    std::vector<std::string> editors;
  } cases[] = {
      {camera, kControl | kAlt, false, true, {"link"}},
      {camera, kControl | kAlt | kShift, false, true, {"link"}},
      {light, kControl | kAlt, false, true, {"link"}},
      {light, kControl, false, true, {"picker"}},
      {light, kAlt | kF1, true, true, {"flare settings"}},
      // Only a light that carries a plug-in has its settings.
      {light, kAlt | kF1, false, false, {}},
      // A group without a model plug-in has no settings; its own dialog
      // opens without the quick keys, its material dialog with Control.
      {group, kAlt | kF1, false, false, {}},
      {group, 0, false, true, {}},
      {group, kShift, false, true, {}},
      {group, kControl, false, true, {}},
      {group, kControl | kF1, false, true, {"deformation"}},
      {effector, 0, false, true, {"effector"}},
      {effector, kControl | kF1, false, true, {"deformation"}},
      {sound, kControl, false, true, {"play sound"}},
      {sound, kControl | kShift, false, true, {"play sound"}},
      {sound, kAlt, false, true, {"sound"}},
      {nullptr, kControl, false, false, {}},
  };
  for (const Case& c : cases) {
    // A null element is shown as kind -1, which the last case needs.
    SCOPED_TRACE(testing::Message() << (c.element ? c.element->kind : -1) << " keys " << std::hex << c.keys);
    // Set anew for each case, so the same light with the same Alt and F1 keys opens flare settings
    // in one case and is refused in the next.
    Light_Record(light)->flareInstance = c.flare ? &flare : nullptr;
    EXPECT_EQ(Open(c.element, c.keys), c.opened);
    EXPECT_EQ(gOpened, c.editors);
  }
  // flare is a local, so the light must let go of its address before the test ends.
  Light_Record(light)->flareInstance = nullptr;
}

TEST_F(EditorDoor, WithoutTheQuickKeysTheKindsOwnDialogOpensAndShiftChangesNothing) {
  Element* camera = Make(kKindCamera);
  Element* light = Make(kKindLight);
  // Control with F1 is in the list on purpose: it opens the deformation editor for groups and
  // effectors, but a camera or light still gets its own dialog.
  for (std::uint32_t keys : {0u, kShift, kAlt, kF1, kControl | kF1}) {
    SCOPED_TRACE(keys);
    // Without the detaching, the check below could pass on the element left over from the previous
    // round.
    CameraDialogDetachElement();
    EXPECT_TRUE(Open(camera, keys));
    EXPECT_EQ(CameraDialogElement(), camera);
  }
  for (std::uint32_t keys : {0u, kShift, kAlt, kF1, kControl | kF1}) {
    SCOPED_TRACE(keys);
    LightDialogClearElement();
    EXPECT_TRUE(Open(light, keys));
    EXPECT_EQ(LightDialogElement(), light);
    // The light dialog is the program's own, so a recorded name would mean that a double was
    // opened in its place.
    EXPECT_TRUE(gOpened.empty());
  }
}

// The group and model dialogs the program makes open from the door, and a
// dragged group's values reach the group dialog while a camera's still
// reach the camera dialog.
TEST_F(EditorDoor, GroupsAndModelFilesOpenTheirDialogsAndDraggedValuesReachTheirDialog) {
  Element* group = Make(kKindGroup);
  Element* camera = Make(kKindCamera);
  Element* model = Make(kKindModelFile);
  ASSERT_NE(GroupDialog(), nullptr);
  ASSERT_NE(ModelDialog(), nullptr);
  EXPECT_TRUE(Open(group, 0));
  EXPECT_TRUE(GroupDialog()->IsVisible());
  EXPECT_TRUE(IsGroupDialogElement(group));
  EXPECT_TRUE(Open(model, 0));
  EXPECT_TRUE(IsModelDialogElement(model));
  EXPECT_TRUE(Open(camera, 0));
  const double v[3] = {4, 5, 6};
  DragLiveValueServices* live = DragLiveValues::Get();
  ASSERT_NE(live, nullptr);
  // The same selector 1 lands in different fields of the two dialogs: 3 to 5 for the group and 9
  // to 11 for the camera. Field 3 of the group dialog, for instance, should read 4, and field 5
  // should read 6.
  live->Dialog_ShowLiveValue(group, 1, v);
  live->Dialog_ShowLiveValue(camera, 1, v);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(FWGetEditTextFloat(GroupDialog(), 3 + i), v[i]);
    EXPECT_DOUBLE_EQ(FWGetEditTextFloat(CameraDialog(), 9 + i), v[i]);
  }
}

TEST_F(EditorDoor, AForceOpensItsDialogAndItsDraggedValuesReachIt) {
  Element* force = Make(kKindForce);
  Element* other = Make(kKindForce);
  ASSERT_NE(ForceDialog(), nullptr);
  EXPECT_TRUE(Open(force, 0));
  EXPECT_TRUE(ForceDialog()->IsVisible());
  EXPECT_TRUE(ForceDialogHasElement(force));
  const double v[3] = {4, 5, 6};
  // Selector 3 addresses the rotation fields and selector 1 the position fields. The other force
  // is sent position values on purpose: if they leaked into this dialog, its position would read
  // 4, 5, 6 instead of 0.
  DragLiveValues::Get()->Dialog_ShowLiveValue(force, 3, v);
  DragLiveValues::Get()->Dialog_ShowLiveValue(other, 1, v);  // not the dialog's force
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(FWGetEditTextFloat(ForceDialog(), DFWDialogForce::kRotationX + i), v[i]);
    EXPECT_DOUBLE_EQ(FWGetEditTextFloat(ForceDialog(), DFWDialogForce::kPositionX + i), 0);
  }
}

TEST_F(EditorDoor, ASmokeOpensItsDialogAndItsDraggedValuesReachIt) {
  Element* smoke = Make(kKindSmoke);
  Element* other = Make(kKindSmoke);
  ASSERT_NE(SmokeDialog(), nullptr);
  EXPECT_TRUE(Open(smoke, 0));
  EXPECT_TRUE(SmokeDialog()->IsVisible());
  EXPECT_TRUE(SmokeDialogHasElement(smoke));
  // The smoke dialog is already showing from the call above; the keys still lead to the link
  // editor.
  EXPECT_TRUE(Open(smoke, kControl | kAlt));
  EXPECT_EQ(gOpened, std::vector<std::string>{"link"}) << "the quick keys open its link";
  const double v[3] = {4, 5, 6};
  // Selector 4 fills the scale fields, while the stray call for the other smoke aims at position,
  // so a leak would show in fields that should stay 0.
  DragLiveValues::Get()->Dialog_ShowLiveValue(smoke, 4, v);
  DragLiveValues::Get()->Dialog_ShowLiveValue(other, 1, v);  // not the dialog's smoke
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(FWGetEditTextFloat(SmokeDialog(), DFWDialogSmoker::kScaleX + i), v[i]);
    EXPECT_DOUBLE_EQ(FWGetEditTextFloat(SmokeDialog(), DFWDialogSmoker::kPositionX + i), 0);
  }
}

TEST_F(EditorDoor, TheQuickColourIsOneUndoStepAndACancelMakesNone) {
  Element* light = Make(kKindLight);
  // Taken after the light was made, so that just the steps of the colour changes are counted.
  const std::int32_t depth = Undo_Depth();
  EXPECT_TRUE(Open(light, kControl));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  picker_.accept = false;
  EXPECT_TRUE(Open(light, kControl));
  // A cancelled picker still counts as opened: the door returns true and the picker ran. Its
  // cancel shows in the undo depth, which stays where it was.
  EXPECT_EQ(gOpened, std::vector<std::string>{"picker"});
  EXPECT_EQ(Undo_Depth(), depth + 1);
  // The stage's quick colour is that of the light it takes its colour
  // from; a stage that takes it from none has no quick colour.
  Element* stage = Make(kKindLightingStage);
  picker_.accept = true;
  EXPECT_FALSE(Open(stage, kControl));
  EXPECT_TRUE(gOpened.empty());
  // From here on the stage has a light to take its colour from, so the request refused a moment
  // ago succeeds.
  LightOrStageSetMaster(stage, light);
  EXPECT_TRUE(Open(stage, kControl));
  EXPECT_EQ(gOpened, std::vector<std::string>{"picker"});
  // One step for the light's accepted colour and one for the stage's. The cancel, making the stage
  // and linking it to the light add none.
  EXPECT_EQ(Undo_Depth(), depth + 2);
}

// The path window: what it is handed, and whether an undo step was open
// then.  Like the window, it records a channel's flags before turning its
// speed curve off.
class PathWindowDouble : public PathWindowCommandServices {
 public:
  PathWindowDouble() { PathWindowCommands::Install(this); }
  ~PathWindowDouble() override { PathWindowCommands::Install(nullptr); }
  bool PathWindow_AddChannel(Channel* c, bool replace) override {
    Note("add " + std::to_string(c->id) + (replace ? " replacing" : ""));
    // The flags are recorded before they change, so that undoing the step brings back the old
    // value. The other way round, the step would hold the flipped bit.
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelFlags(c->element, c->id);
    // Flips bit 20, so handing over the same channel twice puts the flag back as it was.
    c->flags ^= kTouched;
    return true;
  }
  void PathWindow_Refresh() override { Note("refresh"); }
  bool PathList_CommandMenu(FCurveView&, FWPoint) override { return false; }
  bool PathChannels_AddDialog(std::uint32_t&) override { return false; }
  bool PathWindow_AddElementChannels(FCurveView&, Element*, std::uint32_t, bool, const std::string&) override {
    return false;
  }
  bool PathCurves_ColorDialog(FCurveView&) override { return false; }
  bool PathView_OptionsMenu(FCurveView&, FWPoint) override { return false; }
  bool PathView_GridDialog(FCurveView&) override { return false; }
  bool PathKeys_Menu559(FCurveView&, std::int32_t, FWPoint) override { return false; }
  void PathView_Menu556(FCurveView&, FWPoint) override {}
  bool PathKeys_Menu557(FCurveView&, std::int32_t, FWPoint) override { return false; }
  // Entry i of stepOpen belongs to entry i of calls. The pairing holds as long as both lists are
  // cleared together; the table test clears calls alone, and does not read stepOpen.
  void Note(const std::string& call) {
    calls.push_back(call);
    stepOpen.push_back(Undo_RecordStream() != nullptr);
  }
  static constexpr std::uint32_t kTouched = 1u << 20;
  std::vector<std::string> calls;
  std::vector<bool> stepOpen;
};

// A feedback that counts the questions and answers as told.
class Answering : public project_test::RecordingFeedback {
 public:
  // The reply is whatever the test last put into the inherited answer field, and the text is kept
  // so that a test can tell whether it was asked at all.
  ThreeWayAnswer AskThreeWay(const FWString& text) override {
    questions.push_back(text.CString());
    return answer;
  }
  std::vector<std::string> questions;
};

class PathHandOver : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    ASSERT_TRUE(Start()->Started());
    // Installed after the start, so that the program runs with this feedback during the test.
    // TearDown puts the base class's feedback back before the program is torn down.
    UserFeedback::Install(&answering_);
    camera_ = Element_Create(kKindCamera);
    Element_AddToScene(camera_);
    // The expected question comes from the program's string list, so the tests follow its wording.
    // The length check rules out an empty text, which would make later comparisons meaningless.
    question_.SetFromStringList(25103, 15);
    ASSERT_GT(question_.Length(), 0);
  }
  void TearDown() override {
    UserFeedback::Install(&feedback_);
    StartedProgram::TearDown();
  }
  Channel* Find(std::int32_t id) { return Channel_FindById(Element_GetChannels(camera_), id); }
  // Gives the channel two keys with different values, at 0 and 1. The value type must suit the
  // channel: a vector channel takes three doubles for each key, the others one.
  void Key(std::int32_t id) {
    Channel* c = Find(id);
    ASSERT_NE(c, nullptr);
    if (c->valueKind == ChannelThree) {
      const double a[3] = {0, 0, 0}, b[3] = {1, 2, 3};
      Channel_InsertKey(c, 0.0, ValueTypeThree, a);
      Channel_InsertKey(c, 1.0, ValueTypeThree, b);
    } else {
      const double a = 0, b = 1;
      Channel_InsertKey(c, 0.0, ValueTypeDouble, &a);
      Channel_InsertKey(c, 1.0, ValueTypeDouble, &b);
    }
    ASSERT_GT(Channel_MainKeyCount(c), 1);
  }

  Answering answering_;
  Element* camera_ = nullptr;
  FWDynamicString question_;
};

TEST_F(PathHandOver, AKeyedChannelAsksFirstAndTheAnswerSetsTheReplaceFlag) {
  PathWindowDouble path;
  // The folders 3010 and 1970: keys on a scalar of the run count; keys on a
  // vector in it do not, though keys on that vector handed over alone do.
  Key(2050);
  Key(2020);
  Key(1010);
  // asked tells whether the question should come up, and calls what the window should receive.
  // Channel 2000 has no keys of its own here and gets Cancel as its answer: if it were asked by
  // mistake, the hand-over would be refused and the case would fail.
  struct Case {
    std::int32_t id;
    ThreeWayAnswer answer;
    bool asked;
    std::vector<std::string> calls;
  } cases[] = {
      {2000, kAnswerCancel, false, {"add 2000", "refresh"}},
      {2050, kAnswerFirst, true, {"add 2050 replacing", "refresh"}},
      {2050, kAnswerSecond, true, {"add 2050", "refresh"}},
      {3010, kAnswerFirst, true, {"add 3010 replacing", "refresh"}},
      {3040, kAnswerFirst, false, {"add 3040", "refresh"}},
      {kTransformFolder, kAnswerFirst, false, {"add 1970", "refresh"}},
      {1010, kAnswerFirst, true, {"add 1010 replacing", "refresh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The path double and the feedback serve all the cases, so both records are emptied before
    // each one.
    path.calls.clear();
    answering_.questions.clear();
    answering_.answer = c.answer;
    EXPECT_TRUE(Channel_EditInPathWindow(camera_, c.id));
    EXPECT_EQ(answering_.questions, c.asked ? std::vector<std::string>{question_.CString()} : std::vector<std::string>{});
    EXPECT_EQ(path.calls, c.calls);
  }
}

TEST_F(PathHandOver, ACancelAnUnknownChannelOrNoPathWindowChangesNothing) {
  Key(2050);
  // Flags and undo depth are noted after the keys are in, so any later difference would come from
  // the refused calls.
  const std::uint32_t flags = Find(2050)->flags;
  const std::int32_t depth = Undo_Depth();
  {
    // The double lives in this block alone. Its destructor empties the slot, which the call after
    // the block needs.
    PathWindowDouble path;
    answering_.answer = kAnswerCancel;
    EXPECT_FALSE(Channel_EditInPathWindow(camera_, 2050));
    EXPECT_EQ(answering_.questions.size(), 1u);
    // An unknown channel and a null element are turned away before anything is asked: the question
    // count is still 1 at the end of the test.
    EXPECT_FALSE(Channel_EditInPathWindow(camera_, 2055));
    EXPECT_FALSE(Channel_EditInPathWindow(nullptr, 2050));
    EXPECT_TRUE(path.calls.empty());
  }
  // Until the path window is built its slot is empty: nothing is asked.
  answering_.answer = kAnswerFirst;
  // The answer is now one that would let the hand-over through, so false here comes from the empty
  // slot and not from a cancel.
  EXPECT_FALSE(Channel_EditInPathWindow(camera_, 2050));
  EXPECT_EQ(answering_.questions.size(), 1u);
  EXPECT_EQ(Find(2050)->flags, flags);
  EXPECT_EQ(Undo_Depth(), depth);
}

TEST_F(PathHandOver, TheHandOverAndTheRefreshAreOneUndoStep) {
  PathWindowDouble path;
  const std::uint32_t flags = Find(2050)->flags;
  const std::int32_t depth = Undo_Depth();
  // The channel has not been given keys in this test, so no question comes in between.
  EXPECT_TRUE(Channel_EditInPathWindow(camera_, 2050));
  EXPECT_EQ(path.calls, (std::vector<std::string>{"add 2050", "refresh"}));
  // Both entries true means that the step was still open during the refresh, and the depth of one
  // more shows that it was a single step.
  EXPECT_EQ(path.stepOpen, (std::vector<bool>{true, true}));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  // The double flipped a flag bit during the hand-over, so equal flags show that the undo really
  // restored them.
  EXPECT_EQ(Find(2050)->flags, flags);
}

TEST_F(PathHandOver, HeadlessTheQuestionGoesToTheErrorStreamAndTheFirstAnswerReplaces) {
  PathWindowDouble path;
  Key(2050);
  ShellUserFeedback shell;
  UserFeedback::Install(&shell);
  App_SetHeadless(true);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(Channel_EditInPathWindow(camera_, 2050));
  const std::string said = testing::internal::GetCapturedStderr();
  // Headless mode is program-wide, so it is switched off again as soon as the output has been
  // captured.
  App_SetHeadless(false);
  EXPECT_EQ(said, std::string("Question: ") + question_.CString() + "\n");
  // No answer was set for this feedback, so the replacing call comes from the shell's own headless
  // reply.
  EXPECT_EQ(path.calls, (std::vector<std::string>{"add 2050 replacing", "refresh"}));
}

}  // namespace
