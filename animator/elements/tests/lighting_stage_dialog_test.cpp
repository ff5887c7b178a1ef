// The lighting stage dialog on the headless window system: the type and the
// light count, refused and non-finite text, the uniform scale, the switch
// bytes, the soft-shadow items and the image items, each edit with its undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <array>
#include <string>
#include <vector>


#include "animator/deformers/apply_to_others_services.h"
#include "animator/dialogs/tests/with_image_preview.h"
#include "animator/dialogs/image_window_services.h"
#include "animator/elements/dialog_live_values.h"
#include "animator/elements/lighting_stage_dialog.h"
#include "animator/elements/lighting_stage_element.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
#include "animator/elements/tests/light_dialog_test_support.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/media/image_file_dialog_services.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_file_locator.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/drag_routines.h"
#include "animator/shell/long_operation_feedback.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/user_control.h"
#include "framework/dependable.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "framework/platform_utilities.h"
#include "framework/view_containers.h"
#include "framework/view_manager.h"
#include "framework/window_system.h"

namespace {

using light_test::LightTest;

class StageDialogTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    app_ = new FWApp;
    ApplyToOthers::Install(&others_);
    SelectionSetAddDialog::Install(&sets_);
    ASSERT_TRUE(CreateLightingStageDialog());
    ASSERT_NE(LightingStageDialog(), nullptr);
  }
  void TearDown() override {
    DestroyLightingStageDialog();
    ApplyToOthers::Install(nullptr);
    SelectionSetAddDialog::Install(nullptr);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    LightTest::TearDown();
  }

  // A stage of the type and count opened in the dialog, its notices drained.
  StageElement* Shown(std::int16_t type = kStageDome, std::int32_t count = 20) {
    StageElement* s = LightingStage_Record(Add(kKindLightingStage));
    LightingStageSetType(s, type);
    LightingStageSetLightCount(s, count);
    OpenLightingStageDialogFor(s);
    Drain();
    return s;
  }
  static DFWDialogLightingStage* D() { return LightingStageDialog(); }
  static void Type(std::int32_t id, const char* text) {
    FWSetEditTextString(D(), id, FWStr<63>(text), nullptr);
    D()->HandleControl(D()->ViewMngr().FindViewById(id));
  }
  static void Click(std::int32_t id) { D()->DoControl(D()->ViewMngr().FindViewById(id)); }
  static void Check(std::int32_t id, bool on) {
    FWSetCheckBoxValue(D(), id, on, nullptr);
    Click(id);
  }
  static void Choose(std::int32_t id, std::int32_t entry) {
    FWSetPopupValue(D(), id, entry, nullptr);
    Click(id);
  }
  static double FieldValue(std::int32_t id) { return FWGetEditTextFloat(D(), id); }
  static bool Dimmed(std::int32_t id) {
    FWView* v = D()->ViewMngr().FindViewById(id);
    return v && v->IsDisabled();
  }
  static bool Shows(std::int32_t id) {
    FWView* v = D()->ViewMngr().FindViewById(id);
    return v && v->IsVisible();
  }
  static std::int32_t Branch(std::int32_t id) {
    auto* group = FWFindControl<FWBranchingControl>(D(), id);
    return group ? group->GetCurrentBranch() : -1;
  }
  static std::vector<std::array<double, 3>> Lights(const StageElement* s) {
    std::vector<std::array<double, 3>> out(std::size_t(LightingStageGetLightCount(s)));
    for (std::size_t i = 0; i < out.size(); ++i) LightingStageSpotPosition(s, std::int32_t(i), out[i].data());
    return out;
  }
  // The next alert is answered with the key (Escape cancels).
  void AnswerNextAlert(std::uint16_t key) {
    ws_->SetFocus(0);
    ws_->InjectKeyDown(key);
    ws_->InjectKeyUp(key);
  }

  std::string WritePng(const std::string& name) { return camera_test::WriteGreyPng(folder_, name); }

  static void ContextClick(std::int32_t id) { D()->DoControlContextClick(D()->ViewMngr().FindViewById(id)); }

  FWApp* app_ = nullptr;
  camera_test::AllOthers others_;
  light_test::AddingSets sets_;
};

TEST_F(StageDialogTest, OpeningShowsTheStagesSettings) {
  StageElement* s = Shown(kStageBox, 12);
  EXPECT_TRUE(D()->IsVisible());
  EXPECT_TRUE(IsLightingStageDialogElement(s));
  EXPECT_EQ(FWGetPopupValue(D(), 2), kStageBox - 1);
  EXPECT_EQ(FieldValue(20), 12);
  EXPECT_EQ(Branch(70), 2);  // the box's sizes
  EXPECT_EQ(FieldValue(24), s->boxx[0]);
  // Without an image the image items are hidden and only "Image..." is live.
  EXPECT_FALSE(Shows(53));
  EXPECT_FALSE(Dimmed(91));
  EXPECT_TRUE(Dimmed(92));
  CloseLightingStageDialog();
  EXPECT_FALSE(D()->IsVisible());
  EXPECT_EQ(LightingStageDialogElement(), nullptr);
  // With no stage shown the handlers leave everything alone.
  const std::int32_t depth = Undo_Depth();
  Type(20, "5");
  EXPECT_EQ(LightingStageGetLightCount(s), 12);
  EXPECT_EQ(Undo_Depth(), depth);
}

TEST_F(StageDialogTest, TheSameTypeChangesNothingAnotherBuildsNewLightsThatUndoTakesBack) {
  StageElement* s = Shown(kStageDome, 20);
  const auto before = Lights(s);
  const std::int32_t depth = Undo_Depth();
  Choose(2, kStageDome - 1);
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_EQ(Lights(s), before);
  Choose(2, kStageBox - 1);
  EXPECT_EQ(s->mode, kStageBox);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_EQ(Branch(70), 2);
  EXPECT_NE(Lights(s), before);
  const std::vector<std::int32_t> codes = Codes(Drain());
  for (std::int32_t code : {9, 1}) EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  Undo_PerformStep();
  EXPECT_EQ(s->mode, kStageDome);
  EXPECT_EQ(Lights(s), before);
}

TEST_F(StageDialogTest, TheSameCountChangesNothingAnotherRegeneratesAndTooManyIsRefused) {
  StageElement* s = Shown(kStageDome, 20);
  const auto before = Lights(s);
  const std::int32_t depth = Undo_Depth();
  Type(20, "20");
  EXPECT_EQ(Undo_Depth(), depth);
  Type(20, "7");
  EXPECT_EQ(LightingStageGetLightCount(s), 7);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(Lights(s), before);
  // More lights than a stage holds: the alert is cancelled, nothing changes.
  const std::int32_t after = Undo_Depth();
  AnswerNextAlert(FWKey::kEscape);
  Type(20, "1001");
  EXPECT_EQ(LightingStageGetLightCount(s), 20);
  EXPECT_EQ(Undo_Depth(), after);
  Type(20, "1000");
  EXPECT_EQ(LightingStageGetLightCount(s), 1000);
}

TEST_F(StageDialogTest, TextThatIsNoFiniteNumberLeavesTheStageAlone) {
  StageElement* s = Shown();
  const double intensity = Scalar(s, 2010);
  const double dome = s->dome;
  double p[3];
  Element_GetPosition(s, nullptr, p);
  const std::int32_t depth = Undo_Depth();
  for (const char* text : {"nan", "inf", "-inf", "1e999"}) {
    Type(3, text);
    Type(17, text);
    Type(21, text);
    Type(20, text);
    double q[3];
    Element_GetPosition(s, nullptr, q);
    EXPECT_EQ(q[0], p[0]) << text;
    EXPECT_EQ(Scalar(s, 2010), intensity) << text;
    EXPECT_EQ(s->dome, dome) << text;
    EXPECT_EQ(LightingStageGetLightCount(s), 20) << text;
    EXPECT_EQ(FieldValue(20), 20) << text;  // the refused text gives way
  }
  EXPECT_EQ(Undo_Depth(), depth);
  Type(17, "2.5");
  EXPECT_EQ(Scalar(s, 2010), 2.5);
}

// A drag's live values of position (1), rotation (3) and scale (4) reach the
// dialog of the dragged stage only.
TEST_F(StageDialogTest, ADragsLiveValuesShowInTheStagesDialog) {
  ElementDialogs_InstallLiveValues();
  StageElement* other = LightingStage_Record(Add(kKindLightingStage));
  StageElement* s = Shown();
  struct Case {
    std::int32_t kind, firstField;
  };
  for (Case c : {Case{1, 3}, Case{3, 7}, Case{4, 11}}) {
    const double shown[3] = {c.kind + 0.5, c.kind + 1.5, c.kind + 2.5}, ignored[3] = {-7, -8, -9};
    Drag_ApplyElementStep(other, c.kind, ignored);
    Drag_ApplyElementStep(s, c.kind, shown);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FieldValue(c.firstField + i), shown[i]) << c.kind << " " << i;
  }
  DragLiveValues::Install(nullptr);
}

TEST_F(StageDialogTest, AUniformScaleTypedInXSetsAllThree) {
  struct Case {
    bool uniform;
    double y, z;
  };
  for (Case c : {Case{true, 2, 2}, Case{false, 1, 1}}) {
    StageElement* s = Shown();
    Check(14, c.uniform);
    EXPECT_EQ(bool(s->uniformScale), c.uniform);
    Type(11, "2");
    double k[3];
    Element_GetScale(s, nullptr, k);
    EXPECT_EQ(k[0], 2) << c.uniform;
    EXPECT_EQ(k[1], c.y) << c.uniform;
    EXPECT_EQ(k[2], c.z) << c.uniform;
    if (c.uniform) {
      EXPECT_EQ(FieldValue(12), 2);
      EXPECT_EQ(FieldValue(13), 2);
    }
  }
}

TEST_F(StageDialogTest, SwitchChecksRecordTheirByteAndUndoPutsItBack) {
  struct Case {
    std::int32_t item;
    std::uint8_t StageElement::*byte;
    int flag;  // of `flags`, when byte is null
  };
  for (Case c : {Case{16, nullptr, kStageSpecularOn}, Case{19, nullptr, kStageRangeOn},
                 Case{67, nullptr, kStageLightsViews}, Case{26, nullptr, kStageShadowsOn},
                 Case{68, &StageElement::showImage, 0}}) {
    StageElement* s = Shown();
    std::uint8_t& byte = c.byte ? s->*c.byte : s->flags[c.flag];
    const bool before = byte;
    const std::int32_t depth = Undo_Depth();
    Check(c.item, before);  // as it is: no step
    EXPECT_EQ(Undo_Depth(), depth) << c.item;
    Check(c.item, !before);
    EXPECT_EQ(bool(byte), !before) << c.item;
    EXPECT_EQ(Undo_Depth(), depth + 1) << c.item;
    Undo_PerformStep();
    EXPECT_EQ(bool(byte), before) << c.item;
  }
}

TEST_F(StageDialogTest, TheLightModeSwitchesItsPanelAndTheLinkChecksTheirBits) {
  StageElement* s = Shown();
  Choose(66, 1);
  EXPECT_EQ(s->lmde, 2);
  EXPECT_EQ(Branch(72), 1);
  Undo_PerformStep();
  EXPECT_EQ(s->lmde, 1);
  const std::uint32_t mask = s->linkMask;
  Check(62, !LightingStageIsLinked(s, 2));
  EXPECT_EQ(s->linkMask, mask ^ 4u);
  Undo_PerformStep();
  EXPECT_EQ(s->linkMask, mask);
}

TEST_F(StageDialogTest, ASoftShadowValueTurnsSoftShadowsOnAndRedimsTheirItems) {
  StageElement* s = Shown();
  s->flags[kStageShadowsOn] = 1;
  s->shadow.type = 1;
  s->shadow.SetFlags(0);
  LightingStageDialogRebuild();
  for (std::int32_t id : {46, 47, 48, 90}) EXPECT_TRUE(Dimmed(id)) << id;
  const double spread = Scalar(s, 4100);
  Type(43, "0.75");
  EXPECT_EQ(Scalar(s, 4100), 0.75);
  EXPECT_TRUE(s->shadow.Flags() & 2u);
  EXPECT_TRUE(FWGetCheckBoxValue(D(), 41));
  for (std::int32_t id : {47, 48, 90}) EXPECT_FALSE(Dimmed(id)) << id;
  EXPECT_TRUE(Dimmed(46));  // the scene has no global illumination
  // One step takes back the value and the switch.
  Undo_PerformStep();
  EXPECT_EQ(Channel_ScalarPart(ChannelById(s, 4100))->valueCurve.constant, spread);
  EXPECT_FALSE(s->shadow.Flags() & 2u);
}

TEST_F(StageDialogTest, TheShadowTypeTurnsShadowsOnInTheSameStep) {
  StageElement* s = Shown();
  s->flags[kStageShadowsOn] = 0;
  s->shadow.type = 0;
  const std::int32_t depth = Undo_Depth();
  Choose(27, 0);
  EXPECT_EQ(Undo_Depth(), depth);
  Choose(27, 1);
  EXPECT_EQ(s->shadow.type, 1);
  EXPECT_EQ(s->flags[kStageShadowsOn], 1);
  EXPECT_TRUE(FWGetCheckBoxValue(D(), 26));
  EXPECT_EQ(Branch(71), 1);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(s->shadow.type, 0);
  EXPECT_EQ(s->flags[kStageShadowsOn], 0);
}

TEST_F(StageDialogTest, ShadowMapSizesKeepTheirRange) {
  StageElement* s = Shown();
  const double width = Scalar(s, 4010);
  AnswerNextAlert(FWKey::kEscape);
  Type(30, "20000");
  EXPECT_EQ(Scalar(s, 4010), width);
  Type(30, "512");
  EXPECT_EQ(Scalar(s, 4010), 512);
}

TEST_F(StageDialogTest, AStillImageDimsTheTimingAndASequenceEnablesIt) {
  VideoImage::Vid_RegisterEngines();
  StageElement* still = Shown();
  LightingStageLoadImage(still, VideoImage::Vid_FileLocator(Atlas::FS_Locator(WritePng("still.png").c_str())));
  LightingStageDialogRebuild();
  EXPECT_TRUE(Shows(53));
  EXPECT_TRUE(Dimmed(91));
  EXPECT_FALSE(Dimmed(92));
  for (std::int32_t id : {55, 56, 57, 58}) EXPECT_TRUE(Dimmed(id)) << id;
  EXPECT_EQ(FieldValue(50), 32);  // the crop is the whole image
  EXPECT_EQ(FieldValue(52), 16);

  std::string first;
  for (const char* name : {"shot0001.png", "shot0002.png", "shot0003.png"}) {
    const std::string path = WritePng(name);
    if (first.empty()) first = path;
  }
  StageElement* shot = Shown();
  // The kind the image chooser gives a file, which makes it a sequence.
  VideoImage::Vid_FileLocator frames(Atlas::FS_Locator(first.c_str()), true);
  VideoImage::Vid_SetLocatorKindFromContent(frames);
  LightingStageLoadImage(shot, frames);
  LightingStageDialogRebuild();
  for (std::int32_t id : {55, 56, 57, 58}) EXPECT_FALSE(Dimmed(id)) << id;

  // A crop edge outside the image is refused, one inside it taken.
  AnswerNextAlert(FWKey::kEscape);
  Type(50, "40");
  EXPECT_EQ(shot->mapp.rects[1].right, 32);
  EXPECT_EQ(FieldValue(50), 32);
  Type(50, "20");
  EXPECT_EQ(shot->mapp.rects[1].right, 20);

  // Removing the image hides its items again.
  Click(92);
  EXPECT_FALSE(LightingStageHasImage(shot));
  EXPECT_FALSE(Shows(53));
  EXPECT_FALSE(Dimmed(91));
}

TEST_F(StageDialogTest, AContextClickCopiesASettingToTheOtherStagesAndUndoTakesItBack) {
  StageElement* s = Shown(kStageBox, 8);
  StageElement* other = LightingStage_Record(Add(kKindLightingStage));
  const auto lights = Lights(other);
  ContextClick(2);
  EXPECT_EQ(other->mode, kStageBox);
  EXPECT_NE(Lights(other), lights);
  Undo_PerformStep();
  EXPECT_EQ(other->mode, kStageDome);
  EXPECT_EQ(Lights(other), lights);

  // Bytes, bits and words each take the shown stage's value.
  s->flags[kStageSpecularOn] = !other->flags[kStageSpecularOn];
  s->shadow.SetFlags((s->shadow.Flags() & ~(3u << 24)) | 1u << 3 | 2u << 24);
  s->lmde = 2;
  s->linkMask &= ~8u;
  for (std::int32_t item : {16, 45, 48, 66, 63}) ContextClick(item);
  EXPECT_EQ(other->flags[kStageSpecularOn], s->flags[kStageSpecularOn]);
  EXPECT_TRUE(other->shadow.Flags() & 1u << 3);
  EXPECT_EQ(other->shadow.Flags() >> 24 & 3u, 2u);
  EXPECT_EQ(other->lmde, 2);
  EXPECT_FALSE(LightingStageIsLinked(other, 3));

  // An item without a copy rule copies nothing.
  const std::int32_t count = LightingStageGetLightCount(other);
  ContextClick(20);
  EXPECT_EQ(LightingStageGetLightCount(other), count);

  // The on switch goes to elements of any kind (the double offers lights).
  LightElement* light = light_test::LightTest::NewLight();
  Check(10, false);
  ASSERT_EQ(Scalar(s, 1000), 0);
  ContextClick(10);
  EXPECT_EQ(others_.anyKindCalls, 1);
  EXPECT_EQ(Channel_ScalarPart(ChannelById(light, 1000))->valueCurve.constant, 0);
}

TEST_F(StageDialogTest, TheColourButtonsSetTheirChannelsInOneStep) {
  for (const auto& k : {std::array<std::int32_t, 2>{15, 2000}, {38, 4030}}) {
    StageElement* s = Shown();
    std::uint32_t shown = 0;
    FWGetColorButtonColor(&shown, D(), k[0]);
    const std::uint32_t before = camera_test::ChannelColourWord(s, k[1]);
    EXPECT_EQ(shown, before) << k[0];
    const std::int32_t depth = Undo_Depth();
    Click(k[0]);  // the colour it shows: nothing to store
    EXPECT_EQ(Undo_Depth(), depth) << k[0];
    FWSetColorButtonColor(D(), k[0], 0xFFFF8000, nullptr);
    Click(k[0]);
    EXPECT_EQ(camera_test::ChannelColourWord(s, k[1]), 0xFFFF8000u) << k[0];
    Undo_PerformStep();
    EXPECT_EQ(camera_test::ChannelColourWord(s, k[1]), before) << k[0];
  }
}

TEST_F(StageDialogTest, RemovingTheShownStageClosesTheDialog) {
  StageElement* s = Shown();
  ASSERT_TRUE(Element_RemoveFromScene(s, true));
  EXPECT_EQ(LightingStageDialogElement(), nullptr);
  EXPECT_FALSE(D()->IsVisible());
  // The handlers have nothing left to write into.
  const std::int32_t depth = Undo_Depth();
  Type(20, "5");
  Choose(2, kStageBox - 1);
  EXPECT_EQ(Undo_Depth(), depth);
}

// The selection-set question runs the program's events: a stage removed
// meanwhile gets no entries.
TEST_F(StageDialogTest, AStageRemovedWhileTheSetQuestionIsOpenIsLeftAlone) {
  struct RemovingWhileAsked : SelectionSetAddServices {
    Element* stage = nullptr;
    SelectionSet* set = nullptr;
    bool AskSelectionSetAdd(std::vector<SelectionSet*>* sets) override {
      EXPECT_TRUE(Element_RemoveFromScene(stage, true));
      sets->push_back(set);
      return true;
    }
  } asking;
  asking.set = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, asking.set);
  StageElement* s = Shown();
  asking.stage = s;
  SelectionSetAddDialog::Install(&asking);
  Click(88);
  SelectionSetAddDialog::Install(&sets_);
  EXPECT_EQ(LightingStageDialogElement(), nullptr);
}

TEST_F(StageDialogTest, TheObjectListAddsRemovesAndSwitchesEntriesWithUndo) {
  SelectionSet* first = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, first);
  SelectionSet* second = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(first, second);
  StageElement* s = Shown();
  EXPECT_TRUE(Dimmed(89));  // no row chosen
  sets_.toAdd = {first, second};
  Click(88);
  ASSERT_EQ(s->sets.entries.size(), 2u);
  auto* list = FWFindControl<ListBox>(D(), 1001);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->Items().Head(), nullptr);
  EXPECT_TRUE(list->Items().Head()->item->IsChecked());
  // Unchecking the first row switches its entry off.
  list->Items().Head()->item->SetChecked(false);
  Click(1001);
  EXPECT_EQ(s->sets.entries[0].value & 1, 0);
  EXPECT_EQ(s->sets.entries[1].value & 1, 1);
  // Removing the selected second row.
  list->Items().Head()->next->item->SetSelected(true);
  Click(1001);
  EXPECT_FALSE(Dimmed(89));
  Click(89);
  ASSERT_EQ(s->sets.entries.size(), 1u);
  EXPECT_EQ(s->sets.entries[0].set, first);
  EXPECT_TRUE(Dimmed(89));
  Undo_PerformStep();
  ASSERT_EQ(s->sets.entries.size(), 2u);
  EXPECT_EQ(s->sets.entries[1].set, second);
  // A refused add changes nothing.
  const std::int32_t depth = Undo_Depth();
  sets_.refuse = true;
  Click(88);
  EXPECT_EQ(Undo_Depth(), depth);
}

// The image chooser, answering the files it is given in turn (none: the
// user cancels), and what it was offered.
class ScriptedChooser : public ImageFileDialogServices {
 public:
  bool AskForImageFile(VideoImage::Vid_FileLocator& source) override {
    ++asked;
    offered = source;
    if (during) during();
    if (answers.empty()) return false;
    source = VideoImage::Vid_FileLocator(Atlas::FS_Locator(answers.front().c_str()));
    answers.erase(answers.begin());
    return true;
  }
  std::vector<std::string> answers;
  int asked = 0;
  VideoImage::Vid_FileLocator offered;
  std::function<void()> during;  // what happens while the chooser is open
};

class StageImageChoiceTest : public StageDialogTest {
 protected:
  void SetUp() override {
    StageDialogTest::SetUp();
    VideoImage::Vid_RegisterEngines();
    ImageFileDialog::Install(&chooser_);
  }
  void TearDown() override {
    ImageFileDialog::Install(nullptr);
    StageDialogTest::TearDown();
  }
  // A red image of the size.
  std::string WriteRed(const std::string& name, int width, int height) {
    return light_test::WriteSolidPng(folder_ + "/" + name, width, height, 0xFF0000u);
  }
  ScriptedChooser chooser_;
};

TEST_F(StageImageChoiceTest, TheFirstButtonTakesAnImageAndTheOtherReplacesIt) {
  StageElement* s = Shown(kStageBox, 4);
  // Without an image only 91 asks, and cancelling changes nothing.
  EXPECT_TRUE(Dimmed(93));
  Click(93);
  EXPECT_EQ(chooser_.asked, 0);
  Click(91);
  EXPECT_EQ(chooser_.asked, 1);
  EXPECT_FALSE(LightingStageHasImage(s));

  const std::string wide = WriteRed("wide.png", 128, 64);
  chooser_.answers = {wide};
  Click(91);
  ASSERT_TRUE(LightingStageHasImage(s));
  EXPECT_EQ(s->mapp.rects[0], FWRect(0, 0, 128, 64));
  EXPECT_EQ(s->mapp.rects[1], FWRect(0, 0, 128, 64));
  EXPECT_TRUE(Dimmed(91));
  EXPECT_FALSE(Dimmed(93));
  EXPECT_TRUE(Shows(53));
  EXPECT_EQ(FieldValue(50), 128);
  EXPECT_EQ(LightingStageSpotColour(s, 0), (std::array<std::uint8_t, 4>{255, 255, 0, 0}));
  Click(91);  // dimmed now
  EXPECT_EQ(chooser_.asked, 2);

  // The other image is offered the current file; a crop kept from the wide
  // image that misses the small one gives way to the whole small image, so
  // the lights still see it.
  Type(49, "100");
  ASSERT_EQ(s->mapp.rects[1].left, 100);
  chooser_.answers = {WriteRed("small.png", 32, 16)};
  Click(93);
  EXPECT_EQ(chooser_.asked, 3);
  EXPECT_TRUE(chooser_.offered == VideoImage::Vid_FileLocator(Atlas::FS_Locator(wide.c_str())));
  EXPECT_EQ(s->mapp.rects[0], FWRect(0, 0, 32, 16));
  EXPECT_EQ(s->mapp.rects[1], FWRect(0, 0, 32, 16));
  EXPECT_EQ(FieldValue(49), 0);
  EXPECT_EQ(FieldValue(50), 32);
  for (std::int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(LightingStageSpotColour(s, i), (std::array<std::uint8_t, 4>{255, 255, 0, 0})) << i;
}

// The chooser runs the program's events: the stage may be gone when it
// answers, and nothing is written into it then.
TEST_F(StageImageChoiceTest, AStageRemovedWhileTheChooserIsOpenIsLeftAlone) {
  StageElement* s = Shown(kStageBox, 4);
  chooser_.answers = {WriteRed("wide.png", 128, 64)};
  chooser_.during = [s] { ASSERT_TRUE(Element_RemoveFromScene(s, true)); };
  Click(91);
  EXPECT_EQ(chooser_.asked, 1);
  EXPECT_EQ(LightingStageDialogElement(), nullptr);
}

// A crop that overlaps the new image keeps the part inside it.
TEST_F(StageImageChoiceTest, AKeptCropIsHeldInsideTheNewImage) {
  StageElement* s = Shown(kStageBox, 4);
  chooser_.answers = {WriteRed("wide.png", 128, 64), WriteRed("small.png", 32, 16)};
  Click(91);
  Type(49, "8");
  Type(51, "4");
  Click(93);
  EXPECT_EQ(s->mapp.rects[1], FWRect(8, 4, 32, 16));
}

class OpenedImages : public ImageWindowServices {
 public:
  bool OpenImageWindow(const VideoImage::Vid_FileLocator& file) override {
    opened.push_back(file);
    return true;
  }
  std::vector<VideoImage::Vid_FileLocator> opened;
};

class StagePreviewTest : public StageImageChoiceTest {
 protected:
  void SetUp() override {
    StageImageChoiceTest::SetUp();
    ImageWindows::Install(&windows_);
  }
  void TearDown() override {
    ImageWindows::Install(nullptr);
    StageImageChoiceTest::TearDown();
  }
  // A press in the preview at the point, the pointer then held through the
  // moves (offsets from the press) and released at the last.
  void Drag(FWPoint start, std::initializer_list<std::pair<int, int>> moves) {
    auto* preview = FWFindControl<FWUserControl>(D(), 73);
    ASSERT_NE(preview, nullptr);
    std::vector<FWPointerState> states;
    for (auto [dh, dv] : moves) {
      FWPoint p(std::int16_t(start.v + dv), std::int16_t(start.h + dh));
      D()->LocalToGlobal(p);
      states.push_back({{p.h, p.v}, true});
    }
    states.push_back({states.back().screen, false});
    ws_->ScriptPointer(states);
    FWEvent press(kMouseDownEvent, D(), 0);
    press.where = start;
    preview->DoMouseDown(&press);
    ws_->EndPointerScript();
    WaitPastDoubleClick();
  }
  void WaitPastDoubleClick() { ws_->AdvanceMs((FWDoubleClickTicks() + 1) * 17); }
  static FWPoint At(int h, int v) {
    FWPoint p;
    p.Set(h, v);
    return p;
  }
  OpenedImages windows_;
};

TEST_F(StagePreviewTest, TheImageFillsThePreviewAndTheCropDragStaysInsideIt) {
  StageElement* s = Shown(kStageBox, 4);
  chooser_.answers = {WriteRed("wide.png", 128, 64)};
  Click(91);
  FWRect preview;
  Dialog_GetControlBounds(D(), 73, preview);
  preview.Inflate(-1);
  // Twice as wide as high, centred, as wide as the preview.
  const FWRect frame = D()->ImageFrame();
  EXPECT_EQ(frame.left, preview.left);
  EXPECT_EQ(frame.right, preview.right);
  EXPECT_NEAR(frame.Width(), 2 * frame.Height(), 1);
  EXPECT_NEAR(frame.top - preview.top, preview.bottom - frame.bottom, 1);
  EXPECT_EQ(D()->CropFrame(), frame);

  // The right edge dragged to the middle halves the crop.
  Drag(At(frame.right, (frame.top + frame.bottom) / 2), {{-frame.Width() / 4, 0}, {-frame.Width() / 2, 0}});
  EXPECT_EQ(s->mapp.rects[1].left, 0);
  EXPECT_NEAR(s->mapp.rects[1].right, 64, 1);
  EXPECT_EQ(s->mapp.rects[1].bottom, 64);
  EXPECT_EQ(FieldValue(50), s->mapp.rects[1].right);
  const int width = s->mapp.rects[1].right - s->mapp.rects[1].left;

  // Dragged whole far out to the right and below, the crop stops at the
  // image's edges with its size.
  const FWRect crop = D()->CropFrame();
  Drag(At((crop.left + crop.right) / 2, (crop.top + crop.bottom) / 2), {{40, 10}, {4000, 3000}});
  EXPECT_EQ(s->mapp.rects[1].right, 128);
  EXPECT_EQ(s->mapp.rects[1].right - s->mapp.rects[1].left, width);
  EXPECT_EQ(s->mapp.rects[1].top, 0);
  EXPECT_EQ(s->mapp.rects[1].bottom, 64);
  EXPECT_EQ(FieldValue(49), s->mapp.rects[1].left);

  // An edge dragged past the opposite one stops short of it.
  const FWRect now = D()->CropFrame();
  Drag(At(now.left, (now.top + now.bottom) / 2), {{now.Width() + 50, 0}});
  EXPECT_LT(s->mapp.rects[1].left, s->mapp.rects[1].right);
  EXPECT_EQ(s->mapp.rects[1].right, 128);
  EXPECT_TRUE(windows_.opened.empty());
}

// At idle time the cursor over the crop frame tells what a press takes;
// without an image the preview sets none.
TEST_F(StagePreviewTest, IdleSetsTheCursorOverTheCropFrameOnlyWithAnImage) {
  Shown(kStageBox, 4);
  auto idleWithPointerAt = [&](FWPoint local) {
    FWPoint p = local;
    D()->LocalToGlobal(p);
    ws_->ScriptPointer({{{p.h, p.v}, false}});
    D()->DoIdle();
    ws_->EndPointerScript();
    return DefaultCursorId();
  };
  User_SetDefaultCursor(kCursorIBeam);
  FWRect preview;
  Dialog_GetControlBounds(D(), 73, preview);
  const FWPoint middle = At((preview.left + preview.right) / 2, (preview.top + preview.bottom) / 2);
  Dialog_RevealControl(D(), 73);
  ASSERT_TRUE(Dialog_IsControlShown(D(), 73));
  EXPECT_EQ(idleWithPointerAt(middle), kCursorIBeam) << "no image";
  chooser_.answers = {WriteRed("wide.png", 128, 64)};
  Click(91);
  const FWRect crop = D()->CropFrame();
  ASSERT_FALSE(crop.IsEmpty());
  EXPECT_EQ(idleWithPointerAt(At(crop.right, (crop.top + crop.bottom) / 2)), 3009);
  EXPECT_EQ(idleWithPointerAt(middle), 3008);
  // Not while the preview's page is hidden: its move cursor goes, and
  // others' are left alone.
  Dialog_RevealControl(D(), 1001);
  ASSERT_FALSE(Dialog_IsControlShown(D(), 73));
  EXPECT_EQ(idleWithPointerAt(middle), kCursorArrow);
  User_SetDefaultCursor(kCursorIBeam);
  EXPECT_EQ(idleWithPointerAt(middle), kCursorIBeam);
}

// The image preview as the dialog uses it: what it was shown, drawn into
// and asked to do at idle time.
struct RecordingPreview : TWDialogImagePreview {
  explicit RecordingPreview(std::vector<std::string>* log) : log(log) {}
  void SetSource(const VideoImage::Vid_FileLocator* file) override {
    if (!file) {
      Clear();
      return;
    }
    FWDynamicString path;
    file->Locator().GetPathText(path);
    log->push_back("show " + std::filesystem::path(std::string(path.Data(), path.Length())).filename().string());
  }
  bool SetSourceIfChanged(const VideoImage::Vid_FileLocator* file) override {
    SetSource(file);
    return true;
  }
  void Clear() override { log->push_back("clear"); }
  void Idle() override { ++idles; }
  void DrawArea(FWDrawContext*, const FWRect& rect, std::int32_t area) override {
    log->push_back("draw " + std::to_string(area));
    drawnIn = rect;
  }
  const ImageBuffer* GetImage() const override { return nullptr; }
  std::vector<std::string>* log;
  int idles = 0;
  FWRect drawnIn;
};
struct RecordingPreviews : ImagePreviewServices {
  std::unique_ptr<TWDialogImagePreview> NewImagePreview(PreviewImageOwner& o) override {
    owner = &o;
    auto p = std::make_unique<RecordingPreview>(&log);
    made = p.get();
    return p;
  }
  PreviewImageOwner* owner = nullptr;
  RecordingPreview* made = nullptr;
  std::vector<std::string> log;
};

class StageImagePreviewTest : public StagePreviewTest {
 protected:
  void SetUp() override {
    ImagePreviews::Install(&previews_);  // the dialog is made at start-up
    StagePreviewTest::SetUp();
  }
  void TearDown() override {
    StagePreviewTest::TearDown();
    ImagePreviews::Install(nullptr);
  }
  RecordingPreviews previews_;
};

// The preview shows the stage's file from the moment it has one, draws the
// picture under the crop frame into item 73 inset by one, does its idle
// work, and is emptied when the image goes.
TEST_F(StageImagePreviewTest, ThePreviewShowsTheStagesImageUnderTheCropFrame) {
  Shown(kStageBox, 4);
  ASSERT_NE(previews_.made, nullptr);
  ASSERT_EQ(previews_.owner, static_cast<PreviewImageOwner*>(D()));
  FWRect inset;
  Dialog_GetControlBounds(D(), 73, inset);
  inset.Inflate(-1);
  FWRect told;
  FWWindow* window = nullptr;
  Dialog_RevealControl(D(), 1001);
  EXPECT_FALSE(previews_.owner->NextArea(window, told, 0, 0)) << "no texts onto another page";
  Dialog_RevealControl(D(), 73);
  ASSERT_TRUE(previews_.owner->NextArea(window, told, 0, 0));
  EXPECT_EQ(told, inset);
  EXPECT_EQ(window, static_cast<FWWindow*>(D()));
  EXPECT_FALSE(previews_.owner->NextArea(window, told, 1, 0));
  EXPECT_FALSE(previews_.owner->NextArea(window, told, 0, 1)) << "the stage shows no alpha";
  EXPECT_TRUE(previews_.owner->WantsArea(0, 0));
  EXPECT_FALSE(previews_.owner->WantsArea(1, 0));

  previews_.log.clear();
  chooser_.answers = {WriteRed("wide.png", 128, 64)};
  Click(91);
  EXPECT_EQ(previews_.log, (std::vector<std::string>{"show wide.png"}));
  // A refill with the same file does not restart it.
  LightingStageDialogRebuild();
  EXPECT_EQ(previews_.log.size(), 1u);

  FWDrawContext context(D());
  previews_.log.clear();
  D()->DrawPreview(&context);
  EXPECT_EQ(previews_.log, (std::vector<std::string>{"draw 1"}));
  EXPECT_EQ(previews_.made->drawnIn, inset);
  D()->DoIdle();
  EXPECT_EQ(previews_.made->idles, 1);

  previews_.log.clear();
  Click(92);
  EXPECT_EQ(previews_.log, (std::vector<std::string>{"clear"}));
  D()->DrawPreview(&context);
  EXPECT_EQ(previews_.log.size(), 1u) << "nothing is drawn without an image";
}

// The program's own preview: the stage's image is read at idle time and
// drawn fitted under the crop frame.
using StageProgramPreviewTest = WithImagePreview<StagePreviewTest>;

TEST_F(StageProgramPreviewTest, TheDialogShowsThePictureOfItsImage) {
  Shown(kStageBox, 4);
  ASSERT_NE(D()->ImagePreview(), nullptr);
  chooser_.answers = {WriteRed("wide.png", 128, 64)};
  Click(91);
  EXPECT_EQ(D()->ImagePreview()->GetImage(), nullptr) << "read at idle time";
  D()->DoIdle();
  const ImageBuffer* picture = D()->ImagePreview()->GetImage();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetRect(), FWRect(0, 0, 128, 64));

  const FWRect client = D()->GetClientRect();
  ImageBuffer shown(FWRect(0, 0, client.Width(), client.Height()), 32);
  shown.Allocate();
  shown.Fill(kFWWhite);
  D()->DrawPreview(shown.GetDrawContext());
  const FWRect frame = D()->ImageFrame();
  ASSERT_FALSE(frame.IsEmpty());
  const std::uint32_t middle = shown.Row32(frame.top + frame.Height() / 4)[frame.left + frame.Width() / 4];
  EXPECT_EQ(middle & 0xFFFFFFu, 0xFF0000u) << "the image's red inside its frame";
}

TEST_F(StagePreviewTest, ADoubleClickOpensTheImageAndWithoutOneThePreviewTakesNoPress) {
  StageElement* s = Shown(kStageBox, 4);
  EXPECT_FALSE(D()->PreviewClick(At(100, 300), false, false, false));
  EXPECT_TRUE(D()->ImageFrame().IsEmpty());
  const std::string path = WriteRed("wide.png", 128, 64);
  chooser_.answers = {path};
  Click(91);
  const FWRect before = s->mapp.rects[1];
  EXPECT_TRUE(D()->PreviewClick(At(100, 300), true, false, false));
  ASSERT_EQ(windows_.opened.size(), 1u);
  EXPECT_TRUE(windows_.opened[0] == VideoImage::Vid_FileLocator(Atlas::FS_Locator(path.c_str())));
  EXPECT_EQ(s->mapp.rects[1], before);
}

}  // namespace
