// Plug-in dialogs from probe.rsc, headless: building, running, the
// callbacks, the controls and the lists.
#include <stdexcept>

#include "animator/plugin_host/api/api_support.h"
#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/tests/host_api_fixture.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "animator/plugin_host/custom_shader_data.h"
#include "base/files/resource_file.h"
#include "framework/color_picker_services.h"
#include "framework/controls/control_support.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/gradient_control.h"
#include "framework/controls/graph_control.h"
#include "framework/controls/list_box.h"
#include "framework/controls/scroller.h"
#include "framework/controls/user_control.h"
#include "framework/draw/disk_image.h"
#include "framework/event.h"
#include "framework/idle.h"

namespace host_api_test {
namespace {

// Control ids in layout 1000 of probe.rsc. They are ids, not positions: the tests reach a control
// through TW_FindControlByID, while TW_FindControlByIndex counts in tree order.
enum Item : std::int32_t {
  kOK = 1, kCancel = 2, kEdit = 3, kScroller = 4, kList = 5, kPopup = 6, kTabs = 7, kPicture = 8,
  kUserGroup = 9, kPanelGroup = 10, kGLView = 11, kPush = 12, kStatic = 13, kCheck = 14,
};

// What the callbacks saw.
struct Seen {
  // The callbacks are plain functions without state of their own, so they report through one
  // global of this type. The -1 defaults tell a callback that never ran from one that was given 0.
  int hits = 0, validations = 0, dialogHits = 0, throws = 0;
  std::int32_t validateAnswer = 1;
  std::int32_t modifiers = -1, character = -1, clickModifiers = -1;
  std::vector<std::int32_t> rows;
};
Seen gSeen;

// Answers 1 only when a context came with the call, so a caller that passes the answer on also
// shows whether there was one.
std::int32_t CountHit(TW_Control, TW_Context context) {
  ++gSeen.hits;
  return context != nullptr;
}
std::int32_t Validate(TW_Dialog) {
  ++gSeen.validations;
  return gSeen.validateAnswer;
}
std::int32_t KeyFilter(TW_Dialog, std::int32_t character, std::int32_t modifiers) {
  gSeen.character = character;
  gSeen.modifiers = modifiers;
  return 1;
}
// The count goes up before the throw, so a test can tell that the function was entered.
std::int32_t Throwing(TW_Control, TW_Context) {
  ++gSeen.throws;
  throw std::runtime_error("plug-in code");
}
std::int32_t UserClick(TW_Control, TW_Context, std::int32_t modifiers, std::int32_t, std::int32_t) {
  gSeen.clickModifiers = modifiers;
  return 1;
}
std::int32_t DoubleClick(TW_Control, std::int32_t row, TW_Context) {
  gSeen.rows.push_back(row);
  return 0;
}

// Each test starts with cleared callback records, probe.rsc open and a new dialog built from
// layout 1000, which is not yet running or shown.
class Dialogs : public HostApiTest {
 protected:
  void SetUp() override {
    HostApiTest::SetUp();
    gSeen = Seen{};
    resources = OpenProbeResources();
    ASSERT_NE(resources, nullptr);
    dialog = TW_MakeDialog(resources, 1000);
    ASSERT_NE(dialog, nullptr);
  }
  // The dialog goes before the resource file it was built from, and both go before the base
  // fixture takes down the host. A test that frees the dialog itself sets the member to null
  // first.
  void TearDown() override {
    TW_DestroyDialog(dialog);
    TW_CloseResourceFile(resources);
    HostApiTest::TearDown();
  }
  TW_Control Control(std::int32_t id) { return TW_FindControlByID(dialog, id); }
  // Looks the control up by id on each call and keeps nothing, so after a placeholder is replaced
  // the same id gives the new view.
  FWView* View(std::int32_t id) { return HostApi::ControlOf(Control(id)); }
  TW_ModalDialog* Dialog() { return HostApi::DialogOf(dialog); }

  TW_ResourceFileRef resources = nullptr;
  TW_Dialog dialog = nullptr;
};

TEST_F(Dialogs, AMissingLayoutGivesNoDialogAndTheCurrentFileStays) {
  // Building makes the plug-in's file current for a while. Comparing this number at the end shows
  // that the failed builds put the previous file back.
  const int current = CurrentResourceFile();
  EXPECT_EQ(TW_MakeDialog(resources, 4242), nullptr);
  // A layout only the program has is not the plug-in's.
  EXPECT_NE(GetResource(Atlas::MakeFourCC("WINT"), 3004), nullptr);
  // The general lookup just above finds 3004, yet the build must refuse it, because it takes
  // layouts from the given file alone.
  EXPECT_EQ(TW_MakeDialog(resources, 3004), nullptr);
  EXPECT_EQ(TW_MakeDialog(nullptr, 1000), nullptr);
  EXPECT_EQ(CurrentResourceFile(), current);
}

TEST_F(Dialogs, TheBuildMakesUserControlsOfPanelLessGroupsAndScrollersRunToAHundred) {
  struct Case {
    std::int32_t id, kind;
  };
  // Each pair is a control id and the type number expected for it. The two groups differ: the one
  // without panels reports 15, a user control, and the one with panels reports 5.
  for (const Case& c : {Case{kOK, 1}, Case{kCancel, 1}, Case{kPush, 1}, Case{kEdit, 10}, Case{kScroller, 8},
                        Case{kList, 12}, Case{kPopup, 13}, Case{kTabs, 6}, Case{kPicture, 14}, Case{kUserGroup, 15},
                        Case{kPanelGroup, 5}, Case{kGLView, 16}, Case{kStatic, 9}, Case{kCheck, 2}})
    EXPECT_EQ(TW_GetControlType(Control(c.id)), c.kind) << c.id;
  EXPECT_EQ(TW_GetControlID(Control(kUserGroup)), kUserGroup);
  EXPECT_EQ(TW_GetControlMax(Control(kScroller)), 100);
  // Preorder from the root: the root is no control; one past the end is null.
  const std::int32_t count = TW_CountControls(dialog);
  EXPECT_GT(count, 14);
  EXPECT_EQ(TW_GetControlType(TW_FindControlByIndex(dialog, 0)), 0);
  // A negative index is treated as 0 and gives the root, while an index equal to the count gives
  // null.
  EXPECT_EQ(TW_FindControlByIndex(dialog, -4), TW_FindControlByIndex(dialog, 0));
  EXPECT_NE(TW_FindControlByIndex(dialog, count - 1), nullptr);
  EXPECT_EQ(TW_FindControlByIndex(dialog, count), nullptr);
  EXPECT_EQ(TW_GetControlDialog(Control(kList)), dialog);
  // A handle is one per control, and the user control kept its place.
  EXPECT_EQ(Control(kEdit), Control(kEdit));
  // Finds the user control's position in tree order. The panel group must come directly after it,
  // which holds only if the user control was put where the original group stood and not at the end
  // of its parent.
  std::int32_t before = -1;
  for (std::int32_t i = 0; i < count; ++i)
    if (TW_FindControlByIndex(dialog, i) == Control(kUserGroup)) before = i;
  EXPECT_EQ(TW_GetControlID(TW_FindControlByIndex(dialog, before + 1)), kPanelGroup);
  // The list starts with every list flag off.
  EXPECT_EQ(TW_GetListFlags(Control(kList)), 0);
}

TEST_F(Dialogs, OKWithAValidateAnswerOfZeroKeepsTheDialogOpen) {
  TW_SetDialogValidateFunction(dialog, Validate);
  gSeen.validateAnswer = 0;
  // Notifying the OK button stands in for a click. The validate function runs once and its 0 keeps
  // the dialog open; the same notice with an answer of 1 ends it with result 1.
  View(kOK)->NotifyControl(0);
  EXPECT_FALSE(Dialog()->IsDone());
  EXPECT_EQ(gSeen.validations, 1);
  gSeen.validateAnswer = 1;
  View(kOK)->NotifyControl(0);
  EXPECT_TRUE(Dialog()->IsDone());
  EXPECT_EQ(Dialog()->GetResult(), 1);
}

// Stops the running dialog from the event loop, as a plug-in's timer would.
class StopLater : public FWIdleTimer {
 public:
  // Holds the handle and not the dialog, and passes ok on unchanged as the stop's answer, which
  // becomes the result of the run.
  StopLater(TW_Dialog dialog, std::int32_t ok) : dialog_(dialog), ok_(ok) {}
  void Fire() override { TW_StopDialog(dialog_, ok_); }

 private:
  TW_Dialog dialog_;
  std::int32_t ok_;
};

TEST_F(Dialogs, StopDialogEndsARunAndOnlyAnOKStopAsksTheValidateFunction) {
  TW_SetDialogValidateFunction(dialog, Validate);
  {
    StopLater stop(dialog, 0);
    // The timer has to be started before the run, because TW_ExecuteDialog does not return until
    // something stops the dialog.
    FWIdleTimer::StartOnce(&stop, 10);
    EXPECT_EQ(TW_ExecuteDialog(dialog), 0);
    EXPECT_EQ(gSeen.validations, 0);
  }
  {
    StopLater stop(dialog, 1);
    FWIdleTimer::StartOnce(&stop, 10);
    EXPECT_EQ(TW_ExecuteDialog(dialog), 1);
    // The count carries over from the first run, where it stayed 0, so this 1 belongs to the OK
    // stop alone.
    EXPECT_EQ(gSeen.validations, 1);
  }
  EXPECT_EQ(TW_ExecuteDialog(nullptr), 0);
}

TEST_F(Dialogs, APopupsDragCallsNoHitFunctionAndItsReleaseCallsItOnce) {
  TW_SetControlHitFunction(Control(kPopup), CountHit);
  FWView* popup = View(kPopup);
  // Both drag phases answer true although no hit function runs. Only the notice sent on release,
  // below, raises the count from 0 to 1.
  EXPECT_TRUE(FWNotifyTrackingPhase(popup, 0));
  EXPECT_TRUE(FWNotifyTrackingPhase(popup, 1));
  EXPECT_EQ(gSeen.hits, 0);
  popup->NotifyControl(0);
  EXPECT_EQ(gSeen.hits, 1);
  // Another control's hit function hears of its dragging, with a context.
  TW_SetControlHitFunction(Control(kScroller), CountHit);
  EXPECT_TRUE(FWNotifyTrackingPhase(View(kScroller), 1));
  // The scroller's drag adds one to the popup's single hit. The count then stays at 2 after the
  // popup's function is removed, although the popup is notified again.
  EXPECT_EQ(gSeen.hits, 2);
  // A null function removes it.
  TW_SetControlHitFunction(Control(kPopup), nullptr);
  popup->NotifyControl(0);
  EXPECT_EQ(gSeen.hits, 2);
}

TEST_F(Dialogs, ModifiersReachTheKeyFilterAndAUserControlAsTheHostAPIsBits) {
  TW_SetDialogKeyFilterFunction(dialog, KeyFilter);
  FWEvent key(kKeyDownEvent, Dialog(), kShiftModifier | kControlModifier);
  key.message = 'a';
  EXPECT_TRUE(Dialog()->DoWindowKey(&key));
  // Shift and control together reach the filter as 5, translated from the framework's own modifier
  // bits. The filter answers 1, so the key counts as handled.
  EXPECT_EQ(gSeen.modifiers, 5);
  EXPECT_EQ(gSeen.character, 'a');

  TW_SetUserControlClick(Control(kUserGroup), UserClick);
  TW_SetControlHitFunction(Control(kUserGroup), CountHit);
  ws->ScriptPointer({});
  FWEvent press(kMouseDownEvent, Dialog(), kContextModifier);
  View(kUserGroup)->DoMouseDown(&press);
  // The context modifier alone arrives as 18, so one framework modifier can set more than one of
  // the host API's bits.
  EXPECT_EQ(gSeen.clickModifiers, 18);
  EXPECT_EQ(gSeen.hits, 1);  // the click counted as a use
}

TEST_F(Dialogs, AnExceptionFromAPlugInCallbackEndsInTheHost) {
  TW_SetControlHitFunction(Control(kPush), Throwing);
  // Nothing here catches the exception, so if the host let it through, this call would fail the
  // test. The dialog must also stay open.
  View(kPush)->NotifyControl(0);
  EXPECT_EQ(gSeen.throws, 1);
  EXPECT_FALSE(Dialog()->IsDone());
}

TEST_F(Dialogs, ExtraDataAndTheWindowsGeometry) {
  TW_SetDialogExtraData(dialog, 42);
  EXPECT_EQ(TW_GetDialogExtraData(dialog), 42);
  TW_SetControlExtraData(Control(kEdit), 7);
  EXPECT_EQ(TW_GetControlExtraData(Control(kEdit)), 7);
  TW_SetControlExtraData(Control(kEdit), 0);
  EXPECT_EQ(TW_GetControlExtraData(Control(kEdit)), 0);
  TW_MoveDialog(dialog, 40, 30);
  std::int32_t h = 0, v = 0;
  TW_GetDialogPosition(dialog, &h, &v);
  EXPECT_EQ(h, 40);
  EXPECT_EQ(v, 30);
  std::int32_t width = 0, height = 0;
  TW_GetDialogSize(dialog, &width, &height);
  EXPECT_GE(width, 400);
  EXPECT_GE(height, 300);
  // Either output may be null. Nothing is checked afterwards, as the call only has to return.
  TW_GetDialogSize(dialog, nullptr, &height);
  std::int32_t fh = -1, fv = -1;
  TW_GetDialogFrameOffset(dialog, &fh, &fv);
  EXPECT_GE(fh, 0);
  TW_GetDialogFrameOffset(nullptr, &fh, &fv);
  // The OR is 0 only when both offsets are 0, which is what a null dialog must report in place of
  // the earlier values.
  EXPECT_EQ(fh | fv, 0);
  TW_SetDialogTitle(dialog, "Settings");
  EXPECT_EQ(std::string(Dialog()->GetTitle().CString()), "Settings");
  TW_Rect screen{};
  EXPECT_EQ(TW_GetMonitorBounds(&screen), &screen);
  EXPECT_GT(screen.right - screen.left, 0);
  EXPECT_EQ(TW_GetMonitorBounds(nullptr), nullptr);
  void* port = nullptr;
  // The window pointer is refused in both cases, with different codes: -2 for a live dialog and -1
  // for a null one.
  EXPECT_EQ(TW_DialogToWindowPtr(dialog, &port), -2);
  EXPECT_EQ(TW_DialogToWindowPtr(nullptr, &port), -1);
}

class ScriptedPicker : public ColorPickerServices {
 public:
  // Leaves the colour as it came in, so whatever the API hands back on acceptance is the caller's
  // own input after its conversions there and back.
  bool FWRunColorPicker(FWPickerColor& color, const FWString*, bool showAlpha) override {
    alpha = showAlpha;
    return accept;
  }
  bool accept = true, alpha = false;
};

TEST_F(Dialogs, ThePickerGivesBackTheColourItAcceptedAndAnswersZeroWithoutOne) {
  // The values fill the fields in their declared order. The checks below read them back as red
  // 255, green 128 and blue 0, so the first value is the blue one.
  const TW_Color in{0, 128, 255};
  TW_Color out{};
  EXPECT_EQ(TW_PickColor("Colour", &in, &out), 0);  // no picker installed
  ScriptedPicker picker;
  ColorPicker::Install(&picker);
  EXPECT_EQ(TW_PickColor(nullptr, &in, &out), 1);
  EXPECT_EQ(out.red, 255);
  EXPECT_EQ(out.green, 128);
  EXPECT_EQ(out.blue, 0);
  std::uint8_t alpha = 0;
  EXPECT_EQ(TW_PickColorWithAlpha("A", &in, 200, &out, &alpha), 1);
  EXPECT_TRUE(picker.alpha);
  EXPECT_EQ(alpha, 200);
  // The picker would accept, but without an output for the colour the answer is still 0.
  EXPECT_EQ(TW_PickColor("Colour", &in, nullptr), 0);
  picker.accept = false;
  EXPECT_EQ(TW_PickColor("Colour", &in, &out), 0);
  // The picker is a local object, so it has to be uninstalled before it goes out of scope, or the
  // global would keep a dangling pointer.
  ColorPicker::Install(nullptr);
}

TEST_F(Dialogs, ControlEdgeCases) {
  // Edit text selection is pulled into the text.
  TW_Control edit = Control(kEdit);
  TW_SetEditTextString(edit, "0123456789");
  // The size counts the terminating null: ten characters give 11.
  EXPECT_EQ(TW_GetEditTextStringSize(edit), 11);
  struct Selection {
    std::int32_t start, end, wantStart, wantEnd;
  };
  // An end before the start collapses to the start, so 5 to 2 becomes 5 to 5. Ends outside the ten
  // characters are clamped, so -3 to 99 becomes 0 to 10, and 2 to 4 is kept.
  for (const Selection& s : {Selection{5, 2, 5, 5}, Selection{-3, 99, 0, 10}, Selection{2, 4, 2, 4}}) {
    TW_SetEditTextSelection(edit, s.start, s.end);
    std::int32_t a = -1, b = -1;
    TW_GetEditTextSelection(edit, &a, &b);
    EXPECT_EQ(a, s.wantStart) << s.start << " " << s.end;
    EXPECT_EQ(b, s.wantEnd) << s.start << " " << s.end;
  }
  // A filter of kind 5 without a function removes any filter.
  auto* text = static_cast<EditText*>(View(kEdit));
  // Kind 1 turns number mode on, which gives the next call, kind 5 with a null function, something
  // to remove.
  TW_SetEditTextFilter(edit, 1, nullptr);
  EXPECT_TRUE(text->IsNumberMode());
  TW_SetEditTextFilter(edit, 5, nullptr);
  EXPECT_FALSE(text->IsNumberMode());
  TW_SetEditTextFilter(edit, 9, nullptr);  // no such kind: nothing

  // The scroller's maximum sets page and range.
  TW_SetControlMax(Control(kScroller), 100);
  auto* scroller = static_cast<Scroller*>(View(kScroller));
  // The maximum reported is total minus page. A maximum of 100 gives a page of 10 and a total of
  // 110, and 110 - 10 is 100 again. A value of 500 is then held to that 100.
  EXPECT_EQ(scroller->page, 10);
  EXPECT_EQ(scroller->total, 110);
  EXPECT_EQ(TW_GetControlMax(Control(kScroller)), 100);
  TW_SetControlValue(Control(kScroller), 500);
  EXPECT_EQ(TW_GetControlValue(Control(kScroller)), 100);

  // Tab panels change only to another existing panel.
  TW_Control tabs = Control(kTabs);
  EXPECT_EQ(TW_GetNumTabPanels(tabs), 2);
  // Panel 0 is already current, 2 is one past the last of the two panels, and -1 is below the
  // first. All three must leave panel 0 showing.
  for (std::int32_t index : {0, 2, -1}) {
    TW_SetCurrentTabPanel(tabs, index);
    EXPECT_EQ(TW_GetCurrentTabPanel(tabs), 0) << index;
  }
  TW_SetCurrentTabPanel(tabs, 1);
  EXPECT_EQ(TW_GetCurrentTabPanel(tabs), 1);
  EXPECT_EQ(TW_GetNumTabPanels(Control(kEdit)), 0);

  // A push button that is not a toggle keeps its value.
  TW_SetControlValue(Control(kPush), 1);
  EXPECT_EQ(TW_GetControlValue(Control(kPush)), 0);
  TW_SetControlValue(Control(kCheck), 0);
  EXPECT_EQ(TW_GetControlValue(Control(kCheck)), 0);
  TW_SetControlValue(Control(kPopup), 2);
  EXPECT_EQ(TW_GetControlValue(Control(kPopup)), 2);

  // Titles by kind, copied out; kinds without a title answer nothing.
  TW_SetControlTitle(Control(kPush), "Press");
  EXPECT_EQ(CopyOut([&](char* b, std::int32_t* l) { TW_GetControlTitle(Control(kPush), b, l); }), "Press");
  EXPECT_EQ(TW_GetControlTitleSize(Control(kStatic)), 6);
  EXPECT_EQ(TW_GetControlTitleSize(Control(kScroller)), 0);

  // The layout codes of a push button, in range only.
  std::int32_t alignment = -1, arrangement = -1;
  TW_GetPushButtonLayout(Control(kPush), &alignment, &arrangement);
  TW_SetPushButtonLayout(Control(kPush), 2, 1);
  TW_GetPushButtonLayout(Control(kPush), &alignment, &arrangement);
  EXPECT_EQ(alignment, 2);
  EXPECT_EQ(arrangement, 1);
  // Alignment 5 is out of range, so the call is ignored and the 2 set before stays.
  TW_SetPushButtonLayout(Control(kPush), 5, 0);
  TW_GetPushButtonLayout(Control(kPush), &alignment, &arrangement);
  EXPECT_EQ(alignment, 2);

  // Visibility, enabling, bounds in window coordinates.
  TW_SetControlVisible(Control(kCheck), 0);
  EXPECT_FALSE(View(kCheck)->IsVisible());
  TW_SetControlEnable(Control(kCheck), 0);
  EXPECT_EQ(TW_GetControlEnable(Control(kCheck)), 0);
  const TW_Rect bounds{20, 30, 120, 46};
  TW_SetControlBounds(Control(kStatic), &bounds);
  TW_Rect got{};
  TW_GetControlBounds(Control(kStatic), &got);
  // The corner lands where asked (controls may fit their size to their content).
  EXPECT_EQ(got.left, 20);
  EXPECT_EQ(got.top, 30);

  // Keyboard focus goes to edit texts and lists only.
  TW_SetKeyControl(Control(kPush));
  EXPECT_NE(TW_GetKeyControl(dialog), Control(kPush));
  TW_SetKeyControl(Control(kList));
  EXPECT_EQ(TW_GetKeyControl(dialog), Control(kList));

  // Colour buttons join with their class: meanwhile every control is another kind.
  std::int32_t r = 9, g = 9, b = 9, a = 9;
  // All four start at 9, so an OR of 0 shows that each output was overwritten with 0 and not
  // merely left alone.
  TW_GetColorButtonColor(Control(kPush), &r, &g, &b, &a);
  EXPECT_EQ(r | g | b | a, 0);
}

TEST_F(Dialogs, ListEdgeCases) {
  TW_Control list = Control(kList);
  // Index 10 is past the end of the list, which appends the row. The same happens with 40 further
  // down, whose text lands in row 5.
  for (const char* text : {"a", "b", "c"}) TW_InsertListItem(list, 10, text);
  auto row = [&](std::int32_t i) { return CopyOut([&](char* b, std::int32_t* l) { TW_GetListString(list, i, b, l); }); };
  TW_InsertListItem(list, 0, "first");
  EXPECT_EQ(row(0), "first");
  // The rows are now first, a, b, c, so index 4 is exactly the end and the text becomes row 4.
  TW_InsertListItem(list, 4, "at four");
  TW_InsertListItem(list, 40, "last");
  EXPECT_EQ(row(4), "at four");
  EXPECT_EQ(row(5), "last");
  EXPECT_EQ(TW_CountListItems(list), 6);
  // The answer is the row taken, here 1, and the list now has seven rows. The id 77 is stored as
  // given, but of the style 0x3F only the low five bits are kept, so it reads back as 0x1F.
  EXPECT_EQ(TW_InsertListItemEx(list, 1, "ex", 77, 2, 0x3F, 0), 1);
  EXPECT_EQ(TW_GetListItemID(list, 1), 77);
  EXPECT_EQ(TW_GetListItemStyle(list, 1), 0x1F);
  EXPECT_EQ(TW_GetListItemID(list, 99), -1);

  // Flags set through the mask only.
  TW_SetListItemFlags(list, 2, 0, 7);
  // The last argument is the mask. The call before cleared all three bits with mask 7; this one
  // sets bit 2 alone.
  TW_SetListItemFlags(list, 2, 2, 2);
  EXPECT_EQ(TW_GetListItemFlags(list, 2), 2);
  // Of the 5 only the bit under mask 1 is taken, and the 2 already there is outside the mask and
  // stays, so the result is 2 + 1 = 3.
  TW_SetListItemFlags(list, 2, 5, 1);
  EXPECT_EQ(TW_GetListItemFlags(list, 2), 3);

  // Back to single selection keeps the first selected row.
  TW_SetListFlags(list, 1);
  // Flag 1 lets several rows be selected, so rows 2 and 5 are both on until the flags go back to
  // 0. Then row 2 stays and row 5 is dropped.
  EXPECT_EQ(TW_GetListFlags(list), 1);
  TW_SelectListItem(list, 2, 1);
  TW_SelectListItem(list, 5, 1);
  EXPECT_EQ(TW_IsListItemSelected(list, 5), 1);
  TW_SetListFlags(list, 0);
  EXPECT_EQ(TW_IsListItemSelected(list, 2), 1);
  EXPECT_EQ(TW_IsListItemSelected(list, 5), 0);
  EXPECT_EQ(TW_GetListSelectedItem(list), 2);
  TW_SetListFlags(list, 63);
  EXPECT_EQ(TW_GetListFlags(list), 63);

  // A selector of no column changes nothing.
  auto* box = static_cast<ListBox*>(View(kList));
  ImageBuffer* before5 = box->GetImage(5);
  ImageBuffer* before6 = box->GetImage(6);
  const TW_Rect bounds{0, 0, 8, 8};
  TW_ImageBuffer icon = TW_MakeImageBuffer(&bounds);
  // Selector 3 names no column. Both images the list box holds for its columns are compared by
  // pointer to show that neither was touched.
  TW_SetListIcon(list, 3, icon);
  EXPECT_EQ(box->GetImage(5), before5);
  EXPECT_EQ(box->GetImage(6), before6);
  TW_DestroyImageBuffer(icon);

  // All four outputs may be null. The answer only tells whether the control is a list: 1 here and
  // 0 for the edit text.
  EXPECT_EQ(TW_GetListHitInfo(list, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(TW_GetListHitInfo(Control(kEdit), nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(TW_ScrollList2Item(list, 99), 0);
  EXPECT_GE(TW_ScrollList2Item(list, 5), -1);
  TW_RemoveListItem(list, 99);
  // Row 99 does not exist, so only this call removes something. Seven rows become six, and "ex"
  // moves from row 1 to row 0.
  TW_RemoveListItem(list, 0);
  EXPECT_EQ(TW_CountListItems(list), 6);
  EXPECT_EQ(row(0), "ex");

  // A double click goes to its function with the row.
  TW_SetListDoubleClickFunction(list, DoubleClick);
  TW_SelectListItem(list, 3, 1);
  // Calls the dialog's handler directly, without a notice from the list. The double-click function
  // must not run merely because one is set and a row is selected.
  Dialog()->DoControl(box);  // no notice under way: nothing for the list
  EXPECT_TRUE(gSeen.rows.empty());
}

TEST_F(Dialogs, ADialogFreedFromItsOwnCallbackGoesOnceTheCallbackReturns) {
  // Static because the callback is a lambda converted to a plain function pointer, which cannot
  // capture a local.
  static TW_Dialog self;
  self = dialog;
  TW_SetControlHitFunction(Control(kPush), [](TW_Control, TW_Context) -> std::int32_t {
    TW_DestroyDialog(self);
    return 0;
  });
  // The button and the dialog are still on the call stack while the callback runs, so deleting
  // them inside it would leave this call returning into freed objects.
  View(kPush)->NotifyControl(0);
  // The handle went at once; the dialog itself at the next idle pass.
  EXPECT_EQ(HostApi::DialogOf(dialog), nullptr);
  EXPECT_EQ(TW_FindControlByID(dialog, kPush), nullptr);
  // Cleared so that TearDown does not pass on the handle that was already destroyed.
  dialog = nullptr;
}

}  // namespace
}  // namespace host_api_test

namespace host_api_test {
namespace {

TEST_F(Dialogs, AnImageFreedWhileAListShowsItLeavesTheList) {
  TW_Control list = Control(kList);
  TW_InsertListItem(list, 0, "row");
  const TW_Rect bounds{0, 0, 8, 8};
  TW_ImageBuffer icon = TW_MakeImageBuffer(&bounds);
  TW_SetListItemIcon(list, 0, icon);
  // The same image now hangs in two places, the row's own icon and the column image. Selector 2 is
  // stored as image 6 of the list box, and destroying the buffer has to clear both.
  TW_SetListIcon(list, 2, icon);
  auto* box = static_cast<ListBox*>(View(kList));
  ImageBuffer* image = HostApi::Object<ImageBuffer>(HostApi::kImageBufferKind, icon);
  ASSERT_EQ(box->GetItem(0)->GetIcon(), image);
  ASSERT_EQ(box->GetImage(6), image);
  TW_DestroyImageBuffer(icon);
  EXPECT_EQ(box->GetItem(0)->GetIcon(), nullptr);
  // Only asks that the freed image is gone, since the column may hold some other image, not
  // necessarily null.
  EXPECT_NE(box->GetImage(6), image);
  // Drawing the list touches nothing freed.
  TW_ShowDialogModeless(dialog);
  FWDrawViewNow(box);

  // A shared picture stays in the lists while another use (the dialog's
  // picture box) keeps it, and leaves them with its last use.
  TW_DiskImageRef picture = TW_MakeDiskImage(resources, Atlas::MakeFourCC("PICT"), 128);
  // Kept only to compare addresses; it is never read through, because the picture may be gone
  // after the destroy below.
  ImageBuffer* shared = HostApi::Object<ImageBuffer>(HostApi::kImageBufferKind, TW_GetDiskImageBuffer(picture));
  TW_SetListItemIcon(list, 0, TW_GetDiskImageBuffer(picture));
  TW_DestroyDiskImage(picture);
  // The expected icon depends on whether anyone still uses the picture: while the count is above 0
  // the row keeps it, and at 0 the row must have lost it.
  EXPECT_EQ(box->GetItem(0)->GetIcon(),
            DiskImage::UserCount(128, Atlas::MakeFourCC("PICT")) > 0 ? shared : nullptr);
  FWDrawViewNow(box);
  TW_SetControlImageID(Control(kPicture), 0);  // the picture box lets go too
  picture = TW_MakeDiskImage(resources, Atlas::MakeFourCC("PICT"), 128);
  TW_SetListItemIcon(list, 0, TW_GetDiskImageBuffer(picture));
  TW_DestroyDiskImage(picture);
  // With the picture box released, the reference just destroyed was the last use, so the count is
  // 0 and the row's icon must be null.
  EXPECT_EQ(DiskImage::UserCount(128, Atlas::MakeFourCC("PICT")), 0u);
  EXPECT_EQ(box->GetItem(0)->GetIcon(), nullptr);
  FWDrawViewNow(box);
}

TEST_F(Dialogs, AHandleOfAViewTheDialogNoLongerHoldsIsNoControl) {
  TW_Control check = Control(kCheck);
  ASSERT_EQ(TW_GetControlID(check), kCheck);
  // Deletes the view behind the API's back, so no call has told the host that the handle is dead.
  // Later calls must notice that the dialog no longer holds the view, and answer -1 for the id and
  // 0 for the type.
  delete View(kCheck);
  EXPECT_EQ(TW_GetControlID(check), -1);
  EXPECT_EQ(TW_GetControlType(check), 0);
  // There is nothing to check afterwards; the call must simply not write to the deleted view.
  TW_SetControlTitle(check, "gone");
}

TEST_F(Dialogs, ARunningDialogIsNotRunAgainFromItsOwnCallback) {
  // The local timer class below can use static locals but not automatic ones, so the handle and
  // the inner answer are static and are set again on each run.
  static TW_Dialog self;
  static std::int32_t nested;
  self = dialog;
  nested = -1;
  class RunAgain : public FWIdleTimer {
   public:
    void Fire() override {
      // Runs inside the outer loop. The inner run must be refused with 0 at once, since a second
      // loop here would delay the stop on the next line; nested starts at -1 to show that Fire
      // ran.
      nested = TW_ExecuteDialog(self);
      TW_StopDialog(self, 1);
    }
  } again;
  FWIdleTimer::StartOnce(&again, 10);
  EXPECT_EQ(TW_ExecuteDialog(dialog), 1);
  EXPECT_EQ(nested, 0);
}

// What the graph's background function saw, and what it could do with it.
struct Background {
  // Filled in by DrawBackground and compared after the drawing is over; the frame is copied
  // because the function receives only a pointer to it.
  int calls = 0;
  TW_Control control = nullptr;
  TW_Rect frame{};
  std::int32_t id = 0;
};
Background gBackground;

std::int32_t DrawBackground(TW_Control control, TW_Context context, const TW_Rect* frame) {
  ++gBackground.calls;
  gBackground.control = control;
  gBackground.frame = *frame;
  // Asking for the id from inside the drawing shows that the handle passed in already works there.
  gBackground.id = TW_GetControlID(control);
  TW_FrameRect(context, frame);  // the lent context draws
  return 0;
}

// Request 105 binds the plug-in's function: every drawing of the graph
// calls it with the control's handle, a context and the control's frame;
// the request's checks come first.
TEST_F(Dialogs, AGraphsBackgroundFunctionIsCalledWithItsHandleAndFrameAtEachDrawing) {
  // The fixture's SetUp resets gSeen but not this record, so the test clears it itself.
  gBackground = Background{};
  TW_Control graph = Control(kPanelGroup);
  auto* proc = reinterpret_cast<void*>(&DrawBackground);
  EXPECT_EQ(TW_GraphControlRequest(nullptr, 105, 0, proc), -4);
  // The control is still a plain group here, yet a null function gives -4 and a nonzero third
  // argument gives -3. Those checks therefore come before the one for the control's kind, which
  // gives -1.
  EXPECT_EQ(TW_GraphControlRequest(graph, 105, 0, nullptr), -4);
  EXPECT_EQ(TW_GraphControlRequest(graph, 105, 1, proc), -3);
  EXPECT_EQ(TW_GraphControlRequest(graph, 105, 0, proc), -1);  // still a group
  // Request 101 puts a graph control in place of the group and writes the new control's handle
  // over the old one. The id does not change, as the check against kPanelGroup below shows.
  ASSERT_EQ(TW_GraphControlRequest(graph, 101, 0, &graph), 0);
  ASSERT_NE(graph, nullptr);
  ASSERT_EQ(TW_GraphControlRequest(graph, 105, 0, proc), 0);
  auto* view = dynamic_cast<GraphControl*>(HostApi::ControlOf(graph));
  ASSERT_NE(view, nullptr);
  TW_ShowDialogModeless(dialog);
  FWDrawViewNow(view);
  // How often the dialog draws while it is shown is not fixed, so the count so far is taken as the
  // base, and one Redraw must add exactly one call.
  const int shown = gBackground.calls;
  EXPECT_GE(shown, 1);
  view->Redraw();
  EXPECT_EQ(gBackground.calls, shown + 1);
  EXPECT_EQ(gBackground.control, graph);
  EXPECT_EQ(gBackground.id, kPanelGroup);
  const FWRect f = view->GetFrame();
  EXPECT_EQ(gBackground.frame.left, f.left);
  EXPECT_EQ(gBackground.frame.top, f.top);
  EXPECT_EQ(gBackground.frame.right, f.right);
  EXPECT_EQ(gBackground.frame.bottom, f.bottom);
}

// Custom shader values go into and come back from the dialog's controls;
// the panel group is a placeholder.
TEST_F(Dialogs, AGraphReplacesItsPlaceholderAndComesBackFromIt) {
  CustomShaderData graph(CustomShaderData::kGraph);
  ASSERT_TRUE(graph.Graph()->SetCount(3));
  graph.Graph()->points[1] = {0.25f, 0.75f, 0};
  // Frame and parent are read before the replacement, because afterwards the same id leads to the
  // graph control and the placeholder can no longer be asked.
  const FWRect frame = View(kPanelGroup)->GetFrame();
  FWView* parent = View(kPanelGroup)->GetParent();
  EXPECT_FALSE(graph.ShowInControl(Dialog(), kEdit)) << "no group to replace";
  ASSERT_TRUE(graph.ShowInControl(Dialog(), kPanelGroup));
  auto* control = dynamic_cast<GraphControl*>(View(kPanelGroup));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetFrame(), frame);
  EXPECT_EQ(control->GetParent(), parent);
  EXPECT_EQ(control->Graph().count, 3);
  EXPECT_EQ(control->Graph().points[1].y, 0.75f);

  // The way back: a point changed in the control must show up in the data after SetFromControl, so
  // 0.75 becomes 0.5.
  control->Graph().points[1].y = 0.5f;
  ASSERT_TRUE(graph.SetFromControl(Dialog(), kPanelGroup, nullptr));
  EXPECT_EQ(graph.Graph()->points[1].y, 0.5f);
  CustomShaderData gradient(CustomShaderData::kGradient);
  // The control with this id is now a graph, and a value of another kind must refuse to read from
  // it.
  EXPECT_FALSE(gradient.SetFromControl(Dialog(), kPanelGroup, nullptr)) << "a graph is no gradient";
  EXPECT_FALSE(graph.SetFromControl(Dialog(), 99, nullptr)) << "no such control";
}

TEST_F(Dialogs, AMemoryValueComesOnlyFromAMemoRecord) {
  CustomShaderData memory(CustomShaderData::kMemory);
  const std::uint8_t bytes[] = {1, 2, 3};
  // A record is a length, the bytes and a four-character tag. This one differs from the accepted
  // record only in its tag, so the refusal can come from nothing else, and the length stays 0.
  const CustomMemoryRecord wrong{3, bytes, Atlas::MakeFourCC("MEMX")};
  EXPECT_FALSE(memory.SetFromControl(Dialog(), kEdit, &wrong));
  EXPECT_FALSE(memory.SetFromControl(Dialog(), kEdit, nullptr));
  EXPECT_EQ(memory.Length(), 0);
  const CustomMemoryRecord right{3, bytes, Atlas::MakeFourCC("MEMO")};
  ASSERT_TRUE(memory.SetFromControl(Dialog(), kEdit, &right));
  EXPECT_EQ(memory.Length(), 3);
  EXPECT_FALSE(memory.ShowInControl(Dialog(), kEdit)) << "a block has no control";

  CustomShaderData gradient(CustomShaderData::kGradient);
  // The fixture has built a new dialog for this test, so the panel group is a placeholder again
  // and becomes a gradient control.
  ASSERT_TRUE(gradient.ShowInControl(Dialog(), kPanelGroup));
  EXPECT_NE(dynamic_cast<GradientControl*>(View(kPanelGroup)), nullptr);
  // Kind 7 is none of the kinds used above. Showing and reading it both answer true, even with an
  // edit text as the control, and the kind number is kept.
  CustomShaderData later(7);
  EXPECT_TRUE(later.ShowInControl(Dialog(), kEdit));
  EXPECT_TRUE(later.SetFromControl(Dialog(), kEdit, nullptr));
  EXPECT_EQ(later.Kind(), 7u);
}

}  // namespace
}  // namespace host_api_test
