// The effect settings dialog on the headless window system: what it shows,
// which items it enables, and what OK and Cancel store.
#include "animator/handoff/effect_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "animator/files/undo_transfers.h"
#include "animator/handoff/effect_settings.h"
#include "animator/handoff/render_settings_undo.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_setting_records.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/headless/headless_window_system.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/view_manager.h"

namespace {

using Dialog = TWA_VelmoorFXDialogImp;

// What the user does once the dialog is up, then OK or Cancel.
class Answer : public FWIdleTimer {
 public:
  // Runs from the idle loop that the modal dialog itself keeps going, since EffectDialogShowFor
  // does not come back to the test until the dialog is answered. It looks for the dialog on top of
  // the modal stack, makes the edits there and then presses a button.
  void Fire() override {
    auto* dialog = dynamic_cast<Dialog*>(FWGetModalStack().topmost);
    if (!dialog) {
      // The timer was started for a single shot, so it is started again for as long as something
      // else, or nothing, is topmost. Without this the dialog would come up later with nobody to
      // answer it and Run would hang.
      FWIdleTimer::StartOnce(this, 0);
      return;
    }
    if (edit) edit(*dialog);
    // Item 1 is OK and item 2 is Cancel. This comes last because it ends the modal run that the
    // edits need.
    dialog->DoControl(dialog->ViewMngr().FindViewById(ok ? 1 : 2));
  }
  std::function<void(Dialog&)> edit;
  bool ok = true;
};

class EffectDialogTest : public ::testing::Test {
 protected:
  // The resource file is opened once for the whole suite. A result of zero or less means it
  // failed, which SetUp checks before it builds anything.
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  void SetUp() override {
    ASSERT_GT(resources_, 0);
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 800)));
    app_ = new FWApp;
    Files_InstallUndoTransfers();
    Undo_InstallStore();
    temp_.Make();
    Undo_CreateRing(8);
    RenderSettingsUndo_Install();
    EffectSettingsCreate();
    // D() dereferences this pointer without a check. A failed assertion in SetUp keeps the test
    // body from running, so no test gets that far without a dialog.
    ASSERT_NE(GetEffectDialog(), nullptr);
  }
  // GoogleTest calls this even when an assertion in SetUp failed, possibly before the application
  // was made, hence the FWHasApp test. Deferred deletes are flushed while the application still
  // exists.
  void TearDown() override {
    EffectDialogDestroy();
    EffectSettingsDestroy();
    Undo_SetLayerSets(nullptr);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    Undo_DestroyRing();
    temp_.Remove();
    SetDefaultImageOutputSpec(ImageOutputSpec{});
  }
  // Runs the dialog with the answer.
  bool Run(std::function<void(Dialog&)> edit, bool ok = true) {
    // The answer is stored and its timer started before the dialog is shown, because the next call
    // blocks. The result is true after OK and false after Cancel.
    answer_.edit = std::move(edit);
    answer_.ok = ok;
    FWIdleTimer::StartOnce(&answer_, 0);
    return EffectDialogShowFor();
  }
  static Dialog& D() { return *GetEffectDialog()->dialog; }
  // Changes the popup first and then hands the item to the dialog, as a click would, so the
  // dialog's handler finds the new entry already in place.
  static void Choose(Dialog& d, std::int32_t id, std::int32_t entry) {
    FWSetPopupValue(&d, id, entry, nullptr);
    d.DoControl(d.ViewMngr().FindViewById(id));
  }
  static void Check(Dialog& d, std::int32_t id, bool on) {
    FWSetCheckBoxValue(&d, id, on, nullptr);
    d.DoControl(d.ViewMngr().FindViewById(id));
  }
  // Typing is reported through HandleControl, not through DoControl as for popups and check boxes.
  // The text has to fit a 255-character string.
  static void Type(Dialog& d, std::int32_t id, const char* text) {
    FWSetEditTextString(&d, id, FWStr<255>(text), nullptr);
    d.HandleControl(d.ViewMngr().FindViewById(id));
  }
  static bool Active(Dialog& d, std::int32_t id) { return !d.ViewMngr().FindViewById(id)->IsDisabled(); }
  static std::string Field(Dialog& d, std::int32_t id) {
    FWDynamicString text;
    FWFindControl<EditText>(&d, id)->GetText(text);
    return text.CString();
  }

  static inline int resources_ = 0;
  FWApp* app_ = nullptr;
  Answer answer_;
  scene_test::OwnTempFolder temp_;
};

TEST_F(EffectDialogTest, OKStoresEveryItemAsOneUndoStepAndCancelStoresNothing) {
  ASSERT_FALSE(Run(
      [](Dialog& d) {
        Choose(d, Dialog::kType, 4);
        Type(d, Dialog::kValue, "0.5");
      },
      false));
  EXPECT_EQ(GetEffectSettings().EffectType(), 6);
  EXPECT_FLOAT_EQ(GetEffectSettings().EffectValue(), 0.0625f);
  // With no step recorded by Cancel, the single undo at the end of this test can only belong to
  // the OK that follows.
  EXPECT_FALSE(Undo_IsAvailable());

  ASSERT_TRUE(Run([](Dialog& d) {
    // The type comes first, since entry 10 enables the option popup that the starting type 6
    // leaves disabled. The L and P boxes likewise go before their fields.
    Choose(d, Dialog::kType, 10);
    Choose(d, Dialog::kOption, 2);
    Type(d, Dialog::kValue, "0.5");
    Check(d, Dialog::kOptionFlag, false);
    Check(d, Dialog::kLineL, true);
    Type(d, Dialog::kLineLFirst, "1");
    Type(d, Dialog::kLineLSecond, "5");
    Check(d, Dialog::kLineP, true);
    Type(d, Dialog::kLinePValue, "-2");
  }));
  const EffectSettings& e = GetEffectSettings();
  EXPECT_EQ(e.EffectType(), 11) << "entry 10 stands for type 11";
  EXPECT_EQ(e.TypeOption(), 2);
  EXPECT_FLOAT_EQ(e.EffectValue(), 0.5f);
  EXPECT_FALSE(e.OptionFlag());
  EXPECT_TRUE(e.LineLOn());
  EXPECT_EQ(e.LineLFirst(), 1);
  EXPECT_EQ(e.LineLSecond(), 5);
  EXPECT_TRUE(e.LinePOn());
  EXPECT_EQ(e.LinePValue(), -2);
  // Loads the items from the stored settings again, which tests the opposite mapping: type 11 has
  // to find entry 10.
  D().Refresh();
  EXPECT_EQ(FWGetPopupValue(&D(), Dialog::kType), 10) << "and shows as entry 10 again";
  EXPECT_EQ(Field(D(), Dialog::kLineLSecond), "5");

  // One step takes back the type, the L switch and the value together, although the dialog changed
  // nine items.
  Undo_PerformStep();
  EXPECT_EQ(GetEffectSettings().EffectType(), 6);
  EXPECT_FALSE(GetEffectSettings().LineLOn());
  EXPECT_FLOAT_EQ(GetEffectSettings().EffectValue(), 0.0625f);
}

// A type the popup has no entry for stays as long as the popup is left alone.
TEST_F(EffectDialogTest, AnUntouchedTypePopupKeepsTheStoredType) {
  GetEffectSettings().SetEffectType(10);
  // Type 10 has no entry, so the popup shows 0. Storing what the popup shows would turn type 10
  // into type 0 on a plain OK.
  ASSERT_TRUE(Run([](Dialog& d) { EXPECT_EQ(FWGetPopupValue(&d, Dialog::kType), 0); }));
  EXPECT_EQ(GetEffectSettings().EffectType(), 10);
  ASSERT_TRUE(Run([](Dialog& d) { Choose(d, Dialog::kType, 3); }));
  EXPECT_EQ(GetEffectSettings().EffectType(), 3);
}

// Values a file may hold that the items show inexactly or have no entry
// for: OK on the untouched dialog stores them as they were.
TEST_F(EffectDialogTest, OKOnTheUntouchedDialogKeepsEveryStoredValue) {
  const struct Case {
    float value;
    std::int32_t option, first;
  } cases[] = {{0.123456789f, 0, 0}, {1e-9f, 7, -1}, {3.4e38f, -1, std::numeric_limits<std::int32_t>::min()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.option << " " << c.first);
    EffectSettings& e = GetEffectSettings();
    // Type 3 enables the option popup and the L switch enables its fields, so the items under test
    // are live when OK is pressed.
    e.SetEffectType(3);
    e.SetEffectValue(c.value);
    e.SetTypeOption(c.option);
    e.SetLineLOn(true);
    e.SetLineLFirst(c.first);
    ASSERT_TRUE(Run([](Dialog&) {}));
    // Compared exactly, not with EXPECT_FLOAT_EQ: a value that went through rounded text and back
    // should be caught even if it is off by the last bit.
    EXPECT_EQ(GetEffectSettings().EffectValue(), c.value);
    EXPECT_EQ(GetEffectSettings().TypeOption(), c.option);
    EXPECT_EQ(GetEffectSettings().LineLFirst(), c.first);
  }
}

// Typed numbers the fields cannot hold: no finite number leaves the stored
// value, a whole number past 32 bits stops at the largest.
TEST_F(EffectDialogTest, TypedNumbersPastTheFieldsKeepTheStoredValues) {
  ASSERT_TRUE(Run([](Dialog& d) {
    Type(d, Dialog::kValue, "1e999");
    // The L box stays off here, yet its first number is stored: 99999999999 ends up as 2147483647.
    // OK reads the fields whether or not they are enabled.
    Type(d, Dialog::kLineLFirst, "99999999999");
    Type(d, Dialog::kLinePValue, "nan");
  }));
  EXPECT_FLOAT_EQ(GetEffectSettings().EffectValue(), 0.0625f);
  EXPECT_EQ(GetEffectSettings().LinePValue(), 0);
  EXPECT_EQ(GetEffectSettings().LineLFirst(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(EffectDialogTest, TheTypeAndTheLAndPBoxesEnableTheirItems) {
  Dialog& d = D();
  d.Refresh();
  EXPECT_FALSE(Active(d, Dialog::kOption)) << "type 6";
  EXPECT_FALSE(Active(d, Dialog::kLineLFirst));
  EXPECT_FALSE(Active(d, Dialog::kLineLSecond));
  EXPECT_FALSE(Active(d, Dialog::kLinePValue));
  const struct Case {
    std::int32_t entry;
    bool option;
  } cases[] = {{0, false}, {3, true}, {4, false}, {8, true}, {9, true}, {10, true}};
  // Works on the dialog without a modal run: Choose alone must update the option popup, with no OK
  // in between.
  for (const Case& c : cases) {
    Choose(d, Dialog::kType, c.entry);
    EXPECT_EQ(Active(d, Dialog::kOption), c.option) << c.entry;
  }
  // Both directions are tried, as a box that could enable its fields but not disable them would
  // pass with true alone.
  for (bool on : {true, false}) {
    Check(d, Dialog::kLineL, on);
    EXPECT_EQ(Active(d, Dialog::kLineLFirst), on);
    EXPECT_EQ(Active(d, Dialog::kLineLSecond), on);
    Check(d, Dialog::kLineP, on);
    EXPECT_EQ(Active(d, Dialog::kLinePValue), on);
  }
  // The stored switches enable the items when the dialog shows them.
  GetEffectSettings().SetLineLOn(true);
  GetEffectSettings().SetEffectType(9);
  // The boxes were last left off and nothing was stored by OK, so the L fields can become active
  // only through the switch set in the settings. P was not switched on there and its field stays
  // disabled.
  d.Refresh();
  EXPECT_TRUE(Active(d, Dialog::kLineLFirst));
  EXPECT_TRUE(Active(d, Dialog::kOption));
  EXPECT_FALSE(Active(d, Dialog::kLinePValue));
}

}  // namespace
