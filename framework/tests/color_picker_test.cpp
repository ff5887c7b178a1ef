// The colour picker dialog on the headless backend: its first layout, panels
// dragged in and out and remembered, live changes on a colour button with its
// colour back on Cancel, the before square, the window pulled onto the screen,
// and the swatch panel with its collection file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "framework/controls/color_button.h"
#include "framework/controls/color_model_pickers.h"
#include "framework/controls/color_picker.h"
#include "framework/controls/color_slider.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/static_text.h"
#include "framework/controls/group.h"
#include "framework/controls/popup.h"
#include "framework/controls/swatch_picker.h"
#include "framework/file_dialog_services.h"
#include "framework/platform_utilities.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/file_size_limit.h"
#include "framework/tests/golden_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/scratch_bytes.h"
#include "framework/user_msg.h"

namespace {

namespace fs = std::filesystem;

// Records the notices a colour button sends: tracking phases and colours
// while the picker is open, then the final notice.
class NoticeRecorder : public FWEventHandler {
 public:
  // Phases are noted for whatever control sends the notice, colours only when the sender is a
  // ColorButton. The two lists therefore line up index by index only while buttons alone report
  // here, as in the hue drag test.
  bool DoControlTracking(FWEventHandler* control, FWEvent* event) override {
    phases.push_back(FWTrackingPhaseOf(event));
    if (auto* button = dynamic_cast<ColorButton*>(control)) colors.push_back(button->GetColor());
    return true;
  }
  // The final notice is only counted, so a test can tell one closing notice from the run of
  // tracking notices before it.
  bool DoControl(FWEventHandler*) override {
    ++notices;
    return true;
  }
  std::vector<std::int32_t> phases;
  std::vector<std::uint32_t> colors;
  int notices = 0;
};

// A user at the picker: when the picker dialog is frontmost and painted, the
// action runs once, then the key ends the dialog.
class PickerUser : public TestWindow {
 public:
  // The window asks for a paint as soon as it exists. Draw asks again each time, so a user that
  // was never given an action still answers alerts.
  explicit PickerUser(CallLog* log) : TestWindow(log, "user", {0, 0, 10, 10}) { Ws().Invalidate(GetNativeWindow()); }
  // Arms one action and the key that follows it. It has to be called before the dialog is opened,
  // because opening one does not return until the dialog has ended. By then Draw must already hold
  // what to do.
  void Then(std::function<void(FWColorPickerDialog&)> act, std::uint16_t key) {
    act_ = std::move(act);
    key_ = key;
    Ws().Invalidate(GetNativeWindow());
  }
  // This is how a test acts inside a modal dialog: the dialog's own loop paints this window, and
  // the paint runs the test's code. Each call deals with at most one thing, an alert or the armed
  // action, and leaves the rest to a later paint.
  void Draw(FWEvent*, FWDrawContext*) override {
    // Alerts are read and answered; the window keeps asking to be painted.
    // Paints come after the input waiting, so an alert seen here has not had
    // its answer yet.
    Ws().Invalidate(GetNativeWindow());
    // An alert in front is dealt with before the armed action, and the early return keeps that
    // action. If the picker reports a damaged file first, the action still runs once the picker
    // itself is frontmost.
    if (auto* alert = dynamic_cast<FWUserMsg*>(FWGetFrontWindow())) {
      alerts.push_back(alert->GetText());
      Ws().SetFocus(0);
      Ws().InjectKeyDown(FWKey::kReturn);
      Ws().InjectKeyUp(FWKey::kReturn);
      return;
    }
    auto* dialog = dynamic_cast<FWColorPickerDialog*>(FWGetFrontWindow());
    // With another window in front the action stays armed and the next paint looks again, so it
    // does not matter how many paints pass before the picker appears.
    if (!act_ || !dialog) return;
    // The action is taken out and the member cleared before the call. A paint that arrives while
    // the action runs then finds nothing armed and cannot run it twice. The explicit null matters
    // because a moved-from std::function is not guaranteed to be empty.
    auto act = std::move(act_);
    act_ = nullptr;
    act(*dialog);
    Ws().SetFocus(0);
    Ws().InjectKeyDown(key_);
    Ws().InjectKeyUp(key_);
  }
  std::vector<std::string> alerts;

 private:
  static FWHeadlessWindowSystem& Ws() { return static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem()); }
  std::function<void(FWColorPickerDialog&)> act_;
  std::uint16_t key_ = 0;
};

// Stands in for the system's file dialogs. An empty answer plays a user who cancels, and any other
// answer is returned as the chosen path. The titles are kept so that a test can check which dialog
// was asked for.
class FileDialogDouble : public FileDialogServices {
 public:
  bool RunOpenDialog(const std::string& title, const std::vector<FWFileFilter>&, const std::string&, std::int32_t&,
                     std::string& path) override {
    titles.push_back(title);
    path = answer;
    return !answer.empty();
  }
  bool RunSaveDialog(const std::string& title, const std::string&, const std::vector<FWFileFilter>&,
                     std::string& path) override {
    titles.push_back(title);
    path = answer;
    return !answer.empty();
  }
  std::string answer;
  std::vector<std::string> titles;
};

// Fixture for tests that share state across the whole process: the preferences folder, the static
// swatch collection, the picker's remembered layout and position, and the installed file dialogs.
// SetUp puts each back to a first run, so no test depends on the one before it.
class ColorPickerTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    folder = PreferencesFolder();
    std::error_code e;
    // The folder is emptied before the swatches and the memory are reset, so the first picker of a
    // test finds no collection file unless the test writes one. The error code overload keeps a
    // failed removal from throwing out of SetUp.
    fs::remove_all(folder, e);
    fs::create_directories(folder);
    SwatchPicker::ResetForTests();
    FWGetColorPickerMemory() = FWColorPickerMemory();
    FileDialogs::Install(&files);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it is taken out before the
    // fixture is destroyed.
    FileDialogs::Install(nullptr);
    SwatchPicker::ResetForTests();
    std::error_code e;
    fs::remove_all(folder, e);
    ControlsTest::TearDown();
  }
  // One folder for the process: the first registration of a folder stays.
  static fs::path PreferencesFolder() {
    // The lambda runs once, on the first call, and later calls return the same path. mkdtemp
    // replaces the X characters in the array in place, which is why the pattern is a writable
    // array and not a literal. If it returns null, a fixed folder name is used. TearDown deletes
    // the folder itself, and SetUp makes it again under the same name.
    static const fs::path made = [] {
      char pattern[] = "/tmp/color-picker-XXXXXX";
      const char* path = mkdtemp(pattern);
      const std::string folder = path ? path : "/tmp/color-picker-prefs";
      Atlas::FS_RegisterFolder(Atlas::kFolderPreferences, Atlas::FS_Locator((folder + "/").c_str()));
      return fs::path(folder);
    }();
    return made;
  }
  std::string Collection() const { return (folder / "Color Swatches").string(); }
  static Bytes Read(const std::string& path) { return ReadBytes(path); }
  static void Write(const std::string& path, const Bytes& bytes) { WriteBytes(path, bytes); }
  // Lists the placed panels in the order of their handles, so one comparison checks both which
  // panels are shown and where they stand.
  static std::vector<std::int32_t> Ids(const FWColorPickerDialog& d) {
    std::vector<std::int32_t> ids;
    for (ColorPickerHandle* h : d.Handles()) ids.push_back(h->GetPicker()->GetId());
    return ids;
  }
  // The button covers 100 to 140 across and 100 to 130 down, so the presses at (110, 110) fall
  // inside it and (120, 115) is its centre. It is handed to the window by Add and not deleted
  // here. Its notices go to the recorder.
  ColorButton* MakeButton(std::uint32_t color) {
    auto* button = new ColorButton;
    button->Create(control, FWRect(100, 100, 140, 130), color);
    Add(button);
    button->SetVisible(true);
    button->SetCommandTarget(&recorder);
    return button;
  }
  // The screen point of a point of the dialog's window.
  FWPointerState On(FWColorPickerDialog& d, int h, int v, bool down) {
    // FWPoint takes the vertical coordinate first, while this helper and the pointer state take
    // the horizontal one first. Swapping them here would send every scripted drag to the wrong
    // place.
    FWPoint p{std::int16_t(v), std::int16_t(h)};
    d.LocalToGlobal(p);
    return FWPointerState{{p.h, p.v}, down};
  }
  // Plays one whole mouse gesture: h and v are the press in window units, then holds the pointer
  // states that follow, in screen units as On makes them. The result says whether the view took
  // the press.
  bool Press(FWView* view, int h, int v, std::vector<FWPointerState> then, std::uint16_t modifiers = 0) {
    // The script is in place before DoMouseDown because the view tracks the mouse inside that call
    // and reads the pointer from it. It is ended afterwards so that no leftover state reaches the
    // next gesture.
    ws->ScriptPointer(std::move(then));
    FWEvent e;
    e.kind = kMouseDownEvent;
    e.modifiers = modifiers;
    e.where = FWPoint(std::int16_t(v), std::int16_t(h));
    const bool taken = view->DoMouseDown(&e);
    ws->EndPointerScript();
    return taken;
  }

  fs::path folder;
  FileDialogDouble files;
  NoticeRecorder recorder;
};

// SetUp has cleared the memory, so Build falls back to the default layout. The frames checked here
// are the ones that layout produces without any drag.
TEST_F(ColorPickerTest, TheFirstDialogShowsHSVMixerAndSwatchesInAColumnBelowTheSquaresAndTheBin) {
  FWColorPickerDialog dialog(true);
  dialog.Build(nullptr);
  FWColorPicker* squares = dialog.Manager().FindPicker(kBeforeAfterPickerId);
  EXPECT_EQ(squares->GetH(), 0);
  EXPECT_EQ(squares->GetV(), 4);
  EXPECT_EQ(dialog.Bin()->GetFrame().left, 60);
  EXPECT_EQ(dialog.Bin()->GetFrame().top, 4);
  EXPECT_EQ(dialog.Bin()->GetFrame().Width(), 5 * 24);  // every panel but the squares has an icon
  EXPECT_EQ(dialog.TopHeight(), 32);
  EXPECT_FALSE(dialog.IsRowArrangement());
  EXPECT_EQ(Ids(dialog), (std::vector<std::int32_t>{kHSVPickerId, kMixerPickerId, kSwatchPickerId}));
  ASSERT_EQ(dialog.Groups().size(), 3u);
  // The column: each box below the last, the panel under its handle.
  EXPECT_EQ(dialog.Groups()[0]->GetFrame().top, 32);
  EXPECT_EQ(dialog.Groups()[1]->GetFrame().top, dialog.Groups()[0]->GetFrame().bottom + 2);
  const FWRect handle = dialog.Handles()[0]->GetFrame();
  EXPECT_EQ(handle.left, 14);
  EXPECT_EQ(dialog.Manager().FindPicker(kHSVPickerId)->GetV(), handle.bottom + 4);
  // The buttons stand below the last box.
  EXPECT_GT(dialog.GetOKButton()->GetFrame().top, dialog.Groups()[2]->GetFrame().bottom);
  EXPECT_FALSE(dialog.Manager().FindPicker(kARGBPickerId)->IsPlaced());
}

// The first layout drawn off screen against its reviewed picture, outside
// the boxes of drawn strings (fonts differ between machines).
TEST_F(ColorPickerTest, TheFirstLayoutMatchesItsPicture) {
  FWColorPickerDialog dialog(true);
  dialog.Build(nullptr);
  // Three different components give the slider panels and the after square distinct values, so a
  // swapped component would show in the picture.
  dialog.Manager().SetColor(FWPickerColor{0.25f, 0.5f, 0.75f, 1});
  dialog.Show();
  std::vector<FWPixelRect> boxes;
  // The recorder points to a local vector, so it is installed just for this one drawing and taken
  // out again right after it.
  FWDrawContext::SetTextBoxRecorder(&boxes);
  {
    FWDrawContext context(&dialog);
    dialog.Draw(nullptr, &context);
  }
  FWDrawContext::SetTextBoxRecorder(nullptr);
  const FWSurface s = ws->GetSurface(dialog.GetNativeWindow());
  dialog.Hide();
  // If no box had been recorded, nothing would be masked below and the comparison would depend on
  // the machine's fonts.
  EXPECT_FALSE(boxes.empty());
  const int w = s.width, h = s.height;
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 100);
  std::vector<std::uint32_t> pixels(std::size_t(w) * std::size_t(h));
  // Rows are read through rowBytes, since a surface row may be longer than w pixels, and packed
  // into a copy without gaps. Alpha is forced to 255 so that only the colours are compared.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[std::size_t(y * w + x)] = reinterpret_cast<const std::uint32_t*>(s.pixels + y * s.rowBytes)[x] | 0xFF000000u;
  // The text boxes are filled with one flat colour, which takes the glyphs out of the comparison.
  // The bounds are clamped because a box may reach past the edge of the surface, and writing there
  // would leave the vector.
  for (const FWPixelRect& b : boxes)
    for (int y = std::max(b.top, 0); y < std::min(b.bottom, h); ++y)
      for (int x = std::max(b.left, 0); x < std::min(b.right, w); ++x) pixels[std::size_t(y * w + x)] = 0xFFFF00FF;
  EXPECT_TRUE(MatchesGolden("color_picker_first_layout", reinterpret_cast<const std::uint8_t*>(pixels.data()), w, h,
                            w * 4, 2));
}

TEST_F(ColorPickerTest, PanelsDraggedInAndOutAreRememberedByTheNextDialog) {
  {
    FWColorPickerDialog dialog(true);
    dialog.Build(nullptr);
    FWColorPicker* rgb = dialog.Manager().FindPicker(kARGBPickerId);
    // The top strip holds no slot; past the last box is the end of the column.
    EXPECT_EQ(dialog.FindDropSlot(FWPoint(dialog.TopHeight(), 50)).slot, -1);
    const FWRect last = dialog.Groups().back()->GetFrame();
    const FWDropSlot end = dialog.FindDropSlot(FWPoint(std::int16_t(last.bottom - 2), std::int16_t(last.left + 40)));
    // A slot is the index of the gap a panel would go into, with a flag when it belongs to a
    // column. Three boxes have the indexes 0 to 2, so 3 is the gap after the last one. A point 3
    // units below the top of the first box gives gap 0, in front of it.
    EXPECT_EQ(end.slot, 3 | kDropSlotColumnFlag);
    const FWRect first = dialog.Groups()[0]->GetFrame();
    EXPECT_EQ(dialog.FindDropSlot(FWPoint(std::int16_t(first.top + 3), std::int16_t(first.left + 60))).slot,
              0 | kDropSlotColumnFlag);
    // DropPicker returns true only when the layout changed. After this drop RGB is the fourth box,
    // index 3, so gap 4 is the one right behind it and dropping it there is refused.
    ASSERT_TRUE(dialog.DropPicker(rgb, end.slot, std::int16_t(last.bottom - 2)));
    EXPECT_TRUE(rgb->IsPlaced());
    EXPECT_EQ(Ids(dialog), (std::vector<std::int32_t>{kHSVPickerId, kMixerPickerId, kSwatchPickerId, kARGBPickerId}));
    // Into the gap just after itself: nothing changes.
    EXPECT_FALSE(dialog.DropPicker(rgb, 4 | kDropSlotColumnFlag, 200));
    // A bin icon dropped on the top strip changes nothing either.
    EXPECT_FALSE(dialog.DropPicker(dialog.Manager().FindPicker(kCMYKPickerId), -1, 10));
  }
  // The first dialog is gone by now, so the order seen here can only come from what was
  // remembered, not from live panels.
  FWColorPickerDialog next(true);
  next.Build(nullptr);
  EXPECT_EQ(Ids(next), (std::vector<std::int32_t>{kHSVPickerId, kMixerPickerId, kSwatchPickerId, kARGBPickerId}));
  // A placed panel dropped on the top strip leaves; its controls go with it.
  FWColorPicker* hsv = next.Manager().FindPicker(kHSVPickerId);
  // Slot -1 means outside any gap. For a placed panel that is a removal, which changes the layout
  // and returns true. For a bin icon it was no change and returned false.
  EXPECT_TRUE(next.DropPicker(hsv, -1, 10));
  EXPECT_FALSE(hsv->IsPlaced());
  EXPECT_EQ(next.Groups().size(), 3u);
  // Into a row before the first box.
  EXPECT_TRUE(next.DropPicker(hsv, 0, 100));
  // Slot 0 came without the column flag, and that alone turned the whole arrangement into a row.
  // The second box now starts 2 units right of the first instead of 2 units below it.
  EXPECT_TRUE(next.IsRowArrangement());
  EXPECT_EQ(Ids(next).front(), kHSVPickerId);
  EXPECT_EQ(next.Groups()[1]->GetFrame().left, next.Groups()[0]->GetFrame().right + 2);
}

TEST_F(ColorPickerTest, ABinIconDraggedWithTheMouseLandsWhereItIsReleased) {
  FWColorPickerDialog dialog(true);
  dialog.Build(nullptr);
  dialog.Show();
  const FWRect bin = dialog.Bin()->GetFrame();
  const FWRect last = dialog.Groups().back()->GetFrame();
  // The same spot as in the drop slot test, 40 units in and 2 above the bottom of the last box,
  // which means the gap after the last panel.
  const int h = last.left + 40, v = last.bottom - 2;
  // The pointer script is in screen pixels: check the way back first.
  ws->ScriptPointer({On(dialog, h, v, true)});
  FWPoint seen;
  dialog.GetMouse(seen);
  ws->EndPointerScript();
  // If window units and screen units did not convert back to the same point, the drags below would
  // land somewhere else and fail for a reason that has nothing to do with the bin. The test stops
  // here in that case.
  ASSERT_EQ(seen, FWPoint(std::int16_t(v), std::int16_t(h)));
  // The RGB icon is the first box of the bin.
  EXPECT_TRUE(Press(dialog.Bin(), bin.left + 5, bin.top + 5,
                    {On(dialog, bin.left + 5, bin.top + 5, true), On(dialog, bin.left + 20, bin.top + 30, true),
                     On(dialog, h, v, true), On(dialog, h, v, false)}));
  EXPECT_EQ(Ids(dialog).back(), kARGBPickerId);
  // A press that never leaves its 3-unit square moves nothing.
  EXPECT_TRUE(Press(dialog.Bin(), bin.left + 30, bin.top + 5,
                    {On(dialog, bin.left + 31, bin.top + 6, true), On(dialog, bin.left + 31, bin.top + 6, false)}));
  // Three default panels plus the dropped RGB panel make four, and the press that stayed put added
  // none.
  EXPECT_EQ(Ids(dialog).size(), 4u);
}

TEST_F(ColorPickerTest, AWindowOffTheScreenIsPulledBackInside) {
  const FWRect screen = FWGetMainScreen()->bounds;
  struct Case {
    std::int32_t h, v;
    const char* what;
  } cases[] = {{screen.right + 500, screen.bottom + 500, "right and below"}, {-400, -400, "left and above"}};
  for (const Case& k : cases) {
    // The position is planted in the memory before Build, as if a picker had last been closed
    // there on a larger screen.
    FWGetColorPickerMemory().h = k.h;
    FWGetColorPickerMemory().v = k.v;
    FWColorPickerDialog dialog(true);
    dialog.Build(nullptr);
    std::int32_t h = 0, v = 0;
    dialog.GetPosition(h, v);
    const FWColorPickerMemory& m = FWGetColorPickerMemory();
    // The corrected position is also written back to the memory, so the next dialog starts from a
    // place on the screen.
    EXPECT_EQ(m.h, h) << k.what;
    // Pulled in from the right and below, the final place depends on the window's size, so only
    // limits are checked. Pulled in from the left and above, it is exact: 5 units from the left
    // edge and 45 from the top.
    if (k.h > 0) {
      EXPECT_LE(h, screen.right - 5) << k.what;
      EXPECT_LE(v, screen.bottom - 5) << k.what;
      EXPECT_GE(h, screen.left + 5) << k.what;
    } else {
      EXPECT_EQ(h, screen.left + 5) << k.what;
      EXPECT_EQ(v, screen.top + 45) << k.what;
    }
  }
}

TEST_F(ColorPickerTest, DraggingTheHueSliderChangesTheButtonLiveAndTheBeforeSquareBringsItBack) {
  ColorButton* button = MakeButton(0xFFFF0000);
  FWColorPickerDialog dialog(true);
  dialog.Build(nullptr);
  dialog.Show();
  // Making the button the target passes its red to the manager. Red has hue 0, so the slider
  // starts at the bottom of its range and any drag to the right must raise the value.
  dialog.Manager().SetTarget(button);
  auto* hsv = dynamic_cast<HSVPicker*>(dialog.Manager().FindPicker(kHSVPickerId));
  ASSERT_NE(hsv, nullptr);
  ColorSlider* hue = hsv->Row(0).slider;
  const FWRect track = hue->RampRect();
  const int v = track.top + 2;
  // The press starts on the thumb itself, found through ThumbOffset, so the following steps of 20
  // and 40 units are moves of the thumb and not a jump to the pointer.
  const int from = track.left + hue->ThumbOffset();
  EXPECT_TRUE(Press(hue, from, v,
                    {On(dialog, from, v, true), On(dialog, from + 20, v, true), On(dialog, from + 40, v, true),
                     On(dialog, from + 40, v, false)}));
  // The checks below index the second entry of the lists, so the test stops here if the gesture
  // sent fewer notices than a start, a move and an end.
  ASSERT_GE(recorder.phases.size(), 3u);
  EXPECT_EQ(recorder.phases.front(), kColorPhaseFirst);
  EXPECT_EQ(recorder.phases[1], kColorPhaseMore);
  EXPECT_EQ(recorder.phases.back(), kColorPhaseEnd);
  EXPECT_NE(recorder.colors[1], 0xFFFF0000u);  // the button follows each step
  EXPECT_NE(recorder.colors[1], recorder.colors.front());
  EXPECT_EQ(button->GetColor(), recorder.colors.back());
  EXPECT_GT(hue->GetValue(), 0.0f);
  // The manager keeps floats and the button keeps bytes. They are compared after the same
  // conversion the picker uses, which truncates.
  EXPECT_EQ(ColorFloatToBytes(dialog.Manager().GetColor()), button->GetColor());
  // The before square still shows the start; a press on it brings it back everywhere.
  auto* squares = dynamic_cast<BeforeAfterPicker*>(dialog.Manager().FindPicker(kBeforeAfterPickerId));
  EXPECT_EQ(squares->Before()->GetColor(), 0xFFFF0000u);
  EXPECT_EQ(squares->After()->GetColor(), button->GetColor());
  recorder.phases.clear();
  const FWRect before = squares->Before()->GetFrame();
  // No pointer states follow, because a plain press on the square is enough. The colour then
  // travels back to the button, the after square and the hue slider.
  Press(squares->Before(), before.left + 5, before.top + 5, {});
  EXPECT_EQ(button->GetColor(), 0xFFFF0000u);
  EXPECT_EQ(squares->After()->GetColor(), 0xFFFF0000u);
  // Bringing the old colour back is a single finished step, so it sends the end phase alone,
  // without a first or a more phase.
  EXPECT_EQ(recorder.phases, std::vector<std::int32_t>{kColorPhaseEnd});
  EXPECT_NEAR(hue->GetValue(), 0.0f, 1e-4);
}

TEST_F(ColorPickerTest, CancelGivesTheButtonItsColourBackWithOneNotice) {
  ColorButton* button = MakeButton(0xFF204080);
  button->SetPrompt(FWStr<31>("Sky"));
  button->SetShowsAlpha(false);
  PickerUser user(&log);
  std::string prompt;
  bool alpha = true;
  // Armed before the press below, which opens the dialog and does not return until Escape has
  // closed it. The captured locals are therefore filled in by the time they are checked.
  user.Then(
      [&](FWColorPickerDialog& d) {
        // The dialog opens on the button's prompt, alpha and colour.
        prompt = d.GetPrompt() ? d.GetPrompt()->GetLabelText().CString() : "(none)";
        alpha = d.Manager().ShowsAlpha();
        EXPECT_EQ(ColorFloatToBytes(d.Manager().GetColor()), 0xFF204080u);
        d.Manager().ColorChanged(nullptr, FWPickerColor{1, 1, 1, 1}, kColorPhaseFirst);
      },
      FWKey::kEscape);
  Press(button, 110, 110, {At(110, 110, true), At(110, 110, false)});
  EXPECT_EQ(prompt, "Sky");
  EXPECT_FALSE(alpha);
  // White is the only tracked colour. Cancel puts the old colour back without another tracking
  // notice, and the target learns of it from the one final notice.
  EXPECT_EQ(recorder.colors, std::vector<std::uint32_t>{0xFFFFFFFFu});  // live while open
  EXPECT_EQ(button->GetColor(), 0xFF204080u);
  EXPECT_EQ(recorder.notices, 1);
  // The button was drawn again in its old colour.
  EXPECT_EQ(FWColor::FromWord(Pixel(120, 115)).WithAlpha(255), FWColor::RGB(0x20, 0x40, 0x80));

  // FWPickerColor lists blue first, then green, red and alpha. {0, 0, 1, 1} is therefore opaque
  // red, which the button stores as 0xFFFF0000. This time Return ends the dialog and the new
  // colour stays.
  user.Then(
      [](FWColorPickerDialog& d) { d.Manager().ColorChanged(nullptr, FWPickerColor{0, 0, 1, 1}, kColorPhaseFirst); },
      FWKey::kReturn);
  Press(button, 110, 110, {At(110, 110, true), At(110, 110, false)});
  EXPECT_EQ(button->GetColor(), 0xFFFF0000u);
  EXPECT_EQ(recorder.notices, 2);
}

TEST_F(ColorPickerTest, TheServiceCopiesAllFourComponentsOnOKAndNothingOnCancel) {
  FWInstallColorPicker();
  ColorPickerServices* picker = ColorPicker::Get();
  ASSERT_NE(picker, nullptr);
  PickerUser user(&log);
  // All four values differ from the starting ones and are exact in binary, so the result can be
  // compared with ==, and a component that was not copied would show.
  const FWPickerColor chosen{0.25f, 0.5f, 0.75f, 0.125f};
  user.Then([&](FWColorPickerDialog& d) { d.Manager().ColorChanged(nullptr, chosen, kColorPhaseFirst); },
            FWKey::kReturn);
  FWPickerColor color{0.1f, 0.2f, 0.3f, 0.4f};
  const FWStr<31> prompt("Sky colour:");
  EXPECT_TRUE(picker->FWRunColorPicker(color, &prompt, true));
  EXPECT_EQ(color, chosen);

  user.Then([&](FWColorPickerDialog& d) { d.Manager().ColorChanged(nullptr, FWPickerColor{}, kColorPhaseFirst); },
            FWKey::kEscape);
  // Cancel must leave the caller's record untouched even though the dialog had already changed its
  // own colour. The bytes are compared, so even a tiny rounding from a round trip would be caught.
  const FWPickerColor kept = color;
  EXPECT_FALSE(picker->FWRunColorPicker(color, nullptr, false));
  EXPECT_EQ(std::memcmp(&color, &kept, sizeof color), 0);
  // The service is installed for the whole process, so it is taken out again before the next test.
  ColorPicker::Install(nullptr);
}

TEST_F(ColorPickerTest, TheSliderPanelsShowTheColourAndClampTypedValues) {
  // The layout is planted in the memory before Build, so the three slider panels are placed
  // without any drag.
  FWGetColorPickerMemory().layout = {kARGBPickerId, kCMYKPickerId, kHSVPickerId};
  FWColorPickerDialog dialog(true);
  dialog.Build(nullptr);
  auto* rgb = dynamic_cast<ARGBPicker*>(dialog.Manager().FindPicker(kARGBPickerId));
  ASSERT_TRUE(rgb && rgb->IsPlaced());
  EXPECT_EQ(rgb->RowCount(), 4);
  // The rows run alpha, red, green, blue, while the record starts with blue. Row 1 therefore shows
  // red, 0.5 as 50.0, and row 3 shows blue, a third as 33.3.
  dialog.Manager().SetColor(FWPickerColor{1.0f / 3, 0, 0.5f, 1});
  FWDynamicString text;
  rgb->Row(1).text->GetText(text);
  EXPECT_STREQ(text.CString(), "50.0");
  rgb->Row(3).text->GetText(text);
  EXPECT_STREQ(text.CString(), "33.3");
  rgb->SetPercentMode(false);
  // The unit buttons are passed as the sender, as after a click on them, so that the panel
  // rewrites its texts in the new unit. Half of 255 is 127.5, and truncation shows it as 127.
  rgb->DoControl(rgb->UnitButtons());
  rgb->Row(1).text->GetText(text);
  EXPECT_STREQ(text.CString(), "127");
  // Typed values out of range stand at the end of the range.
  rgb->Row(2).text->SetTextC("300");
  rgb->DoControl(rgb->Row(2).text);
  EXPECT_FLOAT_EQ(dialog.Manager().GetColor().green, 1.0f);
  rgb->Row(2).text->SetTextC("-20");
  rgb->DoControl(rgb->Row(2).text);
  EXPECT_FLOAT_EQ(dialog.Manager().GetColor().green, 0.0f);
  auto* hsv = dynamic_cast<HSVPicker*>(dialog.Manager().FindPicker(kHSVPickerId));
  // Hue wraps and is not clamped: 480 - 360 = 120. The saturation of 150 percent is clamped to
  // 100. The three texts are set first and one notice follows, so the panel has to read all of its
  // rows whichever one reports.
  hsv->Row(0).text->SetTextC("480");  // 120 degrees: green
  hsv->Row(1).text->SetTextC("150");
  hsv->Row(2).text->SetTextC("100");
  hsv->DoControl(hsv->Row(0).text);
  const FWPickerColor green = dialog.Manager().GetColor();
  EXPECT_NEAR(green.green, 1.0f, 1e-5);
  EXPECT_NEAR(green.red, 0.0f, 1e-5);
  EXPECT_NEAR(green.blue, 0.0f, 1e-5);
  // The other panels followed; the CMYK panel keeps its own model.
  auto* cmyk = dynamic_cast<CMYKPicker*>(dialog.Manager().FindPicker(kCMYKPickerId));
  // Pure green is full cyan and full yellow without magenta. The RGB panel, still in byte mode,
  // shows the same change as 255.
  EXPECT_NEAR(cmyk->Model()[0], 1.0f, 1e-5);
  EXPECT_NEAR(cmyk->Model()[1], 0.0f, 1e-5);
  EXPECT_NEAR(cmyk->Model()[2], 1.0f, 1e-5);
  rgb->Row(2).text->GetText(text);
  EXPECT_STREQ(text.CString(), "255");
}

TEST_F(ColorPickerTest, TheByteModeOfTheRGBPanelIsRemembered) {
  FWGetColorPickerMemory().layout = {kARGBPickerId};
  {
    // Alpha is switched off here, which drops one row. The height of 58 belongs to the panel with
    // three rows.
    FWColorPickerDialog dialog(false);
    dialog.Build(nullptr);
    auto* rgb = dynamic_cast<ARGBPicker*>(dialog.Manager().FindPicker(kARGBPickerId));
    EXPECT_EQ(rgb->RowCount(), 3);  // no alpha row
    std::int16_t w, h;
    rgb->GetSize(w, h);
    EXPECT_EQ(h, 58);
    rgb->SetPercentMode(false);
  }
  // Checked after the dialog has gone out of scope, so the mode must have reached the memory by
  // then. A new dialog then starts from it.
  EXPECT_FALSE(FWGetColorPickerMemory().percentMode);
  FWColorPickerDialog next(true);
  next.Build(nullptr);
  EXPECT_FALSE(dynamic_cast<ARGBPicker*>(next.Manager().FindPicker(kARGBPickerId))->IsPercentMode());
}

// --- The swatch panel.

SwatchPicker* SwatchesOf(FWColorPickerDialog& d) {
  // The cast gives null if the panel is missing or of another type. Most callers use the result
  // directly, so they rely on the swatch panel having been built.
  return dynamic_cast<SwatchPicker*>(d.Manager().FindPicker(kSwatchPickerId));
}

TEST_F(ColorPickerTest, AFirstRunWritesTheBuiltInSwatches) {
  {
    FWColorPickerDialog dialog(true);
    dialog.Build(nullptr);
    SwatchPicker* swatches = SwatchesOf(dialog);
    ASSERT_NE(swatches->CurrentSwatch(), nullptr);
    EXPECT_STREQ(swatches->CurrentSwatch()->Name().CString(), "System");
    // The import test counts 7 menu items besides the swatches, which fits the first swatch being
    // item 7.
    EXPECT_EQ(swatches->MenuPopup()->GetSelectedItem(), 7);
  }
  CSwatchList saved;
  // Loaded into a fresh list, so the checks see what was written to the file when the dialog
  // closed and not the collection still in memory.
  LoadSwatchCollection(Collection(), saved);
  ASSERT_EQ(saved.Count(), 5);
  const char* names[] = {"System", "Black Body", "Gray Scale", "Spectrum", "Metals"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(saved.GetAt(i)->Name().CString(), names[i]);
    EXPECT_EQ(saved.GetAt(i)->Colors().size(), 256u) << names[i];
  }
  const auto& system = saved.GetAt(0)->Colors();
  EXPECT_EQ(system.front(), (SwatchRGB{255, 255, 255}));
  EXPECT_EQ(system.back(), (SwatchRGB{0, 0, 0}));
  // Each component climbs in steps of 3, one after the other. Entry 85 has red at 85 * 3 = 255,
  // entry 86 starts green at 3, entry 170 has green full at (170 - 85) * 3 = 255, and entry 171
  // starts blue at 3.
  const auto& body = saved.GetAt(1)->Colors();
  EXPECT_EQ(body[85], (SwatchRGB{255, 0, 0}));
  EXPECT_EQ(body[86], (SwatchRGB{255, 3, 0}));
  EXPECT_EQ(body[170], (SwatchRGB{255, 255, 0}));
  EXPECT_EQ(body[171], (SwatchRGB{255, 255, 3}));
  EXPECT_EQ(saved.GetAt(3)->Colors().back(), (SwatchRGB{240, 0, 255}));
  EXPECT_EQ(saved.GetAt(4)->Colors().front(), (SwatchRGB{22, 47, 76}));
  EXPECT_EQ(saved.GetAt(4)->Colors().back(), (SwatchRGB{202, 226, 255}));
}

// A new swatch of 14 colours, shown in the dialog's swatch panel.
CSwatch* ShowFourteenColours(FWColorPickerDialog& dialog) {
  // The swatch is handed over to the shared collection and not deleted here. Appending puts it at
  // the end, so the last index selects it, and the returned pointer is good for as long as the
  // collection keeps it.
  const FWStr<31> name("Fourteen");
  auto* fourteen = new CSwatch(14, &name);
  SwatchPicker::Collection().Append(fourteen);
  SwatchesOf(dialog)->SelectSwatch(SwatchPicker::Collection().Count() - 1);
  return fourteen;
}

TEST_F(ColorPickerTest, TheGridAddsTheCurrentColourAfterTheLastAndRemovesButNeverTheLastColour) {
  FWColorPickerDialog dialog(true);
  dialog.Build(nullptr);
  CSwatch* fourteen = ShowFourteenColours(dialog);
  CSwatchDisplay* grid = SwatchesOf(dialog)->Display();
  // A row holds 14 cells of 10 units, so 14 colours fill the first row exactly and the place for
  // adding one opens a second row. That is why the point 15 units down and 5 across is the place
  // after the last colour.
  EXPECT_EQ(grid->VisibleRows(), 2);
  dialog.Manager().SetColor(FWPickerColor{0, 0.5f, 1, 1});
  const FWRect f = grid->GetFrame();
  EXPECT_EQ(grid->HitTest(FWPoint(std::int16_t(f.top + 15), std::int16_t(f.left + 5))), CSwatchDisplay::kAfterLast);
  Press(grid, f.left + 5, f.top + 15, {});
  ASSERT_EQ(fourteen->Colors().size(), 15u);
  // The record is blue 0, green 0.5, red 1. Swatches store red first, and 0.5 * 255 is cut to 127,
  // which gives (255, 127, 0).
  EXPECT_EQ(fourteen->Colors().back(), (SwatchRGB{255, 127, 0}));
  // A click on a colour takes it, with a gesture's phases.
  Press(grid, f.left + 5 + 10 * 14 - 10, f.top + 5, {});
  // A right click removes a colour, but never the last one.
  for (int i = 0; i < 20; ++i) Press(grid, f.left + 5, f.top + 5, {}, kContextModifier);
  // Each right click takes the first colour. Of 15 colours, 14 clicks remove one each and the
  // other 6 change nothing. The survivor is the last in the list, the colour added above.
  EXPECT_EQ(fourteen->Colors().size(), 1u);
  EXPECT_EQ(fourteen->Colors().front(), (SwatchRGB{255, 127, 0}));
}

// The dropper picks over a colour, adds after the last, and deletes with F1
// held unless the swatch has one colour left; outside the grid the cursor
// is left alone.
TEST_F(ColorPickerTest, TheGridsCursorsPickAddAndDelete) {
  FWColorPickerDialog dialog(true);
  dialog.Build(nullptr);
  CSwatch* fourteen = ShowFourteenColours(dialog);
  CSwatchDisplay* grid = SwatchesOf(dialog)->Display();
  const FWRect f = grid->GetFrame();
  // The points follow the cells of 10 units: the first colour, the place after the fourteenth, and
  // a point 5 units above the grid.
  const FWPoint cell(std::int16_t(f.top + 5), std::int16_t(f.left + 5));
  const FWPoint after(std::int16_t(f.top + 15), std::int16_t(f.left + 5));
  const FWPoint outside(std::int16_t(f.top - 5), std::int16_t(f.left + 5));
  const struct {
    FWPoint at;
    bool f1;
    std::int32_t cursor;
  } cases[] = {{cell, false, 0}, {cell, true, 2}, {after, false, 1}, {after, true, 1}, {outside, false, -1},
               {outside, true, -1}};
  // The codes are 0 for picking, 1 for adding, 2 for deleting and -1 for no cursor of the grid. F1
  // matters only over a colour, since there is nothing to delete at the place after the last.
  for (const auto& c : cases) EXPECT_EQ(grid->CursorAt(c.at, c.f1), c.cursor) << c.at.h << "," << c.at.v << " " << c.f1;

  // Moving over the grid sets the cursor of the place.
  std::vector<FWCursorHandle> shown;
  for (FWPoint at : {cell, after, outside}) {
    FWPoint global = at;
    dialog.LocalToGlobal(global);
    FWSetMousePosition(global);
    // The cursor is cleared before each move, so a nonzero handle afterwards was set by this call
    // and a zero means that the grid set none.
    ws->SetCursor(FWCursorHandle(0));
    EXPECT_TRUE(grid->DoMouseWithin());
    shown.push_back(ws->CurrentImageCursor());
  }
  EXPECT_NE(shown[0], 0u);
  EXPECT_NE(shown[1], 0u);
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_EQ(shown[2], 0u);  // left alone

  // One colour left: F1 shows no delete cursor.
  while (fourteen->Colors().size() > 1) grid->RemoveColor(0);
  EXPECT_EQ(grid->CursorAt(cell, true), 0);
}

TEST_F(ColorPickerTest, SwatchNamesMustBeNewNonEmptyAndShorterThan32) {
  CSwatchList list;
  // The built-in swatches fill the list, which is what makes \"Metals\" a name already in use.
  SwatchPicker::AppendBuiltIns(list);
  SwatchNameValidator validator(list);
  PickerUser user(&log);
  // 31 characters is the longest name allowed. The texts here are FWStr<63>, so that the one of 32
  // characters reaches the validator whole instead of being cut to a valid length.
  EXPECT_TRUE(validator.IsValid(FWStr<63>(std::string(31, 'a').c_str())));
  EXPECT_FALSE(validator.IsValid(FWStr<63>(std::string(32, 'a').c_str())));
  EXPECT_FALSE(validator.IsValid(FWStr<63>("Metals")));
  EXPECT_FALSE(validator.IsValid(FWStr<63>("")));
  // Each of the three refusals beeps once and shows one alert, and the accepted name does neither.
  EXPECT_EQ(ws->BeepCount(), 3);
  ASSERT_EQ(user.alerts.size(), 3u);
  EXPECT_NE(user.alerts[0].find("is too long"), std::string::npos);
  EXPECT_EQ(user.alerts[1], "The name \"Metals\" is already in use.\r\rPlease enter a unique swatch name.");
  EXPECT_EQ(user.alerts[2], "You must enter a valid name or cancel.");
}

TEST_F(ColorPickerTest, AColourTableImportsAs256ColoursAndAShortOneChangesNothing) {
  FWColorPickerDialog dialog(true);
  dialog.Build(nullptr);
  SwatchPicker* swatches = SwatchesOf(dialog);
  const std::int32_t before = SwatchPicker::Collection().Count();
  // 256 colours of 3 bytes make 768. The values count up and wrap after 255, so colour 1 is made
  // of bytes 3, 4 and 5, which shows that the table is read without an offset.
  Bytes table(768);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::uint8_t(i);
  table.push_back(99);  // what follows the table is ignored
  files.answer = (folder / "Palette.act").string();
  Write(files.answer, table);
  swatches->ImportColorTable();
  ASSERT_EQ(SwatchPicker::Collection().Count(), before + 1);
  CSwatch* palette = swatches->CurrentSwatch();
  EXPECT_STREQ(palette->Name().CString(), "Palette.act");
  ASSERT_EQ(palette->Colors().size(), 256u);
  EXPECT_EQ(palette->Colors()[1], (SwatchRGB{3, 4, 5}));
  EXPECT_EQ(swatches->MenuPopup()->GetItemCount(), 7 + before + 1);
  EXPECT_EQ(files.titles.back(), "Open Color Table File");

  files.answer = (folder / "Short.act").string();
  Write(files.answer, Bytes(700, 1));
  // Only the short table raises an alert, so the user who answers it is needed from here on.
  PickerUser user(&log);
  swatches->ImportColorTable();
  EXPECT_EQ(user.alerts.size(), 1u);
  // 700 bytes are fewer than the 768 needed. The failed import adds no swatch and leaves the
  // earlier import selected.
  EXPECT_EQ(SwatchPicker::Collection().Count(), before + 1);
  EXPECT_EQ(swatches->CurrentSwatch(), palette);
}

TEST_F(ColorPickerTest, ADamagedCollectionIsSetAsideAndTheBuiltInsAreUsed) {
  CSwatchList mine;
  for (const char* n : {"One", "Two", "Three"}) {
    const FWStr<31> name(n);
    auto* s = new CSwatch(5, &name);
    mine.Append(s);
  }
  SaveSwatchCollection(Collection(), mine);
  Bytes whole = Read(Collection());
  // Cut inside the third swatch.
  const Bytes cut(whole.begin(), whole.end() - 6);
  // The damaged file is in place before any picker has run in this test, so the first one opened
  // has to load it.
  Write(Collection(), cut);
  PickerUser user(&log);
  std::string first;
  user.Then([&](FWColorPickerDialog& d) { first = SwatchesOf(d)->CurrentSwatch()->Name().CString(); },
            FWKey::kEscape);
  FWPickerColor color;
  FWRunColorPicker(color, nullptr, true);
  EXPECT_EQ(first, "System");
  // The file set aside is compared byte for byte, since it is all the user has left for a
  // recovery.
  EXPECT_EQ(Read(Collection() + ".damaged"), cut);
  CSwatchList now;
  LoadSwatchCollection(Collection(), now);
  // Five swatches are the built-ins alone. The two that were still whole in the cut file are not
  // mixed in.
  EXPECT_EQ(now.Count(), 5);
  ASSERT_EQ(user.alerts.size(), 1u);
  EXPECT_NE(user.alerts[0].find("Color Swatches.damaged"), std::string::npos) << user.alerts[0];
}

// A collection set aside earlier is the user's to recover: a second damaged
// one goes beside it under a new name, never over it.
TEST_F(ColorPickerTest, ASecondDamagedCollectionLeavesTheFirstOneSetAside) {
  const Bytes earlier{'S', 'W', 'C', 'H', 1, 2, 3};
  Write(Collection() + ".damaged", earlier);
  const Bytes cut{'F', 'O', 'R', 'M', 0, 0};
  Write(Collection(), cut);
  PickerUser user(&log);
  user.Then([](FWColorPickerDialog&) {}, FWKey::kEscape);
  FWPickerColor color;
  FWRunColorPicker(color, nullptr, true);
  // The older file is unchanged, and the newly damaged one stands beside it with a number after
  // its name. The alert has to give that second name, or the user would look in the wrong file.
  EXPECT_EQ(Read(Collection() + ".damaged"), earlier);
  EXPECT_EQ(Read(Collection() + ".damaged 2"), cut);
  CSwatchList now;
  LoadSwatchCollection(Collection(), now);
  EXPECT_EQ(now.Count(), 5);
  ASSERT_EQ(user.alerts.size(), 1u);
  EXPECT_NE(user.alerts[0].find("Color Swatches.damaged 2"), std::string::npos) << user.alerts[0];
}

// The collection is written when a picker closes; a write that fails keeps
// the old file and is told once, after the dialog is gone.
TEST_F(ColorPickerTest, ACollectionThatCannotBeWrittenKeepsTheOldFileAndIsToldOnce) {
  {
    FWColorPickerDialog first(true);
    first.Build(nullptr);
  }
  const Bytes before = Read(Collection());
  // The old file must be larger than the limit set below, or the write could succeed and the test
  // would prove nothing.
  ASSERT_GT(before.size(), 1024u);
  PickerUser user(&log);
  user.Then([](FWColorPickerDialog&) {}, FWKey::kEscape);
  FWPickerColor color;
  {
    // The limit lasts only for this block, so the picker's write on closing fails while the reads
    // and the second run below are unaffected.
    FileSizeLimit limit(1024);
    EXPECT_NO_THROW(FWRunColorPicker(color, nullptr, true));
  }
  // The old collection is still complete, so a failed write must not leave a shortened file in its
  // place.
  EXPECT_EQ(Read(Collection()), before);
  ASSERT_EQ(user.alerts.size(), 1u);
  EXPECT_NE(user.alerts[0].find("could not be saved"), std::string::npos) << user.alerts[0];
  // The next close writes again, and tells nothing.
  user.Then([](FWColorPickerDialog&) {}, FWKey::kEscape);
  EXPECT_NO_THROW(FWRunColorPicker(color, nullptr, true));
  // Still the one alert from the first close: the failure is not reported again once a write has
  // gone through.
  EXPECT_EQ(user.alerts.size(), 1u);
}

}  // namespace
