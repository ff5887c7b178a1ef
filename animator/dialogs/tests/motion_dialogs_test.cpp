// The motion export and import questions on the headless screen: what each
// dialog shows of its record, and what OK stores back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/motion_export_dialogs.h"
#include "animator/dialogs/motion_import_dialogs.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/interchange/motion_export_settings.h"
#include "animator/interchange/motion_import_state.h"
#include "animator/shell/dialog_helpers.h"
#include "base/fw_exception.h"
#include "base/user_hooks.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/static_text.h"

namespace {

// Returns a std::string of its own, so a test can compare the text after the dialog has closed.
std::string FieldText(FWWindow* dialog, std::int32_t id) {
  FWDynamicString text;
  FWGetEditTextString(dialog, id, text);
  return text.CString();
}
void SetField(FWWindow* dialog, std::int32_t id, const std::string& text) {
  FWSetEditTextString(dialog, id, FWDynamicString(text.c_str()), nullptr);
}
// A control that is not found also counts as not dimmed, so "lit" in the tests below does not
// prove that the control exists.
bool Dimmed(FWWindow* dialog, std::int32_t id) {
  FWView* v = FWFindControl<FWView>(dialog, id);
  return v && v->IsDisabled();
}

// Lets a test answer a dialog that runs inside the call under test. Frame fields are shifted by
// the global project time's offset, so that global is saved, set to a known 0 and put back
// afterwards. The clicker lives inside the screen's lifetime: made after the base SetUp and
// dropped before the base TearDown.
class MotionDialogTest : public SmallDialogTest {
 protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    saved_ = gProjectTime;
    gProjectTime.frameNumberOffset = 0;
    clicker_ = std::make_unique<DialogClicker>();
  }
  void TearDown() override {
    clicker_.reset();
    gProjectTime = saved_;
    SmallDialogTest::TearDown();
  }
  // Looks at the dialog in front (and changes its controls), then answers
  // with the key.
  void Answer(std::function<void(FWWindow*)> look, std::uint16_t vk = FWKey::kReturn) {
    // Has to be called before the question is asked, because the asking call returns only once the
    // dialog is answered. The look runs first, so what it types or sets is in the controls when
    // the key arrives.
    clicker_->LookNext(std::move(look), [this, vk] { Key(vk); });
  }
  DialogClicker& Clicker() { return *clicker_; }

  std::unique_ptr<DialogClicker> clicker_;
  ProjectTime saved_;
};

// Fields other than the format keep their defaults, and tests rely on some of them: first frame 1,
// camera rotation order 3.
MotionExportSettings Settings(std::int16_t format) {
  MotionExportSettings s;
  s.format = format;
  return s;
}

// Each row: the format and frame offset, the settings before, what the
// user sees and does, and what OK leaves in the settings.
struct ExportCase {
  const char* what;
  std::int16_t format;
  std::int32_t offset;
  // May be empty, and the loop tests for that. `after` is called without a test, so each row has
  // to supply it.
  std::function<void(MotionExportSettings&)> before;
  std::function<void(FWWindow*)> edit;
  std::function<void(const MotionExportSettings&)> after;
};

TEST_F(MotionDialogTest, ExportDialogsShowAndStoreTheirFieldsAsTheTableSays) {
  // Shared by the rows, whose functions hold it by reference, so it has to outlive the table. A
  // row that compares it fills it first in its own edit.
  std::vector<std::string> seen;
  const std::vector<ExportCase> cases = {
      {"offset -1 shows 1-100 as 0-99 and stores typed 10-20 as 11-21", kExportBVA, -1,
       [](MotionExportSettings& s) { s.firstFrame = 1, s.lastFrame = 100; },
       [&](FWWindow* d) {
         // A field shows frame + offset and OK stores field - offset. With -1, frames 1 and 100
         // show as 0 and 99, and the typed 10 and 20 are stored as 11 and 21.
         seen = {FieldText(d, kExportFirst), FieldText(d, kExportLast)};
         SetField(d, kExportFirst, "10");
         SetField(d, kExportLast, "20");
       },
       [&](const MotionExportSettings& s) {
         EXPECT_EQ(seen, (std::vector<std::string>{"0", "99"}));
         EXPECT_EQ(s.firstFrame, 11);
         EXPECT_EQ(s.lastFrame, 21);
       }},
      {"a first frame after the last is stored as typed", kExportBVH, 0, {},
       [](FWWindow* d) {
         SetField(d, kExportFirst, "50");
         SetField(d, kExportLast, "20");
       },
       [](const MotionExportSettings& s) {
         EXPECT_EQ(s.firstFrame, 50);
         EXPECT_EQ(s.lastFrame, 20);
       }},
      {"40 decimals are stored as 16", kExportTWA, 0, {}, [](FWWindow* d) { SetField(d, kExportDecimals, "40"); },
       [](const MotionExportSettings& s) { EXPECT_EQ(s.decimals, 16); }},
      {"-3 decimals become 0 in the field and the settings", kExportBVA, 0, {},
       [](FWWindow* d) { SetField(d, kExportDecimals, "-3"); },
       [](const MotionExportSettings& s) { EXPECT_EQ(s.decimals, 0); }},
      {"the BVH camera pop-up's first entry stores order 1", kExportBVH, 0, {},
       [&](FWWindow* d) {
         // The BVH entries begin at order 1, so the entry is the order minus 1: the default 3
         // shows as entry 2, and entry 0 is stored as 1.
         seen = {std::to_string(FWGetPopupValue(d, kExportCameraRotation))};
         FWSetPopupValue(d, kExportCameraRotation, 0, nullptr);
       },
       [&](const MotionExportSettings& s) {
         EXPECT_EQ(seen, std::vector<std::string>{"2"}) << "order 3 shows as the third entry";
         EXPECT_EQ(s.cameraRotationOrder, 1);
       }},
      {"the TWA camera pop-up's first entry stores aim point and roll (0)", kExportTWA, 0,
       [](MotionExportSettings& s) { s.cameraRotationOrder = 5; },
       [&](FWWindow* d) {
         // The extra entry in front makes entry and order equal here: order 5 shows as entry 5,
         // and entry 0 is stored as 0. Using the BVH shift for this format would be off by one.
         seen = {std::to_string(FWGetPopupValue(d, kExportCameraRotation))};
         FWSetPopupValue(d, kExportCameraRotation, 0, nullptr);
       },
       [&](const MotionExportSettings& s) {
         EXPECT_EQ(seen, std::vector<std::string>{"5"}) << "after aim point and roll";
         EXPECT_EQ(s.cameraRotationOrder, 0);
       }},
      {"TWA radio 17's first button sets bit 0 and the order pop-up is still stored", kExportTWA, 0,
       [](MotionExportSettings& s) { s.options = kExportCameraFOV; },
       [](FWWindow* d) {
         // The same id is a radio set here and a check box in the BVH dialog, so button 0, not 1,
         // is the one that sets the bit. The bits are compared as a whole, which also proves that
         // the unticked field-of-view bit is gone. Order entry 7 is stored as 8.
         FWSetRadioButtonSetValue(d, kExportOwnOrder, 0, nullptr);
         FWSetPopupValue(d, kExportOrder, 7, nullptr);
         FWSetCheckBoxValue(d, kExportFOVBox, false, nullptr);
         FWSetCheckBoxValue(d, kExportScaleBox, true, nullptr);
       },
       [](const MotionExportSettings& s) {
         EXPECT_EQ(s.options, kExportOwnRotationOrder | kExportScaleChannels);
         EXPECT_EQ(s.rotationOrder, 8);
       }},
      {"the element choice and line ends come back", kExportBVH, 0,
       [](MotionExportSettings& s) { s.selectionMode = kExportWholeList; },
       [&](FWWindow* d) {
         // The whole list is button 0 and the selected elements are button 1.
         seen = {std::to_string(FWGetRadioButtonSetValue(d, kExportChoice))};
         FWSetRadioButtonSetValue(d, kExportChoice, 1, nullptr);
         FWSetCheckBoxValue(d, kExportLineFeed, true, nullptr);
         FWSetCheckBoxValue(d, kExportOwnOrder, true, nullptr);
       },
       [&](const MotionExportSettings& s) {
         EXPECT_EQ(seen, std::vector<std::string>{"0"});
         EXPECT_EQ(s.selectionMode, kExportSelected);
         EXPECT_EQ(s.options, kExportLineFeedOnly | kExportOwnRotationOrder);
       }},
      {"Maya ASCII: dimmed choice, start frame with the offset, version and scale", kExportMaya, 10,
       [](MotionExportSettings& s) {
         s.startFrame = 5;
         s.versionText = "3.0";
         s.scale = 2.5;
       },
       [&](FWWindow* d) {
         // The offset of 10 works in both directions: start frame 5 shows as 15, while the typed
         // 12 and 40 are stored as 2 and 30. One version field fills both version texts.
         seen = {FieldText(d, kMayaStart), FieldText(d, kMayaVersion), Dimmed(d, kMayaChoice) ? "dim" : "lit"};
         SetField(d, kMayaStart, "12");
         SetField(d, kMayaVersion, "2024");
         SetField(d, kMayaScale, "0.5");
         SetField(d, kMayaLast, "40");
       },
       [&](const MotionExportSettings& s) {
         EXPECT_EQ(seen, (std::vector<std::string>{"15", "3.0", "dim"}));
         EXPECT_EQ(s.startFrame, 2);
         EXPECT_EQ(s.lastFrame, 30);
         EXPECT_STREQ(s.versionText.CString(), "2024");
         EXPECT_STREQ(s.versionCopy.CString(), "2024");
         EXPECT_DOUBLE_EQ(s.scale, 0.5);
       }},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the dialog opens, since its fields are filled with the offset applied. The
    // settings are made anew for each row, so nothing carries over from the row before.
    gProjectTime.frameNumberOffset = c.offset;
    MotionExportSettings s = Settings(c.format);
    if (c.before) c.before(s);
    Answer(c.edit);
    // A refused question ends the whole table here, as the settings would hold nothing worth
    // checking.
    ASSERT_TRUE(AskForMotionExportOptions(s));
    c.after(s);
  }
}

TEST_F(MotionDialogTest, CancelLeavesTheSettingsAndAFormatWithoutDialogAsksNothing) {
  MotionExportSettings s = Settings(kExportTWA);
  Answer([](FWWindow* d) { SetField(d, kExportFirst, "77"); }, FWKey::kEscape);
  EXPECT_FALSE(AskForMotionExportOptions(s));
  EXPECT_EQ(s.firstFrame, 1);

  bool shown = false;
  // A look that must not run. Should a dialog open after all, it sets the flag and Escape closes
  // it, so the test fails at the check and does not wait for an answer.
  Answer([&](FWWindow*) { shown = true; }, FWKey::kEscape);
  for (std::int16_t format : {std::int16_t(0), kExportUnwritten}) {
    MotionExportSettings other = Settings(format);
    EXPECT_FALSE(AskForMotionExportOptions(other));
  }
  EXPECT_FALSE(shown);
}

MotionImportState ImportState(std::int16_t kind) {
  MotionImportState s;
  s.kind = kind;
  s.frameCount = 120;
  s.frameTime = 1.0 / 30;
  return s;
}

TEST_F(MotionDialogTest, ImportOptionsShowTheFileAndStoreOnlyTheOfferedBits) {
  // The start frame is shown with the offset, as in the export dialogs: 1 reads as 0, and the
  // typed 10 is stored as 11.
  gProjectTime.frameNumberOffset = -1;
  MotionImportState s = ImportState(kMotionBVH);
  // The first bit is what makes the rotation choices available. The second is set so that the
  // radio button has something to take away: choosing button 1 replaces it with the conversion
  // bit.
  s.options = kMotionOrdersDiffer | kMotionTakeFileOrders;
  s.expressions[kExprPositionY] = "x*2";
  std::vector<std::string> seen;
  Answer([&](FWWindow* d) {
    seen = {FWGetStaticText(d, kMotionImportTitle).CString(), FWGetStaticText(d, kMotionImportFrameCount).CString(), FieldText(d, kMotionImportStart), FieldText(d, 7),
            Dimmed(d, kMotionImportOrders) ? "dim" : "lit", Dimmed(d, kMotionImportAdjust) ? "dim" : "lit"};
    SetField(d, kMotionImportStart, "10");
    // 300 characters, of which OK keeps the first 255.
    SetField(d, kMotionImportNames[kExprRotation1], std::string(300, 'r'));
    FWSetCheckBoxValue(d, kMotionImportOrders, true, nullptr);
    FWSetRadioButtonSetValue(d, kMotionImportConvert, 1, nullptr);
    // Ticked by code although the box is dimmed, to show that OK goes by what was offered and not
    // by the state of the control.
    FWSetCheckBoxValue(d, kMotionImportAdjust, true, nullptr);
  });
  ASSERT_TRUE(AskForMotionImportOptions(s, false));
  EXPECT_EQ(seen, (std::vector<std::string>{"BVH motion import", "120", "0", "x*2", "lit", "dim"}));
  EXPECT_EQ(s.firstFrame, 11);
  EXPECT_EQ(s.expressions[kExprRotation1].Length(), 255u);
  EXPECT_STREQ(s.expressions[kExprPositionY].CString(), "x*2");
  EXPECT_EQ(s.options, kMotionOrdersDiffer | kMotionApplyOrders | kMotionConvertRotations)
      << "bit 2 follows the radio; bit 3 is not offered without a produced element";

  // No element turns in another order: the rotation choices are dimmed and
  // bits 0 to 2 stay, whatever the controls say; bit 3 is now offered.
  s = ImportState(kMotionTWA);
  // kMotionOrdersDiffer is missing here. Both bits are set although the radio set chooses between
  // them, so leaving them alone can be told from storing the controls.
  s.options = kMotionConvertRotations | kMotionTakeFileOrders;
  Answer([&](FWWindow* d) {
    seen = {FWGetStaticText(d, kMotionImportTitle).CString(), Dimmed(d, kMotionImportOrders) ? "dim" : "lit",
            Dimmed(d, kMotionImportConvert) ? "dim" : "lit", Dimmed(d, kMotionImportAdjust) ? "dim" : "lit"};
    FWSetCheckBoxValue(d, kMotionImportOrders, true, nullptr);
    FWSetRadioButtonSetValue(d, kMotionImportConvert, 0, nullptr);
    FWSetCheckBoxValue(d, kMotionImportAdjust, true, nullptr);
  });
  ASSERT_TRUE(AskForMotionImportOptions(s, true));
  EXPECT_EQ(seen, (std::vector<std::string>{"TWA motion import", "dim", "dim", "lit"}));
  EXPECT_EQ(s.options, kMotionConvertRotations | kMotionTakeFileOrders | kMotionMirrorRoot);

  // Cancel keeps everything.
  const std::uint32_t before = s.options;
  Answer([](FWWindow* d) { SetField(d, kMotionImportStart, "50"); }, FWKey::kEscape);
  EXPECT_FALSE(AskForMotionImportOptions(s, true));
  EXPECT_EQ(s.options, before);
  EXPECT_EQ(s.firstFrame, 1);
}

TEST_F(MotionDialogTest, AClearedNameFieldGetsItsNameBack) {
  MotionImportState s = ImportState(kMotionBVA);
  s.expressions[kExprPositionX] = "x/10";
  std::string afterClearing;
  // The first name field has the focus, its text selected.
  Clicker().LookNext([](FWWindow*) {},
                   [&] {
                     // Back deletes the selected text, and Tab leaves the field empty, which is
                     // when the old name has to return.
                     Key(FWKey::kBack);
                     Key(FWKey::kTab);
                     // A second look, queued while the dialog is still up, because the field must
                     // be read after the two keys have been handled and before Return closes the
                     // dialog.
                     Clicker().LookNext(
                         [&](FWWindow* d) {
                           // Finishes edits still waiting, so that the text read next is the
                           // settled one.
                           Dialog_CommitPendingEdits();
                           afterClearing = FieldText(d, kMotionImportNames[kExprPositionX]);
                         },
                         [&] { Key(FWKey::kReturn); });
                   });
  ASSERT_TRUE(AskForMotionImportOptions(s, false));
  EXPECT_EQ(afterClearing, "x/10");
  EXPECT_STREQ(s.expressions[kExprPositionX].CString(), "x/10");
}

// A text that is neither a number nor steps after "@" would give every value
// read the number 0: the fields take no key that leads to one.
TEST_F(MotionDialogTest, AnExpressionFieldTakesOnlyNumbersAndStepsAsTheyAreTyped) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{"@*2", "@*2"}, {"@/2;@+1", "@/2;@+1"}, {"-1.5", "-1.5"}, {"x*2", "2"}, {"*x", ""}};
  // Each key is judged against the text so far. Of "x*2", the x is refused, the * is refused
  // because no "@" stands before it, and the 2 is taken, leaving "2". Both keys of "*x" are
  // refused and the field stays empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    MotionImportState s = ImportState(kMotionBVH);
    // The first expression field has the focus.
    Clicker().LookNext([](FWWindow*) {},
                       [&] {
                         // Sent one character at a time, as a typist would, so that a refused key
                         // does not take the following ones with it.
                         for (const char* p = c.typed; *p; ++p) Type(std::string(1, *p));
                         Key(FWKey::kReturn);
                       });
    ASSERT_TRUE(AskForMotionImportOptions(s, false));
    EXPECT_STREQ(s.expressions[kExprPositionX].CString(), c.kept);
  }
}

TEST_F(MotionDialogTest, CameraTrackingAndBoujouImportsAskNothingAndUnknownKindsRefuse) {
  bool shown = false;
  Answer([&](FWWindow*) { shown = true; }, FWKey::kEscape);
  // For these kinds both questions answer yes without a dialog, so the import goes on. The kinds
  // in the next loop also open none, but answer no.
  for (std::int16_t kind : {kMotionCameraTrack, kMotionBoujou}) {
    MotionImportState s = ImportState(kind);
    EXPECT_TRUE(AskForMotionObject(s)) << kind;
    EXPECT_TRUE(AskForMotionImportOptions(s, true)) << kind;
  }
  for (std::int16_t kind : {std::int16_t(0), kMotionDisabled, std::int16_t(7)}) {
    MotionImportState s = ImportState(kind);
    EXPECT_FALSE(AskForMotionObject(s)) << kind;
    EXPECT_FALSE(AskForMotionImportOptions(s, true)) << kind;
  }
  EXPECT_FALSE(shown);
}

TEST_F(MotionDialogTest, TheObjectDialogShowsAndStoresTheJointChoice) {
  MotionImportState s = ImportState(kMotionUnread);
  s.boneMode = 1;
  // Starts at a value no button has, so a look that did not run cannot pass for a choice.
  std::int32_t shownChoice = -1;
  Answer([&](FWWindow* d) {
    shownChoice = FWGetRadioButtonSetValue(d, kMotionObjectChoice);
    FWSetRadioButtonSetValue(d, kMotionObjectChoice, 0, nullptr);
  });
  ASSERT_TRUE(AskForMotionObject(s));
  EXPECT_EQ(shownChoice, 1);
  EXPECT_EQ(s.boneMode, 0);
  // Button 1 is chosen and then cancelled, so the 0 stored by the earlier OK must remain.
  Answer([](FWWindow* d) { FWSetRadioButtonSetValue(d, kMotionObjectChoice, 1, nullptr); }, FWKey::kEscape);
  EXPECT_FALSE(AskForMotionObject(s));
  EXPECT_EQ(s.boneMode, 0);
}

MotionImportObject Track(const char* name, bool matched) {
  MotionImportObject o;
  o.name = name;
  o.flags = matched ? kMotionObjectMatched : 0;
  return o;
}

TEST_F(MotionDialogTest, TheUnmatchedListNamesTheUnmatchedNamedTracks) {
  MotionImportState s = ImportState(kMotionBVH);
  MotionImportObject leaf = Track("End Site", false);
  // Named and unmatched, but marked as skipped, so it has to stay off the list.
  leaf.flags |= kMotionObjectSkipped;
  // A matched track, an unnamed one and a skipped one stand among the two that should be listed.
  // The rows must come out in the order of the tracks.
  s.objects = {Track("Hips", true), Track("Tail", false), Track("", false), leaf, Track("Ear", false)};
  std::vector<std::string> rows;
  // Used for two dialogs, so it clears the rows of the first before filling them again. The ASSERT
  // is possible because the lambda returns nothing; it leaves the lambda only.
  auto keepRows = [&](FWWindow* d) {
    auto* list = FWFindControl<ListBox>(d, kUnmatchedMotionList);
    ASSERT_NE(list, nullptr);
    rows.clear();
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) rows.push_back(n->item->GetText().CString());
  };
  Answer(keepRows);
  EXPECT_TRUE(AskUnmatchedMotion(&s));
  EXPECT_EQ(rows, (std::vector<std::string>{"Tail", "Ear"}));
  Answer(keepRows, FWKey::kEscape);
  EXPECT_FALSE(AskUnmatchedMotion(&s));

  // Every named track matched, or no state: no dialog, go on.
  bool shown = false;
  Answer([&](FWWindow*) { shown = true; }, FWKey::kEscape);
  s.objects = {Track("Hips", true), Track("", false), leaf};
  EXPECT_TRUE(AskUnmatchedMotion(&s));
  EXPECT_TRUE(AskUnmatchedMotion(nullptr));
  EXPECT_FALSE(shown);
}

// Elements would be made for tracks the user never saw: a dialog that fails
// while it runs is reported and stops the import.
TEST_F(MotionDialogTest, AnUnmatchedListThatFailsWhileRunningIsReportedAndStopsTheImport) {
  std::vector<std::string> failures;
  UserHooks hooks;
  // Keeps the report for the test in place of showing it. The hook refers to a local list, so the
  // previous hooks have to be back before this function ends.
  hooks.presentFailure = [&](const FWString& sentence) { failures.push_back(sentence.CString()); };
  const UserHooks previous = User_SetHooks(hooks);
  MotionImportState s = ImportState(kMotionBVH);
  s.objects = {Track("Tail", false)};
  // The exception leaves the look while the dialog is running, so no answer is needed and an empty
  // one is given.
  Clicker().LookNext([](FWWindow*) { throw FWException("the list could not be drawn"); }, {});
  // The answer is kept and compared later, so that the hooks are restored before a check can fail.
  const bool goOn = AskUnmatchedMotion(&s);
  User_SetHooks(previous);
  EXPECT_FALSE(goOn);
  // The exception's text comes back as a sentence, with "Sorry, " in front and a full stop behind.
  EXPECT_EQ(failures, std::vector<std::string>{"Sorry, the list could not be drawn."});
}

}  // namespace
