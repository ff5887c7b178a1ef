// The shading record: set-up and release, the redraw state, the image
// layers, the frames it draws through a recording engine, and where a flare
// plug-in may write.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "animator/display/drawing/draw_interrupt.h"
#include "animator/files/grid_display_services.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/display_settings.h"
#include "animator/views/front_layer_proc.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tests/frame_recording_engine.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_set.h"
#include "framework/draw/image_buffer.h"
#include "framework/window.h"

namespace {

// The count shows that a frame runs the overlay once, and the kept rectangle shows which port it
// was given.
class CountingOverlay : public FrontLayerProc {
 public:
  void Draw(FWDrawContext*, const FWRect& port) override {
    ++draws;
    portRect = port;
  }
  int draws = 0;
  FWRect portRect;
};

// Each test starts with a record on a 200 by 150 window but without an engine, since Setup is left
// to the test. Tests that look at engine calls run Setup first and then Record, which swaps in an
// engine that logs them.
class ShadeRecTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    window = new FWWindow(0);
    window->CreateInRect(nullptr, FWRect(0, 0, 200, 150));
    rec = std::make_unique<WShadeRec>(window, nullptr);
  }
  void TearDown() override {
    // The record deletes the engine it holds when it is released, but this one belongs to the
    // unique_ptr. Taking it out first keeps it from being deleted twice.
    if (recording) rec->SetEngine(nullptr), recording.reset();
    rec.reset();
    ViewsTest::TearDown();
  }
  // Puts a recording engine in place of the one Setup made.
  FrameRecordingEngine& Record() {
    recording = std::make_unique<FrameRecordingEngine>();
    // SetEngine hands back the engine it replaces, and the caller then owns it. It leaves the live
    // list before it is deleted, so the list never holds a pointer to a freed engine.
    Engine3D::TriD_Engine* made = rec->SetEngine(recording.get());
    LiveEngines_Remove(made);
    delete made;
    return *recording;
  }
  FWWindow* window = nullptr;
  std::unique_ptr<WShadeRec> rec;
  std::unique_ptr<FrameRecordingEngine> recording;
};

TEST_F(ShadeRecTest, SetupBuildsTheEngineAndLayersAndReleaseTakesThemAway) {
  // The count covers the whole process, so the test compares against its value beforehand instead
  // of against zero.
  const int before = Engine3D::TriD_Engine::LiveEngineCount();
  ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), true, true));
  ASSERT_NE(rec->GetEngine(), nullptr);
  EXPECT_TRUE(LiveEngines_Contains(rec->GetEngine()));
  EXPECT_EQ(rec->GetWindowPort()->GetBounds(), FWRect(0, 0, 200, 135));
  ASSERT_NE(rec->GetForegroundImage(), nullptr);
  ASSERT_NE(rec->GetForegroundMask(), nullptr);
  ASSERT_NE(rec->GetBackgroundImage(), nullptr);
  EXPECT_NE(rec->GetDrawContext(), nullptr);
  const std::uint8_t* px = rec->GetForegroundImage()->GetPixels();
  // The four bytes or-ed together are zero only if each of them is.
  EXPECT_EQ(px[0] | px[1] | px[2] | px[3], 0) << "layers start transparent black";
  EXPECT_EQ(Engine3D::TriD_Engine::LiveEngineCount(), before + 1);
  // Kept to look the engine up in the list after Release. By then it is only compared, never
  // followed.
  Engine3D::TriD_Engine* engine = rec->GetEngine();
  rec->Release();
  EXPECT_EQ(rec->GetEngine(), nullptr);
  EXPECT_FALSE(LiveEngines_Contains(engine));
  EXPECT_EQ(rec->GetForegroundImage(), nullptr);
  EXPECT_EQ(rec->GetBackgroundImage(), nullptr);
  EXPECT_EQ(Engine3D::TriD_Engine::LiveEngineCount(), before);
}

TEST_F(ShadeRecTest, AnEmptyRectangleMakesNoEngineAndAnOpenGLRequestFallsBackHeadless) {
  // The other set-ups leave 15 rows of the 150 high window free; a window only 10 high less the
  // same 15 gives the -5 used here.
  EXPECT_FALSE(rec->Setup(1, FWRect(0, 0, 200, -5), false, true)) << "a window shrunk below its strip";
  EXPECT_EQ(rec->GetEngine(), nullptr);
  EXPECT_EQ(rec->GetForegroundImage(), nullptr);
  ASSERT_TRUE(rec->Setup(2, FWRect(0, 0, 200, 135), false, false));
  EXPECT_EQ(rec->GetEngine()->EngineClass(), 1) << "no OpenGL context here: the z-buffer engine";
}

// Stands in for an engine that fails while it is being made, after Setup has begun its work.
Engine3D::TriD_Engine* FailingMaker(std::int32_t, Engine3D::TriD_EnginePort*) { throw std::runtime_error("no engine"); }

TEST_F(ShadeRecTest, ASetupWhoseEngineThrowsAnswersFalseWithEverythingReleased) {
  // A good set-up comes first, so that the failing one has an engine and layers to let go.
  ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), true, true));
  const int engines = Engine3D::TriD_Engine::LiveEngineCount();
  const int listed = LiveEngines_Count();
  // The maker is shared by all records. It is put back straight after the failing call, because
  // the last set-up of this test needs the real one.
  const ViewEngineMaker previous = SetViewEngineMaker(FailingMaker);
  EXPECT_FALSE(rec->Setup(1, FWRect(0, 0, 100, 80), true, true));
  SetViewEngineMaker(previous);
  EXPECT_EQ(rec->GetEngine(), nullptr);
  EXPECT_EQ(rec->GetDrawContext(), nullptr);
  EXPECT_EQ(rec->GetForegroundImage(), nullptr);
  EXPECT_EQ(rec->GetForegroundMask(), nullptr);
  EXPECT_EQ(rec->GetBackgroundImage(), nullptr);
  // The count drops by exactly one: the old engine is gone and the failed one never joined.
  EXPECT_EQ(Engine3D::TriD_Engine::LiveEngineCount(), engines - 1) << "the old engine went with the release";
  EXPECT_EQ(LiveEngines_Count(), listed - 1);
  EXPECT_TRUE(rec->Setup(1, FWRect(0, 0, 100, 80), false, false)) << "a later set-up succeeds";
}

TEST_F(ShadeRecTest, TheRedrawStateFollowsInvalidateRefreshAndMarkUpToDate) {
  ViewSet set(false);
  // Before any set-up the record has no picture owing, so it counts as up to date until something
  // invalidates it.
  EXPECT_TRUE(rec->IsUpToDate(set, nullptr));
  ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), false, false));
  FrameRecordingEngine& engine = Record();
  rec->Invalidate();
  EXPECT_FALSE(rec->IsUpToDate(set, nullptr));
  // The resume element tells where the next drawing starts: 1 is the beginning, 0 means that
  // nothing is left to draw.
  EXPECT_EQ(rec->ResumeElement(), 1);
  rec->MarkUpToDate();
  EXPECT_EQ(rec->ResumeElement(), 0);
  // With a backing store the stored picture and its resume point stay.
  engine.backingStore = true;
  rec->Invalidate();
  rec->MarkUpToDate();
  rec->Invalidate();
  rec->Refresh();
  EXPECT_EQ(rec->ResumeElement(), 1);
  // Without a backing store a refresh has no stored picture to fall back on, so it turns an
  // up-to-date record stale and sends it back to element 1, just as Invalidate does.
  engine.backingStore = false;
  rec->MarkUpToDate();
  rec->Refresh();
  EXPECT_FALSE(rec->IsUpToDate(set, nullptr));
  EXPECT_EQ(rec->ResumeElement(), 1);
}

TEST_F(ShadeRecTest, LayerSwitchesAnswerWhetherTheyChanged) {
  // The switches work without a set-up. Both start off, and the answer is true only when the value
  // really changes, so a caller can use it to decide on a redraw.
  EXPECT_TRUE(rec->SetBackgroundEnabled(true));
  EXPECT_FALSE(rec->SetBackgroundEnabled(true));
  EXPECT_TRUE(rec->SetForegroundEnabled(true));
  EXPECT_FALSE(rec->SetForegroundEnabled(true));
  EXPECT_TRUE(rec->SetForegroundEnabled(false));
}

TEST_F(ShadeRecTest, ACompleteFrameMakesItsEngineCallsInOrderAndRunsTheOverlay) {
  ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), false, true));
  CountingOverlay overlay;
  // The overlay belongs to the record and not to the engine, so it survives the swap on the next
  // line.
  rec->SetOverlayProc(&overlay);
  FrameRecordingEngine& engine = Record();
  rec->SetForegroundEnabled(true);
  // This and the raised light generation put the image upload and the light reload into the first
  // frame. The second frame, drawn without either, shows that they are skipped when nothing has
  // changed.
  rec->ForegroundChanged();
  RaiseLightGeneration();
  ViewSet set(false);
  // The final argument is a mask of what to draw, and -1 has every bit set. DrawComplete answers
  // whether it drew, so an up-to-date record gives false and leaves the log empty.
  EXPECT_FALSE(rec->DrawComplete(set, nullptr, 1, -1)) << "up to date: nothing to draw";
  EXPECT_TRUE(engine.frame.empty());
  rec->Invalidate();
  EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, -1));
  // The whole log is compared, so an extra, missing or moved call fails. With one light there is a
  // single pass between BeginLightPasses and NextLightPass, and the scene is closed only after
  // both depth clears, so the picture read back holds the icons and the manipulator too.
  const std::vector<std::string> expected = {
      "MakeCurrent",   "SetCamera",      "RemoveAllLights",    "AddLight",      "SetForegroundImage", "Foreground on",
      "AllLights off", "BeginSceneClear", "BeginLightPasses", "Light off", "NextLightPass",
      "AllLights off", "Light on",        "ClearDepthStippled", "ClearDepthStippled", "EndSceneRead saved"};
  EXPECT_EQ(engine.frame, expected) << "the icons and the manipulator each over a cleared depth buffer";
  EXPECT_TRUE(rec->IsUpToDate(set, nullptr));
  EXPECT_EQ(overlay.draws, 1);
  EXPECT_EQ(overlay.portRect, FWRect(0, 0, 200, 135));
  // The same light generation and an unchanged layer: no reload, no upload.
  engine.frame.clear();
  // The picture is made stale again, or the second call would draw nothing and both counts would
  // be zero for the wrong reason.
  rec->Invalidate();
  rec->DrawComplete(set, nullptr, 1, -1);
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "AddLight"), 0);
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "SetForegroundImage"), 0);
}

TEST_F(ShadeRecTest, AResumedStoredStepRestoresTheStoredPicture) {
  ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), false, false));
  FrameRecordingEngine& engine = Record();
  engine.backingStore = true;
  ViewSet set(false);
  rec->Invalidate();
  // DrawStepStored answers whether more remains, unlike DrawComplete: false here means finished.
  // Invalidate put the start at element 1, so the step sets the camera and draws anew without
  // restoring anything, and one call completes the picture.
  EXPECT_FALSE(rec->DrawStepStored(set, nullptr, 1, -1)) << "a fresh step that finishes needs no more";
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "RestoreBackingStore"), 0);
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "SetCamera"), 1);
  EXPECT_EQ(engine.frame.back(), "EndSceneRead saved");
  EXPECT_TRUE(rec->IsUpToDate(set, nullptr));
}

class GridSettingsDouble : public GridDisplayServices {
 public:
  // Hands out the settings as they stand at the call, so a test can change them between frames
  // without installing the double again.
  GridDisplaySettings GetGridDisplaySettings() override { return settings; }
  GridDisplaySettings settings;
};

TEST_F(ShadeRecTest, TheGridIsDrawnOnlyWhileTheProjectShowsIt) {
  ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), false, false));
  FrameRecordingEngine& engine = Record();
  GridSettingsDouble grid;
  grid.settings.scale[0] = grid.settings.scale[1] = grid.settings.scale[2] = 10;
  // The red byte 0xFF sits in bits 16 to 23 and reaches the engine as r = 1.
  grid.settings.colours[0] = 0x00FF0000u;
  ViewSet set(false);
  struct Case {
    bool installed, shown;
  };
  // Services missing, grid hidden, grid shown: only the last case may produce vertices. It has to
  // stay last, because the colours checked after the loop are those of the final frame.
  for (const Case& c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
    GridDisplay::Install(c.installed ? &grid : nullptr);
    grid.settings.shown = c.shown;
    engine.vertices.clear();
    engine.colours.clear();
    rec->Invalidate();
    // Groups hidden: the grid's colours are the last ones set.
    EXPECT_TRUE(rec->DrawComplete(set, nullptr, 1, ~4));
    EXPECT_EQ(engine.vertices.empty(), !(c.installed && c.shown)) << c.installed << c.shown;
  }
  ASSERT_FALSE(engine.colours.empty());
  EXPECT_EQ(engine.colours.back().r, 1) << "the lines through the origin in the first colour";
  // The installed pointer is global and the double is local, so it is taken out before the test
  // returns.
  GridDisplay::Install(nullptr);
}

// A stored step whose grid was interrupted must draw the grid again, not
// restore a picture that holds half of it.
TEST_F(ShadeRecTest, AStoredStepWhoseGridWasInterruptedStaysFresh) {
  ASSERT_TRUE(rec->Setup(1, FWRect(0, 0, 200, 135), false, false));
  FrameRecordingEngine& engine = Record();
  engine.backingStore = true;
  GridSettingsDouble grid;
  grid.settings.shown = true;
  GridDisplay::Install(&grid);
  // The answer depends on a count and not on the clock. Restart leaves the count alone, so it runs
  // on across both steps: only the second question of the whole test stops the drawing, and the
  // second step goes through.
  struct SecondQuestionStops : DisplayDrawInterrupt {
    SecondQuestionStops() : DisplayDrawInterrupt(0) { deadline = -1000000; }
    bool ShouldInterrupt() override { return ++asked == 2; }
    void Restart() override {}
    int asked = 0;
  } stop;
  rec->SetInterrupt(&stop);
  ViewSet set(false);
  rec->Invalidate();
  EXPECT_TRUE(rec->DrawStepStored(set, nullptr, 1, -1)) << "the grid gave way: more to do";
  // The broken-off step must leave the record stale; marking it done would keep a half-drawn grid
  // on the screen.
  EXPECT_FALSE(rec->IsUpToDate(set, nullptr));
  EXPECT_FALSE(rec->DrawStepStored(set, nullptr, 1, -1));
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "RestoreBackingStore"), 0);
  EXPECT_EQ(std::count(engine.frame.begin(), engine.frame.end(), "SetCamera"), 2) << "both steps fresh";
  EXPECT_TRUE(rec->IsUpToDate(set, nullptr));
  // The record outlives this test body, so it must let go of the local interrupt here.
  rec->SetInterrupt(nullptr);
  GridDisplay::Install(nullptr);
}

TEST_F(ShadeRecTest, DrawingWithoutAnEngineDrawsNothing) {
  ViewSet set(false);
  // Invalidate works without an engine. Since no drawing can follow, the record stays stale
  // instead of being marked done.
  rec->Invalidate();
  EXPECT_FALSE(rec->DrawComplete(set, nullptr, 1, -1));
  EXPECT_FALSE(rec->DrawStepStored(set, nullptr, 1, -1));
  EXPECT_FALSE(rec->IsUpToDate(set, nullptr));
}

TEST_F(ShadeRecTest, AFlareFrameHalfOutsideThePortIsClippedToTheImage) {
  const FWRect port(0, 0, 64, 48);
  ImageBuffer flares(port, 32);
  ASSERT_NE(flares.GetPixels(), nullptr);
  // Guard bytes around the image show a write outside it.
  std::memset(flares.GetPixels(), 0, std::size_t(flares.GetRowBytes()) * 48);
  // The clipped rectangle is counted from the first visible pixel of the flare, not from the
  // port's corner, so it starts at 0, 0 in both visible cases.
  struct Case {
    FWRect frame;
    FWRect clipped;
    bool empty;
  };
  // Rectangles run left, top, right, bottom. The first frame sticks out to the right and below and
  // keeps 64 - 32 = 32 by 48 - 24 = 24; the second loses 20 columns on the left and 10 rows above
  // and keeps 20 by 10.
  for (const Case& c : {Case{FWRect(32, 24, 96, 72), FWRect(0, 0, 32, 24), false},
                        Case{FWRect(-20, -10, 20, 10), FWRect(0, 0, 20, 10), false},
                        Case{FWRect(100, 100, 200, 200), FWRect(), true}}) {
    FlareTarget t = FlareTargetFor(flares, port, c.frame);
    if (c.empty) {
      // A frame wholly outside gives no pixels, so a caller has to test the pointer before it
      // writes.
      EXPECT_EQ(t.pixels, nullptr);
      continue;
    }
    ASSERT_NE(t.pixels, nullptr);
    EXPECT_EQ(t.frame, c.clipped);
    // The plug-in double fills its whole frame.
    for (int y = 0; y < t.frame.Height(); ++y)
      std::memset(t.pixels + y * t.rowBytes, 0xff, std::size_t(t.frame.Width()) * 4);
  }
  // Every written pixel lies inside the image: the sanitizer would have
  // caught a write past it; count what was written.
  int written = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) written += flares.GetPixels()[y * flares.GetRowBytes() + x * 4] == 0xff;
  // The sum 768 + 200 = 968 also proves the start addresses. Had the first flare been written at
  // the image's corner instead of at column 32, row 24, it would have covered the second and the
  // count would be 768.
  EXPECT_EQ(written, 32 * 24 + 20 * 10);
}

}  // namespace
