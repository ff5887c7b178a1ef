// The cursor choice: the modifier rows and the hit-code fallback over the
// tool state, the once-a-second rule, and the windows the mouse is over.
#include <gtest/gtest.h>

#include "animator/palettes/modifier_key_services.h"
#include "animator/palettes/window_hit_services.h"
#include "animator/shell/long_operation_feedback.h"
#include "animator/shell/tool_cursor_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/cursor_choice.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"

namespace {

// Answers the chooser's questions about the tool from plain fields, so a table row can put any
// phase, constraint or camera mode in force without a real drag. The dialog preview claims no
// point.
class ToolDouble : public ToolCursorServices {
 public:
  std::int32_t DragPhase() override { return phase; }
  std::int32_t AxisConstraint() override { return axis; }
  std::int32_t CameraDragMode() override { return cameraMode; }
  std::int32_t RecordedViewKind() override { return recorded; }
  bool DialogPreviewContains(FWWindow*, FWPoint) override { return false; }
  std::int32_t phase = 0, axis = 0, cameraMode = 0, recorded = 0;
};

// Its bits stay 0 in these tests: the keys under test go to ChooseCursor and CursorNeedsUpdate as
// arguments, and the real keyboard cannot leak into a result.
class KeysDouble : public ModifierKeyServices {
 public:
  std::uint32_t GetModifierKeyState() override { return keys; }
  std::uint32_t keys = 0;
};

// A window counts as a palette by being the very one stored in palette, and paletteHit then
// answers the hit test for it. No window is a display here, so that branch stays out of the
// classification.
class HitsDouble : public WindowHitServices {
 public:
  bool IsPalette(FWWindow* w) override { return w == palette; }
  bool PaletteHitTest(FWWindow*, FWPoint) override { return paletteHit; }
  bool IsDisplay(FWWindow*) override { return false; }
  bool DisplayHitTest(FWWindow*, FWPoint) override { return false; }
  std::int32_t DisplayProbeMode(FWWindow*) override { return probe; }
  FWWindow* palette = nullptr;
  bool paletteHit = false;
  std::int32_t probe = 0;
};

class CursorTest : public ViewsTest {
 protected:
  // The tool state is shared by the whole process, so it is reset here as well as in TearDown; a
  // tool left current by another test would change the fallback rows.
  void SetUp() override {
    ViewsTest::SetUp();
    ToolCursor::Install(&tool);
    ModifierKeys::Install(&keys);
    WindowHits::Install(&hits);
    App_ResetToolState();
  }
  // The doubles are members of the fixture, so the installed pointers are cleared before the
  // fixture is destroyed.
  void TearDown() override {
    ToolCursor::Install(nullptr);
    ModifierKeys::Install(nullptr);
    WindowHits::Install(nullptr);
    App_ResetToolState();
    ViewsTest::TearDown();
  }
  ToolDouble tool;
  KeysDouble keys;
  HitsDouble hits;
};

// One bit per key, so rows combine them with |: Space | F1 | Shift is 16 + 8 + 2 = 26.
constexpr std::uint32_t Alt = 1, Shift = 2, Control = 4, F1 = 8, Space = 16, KeyO = 64, KeyF = 128;

TEST_F(CursorTest, ModifierRowsThenTheHitCodeChooseTheCursor) {
  auto* world = new TWWindowView(1);
  auto* camera = new TWWindowView(4);
  struct Case {
    std::uint32_t keys;
    WindowHitCode hit;
    std::int16_t toolKind;
    std::int32_t axis, cameraMode, phase;
    std::int32_t expected;
  };
  // Columns are keys, hit, tool kind, axis, camera mode, drag phase and the expected cursor. With
  // Space | Control, the world view gives 3061, the camera view with axis 1 gives 3030 and the
  // camera frame with axis 1 gives 3032, so both the hit and the constraint can change the result
  // for the same keys. Rows with keys 0 reach the fallback, where tool 110 gives 3000 in the world
  // view and an unknown tool such as 999 ends at cursor 1.
  const Case cases[] = {
      {0, kHitWorldView, 0, 0, 0, 1, 3008},          {0, kHitWorldView, 0, 0, 0, 2, 3012},
      {0, kHitWorldView, 110, 0, 0, 0, 3000},        {Shift, kHitWorldView, 110, 0, 0, 0, 3001},
      {0, kHitWorldView, 120, 0, 0, 0, 3005},        {0, kHitWorldView, 270, 0, 0, 0, 3034},
      {0, kHitWorldView, 999, 0, 0, 0, 1},           {Alt, kHitWorldView, 0, 0, 0, 0, 3002},
      {Space, kHitPalette, 0, 0, 0, 0, 3003},        {Space, kHitCameraFrame, 0, 1, 0, 0, 3052},
      {Space, kHitCameraFrame, 0, 2, 0, 0, 3051},    {Space, kHitCameraFrame, 0, 3, 0, 0, 3053},
      {Space, kHitCameraFrame, 0, 0, 0, 0, 3050},    {Space | Alt, kHitCameraView, 0, 2, 0, 0, 3041},
      {Space | Shift, kHitCameraView, 0, 0, 0, 0, 3025}, {Space | Shift, kHitLayoutGrid, 0, 0, 0, 0, 3003},
      {Space | Control, kHitWorldView, 0, 0, 0, 0, 3061}, {Space | Control, kHitCameraView, 0, 1, 0, 0, 3030},
      {Space | Control, kHitCameraFrame, 0, 1, 0, 0, 3032}, {KeyO, kHitCameraView, 0, 0, 0, 0, 3030},
      {Space | F1 | Shift, kHitCameraFrame, 0, 3, 0, 0, 3033}, {Space | F1, kHitCameraView, 0, 0, 0, 0, 3026},
      {Space | F1, kHitWorldView, 0, 0, 0, 0, 3061},  {KeyF, kHitWorldView, 0, 0, 0, 0, 3000},
      {Alt, kHitCameraView, 0, 0, 0, 0, 1},           // no Alt row for the camera view: by hit, world chooser
      {0, kHitInactive, 0, 0, 0, 0, 1},              {0, kHitEditedText, 0, 0, 0, 0, 3},
      {0, kHitLayoutDivider, 0, 0, 0, 0, 3006},      {0, kHitNone, 0, 0, 0, 0, 0},
      {0, kHitCameraView, 150, 0, 0, 0, 3050},       {0, kHitCameraView, 0, 2, 2, 0, 3041},
      {0, kHitCameraView, 130, 0, 3, 0, 3026},       {0, kHitCameraView, 130, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    App_ToolState().current = c.toolKind;
    // All three are written for each row, so no value is carried over from the row before.
    tool.axis = c.axis, tool.cameraMode = c.cameraMode, tool.phase = c.phase;
    // Hits on the camera view or its frame get the window of kind 4; every other hit, even a
    // palette or none, is asked with the world window.
    FWWindow* w = c.hit == kHitCameraView || c.hit == kHitCameraFrame ? static_cast<FWWindow*>(camera) : world;
    EXPECT_EQ(ChooseCursor(c.keys, c.hit, w), c.expected) << "keys " << c.keys << " hit " << c.hit << " tool " << c.toolKind;
  }
}

TEST_F(CursorTest, TheSnapshotToolMarksOnlyTheRecordedWindow) {
  auto* camera = new TWWindowView(4);
  App_ToolState().current = 180;
  // The recorded kind matches the camera window's own kind, 4, and the frame gets 3020. The same
  // window hit outside its frame falls back to 1, and so does the frame once the recorded kind is
  // 1.
  tool.recorded = 4;
  EXPECT_EQ(ChooseCursor(0, kHitCameraFrame, camera), 3020);
  EXPECT_EQ(ChooseCursor(0, kHitCameraView, camera), 1);
  tool.recorded = 1;
  EXPECT_EQ(ChooseCursor(0, kHitCameraFrame, camera), 1);
}

TEST_F(CursorTest, TheChoiceRunsOncePerSecondUnlessKeysOrMouseChange) {
  // The same point is passed until the last call, so the first results depend on time and keys
  // alone.
  const FWPoint p(10, 10);
  EXPECT_TRUE(CursorNeedsUpdate(0, p, 100));
  // Times count 60 to the second. The call at 100 sets the deadline to 160, this one moves it to
  // 190 although it answers no, and the call at 160 moves it to 220, so 221 is the first that is
  // late enough.
  EXPECT_FALSE(CursorNeedsUpdate(0, p, 130));
  EXPECT_FALSE(CursorNeedsUpdate(0, p, 160)) << "each call moves the deadline";
  EXPECT_TRUE(CursorNeedsUpdate(0, p, 221));
  EXPECT_TRUE(CursorNeedsUpdate(Space, p, 222));
  EXPECT_TRUE(CursorNeedsUpdate(0, p, 223)) << "releasing Space re-chooses with the mouse still";
  // One unit of movement in one coordinate is enough, only 1 tick after the previous call.
  EXPECT_TRUE(CursorNeedsUpdate(0, FWPoint(10, 11), 224));
}

TEST_F(CursorTest, NoWindowLeavesTheCursorAndAnInactivePaletteGivesTheArrow) {
  User_SetDefaultCursor(3);
  // No window has been made yet, so this point lies over nothing and the cursor set above must
  // survive the update.
  ws->ScriptPointer({FWPointerState{{1200, 1000}, false, false}});
  UpdateCursorUnderMouse();
  EXPECT_EQ(DefaultCursorId(), 3);
  auto* palette = new FWWindow(0);
  palette->CreateInRect(nullptr, FWRect(100, 100, 300, 300));
  palette->Show();
  hits.palette = palette;
  FWPoint inside(150, 150);
  FWWindow* found = nullptr;
  // The point is inside the palette's rectangle but paletteHit is still false. The window is
  // reported through found even when the code says inactive.
  EXPECT_EQ(ClassifyWindowUnderMouse(inside, &found), kHitInactive);
  EXPECT_EQ(found, palette);
  hits.paletteHit = true;
  EXPECT_EQ(ClassifyWindowUnderMouse(inside, &found), kHitPalette);
}

TEST_F(CursorTest, TheCameraWindowSeparatesItsImageFrameFromItsViewArea) {
  auto* camera = new TWWindowView(4);
  camera->MoveTo(0, 0);
  camera->SetSize(400, 300);
  camera->Show();
  // The frame is in the window's local coordinates, while the classifier takes a global point;
  // hence the LocalToGlobal calls, which convert in place.
  SetCameraImageFrame(FWRect(50, 50, 150, 150));
  FWWindow* found = nullptr;
  FWPoint global(100, 100);
  camera->LocalToGlobal(global);
  EXPECT_EQ(ClassifyWindowUnderMouse(global, &found), kHitCameraFrame);
  EXPECT_EQ(found, camera);
  // Both coordinates are past the frame's far edge at 150, so the point is in the same window but
  // outside the image.
  global = FWPoint(200, 300);
  camera->LocalToGlobal(global);
  EXPECT_EQ(ClassifyWindowUnderMouse(global, &found), kHitCameraView);
  // The frame is kept outside the window object, so it is emptied here for the tests that follow.
  SetCameraImageFrame(FWRect(0, 0, 0, 0));
}

}  // namespace
