/*
 * Exercises the tools palette from its button resource up to its commands: clicks, keys, selection
 * changes and idle calls go in, and the tool state, the button states and message 9 are read back.
 * Tool state, grid settings, selection and the installed services are global, so the fixture
 * resets the first two before it creates the palette and clears the others at the end. Button
 * states aren't always live: several tests must call an idle, refresh or availability function
 * before they look. Tests that need a scene or lights install small doubles.
 */
#include "animator/palettes/tools_palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/palettes/light_pick_services.h"
#include "animator/palettes/palette_slots.h"
#include "animator/palettes/tool_button_records.h"
#include "animator/palettes/tools_palette_command_services.h"
#include "animator/palettes/tools_palette_commands.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/selection.h"
#include "animator/scene/views_services.h"
#include "animator/shell/palette_key_services.h"
#include "animator/shell/tests/shell_test_support.h"
#include "animator/shell/tool_cursor_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/tool_palette_services.h"
#include "framework/controls/icon_buttons.h"

namespace {

class ToolsPalette : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
    App_ResetToolState();
    ToolsPaletteResetGrid();
    PaletteSlots_Install();
    palette = ToolsPaletteCreate();
    ASSERT_NE(palette, nullptr);
    palette->Show();
    ToolsPaletteRefresh();
    // Last, so that messages posted while the palette was built don't count in a test.
    ChangeQueue_Clear();
  }
  void TearDown() override {
    // The selection was given plain pointers to elements the fixture owns, so it is emptied while
    // they still exist.
    Selection_Reset();
    ToolPalettes::Install(nullptr);
    PaletteKeys::Install(nullptr);
    ToolsPaletteCommands::Install(nullptr);
    ToolCursor::Install(nullptr);
    ChangeQueue_Clear();
    ShellTest::TearDown();
  }
  // A click on a button as the framework reports it; `laterMs` after the last.
  void Click(std::int32_t id, std::uint64_t laterMs = 2000) {
    // The default of 2000 ms keeps two clicks apart; a test passes a short time to make them a
    // double click.
    ws->AdvanceMs(laterMs);
    // Goes straight to the handler without a pointer position, so refusing a disabled button is up
    // to the handler too.
    palette->HandleControlHit(palette->Button(id), nullptr);
  }
  std::int32_t State(std::int32_t id) { return ToolsPaletteButtonState(id); }
  // How often each code was posted since the last call.
  int TakePosted(std::int32_t code) {
    int n = 0;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) n += m.code == code;
    return n;
  }
  void Key(ManipulatorKind kind, std::int32_t flag = 0) { PaletteKeys::Get()->Manipulator_Choose(kind, flag); }
  // An element of the kind, selected: only its kind and class are read.
  Element* Selected(int kind) {
    // Held by pointer, so an element's address stays valid for the selection when the vector
    // grows.
    elements.push_back(std::make_unique<Element>());
    Element* e = elements.back().get();
    Element_InitFull(e, kind);
    Selection_Add(e);
    return e;
  }
  // Drains the queued input, as the event loop takes it (the toggle of
  // Caps Lock is the taken messages').
  void TakeInput() {
    FWNativeMessage m;
    auto keys = [](const FWNativeMessage& k) {
      return k.kind == FWNativeKind::kKeyDown || k.kind == FWNativeKind::kKeyUp;
    };
    // The work is done by PeekMessage in the condition, which removes one key message per pass
    // until none is left.
    while (ws->PeekMessage(m, true, keys)) {
    }
  }
  std::vector<std::unique_ptr<Element>> elements;
  ToolState& Tool() { return App_ToolState(); }
  TWPaletteTools* palette = nullptr;
};

// Builds the bytes of a button resource: a count, then per button 32 zero bytes, a picture number
// and four cell numbers, 52 bytes in all. Numbers are stored high byte first. The cells are column
// and row in the first arrangement, then column and row in the second.
std::vector<std::uint8_t> Records(std::int32_t count, std::initializer_list<std::int32_t> cells = {}) {
  std::vector<std::uint8_t> bytes;
  auto put = [&](std::int32_t v) {
    for (int shift : {24, 16, 8, 0}) bytes.push_back(std::uint8_t(std::uint32_t(v) >> shift));
  };
  put(count);
  for (int i = 0; i < count; ++i) {
    bytes.insert(bytes.end(), 32, 0);
    put(2010 + 10 * i);
    std::vector<std::int32_t> c(cells);
    // Without four given cells, the buttons form one column in the first arrangement and one row
    // in the second; button 2 gets 1, 2, 2, 1.
    if (c.size() != 4) c = {1, i + 1, i + 1, 1};
    for (std::int32_t v : c) put(v);
  }
  return bytes;
}

TEST(ToolButtonRecords, DamagedResourcesGiveNoButtons) {
  const auto good = ToolsPaletteReadButtonRecords(Records(2));
  ASSERT_TRUE(good);
  ASSERT_EQ(good->size(), 2u);
  EXPECT_EQ((*good)[1].picture, 2020);
  EXPECT_EQ((*good)[1].row[0], 2);
  EXPECT_EQ((*good)[1].column[1], 2);

  std::vector<std::uint8_t> cut = Records(2);
  // One byte short in the last record is enough to reject the whole resource, including the intact
  // first button.
  cut.pop_back();
  std::vector<std::uint8_t> huge = Records(1);
  // Makes the count 0x7F000001, over two thousand million; multiplied by the record size it no
  // longer fits in 32 bits, so a size check done in 32 bits could be fooled.
  huge[0] = 0x7F;
  std::vector<std::uint8_t> negative = Records(1);
  // Read as a signed number, the count 0xFF000001 is -16777215.
  negative[0] = 0xFF;
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } damaged[] = {
      {"empty", {}},
      {"a cut count", {0, 0}},
      {"a cut record", cut},
      {"a count far beyond the bytes", huge},
      {"a negative count", negative},
      {"column 0", Records(1, {0, 1, 1, 1})},
      {"a row beyond the grid", Records(1, {1, kToolButtonGridLimit + 1, 1, 1})},
      {"a second arrangement's column beyond the grid", Records(1, {1, 1, 100000, 1})},
  };
  for (const auto& d : damaged) EXPECT_FALSE(ToolsPaletteReadButtonRecords(d.bytes)) << d.name;
  // A count of 0 is valid: the result holds an empty list, unlike the missing result for damaged
  // bytes.
  EXPECT_TRUE(ToolsPaletteReadButtonRecords(Records(0)));
}

TEST_F(ToolsPalette, IsBuiltFromItsResourceAndTheZoomBoxSwapsTheArrangement) {
  ASSERT_EQ(palette->ButtonCount(), 24);
  EXPECT_TRUE(palette->sizeRestorable);
  EXPECT_TRUE(ws->GetStyle(palette->GetNativeWindow()).utility);
  FWMultiIconButton* move = palette->Button(1);
  ASSERT_NE(move, nullptr);
  // A button's pressed picture has the number after its released one, here 2011 after 2010.
  EXPECT_EQ(move->ShownIconId(), 2010 + 1) << "the mode's button shows pressed";
  // Cells are 31 units square, so this is the second column and second row. In the other
  // arrangement, below, the same button starts at 124 = 4 * 31, the fifth column of the first row.
  EXPECT_EQ(palette->Button(5)->GetFrame(), FWRect(31, 31, 62, 62));
  std::int32_t h = 0, v = 0;
  palette->GetPosition(h, v);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(v, 40);
  const FWRect tall = palette->GetClientRect();
  EXPECT_GT(tall.Height(), tall.Width());

  palette->PlacementChanged();
  EXPECT_EQ(palette->layoutState, 1);
  EXPECT_EQ(palette->ButtonCount(), 24);
  EXPECT_EQ(palette->Button(5)->GetFrame(), FWRect(124, 0, 155, 31));
  const FWRect wide = palette->GetClientRect();
  EXPECT_GT(wide.Width(), wide.Height());
  // Eight columns by three rows hold the 24 buttons. The side margin is counted twice across;
  // down, it is counted once below the rows, with the top origin above them.
  EXPECT_EQ(wide.Width(), 8 * 31 + 2 * palette->GetOriginH());
  EXPECT_EQ(wide.Height(), 3 * 31 + palette->GetOriginV() + palette->GetOriginH());

  FWDynamicString tip;
  // The point is 10 down and 130 across, on the top row; 300 down lies below the three rows, which
  // are 93 high together.
  EXPECT_TRUE(palette->GetHelpText(FWPoint(10, 130), tip));
  EXPECT_GT(tip.Length(), 0);
  EXPECT_FALSE(palette->GetHelpText(FWPoint(300, 300), tip));
}

TEST_F(ToolsPalette, ASingleClickIsForOneDragAndADoubleClickKeepsTheTool) {
  Click(4);
  EXPECT_EQ(Tool().current, kToolPalette110);
  EXPECT_EQ(State(4), kButtonPressed);
  EXPECT_EQ(State(1), kButtonReleased);
  // A tool taken by a single click is one-shot, so ending it falls back to no tool and the mode's
  // own button shows pressed again.
  App_EndTemporaryTool();  // after the drag
  EXPECT_EQ(Tool().current, kToolNone);
  EXPECT_EQ(State(4), kButtonReleased);
  EXPECT_EQ(State(1), kButtonPressed);

  Click(4);
  // 100 ms after the click before, this counts as a double click. It clears the one-shot flag, and
  // the same end call then leaves the tool in place.
  Click(4, 100);
  EXPECT_EQ(Tool().oneShot, 0);
  App_EndTemporaryTool();
  EXPECT_EQ(Tool().current, kToolPalette110) << "the double click kept the zoom";
  EXPECT_EQ(State(4), kButtonPressed);
}

TEST_F(ToolsPalette, TheKeysLeaveAToolAsTheirSettersSay) {
  Key(kManipulatorRotate);
  EXPECT_EQ(Tool().manipulatorMode, 1);
  Click(4);
  ASSERT_EQ(Tool().current, kToolPalette110);
  // With flag 1 the move key drops both the current and the previous tool but doesn't change the
  // mode, so button 2 shows pressed, not button 1.
  Key(kManipulatorMove, 1);  // T
  EXPECT_EQ(Tool().current, kToolNone);
  EXPECT_EQ(Tool().previous, kToolNone);
  EXPECT_EQ(Tool().manipulatorMode, 1) << "rotate stays rotate";
  EXPECT_EQ(State(4), kButtonReleased);
  EXPECT_EQ(State(2), kButtonPressed);

  // Set directly so that the click on 5 has a tool to remember as the previous one. The rotate key
  // then returns to that tool rather than to none.
  Tool().current = kToolPalette110;  // a tool that was current before the pan
  Click(5);
  ASSERT_EQ(Tool().current, kToolPalette150);
  ASSERT_EQ(Tool().previous, kToolPalette110);
  Key(kManipulatorRotate);  // R
  EXPECT_EQ(Tool().current, kToolPalette110);
  EXPECT_EQ(Tool().manipulatorMode, 1);
  EXPECT_EQ(State(5), kButtonReleased);
}

TEST_F(ToolsPalette, ASetterOfTheModeAlreadySetPostsNothing) {
  // Each call's posts, taken before the next (the queue joins repeats).
  auto posts = [&](void (*setter)()) {
    // Throws away what earlier calls posted, so the first count belongs to the setter alone.
    TakePosted(9);
    std::vector<int> counts;
    for (int i = 0; i < 2; ++i) {
      setter();
      counts.push_back(TakePosted(9));
    }
    return counts;
  };
  // RotateX and Scale post on the first call and stay silent on the second. MoveX and Rotate,
  // below, post both times, so a repeated call isn't silent for every setter.
  EXPECT_EQ(posts(ToolsPaletteRotateX), (std::vector<int>{1, 0}));
  EXPECT_EQ(Tool().manipulatorMode, 13);
  // The axis modes share the button of their plain mode: mode 13 lights button 2 and mode 10
  // button 1.
  EXPECT_EQ(State(2), kButtonPressed);
  EXPECT_EQ(posts(ToolsPaletteMoveX), (std::vector<int>{1, 1}));
  EXPECT_EQ(Tool().manipulatorMode, 10);
  EXPECT_EQ(State(1), kButtonPressed);
  EXPECT_EQ(State(2), kButtonReleased);
  EXPECT_EQ(posts(ToolsPaletteScale), (std::vector<int>{1, 0}));
  EXPECT_EQ(posts(ToolsPaletteRotate), (std::vector<int>{1, 1}));
}

TEST_F(ToolsPalette, HeldKeysShowTheirModeAndCapsLockTheSnap) {
  // Held keys are read when the palette idles, so each key change below shows after the next idle
  // call.
  auto idle = [&] { palette->DoIdle(); };
  idle();
  ws->InjectKeyDown(FWKey::kF1);
  idle();
  EXPECT_EQ(State(2), kButtonPressed);
  EXPECT_EQ(State(1), kButtonReleased);
  ws->InjectKeyDown(FWKey::kShift);
  idle();
  EXPECT_EQ(State(1), kButtonPressed) << "F1 with Shift shows the mode's own button";
  EXPECT_EQ(State(2), kButtonReleased);
  ws->InjectKeyUp(FWKey::kShift);
  ws->InjectKeyUp(FWKey::kF1);
  idle();
  EXPECT_EQ(State(1), kButtonPressed);
  EXPECT_EQ(State(2), kButtonReleased);

  // The button works the other way round: pressed means that snapping is off. Button 6, below, is
  // also pressed when the grid is hidden.
  EXPECT_EQ(State(7), kButtonPressed) << "snapping off";
  ws->InjectKeyDown(FWKey::kCapsLock);
  ws->InjectKeyUp(FWKey::kCapsLock);
  TakeInput();
  idle();
  EXPECT_EQ(State(7), kButtonReleased) << "Caps Lock snaps";
  ws->InjectKeyDown(FWKey::kCapsLock);
  ws->InjectKeyUp(FWKey::kCapsLock);
  TakeInput();
  idle();
  EXPECT_EQ(State(7), kButtonPressed);
  Click(7);
  EXPECT_TRUE(ToolsPaletteGridSnap());
  EXPECT_EQ(State(7), kButtonReleased);
  Click(6);
  EXPECT_FALSE(ToolsPaletteGridVisible());
  EXPECT_EQ(State(6), kButtonPressed);
}

TEST_F(ToolsPalette, ControlClickOnMoveAsksForTheAngleOnlyWithTheAngleConstraint) {
  Key(kManipulatorRotate);
  ws->InjectKeyDown(FWKey::kControl);
  Click(1);
  // Without the angle constraint, the click sets the option to 45 at once and opens no dialog.
  EXPECT_EQ(Tool().manipulatorOption, 45);
  EXPECT_EQ(Tool().manipulatorMode, 1) << "no mode change";

  Tool().dragConstraint = 3;
  DialogClicker clicker;
  // Prepared before the click, because the dialog opens and closes inside it.
  clicker.ClickNext(9, [&] {  // the 135 preset, then OK
    ws->SetFocus(0);
    ws->InjectKeyDown(FWKey::kReturn);
    ws->InjectKeyUp(FWKey::kReturn);
  });
  // Empties the queue so that the count after the click shows whether the angle alone posts
  // message 9; it doesn't.
  TakePosted(9);
  Click(1);
  EXPECT_EQ(Tool().manipulatorOption, 135);
  EXPECT_EQ(Tool().manipulatorMode, 1);
  EXPECT_EQ(TakePosted(9), 0);
  ws->InjectKeyUp(FWKey::kControl);
}

TEST_F(ToolsPalette, TheConstraintCyclesOnlyWithNoToolCurrent) {
  ToolsPaletteCommands::Get()->ToolsPalette_CycleAxis();
  EXPECT_EQ(Tool().dragConstraint, 1);
  EXPECT_EQ(palette->Button(1)->ShownIconId(), 2290 + 1);
  ASSERT_NE(ToolCursor::Get(), nullptr);
  EXPECT_EQ(ToolCursor::Get()->AxisConstraint(), 1) << "the drags and cursors see it";
  // The constraint runs through 0, 1, 2 and 3: after the first call set 1, three more lead back to
  // 0.
  for (int i = 0; i < 3; ++i) ToolsPaletteCycleConstraint();
  EXPECT_EQ(Tool().dragConstraint, 0);
  EXPECT_EQ(palette->Button(1)->ShownIconId(), 2010 + 1);
  Click(4);
  ToolsPaletteCycleConstraint();
  EXPECT_EQ(Tool().dragConstraint, 0);
  // The picture is the released one, as button 4's tool is current, and its base number shows that
  // the constraint stayed 0.
  EXPECT_EQ(palette->Button(1)->ShownIconId(), 2010);
}

TEST_F(ToolsPalette, TheSelectionEnablesTheButtonsItsCommandsNeed) {
  // Returns those of the given buttons that are disabled, in the given order: an empty list means
  // that all are enabled, the full list that none is.
  auto disabled = [&](std::initializer_list<std::int32_t> ids) {
    std::vector<std::int32_t> out;
    for (std::int32_t id : ids)
      if (State(id) == kButtonDisabled) out.push_back(id);
    return out;
  };
  Selected(kKindCamera);
  ToolPalettes::Get()->ToolsPaletteSetMode();
  EXPECT_EQ(disabled({11, 14, 16, 17, 18, 19, 20}), std::vector<std::int32_t>{});
  EXPECT_EQ(disabled({8, 9, 10, 12, 13, 21, 22, 23, 24}),
            (std::vector<std::int32_t>{8, 9, 10, 12, 13, 21, 22, 23, 24}));
  EXPECT_EQ(disabled({1, 2, 3, 4, 5, 6, 7}), std::vector<std::int32_t>{});
  Click(8);
  EXPECT_EQ(State(8), kButtonDisabled) << "a disabled button takes no click";

  Selection_Reset();
  Selected(kKindLightingStage);
  // Resetting or changing the selection in a test doesn't update the buttons by itself, so the new
  // state is asked for here.
  ToolsPaletteUpdateAvailability();
  EXPECT_EQ(disabled({23, 24}), (std::vector<std::int32_t>{23, 24}));
  // Started by its function rather than by a click, the tool becomes current while buttons 23 and
  // 24 are disabled.
  ToolsPaletteLightPickTool();  // as the layout window's pop-up starts it
  EXPECT_EQ(Tool().current, kToolPickLights);

  // A refresh releases buttons without asking the selection, so availability has to be worked out
  // again afterwards.
  ToolsPaletteRefresh();
  EXPECT_EQ(disabled({8, 23, 24}), std::vector<std::int32_t>{}) << "a refresh releases every button";
}

// The region is dragged over the view camera's output: button 15 and its
// tool wait until that output renders a region.
TEST_F(ToolsPalette, TheRegionButtonAndToolWaitForTheViewCameraToRenderARegion) {
  // One object serves as both services. What the test varies is the view element and the region
  // bit in its output flags; the other methods return fixed values to complete the interfaces.
  struct Scene : ViewsServices, CameraLightServices {
    Element* GetViewElement() override { return camera; }
    double DisplayBrightness() override { return 1; }
    int32_t View_ProjectionKind(TWWindowView*) override { return 7; }
    void ScreenToWorld(TWWindowView*, const FWPoint&, const double*, double*) override {}
    bool View_ProjectToPlane(TWWindowView*, const FWPoint&, const double*, double*) override { return false; }
    void SnapToGrid(TWWindowView*, double*) override {}
    std::uint32_t PickKeysHeld() override { return 0; }
    bool Window_IsVisible(std::int32_t) override { return true; }
    void LightSetChanged() override {}
    int CameraBuildMatrix(Element*, const double*, const double*, double) override { return 0; }
    int LightBuildMatrix(Element*, const double*, const double*, double) override { return 0; }
    void CameraGetImageOutputSpec(Element*, ImageOutputSpec* out) override {
      *out = ImageOutputSpec();
      if (region) out->outputFlags |= 1u << kOutputRegion;
    }
    Element* camera = nullptr;
    bool region = false;
  } scene;
  Views::Install(&scene);
  CameraLights::Install(&scene);
  scene.camera = Selected(kKindCamera);
  ToolsPaletteUpdateAvailability();
  EXPECT_EQ(State(15), kButtonDisabled);
  // The function refuses as well as the button: with no region in the output, no tool becomes
  // current.
  ToolsPaletteRegionTool();
  EXPECT_EQ(Tool().current, kToolNone);
  scene.region = true;
  // The button doesn't follow the output's flag by itself; it changes when availability is worked
  // out again.
  ToolsPaletteUpdateAvailability();
  EXPECT_NE(State(15), kButtonDisabled);
  Click(15);
  EXPECT_EQ(Tool().current, kToolPalette230);
  // The double is a local of this test, so both services must let go of it before the test
  // returns.
  Views::Install(nullptr);
  CameraLights::Install(nullptr);
}

// Button 24 ends a current tool, then the selected lights drop their
// picked light; it is released again once the command ran.
TEST_F(ToolsPalette, TheLightPickClearButtonEndsTheToolAndClearsThePickedLights) {
  // Notes the tool and the button's state at the moment the command runs, since both have changed
  // again by the time the click returns. The -1 values remain if the command isn't run.
  struct Lights : LightPickServices {
    void LightsClearPickedLight() override {
      ++clears;
      toolWhenRun = App_ToolState().current;
      stateWhenRun = ToolsPaletteButtonState(24);
    }
    int clears = 0;
    std::int16_t toolWhenRun = -1;
    std::int32_t stateWhenRun = -1;
  } lights;
  LightPicks::Install(&lights);
  Selected(kKindLight);
  ToolsPaletteUpdateAvailability();
  ToolsPaletteZoomTool();
  ASSERT_EQ(Tool().current, kToolPalette110);
  Click(24);
  EXPECT_EQ(lights.clears, 1);
  EXPECT_EQ(lights.toolWhenRun, kToolNone) << "the zoom tool ended first";
  EXPECT_EQ(lights.stateWhenRun, kButtonPressed);
  EXPECT_EQ(State(24), kButtonReleased);
  LightPicks::Install(nullptr);
  // The click must cope with no installed service and still leave the button released, not stuck
  // in its pressed state.
  Click(24);
  EXPECT_EQ(State(24), kButtonReleased) << "without the lights' owner nothing is run";
}

}  // namespace
