// The smoke dialog, headless, on a new smoke: its fields from the element,
// each edit one undo step, the texture view's buttons and presses, the
// progressive preview on the idle calls, the copy to other smokes, and the
// live values of a drag.
#include "animator/elements/smoke_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/deformers/apply_to_others_services.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_element.h"
#include "animator/elements/smoke_texture_matrix.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
#include "animator/palettes/modifier_key_services.h"
#include "animator/palettes/modifier_key_state.h"
#include "animator/rigging/commands/tests/rigging_dialog_fixture.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/tool_modes.h"
#include "base/math/matrix4.h"
#include "base/ticks.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/draw/image_buffer.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

using D = DFWDialogSmoker;

// Each reading of the clock is one tick later: the zoom animation runs
// without waiting.
std::uint64_t gNow = 0;
// Reading adds 16,666,667 ns, about a sixtieth of a second, before it returns; waiting adds the
// asked time and returns at once. Both lambdas share gNow, which no test sets back, so time only
// moves forward from one test to the next.
FWTickSource DrivenTicks() {
  return {[] { return gNow += 16'666'667; }, [](std::uint64_t ns) { gNow += ns; }};
}

// The modifier keys as the tests set them. What is put in held stays down until the test clears
// it.
class Keys : public ModifierKeyServices {
 public:
  std::uint32_t GetModifierKeyState() override { return held; }
  std::uint32_t held = 0;
};

// Opens the dialog on one new smoke for each test. The tests reach the smoke's record through S()
// and its channels through Value(), and work the dialog through Type, Click and Check. If an
// ASSERT in SetUp fails, the test body is skipped but TearDown still runs.
class SmokeDialogTest : public rigging_test::RiggingDialogTest {
 public:
  void SetUp() override {
    RiggingDialogTest::SetUp();
    // The source in place before is kept in ticks_, so TearDown can put it back for whatever runs
    // next in the process.
    ticks_ = FWSetTickSource(DrivenTicks());
    Smoke_Install();
    ASSERT_TRUE(SmokeDialogCreate());
    ASSERT_NE(SmokeDialog(), nullptr);
    SmokeDialog_Install();
    ModifierKeys::Install(&keys_);
    smoke_ = Add(kKindSmoke);
    ASSERT_NE(S(), nullptr);
    // The slot is opened and the notices delivered before the check that the dialog holds this
    // smoke; the tests rely on that pairing from their first line.
    ASSERT_TRUE(OpenInEditorSlot<SmokeEditorTag>(smoke_));
    DeliverNotices();
    ASSERT_EQ(SmokeDialogElement(), smoke_);
    App_ResetToolState();
  }
  void TearDown() override {
    ModifierKeys::Install(nullptr);
    // One test installs services that are a local of its body. That object is gone by now, so the
    // pointer is dropped before the dialog and the elements are torn down.
    ApplyToOthers::Install(nullptr);
    SmokeEditor::Install(nullptr);
    SmokeDialogDestroy();
    ElementList_DeleteAll();
    Smoke_Uninstall();
    FWSetTickSource(ticks_);
    RiggingDialogTest::TearDown();
  }
  static D& Dialog() { return *SmokeDialog(); }
  static void Type(std::int32_t item, const char* text) { TypeInto(&Dialog(), item, text); }
  static void Click(std::int32_t item) { ClickOn(&Dialog(), item); }
  static void Check(std::int32_t item, bool on) { CheckOn(&Dialog(), item, on); }
  static std::string Field(std::int32_t item) { return FieldText(&Dialog(), item); }
  // Reads a channel by its id. v starts at 0, so a call that writes nothing also reads as 0.
  double Value(std::int32_t id) const {
    double v = 0;
    Element_GetChannelValue(smoke_, id, nullptr, ValueTypeDouble, &v);
    return v;
  }
  SmokeElement* S() const { return SmokeRecord(smoke_); }
  // In the dialog's own coordinates. FWPoint takes the vertical value first, then the horizontal;
  // the sums are ints and need the casts back to 16 bits.
  FWPoint PaneCentre() const {
    const FWRect& r = Dialog().Pane().rect;
    return FWPoint(std::int16_t((r.top + r.bottom) / 2), std::int16_t((r.left + r.right) / 2));
  }

  Element* smoke_ = nullptr;
  Keys keys_;
  FWTickSource ticks_{};
};

// Numbers are compared after parsing, so the test holds whether a field shows 5 or 5.0.
TEST_F(SmokeDialogTest, ANewSmokeShowsItsDefaultsAndItsNameInTheTitle) {
  FWDynamicString name;
  Element_GetName(smoke_, name);
  EXPECT_EQ(std::string(Dialog().GetTitle().CString()), std::string(name.CString()));
  EXPECT_TRUE(FWGetCheckBoxValue(&Dialog(), D::kOption));
  EXPECT_FALSE(FWGetCheckBoxValue(&Dialog(), D::kVariant));
  EXPECT_EQ(std::stod(Field(D::kTextureScale)), 5);
  EXPECT_EQ(std::stod(Field(D::kTextureScaleZ)), 1);
  for (std::int32_t item : {5, 6, 7}) EXPECT_EQ(std::stod(Field(item)), 0) << item;
  // The channels' own defaults, the counts as whole numbers.
  const std::pair<std::int32_t, double> shown[] = {{28, 0.5}, {29, 0.5}, {27, 1}, {34, 1}, {36, 1}, {26, 0},
                                                   {35, 0},   {30, 8},   {31, 200}, {32, 2}, {33, 7}};
  for (auto [item, value] : shown) EXPECT_EQ(std::stod(Field(item)), value) << item;
}

TEST_F(SmokeDialogTest, EachNumberFieldIsOneUndoStepThatGivesTheValueBack) {
  // The read functions are lambdas without captures, so they fit a plain function pointer; the
  // fixture comes in as the argument.
  struct Case {
    std::int32_t item;
    const char* typed;
    double (*read)(SmokeDialogTest&);
    double expected;
  };
  // Item 11 sets two scales, and its reader packs both into one number: 2.5 + 10 * 2.5 = 27.5. Had
  // only the first changed from 5, it would read 2.5 + 50 = 52.5. Item 31 is typed as -3 and must
  // come out as 0, the clamped value, still as one undo step.
  const Case cases[] = {
      {5, "1.5", [](SmokeDialogTest& t) { return t.S()->point[0]; }, 1.5},
      {6, "-2", [](SmokeDialogTest& t) { return t.S()->point[1]; }, -2},
      {7, "3", [](SmokeDialogTest& t) { return t.S()->point[2]; }, 3},
      {11, "2.5", [](SmokeDialogTest& t) { return t.S()->secondVector[0] + 10 * t.S()->secondVector[1]; }, 27.5},
      {38, "4", [](SmokeDialogTest& t) { return t.S()->secondVector[2]; }, 4},
      {26, "0.25", [](SmokeDialogTest& t) { return t.Value(2010); }, 0.25},
      {27, "-2", [](SmokeDialogTest& t) { return t.Value(2020); }, -2},
      {28, "0.75", [](SmokeDialogTest& t) { return t.Value(2030); }, 0.75},
      {29, "0.4", [](SmokeDialogTest& t) { return t.Value(2060); }, 0.4},
      {34, "3", [](SmokeDialogTest& t) { return t.Value(2050); }, 3},
      {35, "0.5", [](SmokeDialogTest& t) { return t.Value(2000); }, 0.5},
      {36, "2", [](SmokeDialogTest& t) { return t.Value(2040); }, 2},
      {30, "4", [](SmokeDialogTest& t) { return t.Value(2070); }, 4},
      {31, "-3", [](SmokeDialogTest& t) { return t.Value(2080); }, 0},
      {32, "3", [](SmokeDialogTest& t) { return t.Value(2090); }, 3},
      {33, "9", [](SmokeDialogTest& t) { return t.Value(2100); }, 9},
      {14, "2", [](SmokeDialogTest& t) {
         double p[3];
         Element_GetPosition(t.smoke_, nullptr, p);
         return p[1];
       }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in item " + std::to_string(c.item));
    // Taken anew for each case. As the case before ended with an undo, every case starts from the
    // defaults.
    const double before = c.read(*this);
    const std::string shown = Field(c.item);
    const std::int32_t depth = Undo_Depth();
    Type(c.item, c.typed);
    EXPECT_EQ(c.read(*this), c.expected);
    EXPECT_EQ(Undo_Depth(), depth + 1);
    // The value is read again and the field compared as text, so the undo must bring back the very
    // string shown before. Notices are delivered and the dialog refreshed first, so the field is
    // read in its settled state.
    Undo_PerformStep();
    DeliverNotices();
    SmokeDialogRefresh();
    EXPECT_EQ(c.read(*this), before);
    EXPECT_EQ(Field(c.item), shown);
  }
}

// A typed -1 is held at 0 for both scales and in the field. The matrix is then checked entry by
// entry for infinity and NaN, and the preview is run to its end with the zero scales, the loop
// stopping when PreviewDone turns true.
TEST_F(SmokeDialogTest, TheTextureScaleIsNotBelowZeroAndZeroStaysFinite) {
  Type(D::kTextureScale, "-1");
  EXPECT_EQ(S()->secondVector[0], 0);
  EXPECT_EQ(S()->secondVector[1], 0);
  EXPECT_EQ(std::stod(Field(D::kTextureScale)), 0);
  Atlas::Matrix4 m;
  SmokeWorldToTextureMatrix(smoke_, &m);
  for (const auto& row : m.m)
    for (double v : row) EXPECT_TRUE(std::isfinite(v));
  while (!Dialog().PreviewDone()) Dialog().DoIdle();
}

TEST_F(SmokeDialogTest, TheSwitchesAreOneUndoStepEachAndAnUnchangedOneRecordsNothing) {
  const std::int32_t depth = Undo_Depth();
  Check(D::kOption, true);
  EXPECT_EQ(Undo_Depth(), depth) << "already on";
  Check(D::kOption, false);
  EXPECT_EQ(S()->byteValue, 0);
  Check(D::kVariant, true);
  // Compared as unsigned, since bit 31 is the sign bit of a 32-bit integer. The whole value is
  // compared, so no other bit may be set.
  EXPECT_EQ(std::uint32_t(S()->value), 1u << 31);
  EXPECT_EQ(Undo_Depth(), depth + 2);
  // Undo runs backwards: the first step takes back the variant and leaves the option off, the
  // second turns the option on again.
  Undo_PerformStep();
  EXPECT_EQ(S()->value, 0);
  EXPECT_EQ(S()->byteValue, 0);
  Undo_PerformStep();
  EXPECT_EQ(S()->byteValue, 1);
}

// A zoom keeps scale times offset the same. Out doubles the scales and halves the offsets: 5 and 4
// become 10 and 2. Two steps in then give 2.5, and the Y offset goes from -1 through -2 to -4.
TEST_F(SmokeDialogTest, TheZoomButtonsScaleTheTextureViewAndWithTheContextKeyResetIt) {
  S()->point[0] = 4;
  S()->point[1] = -2;
  Click(D::kZoomOut);
  EXPECT_EQ(S()->secondVector[0], 10);
  EXPECT_EQ(S()->secondVector[1], 10);
  EXPECT_EQ(S()->point[0], 2);
  EXPECT_EQ(std::stod(Field(D::kOffsetX)), 2);
  Click(D::kZoomIn);
  Click(D::kZoomIn);
  EXPECT_EQ(S()->secondVector[0], 2.5);
  EXPECT_EQ(S()->point[1], -4);
  for (std::int32_t item : {D::kZoomOut, D::kZoomIn}) {
    S()->point[0] = 3;
    // The two scales are made unequal to tell a reset from a zoom. On the first pass the X scale
    // is 2.5, which zooming out would also bring to 5, but the Y scale of 7 would become 14.
    S()->secondVector[1] = 7;
    keys_.held = ModifierBit::kContext;
    Click(item);
    // Released before the checks, so that the plain click after the loop zooms again.
    keys_.held = 0;
    EXPECT_EQ(S()->secondVector[0], 5) << item;
    EXPECT_EQ(S()->secondVector[1], 5) << item;
    EXPECT_EQ(S()->point[0], 0) << item;
    EXPECT_EQ(std::stod(Field(D::kTextureScale)), 5) << item;
  }
  const std::int32_t depth = Undo_Depth();
  Click(D::kZoomOut);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(S()->secondVector[0], 5);
}

TEST_F(SmokeDialogTest, APressInThePreviewDoesWhatItsToolAndKeysSay) {
  using namespace ModifierBit;
  const FWPoint c = PaneCentre();
  // Moved sideways only, 8 pixels from the centre, so the press has no vertical part to add to the
  // Y offset.
  const FWPoint right(c.v, std::int16_t(c.h + 8));
  struct Case {
    std::int16_t tool;
    std::uint32_t keys;
    double scale, offsetX;
  };
  // From scale 4, offset X 2: a click zoom of 0.5 at 8 pixels right of the
  // centre halves the scale and moves the offset to (2 + 8) / 0.5.
  const Case cases[] = {
      {kToolPalette110, 0, 2, 20},         {kToolPalette110, kContext, 8, 5}, {kToolNone, 0, 4, 2},
      {kToolNone, kShift, 4, 2},           {kToolPalette110, kAlt, 2, 20},    {kToolCameraPick, kAlt | kContext, 4, 2},
      {kToolCameraPick, kControl, 4, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.tool) + " keys " + std::to_string(k.keys));
    // Written straight to the record, since a press changes it and the cases are not undone in
    // between. The keys go in as an argument here, not through keys_.
    S()->secondVector[0] = S()->secondVector[1] = 4;
    S()->point[0] = 2;
    S()->point[1] = 0;
    Dialog().PressPreview(right, k.tool, k.keys);
    EXPECT_EQ(S()->secondVector[0], k.scale);
    EXPECT_EQ(S()->secondVector[1], k.scale);
    EXPECT_DOUBLE_EQ(S()->point[0], k.offsetX);
  }
}

TEST_F(SmokeDialogTest, ACentredZoomBoxOfHalfThePreviewHalvesTheScalesAndDoublesTheOffsets) {
  const FWRect& pane = Dialog().Pane().rect;
  const int w = pane.Width(), h = pane.Height();
  // From a quarter in to three quarters in on both axes, then released.
  auto screen = [&](int dh, int dv) {
    FWPoint p(std::int16_t(pane.top + dv), std::int16_t(pane.left + dh));
    Dialog().LocalToGlobal(p);
    return FWPixelPoint{p.h, p.v};
  };
  auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
  // The far corner is the near one plus half the size, so the box is exactly w / 2 by h / 2
  // whatever the quarter rounds to.
  const FWPixelPoint from = screen(w / 4, h / 4), to = screen(w / 4 + w / 2, h / 4 + h / 2);
  // Set before the press, because PressPreview follows the drag to its release before it returns.
  // The first point is the same spot as the press, in screen coordinates.
  ws.ScriptPointer({{from, true}, {to, true}, {to, false}});
  S()->point[0] = 3;
  S()->point[1] = -1;
  Dialog().PressPreview(FWPoint(std::int16_t(pane.top + h / 4), std::int16_t(pane.left + w / 4)), kToolNone,
                        ModifierBit::kAlt);
  ws.EndPointerScript();
  // The box is centred, so nothing is added to the offsets: the factor of 0.5 gives 5 * 0.5 = 2.5,
  // 3 / 0.5 = 6 and -1 / 0.5 = -2.
  EXPECT_EQ(S()->secondVector[0], 2.5);
  EXPECT_EQ(S()->secondVector[1], 2.5);
  EXPECT_DOUBLE_EQ(S()->point[0], 6);
  EXPECT_DOUBLE_EQ(S()->point[1], -2);
}

TEST_F(SmokeDialogTest, APanDragMovesTheTextureWithTheMouseInOneUndoStep) {
  const FWPoint c = PaneCentre();
  auto screen = [&](int dh, int dv) {
    FWPoint p(std::int16_t(c.v + dv), std::int16_t(c.h + dh));
    Dialog().LocalToGlobal(p);
    return FWPixelPoint{p.h, p.v};
  };
  auto& ws = static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
  ws.ScriptPointer({{screen(0, 0), true}, {screen(10, 5), true}, {screen(10, 5), false}});
  S()->point[0] = 3;
  S()->point[1] = -1;
  // Read after the direct writes to the offsets, which are the values the undo below has to bring
  // back.
  const std::int32_t depth = Undo_Depth();
  Dialog().PressPreview(c, kToolPalette150, 0);
  ws.EndPointerScript();
  // Right and down by (10, 5): the texture under the mouse follows it.
  EXPECT_EQ(S()->point[0], 3 - 10);
  EXPECT_EQ(S()->point[1], -1 + 5);
  EXPECT_EQ(std::stod(Field(D::kOffsetX)), -7);
  EXPECT_EQ(S()->secondVector[0], 5) << "a pan leaves the scales";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(S()->point[0], 3);
}

TEST_F(SmokeDialogTest, ThePreviewComesTenRowsAnIdleCallAndRestartsOnAnEdit) {
  const ImageBuffer& image = *Dialog().Pane().image;
  const int rows = image.Height();
  ASSERT_GT(rows, 20);
  int calls = 0;
  while (!Dialog().PreviewDone()) {
    Dialog().DoIdle();
    ++calls;
  }
  // Rounded up, as a last short band still takes a call: 95 rows would need 10 calls, and so would
  // 100.
  EXPECT_EQ(calls, (rows + 9) / 10);
  // The smoke's texture: neither empty nor one grey.
  std::uint32_t low = 0xFFFFFFFFu, high = 0;
  for (int r = 0; r < rows; ++r)
    for (int x = 0; x < image.Width(); ++x) {
      low = std::min(low, image.Row32(r)[x]);
      high = std::max(high, image.Row32(r)[x]);
    }
  EXPECT_LT(low, high);
  Type(28, "0.9");
  EXPECT_FALSE(Dialog().PreviewDone()) << "an edit rebuilds the preview";
}

TEST_F(SmokeDialogTest, OctaveCountsOfTwoBillionStillLetThePreviewFinish) {
  // Marble takes every smooth octave; the fractal form runs to the total.
  for (bool marble : {true, false}) {
    SCOPED_TRACE(marble);
    Check(D::kVariant, marble);
    // Each count fits a signed 32-bit integer, but the two together, 4,000,000,000, do not.
    Type(32, "2000000000");
    Type(33, "2000000000");
    EXPECT_EQ(Value(2090), 2000000000);
    EXPECT_EQ(Field(33), "2000000000");
    int calls = 0;
    // The cap turns a preview that never ends into a failed check. At ten rows a call, 1000 calls
    // cover 10,000 rows.
    while (!Dialog().PreviewDone() && calls < 1000) {
      Dialog().DoIdle();
      ++calls;
    }
    EXPECT_TRUE(Dialog().PreviewDone());
  }
}

TEST_F(SmokeDialogTest, AContextClickOnASwitchCopiesItToTheOtherSmokesInOneStep) {
  camera_test::AllOthers others;
  ApplyToOthers::Install(&others);
  Element* a = Add(kKindSmoke);
  Element* b = Add(kKindSmoke);
  // The two others start out different, a on and b off, so the undo must give each its own old
  // value and not one value to both.
  SmokeRecord(b)->byteValue = 0;
  Check(D::kOption, false);
  // Read after the switch itself was turned off, so that edit's own step is not counted with the
  // copy.
  const std::int32_t depth = Undo_Depth();
  Dialog().DoControlContextClick(Dialog().ViewMngr().FindViewById(D::kOption));
  EXPECT_EQ(SmokeRecord(a)->byteValue, 0);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(SmokeRecord(a)->byteValue, 1);
  EXPECT_EQ(SmokeRecord(b)->byteValue, 0);
}

TEST_F(SmokeDialogTest, ADragShowsItsValuesInTheTransformFields) {
  Dialog().Show();
  const double v[3] = {1.5, -2, 3};
  // The second argument picks the fields that show the values: 1 reaches items 13 and 15, 31
  // reaches item 19, and 4 puts the third value in item 20.
  SmokeDialogDragPoint(smoke_, 1, v);
  EXPECT_EQ(std::stod(Field(13)), 1.5);
  EXPECT_EQ(std::stod(Field(15)), 3);
  SmokeDialogDragPoint(smoke_, 31, v);
  EXPECT_EQ(std::stod(Field(19)), 1.5);
  SmokeDialogDragPoint(smoke_, 4, v);
  EXPECT_EQ(std::stod(Field(20)), 3);
}

TEST_F(SmokeDialogTest, TheDialogClosesWhenItsSmokeIsDeleted) {
  ASSERT_TRUE(SmokeDialogHasElement(smoke_));
  Element_RemoveFromScene(smoke_, true);
  // Cleared because the element is gone; S() and Value() must not be used after this.
  smoke_ = nullptr;
  EXPECT_EQ(SmokeDialogElement(), nullptr);
  EXPECT_FALSE(Dialog().IsVisible());
  Dialog().Fill();  // nothing shown: nothing to do
  // The dialog object outlives its element, so Fill and a button click can still arrive. There is
  // no result to compare: both just have to return.
  Click(D::kZoomOut);
}

}  // namespace
