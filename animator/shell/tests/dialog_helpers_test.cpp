/*
 * Drives the dialog helpers with real controls in a shown window: reading and correcting number
 * fields, asking through the range alert, formatting text, switching tabs, opening popup menus,
 * drawing rings and aligning radio buttons. Controls are found by item id, and the fixture gives
 * id 1 to an edit field and id 2 to a label, which also serves as a control of the wrong class.
 * Alerts and menus wait for input inside the call, so keys are injected before it and mouse
 * actions are scheduled for later. Drawing is checked by counting coloured pixels in the window's
 * surface.
 */
#include "animator/shell/dialog_helpers.h"

#include <gtest/gtest.h>

#include "animator/shell/dialog_settings.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/pstring.h"
#include "base/tests/resource_test_files.h"
#include "framework/alerts.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/list_box.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/static_text.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"
#include "framework/menu_item_drawing.h"
#include "framework/menu_resource_text.h"
#include "framework/op_menu.h"
#include "framework/popup_menu_levels.h"
#include "framework/tests/later_action.h"
#include "framework/controls/tab_control.h"
#include "framework/view_containers.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

class DialogWindow : public FWWindow {
 public:
  DialogWindow() : FWWindow(0) {
    CreateInRect(nullptr, FWRect(20, 20, 420, 320));
    ViewMngr().NewViewTree();
    ViewMngr().ShowTree();
    Show();
  }
  // Hangs the view in the given parent, such as a tab's branch, or else in the window's tree.
  template <class T>
  T* Add(T* view, std::int32_t id, FWView* parent = nullptr) {
    view->SetWindow(this);  // before the id, which it would replace
    view->SetItemId(id);
    // Rows follow the id: id 2 spans 50 to 66 vertically. They are 16 high with gaps of 4, so
    // neighbouring ids do not overlap.
    view->SetFrame(FWRect(10, 10 + 20 * id, 200, 26 + 20 * id));
    (parent ? parent : ViewMngr().GetViewTree())->AddLastChild(view);
    return view;
  }
};

class DialogHelpers : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    app = new FWApp;
    window = new DialogWindow;
    field = window->Add(new EditText, 1);
    label = window->Add(new StaticText, 2);
    // The number of decimals is a program-wide setting that one test changes, so each test starts
    // from 4.
    Dialog_SetDecimals(4);
  }
  std::string Text(std::int32_t id = 1) {
    FWDynamicString t;
    FWGetEditTextString(window, id, t);
    return t.CString();
  }
  void Set(const char* text) { Dialog_SetEditText(window, 1, FWDynamicString(text), nullptr); }
  // Keys pressed for an alert have to be queued before the call that opens it, because that call
  // does not return until the alert is closed.
  void Type(std::uint16_t vk) {
    ws->InjectKeyDown(vk);
    ws->InjectKeyUp(vk);
  }
  FWApp* app = nullptr;
  DialogWindow* window = nullptr;
  EditText* field = nullptr;
  StaticText* label = nullptr;
};

TEST_F(DialogHelpers, SignRulesCorrectWhatIsReadAndShowIt) {
  // Rules 1 and 3 turn a negative number into 0, rule 5 turns 0 into 1 and rule 6 turns 0 into -1.
  // The last two rows show values that rules 2 and 0 leave as typed.
  const struct {
    std::int32_t rule;
    const char* typed;
    double stored;
  } cases[] = {{1, "-3", 0}, {3, "-2.5", 0}, {5, "0", 1}, {6, "0", -1}, {2, "-3", -3}, {0, "7.25", 7.25}};
  for (const auto& c : cases) {
    Set(c.typed);
    // 42 is not an expected result, so the helper must really have stored something.
    double value = 42;
    Dialog_GetFloatField(window, 1, c.rule, value, nullptr);
    EXPECT_EQ(value, c.stored) << c.rule << " " << c.typed;
    double shown = 0;
    // The field is compared as a number, because the count of decimals shown is not the point
    // here.
    ASSERT_TRUE(std::sscanf(Text().c_str(), "%lf", &shown) == 1) << Text();
    EXPECT_EQ(shown, c.stored) << c.rule << " " << c.typed;

    std::int32_t whole = 42;
    Set(c.typed);
    Dialog_GetIntField(window, 1, c.rule, whole, nullptr);
    if (c.rule == 1 || c.rule == 5 || c.rule == 6) EXPECT_EQ(whole, std::int32_t(c.stored)) << c.rule;
  }
}

TEST_F(DialogHelpers, AnUnchangedTextReportsNoChangeButAWrongStoredValueIsStillCorrected) {
  Set("10");
  double value = 10;
  // The answer tells whether the text differs from the stored value: "10" against 10 is no change.
  EXPECT_FALSE(Dialog_GetFloatField(window, 1, 0, value, nullptr));
  EXPECT_EQ(value, 10);
  Set("-4");
  value = -4;
  // Text and stored value are both -4, so the answer is no change, yet rule 1 makes the value 0. A
  // caller must not take false to mean that its variable is untouched.
  EXPECT_FALSE(Dialog_GetFloatField(window, 1, 1, value, nullptr));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Text(), "0");
}

TEST_F(DialogHelpers, ARelativeExpressionIsReplacedByItsResult) {
  // The @ takes the stored value, so 10 and +5 give 15.
  Set("@+5");
  double value = 10;
  EXPECT_TRUE(Dialog_GetFloatField(window, 1, 0, value, nullptr));
  EXPECT_EQ(value, 15);
  EXPECT_EQ(Text(), "15");
}

TEST_F(DialogHelpers, ARangedFieldAsksThroughTheAlertAndKeepsOrTakesTheValue) {
  const FWDynamicString name("Width");
  // Cancel: the previous value goes back into the field.
  Set("12");
  double value = 4;
  // Queued ahead, so that the alert finds the key as soon as it opens.
  Type(FWKey::kEscape);
  EXPECT_FALSE(Dialog_GetRangedFloatField(window, 1, 0, value, 0, 10, 5, name, nullptr));
  EXPECT_EQ(value, 4);
  EXPECT_EQ(Text(), "4");

  // OK as offered: the alert showed the previous value, which is stored
  // in place of what was typed.
  Set("12");
  Type(FWKey::kReturn);
  // True although the value is still 4: the answer reports that the alert was accepted, not that
  // the number differs.
  EXPECT_TRUE(Dialog_GetRangedFloatField(window, 1, 0, value, 0, 10, 5, name, nullptr));
  EXPECT_EQ(value, 4);
  EXPECT_EQ(Text(), "4");

  // OK with 10 typed over it.
  Set("12");
  // More backspaces than the offered text has characters, so the alert's field is empty before 10
  // is typed.
  for (int i = 0; i < 24; ++i) Type(FWKey::kBack);
  ws->InjectText("10");
  Type(FWKey::kReturn);
  EXPECT_TRUE(Dialog_GetRangedFloatField(window, 1, 0, value, 0, 10, 5, name, nullptr));
  // 10 is the upper end of the range and is accepted, so the limit is inclusive.
  EXPECT_EQ(value, 10);
  EXPECT_EQ(Text(), "10");

  // The integer form offers 12 itself: accepting it is refused (a beep),
  // then cancelled.
  std::int32_t whole = 4;
  Set("12");
  const int beeps = ws->BeepCount();
  Type(FWKey::kReturn);
  // The refused Return leaves the alert open, so a second key is needed to close it.
  Type(FWKey::kEscape);
  EXPECT_FALSE(Dialog_GetRangedIntField(window, 1, 0, whole, 0, 10, 5, name, nullptr));
  EXPECT_EQ(ws->BeepCount(), beeps + 1);
  EXPECT_EQ(whole, 4);
  EXPECT_EQ(Text(), "4");

  // Within the range no alert is asked.
  Set("7");
  // No key is queued for this call, as no alert should open to read one.
  EXPECT_TRUE(Dialog_GetRangedIntField(window, 1, 0, whole, 0, 10, 5, name, nullptr));
  EXPECT_EQ(whole, 7);
}

TEST_F(DialogHelpers, FloatTextUsesTheProgramDecimalsOnlyForSmallValues) {
  Dialog_SetDecimals(3);
  const struct {
    // Value, decimals asked for and resulting text, with the program set to 3. For example, 99.25
    // with one decimal keeps both digits as 99.25, while 100 becomes 100.0. With no decimals 0.25
    // is shown as 0.
    float value;
    std::int32_t decimals;
    const char* text;
  } cases[] = {{0.5f, 2, "0.5"},   {1.5f, 2, "1.50"}, {99.25f, 1, "99.25"}, {100, 1, "100.0"},
               {0.25f, 0, "0"},   {0.5f, 3, "0.500"}};
  for (const auto& c : cases) {
    Dialog_SetFloatText(window, 1, c.value, c.decimals, nullptr);
    EXPECT_EQ(Text(), c.text) << c.value << " " << c.decimals;
  }
  // The label version formats the same way: 1.5 with two decimals gives 1.50, as in the edit
  // field.
  Dialog_SetStaticFloatText(window, 2, 1.5f, 2, nullptr);
  EXPECT_STREQ(label->GetLabelText().CString(), "1.50");
}

TEST_F(DialogHelpers, RevealingAControlSwitchesEveryTabAboveIt) {
  auto* outer = window->Add(new TabControl, 5);
  outer->SetBranchCount(2);
  // The edit field ends up two levels down, in branch 2 of a tab control that lies in branch 1 of
  // another. Neither branch is the current one at first.
  auto* inner = window->Add(new TabControl, 6, outer->GetBranch(1));
  inner->SetBranchCount(3);
  auto* deep = window->Add(new EditText, 7, inner->GetBranch(2));
  outer->LayoutBranches();
  inner->LayoutBranches();
  ASSERT_EQ(outer->GetCurrentBranch(), 0);
  ASSERT_EQ(inner->GetCurrentBranch(), 0);
  EXPECT_FALSE(Dialog_IsControlShown(window, 7));
  Dialog_RevealControl(window, 7);
  // Switching the nearer tab control alone would leave the field hidden by the outer one, so both
  // are checked.
  EXPECT_EQ(outer->GetCurrentBranch(), 1);
  EXPECT_EQ(inner->GetCurrentBranch(), 2);
  (void)deep;
  Dialog_RevealControl(window, 99);  // no such control
}

TEST_F(DialogHelpers, AMissingControlOrOneOfAnotherClassChangesNothing) {
  Set("5");
  // Value 3 differs from the field's 5, so a helper that read the field with id 1 by mistake would
  // show.
  double value = 3;
  EXPECT_FALSE(Dialog_GetFloatField(window, 2, 1, value, nullptr));  // a label
  EXPECT_FALSE(Dialog_GetFloatField(window, 9, 1, value, nullptr));  // nothing
  EXPECT_EQ(value, 3);
  // The setters are crossed on purpose: the label setter gets the edit field and the edit setter
  // gets the label.
  Dialog_SetControlText(window, 1, FWDynamicString("not a label"), nullptr);
  Dialog_SetFloatText(window, 2, 9, 1, nullptr);
  EXPECT_EQ(Text(), "5");
  EXPECT_STREQ(label->GetLabelText().CString(), "");
  EXPECT_FALSE(Dialog_FieldHasText(window, 2));
  EXPECT_EQ(Dialog_GetSliderValue(window, 1), 0.0f);
  // Filled with distinct numbers, so any write to the rectangle would be seen.
  FWRect bounds(1, 2, 3, 4);
  Dialog_GetControlBounds(window, 9, bounds);
  EXPECT_EQ(bounds, FWRect(1, 2, 3, 4));
  Dialog_SetControlVisible(window, 9, false);
  Dialog_SetControlActive(window, 9, false);
  EXPECT_FALSE(Dialog_IsControlShown(window, 9));
}

TEST_F(DialogHelpers, CountedStringFormsCutOnACharacterAndKeepTheBufferOfAnEmptyField) {
  // 254 ASCII bytes, then a two-byte character across the 255-byte limit.
  Set((std::string(254, 'a') + "\xC3\xA9" + "tail").c_str());
  PStr text[256];
  // The caller's own buffer is returned, so the call can be used inside an expression.
  EXPECT_EQ(Dialog_GetFieldText(text, window, 1), text);
  // Byte 0 is the length. The two-byte character would need bytes 255 and 256, so it is dropped
  // whole and 254 remain.
  EXPECT_EQ(text[0], 254);
  PStr copy[256] = {3, 'o', 'l', 'd'};
  EXPECT_TRUE(Dialog_GetFieldPString(window, 1, copy));
  EXPECT_EQ(copy[0], 254);
  // Without a buffer the call just answers whether the field has text.
  EXPECT_TRUE(Dialog_GetFieldPString(window, 1, nullptr));

  Set("");
  copy[0] = 3;
  EXPECT_FALSE(Dialog_GetFieldPString(window, 1, copy));
  // An empty field leaves the buffer alone: the length stays 3 and the first letter is still the
  // 'a' of the earlier copy.
  EXPECT_EQ(copy[0], 3);
  EXPECT_EQ(copy[1], 'a');
  EXPECT_FALSE(Dialog_GetFieldPString(window, 1, nullptr));
  // Not a field: an empty text.
  text[0] = 9;
  // Unlike the call above, this one writes an empty string when there is nothing to read, so the 9
  // is overwritten.
  Dialog_GetFieldText(text, window, 2);
  EXPECT_EQ(text[0], 0);

  // A counted string: the leading 5 is the number of characters that follow.
  const PStr typed[] = {5, '1', '2', '.', '5', '0'};
  Dialog_SetFieldPString(window, 1, typed, nullptr);
  EXPECT_EQ(Text(), "12.50");
  Dialog_SetControlPText(window, 2, typed, nullptr);
  EXPECT_STREQ(label->GetLabelText().CString(), "12.50");
}

TEST_F(DialogHelpers, ListRowsCountFromOneAndNoSelectionIsZero) {
  auto* list = new ListBox;
  list->Init(window, FWRect(10, 200, 200, 280));
  window->Add(list, 8);
  for (const char* row : {"one", "two", "three"}) list->AddItem(FWStr<31>(row), 0, nullptr);
  EXPECT_FALSE(Dialog_HasListSelection(window, 8));
  // Zero can mean no selection because the helper numbers rows from one.
  EXPECT_EQ(Dialog_GetListRow(window, 8), 0);
  list->SelectItem(0);
  EXPECT_TRUE(Dialog_HasListSelection(window, 8));
  EXPECT_EQ(Dialog_GetListRow(window, 8), 1);
  list->ClearSelection();
  // The list itself counts from zero, so its item 2 is row 3 for the helper.
  list->SelectItem(2);
  EXPECT_EQ(Dialog_GetListRow(window, 8), 3);
  // Another class of control is no list.
  EXPECT_FALSE(Dialog_HasListSelection(window, 1));
  EXPECT_EQ(Dialog_GetListRow(window, 1), 0);
}

TEST_F(DialogHelpers, TheControlOriginIsOnTheDesktopAndTheWindowsOwnWithoutAControl) {
  FWPoint windowOrigin, fieldOrigin;
  Dialog_GetControlOrigin(window, 99, windowOrigin);
  Dialog_GetControlOrigin(window, 1, fieldOrigin);
  const FWRect frame = field->GetFrame();
  // Both points are on the desktop, so their difference is the field's position within the window,
  // whatever the window's own place is.
  EXPECT_EQ(fieldOrigin.h - windowOrigin.h, frame.left);
  EXPECT_EQ(fieldOrigin.v - windowOrigin.v, frame.top);
  // The window is not at the desktop's corner.
  EXPECT_NE(windowOrigin, FWPoint());
}

// A resource file holding one menu of two entries, with commands 11 and 12.
class MenuFile : public resource_test::OpenScratchResources {
 public:
  MenuFile() : OpenScratchResources("dialog_menus.rsrc", Blocks()) {}

 private:
  // Static because it runs to supply the base class's argument, before this object is built.
  static std::vector<Atlas::ResourceBlock> Blocks() {
    Atlas::ResourceEncoderRegistry registry;
    RegisterMenuResourceEncoder(registry);
    // The menu is written as resource source and run through the registered encoder, so the bytes
    // have the format the menu reader expects.
    Atlas::ResourceSourceCursor cursor(
        Atlas::TokenizeResourceSource("stnd \"One\" command 11\nstnd \"Two\" command 12", "menu.r"), "menu.r", 1);
    return {{Atlas::MakeFourCC("FMNU"), 480, 0, registry.Find(Atlas::MakeFourCC("FMNU"))->encode(cursor)}};
  }
};

TEST_F(DialogHelpers, APopupMenuOpensAtTheControlsCorner) {
  MenuFile menus;
  ASSERT_TRUE(menus.IsOpen());
  // The popup call returns only after a choice, so the mouse has to be moved and released by an
  // action that fires while it waits.
  LaterActions later;
  // Releases the mouse on entry `index` of a menu whose first entry is at
  // the global point.
  auto chooseLater = [&](FWPoint at, int index) {
    const std::int32_t height = PopupItemHeight(FWGetMenuLook(), FWOpItem("x", 0, 0));
    // Aims at the middle of the entry: for index 1 that is one and a half entry heights below the
    // first entry's top, and 20 to the right.
    const FWPixelPoint p{at.h + 20, at.v + index * height + height / 2};
    // The point is captured by value, because the outer lambda has returned by the time the action
    // runs. The move goes before the release so that the entry is under the mouse when it is
    // chosen.
    later.At(600, [this, p] {
      ws->InjectMouseMove(ws->MainWindow(), p);
      ws->InjectButtonUp(ws->MainWindow(), p);
    });
  };
  FWPoint at;
  Dialog_GetControlOrigin(window, 2, at);
  chooseLater(at, 1);
  // The result is the entry's command, not its position in the menu.
  EXPECT_EQ(Dialog_PopUpMenuAtControl(window, 2, 480), 12);
  // A release at the window's corner is above the menu: nothing is chosen.
  FWPoint corner;
  Dialog_GetControlOrigin(window, 99, corner);
  // Guards the next step: the release near the corner counts as outside only if the menu starts
  // well below it.
  ASSERT_LT(corner.v + 40, at.v);
  chooseLater(corner, 0);
  EXPECT_EQ(Dialog_PopUpMenuAtControl(window, 2, 480), 0);
  later.Clear();
  // No control, no menu.
  EXPECT_EQ(Dialog_PopUpMenuAtControl(window, 99, 480), 0);
}

// Adds pixel access to the dialog fixture, and a second label with id 3 to move a ring or frame
// to.
class TargetRings : public DialogHelpers {
 protected:
  void SetUp() override {
    DialogHelpers::SetUp();
    // The standard colours must be set up before one of them is read as the background.
    FWInitStandardColors();
    background = FWGetStandardColor(0);
    // Units from the client's corner, so frames map straight to pixels.
    window->SetOriginOff(true);
    Dialog_SetControlText(window, 2, FWDynamicString("Target"), nullptr);
    other = window->Add(new StaticText, 3);
    Dialog_SetControlText(window, 3, FWDynamicString("Other"), nullptr);
  }
  FWSurface Surface() const { return ws->GetSurface(window->GetNativeWindow()); }
  // Writes the pixels directly and opaque, stepping by rowBytes because a row may be longer than
  // its visible pixels.
  void Fill(const FWColor& color) {
    const FWSurface s = Surface();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        reinterpret_cast<std::uint32_t*>(s.pixels + y * s.rowBytes)[x] = color.Word() | 0xFF000000u;
  }
  // How many pixels have the colour, and their bounds.
  int Count(const FWColor& color, FWPixelRect* bounds = nullptr) const {
    const FWSurface s = Surface();
    // Starts inside out, so the first match sets all four sides. With no match it stays that way;
    // otherwise right and bottom lie one past the last pixel.
    FWPixelRect r{s.width, s.height, -1, -1};
    int n = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if ((reinterpret_cast<const std::uint32_t*>(s.pixels + y * s.rowBytes)[x] & 0xFFFFFF) ==
            (color.Word() & 0xFFFFFF)) {
          // The comparison masks out the top byte, so alpha does not matter.
          ++n;
          r.left = std::min(r.left, x), r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
        }
    if (bounds) *bounds = r;
    return n;
  }
  FWColor background;
  StaticText* other = nullptr;
};

TEST_F(TargetRings, ARingIsThreePixelsRoundTheTargetAndMovingItWipesTheOldOne) {
  const FWColor red = FWColor::RGB(255, 0, 0);
  // If the two colours were equal, counting red would count the background too.
  ASSERT_NE(background, red);
  Fill(background);
  // Only the view of the id is ringed.
  Dialog_DrawTargetRingIfMatch(window, other, 2, &red);
  EXPECT_EQ(Count(red), 0);
  Dialog_DrawTargetRingIfMatch(window, label, 2, &red);
  FWPixelRect ring;
  const int inked = Count(red, &ring);
  const FWPixelRect frame = FWRectToRECT(label->GetFrame());
  // Two pixels outside the frame on each side: one ring lies on the frame's own edge and two lie
  // beyond it.
  EXPECT_EQ(ring.left, frame.left - 2);
  EXPECT_EQ(ring.top, frame.top - 2);
  EXPECT_EQ(ring.right, frame.right + 2);
  EXPECT_EQ(ring.bottom, frame.bottom + 2);
  // Three one-pixel frames, nothing inside them.
  const auto ringPixels = [](const FWPixelRect& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A one-pixel frame of w by h has 2(w + h) - 4 pixels, and each ring further out adds 2 to
    // both sides. For the label, 190 by 16, that is 408 + 416 + 424 = 1248.
    return 2 * (w + h) - 4 + 2 * (w + h + 4) - 4 + 2 * (w + h + 8) - 4;
  };
  EXPECT_EQ(inked, ringPixels(frame));

  // Moving the target wipes the old ring and draws the new one in black.
  EXPECT_EQ(Dialog_MoveTargetRing(window, 3, 2), 3);
  // The new target comes first and the old one second. The old ring must be gone entirely,
  // whatever colour it was drawn in.
  EXPECT_EQ(Count(red), 0);
  FWPixelRect black;
  EXPECT_EQ(Count(kFWBlack, &black), ringPixels(FWRectToRECT(other->GetFrame())));
  EXPECT_EQ(black.top, FWRectToRECT(other->GetFrame()).top - 2);
  // Id 0 means no target: the old ring is wiped, none is drawn, and 0 comes back as the current
  // target.
  EXPECT_EQ(Dialog_MoveTargetRing(window, 0, 3), 0);
  EXPECT_EQ(Count(kFWBlack), 0);

  // A hidden target gets no ring.
  Dialog_SetControlVisible(window, 2, false);
  Fill(background);
  Dialog_MoveTargetRing(window, 2, 0);
  EXPECT_EQ(Count(kFWBlack), 0);
}

TEST_F(TargetRings, AFocusFrameIsThreePixelsInsideTheViewAndMovingItWipesTheOldOne) {
  const FWColor red = FWColor::RGB(255, 0, 0);
  Fill(background);
  // Only the view of the lit id gets a frame.
  Dialog_DrawFocusFrame(window, other, 2, &red, nullptr);
  EXPECT_EQ(Count(red), 0);
  Dialog_DrawFocusFrame(window, label, 2, &red, nullptr);
  FWPixelRect drawn;
  const int inked = Count(red, &drawn);
  const FWPixelRect frame = FWRectToRECT(label->GetFrame());
  // Three frames take three pixels from the top and three from the bottom, so the view must be
  // higher than 6 for the count to hold.
  ASSERT_GT(frame.bottom - frame.top, 6);
  EXPECT_EQ(drawn, frame) << "inside the view's frame, not round it";
  // Three one-pixel frames going inwards.
  const auto framePixels = [](const FWPixelRect& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Each frame further in is 2 smaller in both directions: 408 + 400 + 392 = 1200 for a view of
    // 190 by 16.
    return 2 * (w + h) - 4 + 2 * (w + h - 4) - 4 + 2 * (w + h - 8) - 4;
  };
  EXPECT_EQ(inked, framePixels(frame));

  EXPECT_EQ(Dialog_MoveFocusFrame(window, 3, 2), 3);
  // Moving a focus frame works like moving a ring: the red one is wiped and the new one is drawn
  // in black.
  EXPECT_EQ(Count(red), 0);
  EXPECT_EQ(Count(kFWBlack), framePixels(FWRectToRECT(other->GetFrame())));
  EXPECT_EQ(Dialog_MoveFocusFrame(window, 0, 3), 0);
  EXPECT_EQ(Count(kFWBlack), 0);
}

TEST_F(TargetRings, RingsAndFramesOfAViewInAShiftedContainerAreDrawnWhereTheViewIs) {
  // The origin on (at the client's corner), as in a dialog: a view's drawing
  // is moved by the content offsets of the views round it.
  window->SetOriginOff(false);
  // With the origin at zero, any shift that is measured comes from the container's offset alone.
  window->SetOriginH(0);
  window->SetOriginV(0);
  auto* page = window->Add(new FWGroupControl, 20);
  page->SetFrame(FWRect(0, 0, 400, 300));
  page->SetContentOffset(FWPoint(30, 40));  // (v, h)
  auto* inner = window->Add(new FWView, 21, page);
  inner->SetFrame(FWRect(10, 10, 60, 30));
  // Left and right gain 40, top and bottom gain 30: (10, 10, 60, 30) becomes (50, 40, 100, 60).
  const FWPixelRect placed{50, 40, 100, 60};  // the frame moved by (40, 30)
  const FWColor red = FWColor::RGB(255, 0, 0);
  FWPixelRect drawn;
  Fill(background);
  Dialog_DrawFocusFrame(window, inner, 21, &red, nullptr);
  // Called for the bounds; the number of pixels is left unread.
  Count(red, &drawn);
  EXPECT_EQ(drawn, placed);
  // Filling again removes the focus frame, so the next bounds are those of the ring alone.
  Fill(background);
  Dialog_DrawTargetRingIfMatch(window, inner, 21, &red);
  Count(red, &drawn);
  EXPECT_EQ(drawn, (FWPixelRect{placed.left - 2, placed.top - 2, placed.right + 2, placed.bottom + 2}));
}

TEST_F(DialogHelpers, ARadioSetIsAlignedOnTheCentresOfTwoRows) {
  auto* set = new RadioButtonSet;
  set->Create(window, FWPoint(200, 220), 2, nullptr);
  window->Add(set, 9);
  // Read after Add, which gives the set a new frame.
  const FWRect before = set->GetFrame();
  auto* second = window->Add(new StaticText, 5);
  // A row of another height than the label's, so aligning tops would not pass for aligning
  // centres.
  second->SetFrame(FWRect(10, 160, 200, 191));
  Dialog_AlignRadioSet(window, 9, 2, 5);
  const FWRect first = label->GetFrame();
  const auto centre = [](const FWRect& r) { return (r.top + r.bottom) / 2; };
  // The label spans 50 to 66, so the first mark belongs at 58. The second row spans 160 to 191,
  // whose centre in whole numbers is 175.
  EXPECT_EQ(centre(set->GetButton(0).mark), centre(first));
  EXPECT_EQ(centre(set->GetButton(1).mark), centre(second->GetFrame()));
  // The alignment is vertical, so the left edge must stay.
  EXPECT_EQ(set->GetFrame().left, before.left);
  // Rows or set missing, or the set of another class: nothing moves.
  const FWRect aligned = set->GetFrame();
  // With one of the two rows missing there is nothing to align to, and the set must not be moved
  // halfway.
  Dialog_AlignRadioSet(window, 9, 2, 99);
  Dialog_AlignRadioSet(window, 1, 2, 5);
  EXPECT_EQ(set->GetFrame(), aligned);
}

}  // namespace
