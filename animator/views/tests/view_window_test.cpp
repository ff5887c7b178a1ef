// The 3-D view window on the headless backend: its areas, strip, titles,
// placement, showing and hiding, and drawing through the z-buffer engine
// while it is resized, shrunk below its strip and grown again.
#include <gtest/gtest.h>

#include "animator/files/project_state.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/display_settings.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/view_engines.h"
#include "animator/views/views_install.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/startup_sequence.h"
#include "animator/views/view_strip_layout.h"
#include "base/fw_string.h"
#include "framework/controls/icon_buttons.h"
#include "framework/controls/static_text.h"
#include "framework/draw_context.h"
#include "framework/alerts.h"
#include "framework/application.h"
#include "framework/idle.h"
#include <stdexcept>
#include "animator/views/TriD/trid_port.h"
#include "framework/platform_utilities.h"

namespace {

// The tests build a window and call its methods directly, then read back rectangles, titles,
// posted changes, alerts and the engine held by the shade record. A window made here starts
// without being shown, so a test that needs an engine calls Show first.
class ViewWindowTest : public ViewsTest {
 protected:
  // Returns a placed and sized window that has not been shown. Resized is called by hand because
  // the size notice would otherwise come later through the queue, and the layout has to match the
  // new size before a test reads it.
  TWWindowView* Make(std::int32_t kind, int width = 320, int height = 255) {
    auto* w = new TWWindowView(kind);
    w->MoveTo(10, 10);
    w->SetSize(width, height);
    w->Resized();
    return w;
  }
  // Draws at once through a context on the window, with no paint request involved. A null first
  // argument stands in for the area to draw.
  void Paint(TWWindowView* w) {
    FWDrawContext context(w);
    w->Draw(nullptr, &context);
  }
};

TEST_F(ViewWindowTest, TheViewAreaLeavesRoomForTheRulersAndTheStrip) {
  for (bool rulers : {false, true}) {
    TWWindowView* w = Make(1);
    w->SetRulersShown(rulers);
    const FWRect content = w->GetContentRect();
    FWRect draw = content, view = content;
    // The strip takes 15 rows off the draw area, and the view area gives up one more. With content
    // from 0,0 to 320 x 255, the draw area ends at 240 and the view area at 239.
    draw.bottom = std::int16_t(content.bottom - 15);
    view.bottom = std::int16_t(content.bottom - 16);
    // Both assignments belong to the if, joined by the comma. Rulers move only the view area, to
    // top 15 and left 16 for content at 0,0; the draw area stays the same, so the rulers are drawn
    // inside it.
    if (rulers) view.top = std::int16_t(content.top + 15), view.left = std::int16_t(content.left + 16);
    EXPECT_EQ(w->GetDrawArea(), draw) << "rulers " << rulers;
    EXPECT_EQ(w->GetViewArea(), view) << "rulers " << rulers;
  }
}

TEST_F(ViewWindowTest, TheStripPlacesItsControlsAndReadouts) {
  const FWRect content(0, 0, 400, 300);
  std::map<std::int32_t, FWRect> at;
  // Places are keyed by control id, so the checks do not depend on the order in which the layout
  // lists them. An id that is missing would read as a default rectangle and fail its comparison.
  for (const StripPlace& p : LayoutViewStrip(1, content)) at[p.id] = p.rect;
  const std::int32_t order[] = {6, 2, 3, 4, 10};
  // The buttons are 15-pixel squares packed from the left edge along the bottom. Control 3 is at i
  // = 2, so it spans 30 to 45 across and 285 to 300 down.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(at[order[i]], FWRect(15 * i, 285, 15 * i + 15, 300)) << "control " << order[i];
  // The readouts are measured from the left of control 10, which is at 60. They start at 80, 162
  // and 244, a step of 82 for cells 80 wide, which leaves a gap of 2.
  const int left10 = at[10].left;
  EXPECT_EQ(at[12].left - left10, 20);
  EXPECT_EQ(at[13].left - left10, 102);
  EXPECT_EQ(at[14].left - left10, 184);
  EXPECT_EQ(at[12].Width(), 80);
  EXPECT_EQ(at[12].Height(), 13);
  EXPECT_EQ(at[1], FWRect(370, 285, 385, 300)) << "zoom sits left of the grow box";
  std::map<std::int32_t, FWRect> cam;
  for (const StripPlace& p : LayoutViewStrip(4, content)) cam[p.id] = p.rect;
  // Control 9 takes the seventh 15-pixel cell, 6 x 15 = 90. The jog control then runs from 105 to
  // 385, stopping 15 short of the right edge, where the zoom control ends in the other layout.
  EXPECT_EQ(cam[9], FWRect(90, 285, 105, 300));
  EXPECT_EQ(cam[11], FWRect(105, 285, 385, 300)) << "the jog control takes the rest";
  // count is used because operator[] would insert an entry for the id being looked for.
  EXPECT_EQ(cam.count(12), 0u);
  // The window puts its readouts there.
  TWWindowView* w = Make(2);
  ASSERT_NE(w->FindControl(13), nullptr);
  std::map<std::int32_t, FWRect> placed;
  for (const StripPlace& p : LayoutViewStrip(2, w->GetContentRect())) placed[p.id] = p.rect;
  // A label sizes itself to its text from the cell's top left corner.
  EXPECT_EQ(w->FindControl(13)->GetFrame().left, placed[13].left);
  EXPECT_EQ(w->FindControl(13)->GetFrame().top, placed[13].top);
}

TEST_F(ViewWindowTest, EachKindMakesItsStripControls) {
  TWWindowView* camera = Make(4);
  // Between them, this list and the next cover ids 1 to 14, so a camera window with a control too
  // many fails just as one with a control too few does.
  for (std::int32_t id : {2, 3, 4, 7, 8, 5, 9, 11}) EXPECT_NE(camera->FindControl(id), nullptr) << "camera control " << id;
  for (std::int32_t id : {1, 6, 10, 12, 13, 14}) EXPECT_EQ(camera->FindControl(id), nullptr) << "camera control " << id;
  TWWindowView* side = Make(3);
  for (std::int32_t id : {6, 2, 3, 4, 1, 10, 12, 13, 14}) EXPECT_NE(side->FindControl(id), nullptr) << "control " << id;
  auto* projection = dynamic_cast<FWProjectionButton*>(side->FindControl(6));
  ASSERT_NE(projection, nullptr);
  // The button shows the projection value of the current view index: index 3 gives 17, and index 5
  // below gives 16404, the same pairs that ProjectionValuesByIndex checks.
  EXPECT_EQ(projection->GetValue(), 17) << "kind 3 starts at view 3";
  // Despite its name, SetViewKind takes a view index. GetCurrentViewKind answers with the kind
  // stored in that view's record, so index 5 reads back as 6.
  side->SetViewKind(5);
  EXPECT_EQ(projection->GetValue(), 16404);
  EXPECT_EQ(side->GetCurrentViewKind(), 6) << "record 5 has kind 6";
  FWDynamicString help;
  const FWRect zoom = side->FindControl(1)->GetFrame();
  ASSERT_TRUE(side->GetControlHelp(zoom.Center(), help));
  EXPECT_STREQ(help.CString(), "Zoom: click to zoom in, Alt-click to zoom out");
}

TEST_F(ViewWindowTest, AFreshProjectShowsTheFourViewsInTheirQuarters) {
  ASSERT_TRUE(CreateViewWindows());
  ShowViewWindowsForNewProject();
  struct Case {
    std::int32_t kind, quarter;
  };
  // Each pair is a window kind and the screen quarter it must fill: the camera window, kind 4,
  // goes to quarter 1, ahead of kinds 2 and 3.
  for (const Case& c : {Case{1, 0}, Case{4, 1}, Case{2, 2}, Case{3, 3}}) {
    TWWindowView* w = FindTWWindowViewByKind(c.kind);
    ASSERT_NE(w, nullptr) << c.kind;
    EXPECT_TRUE(w->IsShown()) << c.kind;
    EXPECT_TRUE(w->IsVisible()) << c.kind;
    FWRect quarter;
    FWGetApp()->GetScreenRect(c.quarter, quarter);
    std::int32_t h = 0, v = 0;
    w->GetPosition(h, v);
    EXPECT_EQ(h, quarter.left) << c.kind;
    EXPECT_EQ(v, quarter.top) << c.kind;
    EXPECT_EQ(w->GetClientRect().Width(), quarter.Width()) << c.kind;
  }
  EXPECT_TRUE(alerts.alerts.empty());
  ASSERT_TRUE(CreateViewWindows()) << "made once";
  int views = 0;
  // Adds 1 for each window that really is a view window, so other windows of the application do
  // not disturb the count. A second creation that added windows would give more than 4.
  for (FWWindow* w : FWGetApp()->Windows()) views += dynamic_cast<TWWindowView*>(w) != nullptr;
  EXPECT_EQ(views, 4);
}

// Untitled windows would pass for alerts: a view window is titled from the
// start, and takes the project's name when a project is set up.
TEST_F(ViewWindowTest, TheViewWindowsAreTitledHiddenWithTheProjectAndGoAtTheEnd) {
  ASSERT_TRUE(CreateViewWindows());
  const std::pair<std::int32_t, const char*> unnamed[] = {
      {1, "Top (Untitled.prj)"}, {2, "Front (Untitled.prj)"}, {3, "Side (Untitled.prj)"}, {4, "Camera (Untitled.prj)"}};
  for (const auto& [kind, title] : unnamed) EXPECT_STREQ(FindTWWindowViewByKind(kind)->GetTitle().CString(), title);
  // The locator is set before the windows are shown, since showing them is the step after which
  // the titles are expected to carry the file's name. Only the last part of the path appears in
  // the title.
  SetProjectLocator(Atlas::FS_Locator("/scratch/Scene.prj"));
  ShowViewWindowsForNewProject();
  EXPECT_STREQ(FindTWWindowViewByKind(3)->GetTitle().CString(), "Side (Scene.prj)");
  EXPECT_STREQ(FindTWWindowViewByKind(4)->GetTitle().CString(), "Camera (Scene.prj)");
  for (std::int32_t kind = 1; kind <= 4; ++kind) {
    ASSERT_TRUE(FindTWWindowViewByKind(kind)->IsShown()) << kind;
    EXPECT_NE(FindTWWindowViewByKind(kind)->GetShadeRec().GetEngine(), nullptr) << kind;
  }
  // Moves the first window off its starting view, so that finding index 1 after the close proves a
  // reset and not merely an untouched value.
  FindTWWindowViewByKind(1)->SetViewKind(5);

  ResetProjectState();
  HideViewWindowsForClosedProject();
  for (std::int32_t kind = 1; kind <= 4; ++kind) {
    TWWindowView* w = FindTWWindowViewByKind(kind);
    EXPECT_FALSE(w->IsShown()) << kind;
    EXPECT_FALSE(w->IsVisible()) << kind;
    EXPECT_EQ(w->GetShadeRec().GetEngine(), nullptr) << "a hidden window keeps no engine: " << kind;
  }
  EXPECT_EQ(FindTWWindowViewByKind(1)->GetCurrentViewIndex(), 1) << "the content is reset";
  ShowViewWindowsForNewProject();
  EXPECT_TRUE(FindTWWindowViewByKind(2)->IsShown()) << "a closed project's windows show again for the next";

  // The windows have just been shown again and hold engines, so a live count of 0 afterwards means
  // that destroying them released the engines too, without a hide beforehand.
  DestroyViewWindows();
  for (std::int32_t kind = 1; kind <= 4; ++kind) EXPECT_EQ(FindTWWindowViewByKind(kind), nullptr) << kind;
  EXPECT_EQ(LiveEngines_Count(), 0);
  EXPECT_TRUE(alerts.alerts.empty());
}

// Preferences applied reach the open views: engine kind and shading mode.
TEST_F(ViewWindowTest, AppliedPreferencesReachTheOpenViews) {
  ViewWindows_Install();
  ASSERT_TRUE(CreateViewWindows());
  ShowViewWindowsForNewProject();
  // This is a reference, so the assignments below change the shared record itself, while kept is a
  // copy to restore from. Prefs_ApplyRecord then carries the new values to the open windows.
  PreferencesRecord& record = Prefs_Record();
  const PreferencesRecord kept = record;
  record.viewDisplay.displayQuality = 1;
  record.viewDisplay.displayMode = 3;
  Prefs_ApplyRecord();
  for (std::int32_t kind = 1; kind <= 4; ++kind) {
    TWWindowView* w = FindTWWindowViewByKind(kind);
    EXPECT_EQ(w->GetViewSet().GetEngineKind(), 1) << kind;
    EXPECT_EQ(w->GetViewSet().GetShadeMode(), 3) << kind;
    EXPECT_NE(w->GetShadeRec().GetEngine(), nullptr) << "a shown view keeps drawing: " << kind;
  }
  // The record, the display settings, the installed owner and the work added to the application
  // are shared beyond these windows, so each is put back by hand for the tests that follow.
  record = kept;
  DisplaySettings_Init();
  PrefsViewDisplayOwners::Install(nullptr);
  App_ClearAddedWork();
}

TEST_F(ViewWindowTest, ProjectionValuesByIndex) {
  // Indexes 0 to 6 have a projection value. Index 7 and the negative index give 0, so a caller may
  // pass an index outside the range and get 0 back.
  const std::int32_t values[] = {273, 33, 20, 17, 4129, 16404, 4113, 0};
  for (int i = 0; i <= 7; ++i) EXPECT_EQ(ProjectionValueForIndex(i), values[i]) << "index " << i;
  EXPECT_EQ(ProjectionValueForIndex(-1), 0);
}

TEST_F(ViewWindowTest, TitlesFollowTheCurrentViewAndTheCameraWindowsElement) {
  TWWindowView* w = Make(1);
  struct Case {
    std::int32_t index;
    const char* title;
  };
  // A title is the view's name followed by the document title in brackets. Index 7 adds no name,
  // so the document title stands alone without brackets. The document title is set again after
  // every change of view, and the title is read after that.
  for (const Case& c : {Case{1, "Top (Scene)"}, Case{3, "Side (Scene)"}, Case{6, "Other side (Scene)"}, Case{7, "Scene"}}) {
    w->SetViewKind(c.index);
    w->SetDocumentTitle(FWDynamicString("Scene"));
    EXPECT_STREQ(w->GetTitle().CString(), c.title) << "index " << c.index;
  }
  TWWindowView* camera = Make(4);
  camera->SetDocumentTitle(FWDynamicString("Scene"));
  EXPECT_STREQ(camera->GetTitle().CString(), "Camera (Scene)");
}

TEST_F(ViewWindowTest, TheCameraWindowFitsItsImageFrameAndScalesItsViewToTheLens) {
  // No element looked through: a 640 x 480 frame and lens 2.
  TWWindowView* camera = Make(4, 516, 331);
  // The frame keeps 20 pixels clear above and below the view area. For a view area 315 high the
  // frame is 275 high and about 367 wide, and the scale is 2 x 275 = 550.
  const FWRect area = camera->GetViewArea();
  const FWRect frame = GetCameraImageFrame();
  EXPECT_EQ(frame.top, area.top + 20);
  EXPECT_EQ(frame.bottom, area.bottom - 20);
  // The 4 to 3 shape is worked out in whole pixels, so one pixel of rounding is allowed.
  EXPECT_NEAR(frame.Width(), frame.Height() * 4 / 3, 1);
  ViewRecord r;
  camera->GetView(0, &r);
  EXPECT_FLOAT_EQ(r.GetScale(), 2.0f * frame.Height()) << "the lens over the frame's height";
  EXPECT_FLOAT_EQ(r.originHorizontal, float(area.Center().h));
  EXPECT_FLOAT_EQ(r.originVertical, float(area.Center().v));
  // A resize refits the frame.
  camera->SetSize(416, 331);
  camera->Resized();
  // Only the width changed, from 516 to 416, so a frame worked out from the height alone and left
  // in place would not pass.
  EXPECT_NE(GetCameraImageFrame(), frame);
  // The frame is held outside the window, so it is emptied here to keep it from reaching later
  // tests.
  SetCameraImageFrame(FWRect(0, 0, 0, 0));
}

// The grow box of a view window sizes it: the event manager hands the press
// to the frame click of windows that keep their placement.
TEST_F(ViewWindowTest, DraggingTheGrowBoxResizesTheWindow) {
  TWWindowView* w = Make(4, 320, 255);
  w->Show();
  ASSERT_TRUE(w->RemembersPlacement());
  std::int32_t h = 0, v = 0;
  w->GetPosition(h, v);
  const FWRect client = w->GetClientRect();
  const FWRect grow = w->GetGrowBoxRect();
  // FWPoint takes v before h. The press lies 5 pixels inside the grow box, turned from window into
  // screen coordinates. With the window at h = 10, a grow box at left 305 and an origin and client
  // offset that cancel out, h is 10 + 305 + 5 = 320.
  const FWPoint press(std::int16_t(v + grow.top + 5 + w->GetOriginV() - client.top),
                      std::int16_t(h + grow.left + 5 + w->GetOriginH() - client.left));
  const FWPoint to(std::int16_t(press.v - 30), std::int16_t(press.h - 40));
  // The pointer is scripted before the click because the drag is tracked inside HandleFrameClick:
  // button down at the press, still down 40 left and 30 up, then released there. These states take
  // h before v, the reverse of FWPoint.
  ws->ScriptPointer({FWPointerState{{press.h, press.v}, true}, FWPointerState{{to.h, to.v}, true},
                     FWPointerState{{to.h, to.v}, false}});
  FWEvent e;
  e.kind = kMouseDownEvent;
  e.globalWhere = press;
  EXPECT_TRUE(w->HandleFrameClick(&e));
  EXPECT_EQ(w->GetClientRect().Width(), client.Width() - 40);
  EXPECT_EQ(w->GetClientRect().Height(), client.Height() - 30);
  EXPECT_TRUE(alerts.alerts.empty());
  EXPECT_NE(w->GetShadeRec().GetEngine(), nullptr) << "the display follows the new size";
}

TEST_F(ViewWindowTest, TilingPutsTheFirstWindowAtOne) {
  FWRect desktop;
  FWGetDesktopRect(desktop);
  struct Case {
    std::int32_t kind;
    int h, v;
  };
  // The halves are whole-number divisions. On a desktop 1280 wide starting at 0, halfW is 640: the
  // left windows stand at 1, the right ones at 641, and each is 640 wide.
  const int halfW = desktop.Width() / 2, halfH = desktop.Height() / 2;
  for (const Case& c : {Case{1, 1, desktop.top}, Case{4, desktop.left + halfW + 1, desktop.top},
                        Case{3, 1, desktop.top + halfH}, Case{2, desktop.left + halfW + 1, desktop.top + halfH}}) {
    TWWindowView* w = Make(c.kind);
    w->ResetPlacement(1);
    std::int32_t h = 0, v = 0;
    w->GetPosition(h, v);
    EXPECT_EQ(h, c.h) << "kind " << c.kind;
    EXPECT_EQ(v, c.v) << "kind " << c.kind;
    EXPECT_EQ(w->GetClientRect().Width(), halfW);
  }
}

TEST_F(ViewWindowTest, ShowingAShownWindowAndHidingAnUnpreparedOneDoNothing) {
  TWWindowView* w = Make(3);
  // The window has not been shown yet, so Hide has no engine to release and must leave it as it
  // was.
  w->Hide();
  EXPECT_FALSE(w->IsShown());
  EXPECT_EQ(w->GetShadeRec().GetEngine(), nullptr);
  w->Show();
  ASSERT_TRUE(w->IsShown());
  Engine3D::TriD_Engine* engine = w->GetShadeRec().GetEngine();
  ASSERT_NE(engine, nullptr);
  w->Show();
  EXPECT_EQ(w->GetShadeRec().GetEngine(), engine) << "a second show prepares nothing";
  // Empties the list of changes posted so far, so that what is found below can only come from the
  // close.
  TakeChanges();
  // CanClose refuses the close and hides the window as a side effect, releasing its engine. The
  // window object stays alive, which is why it can still be questioned below.
  EXPECT_FALSE(w->CanClose()) << "closing only hides";
  EXPECT_FALSE(w->IsShown());
  EXPECT_FALSE(w->IsVisible());
  EXPECT_EQ(w->GetShadeRec().GetEngine(), nullptr);
  const auto changes = TakeChanges();
  EXPECT_NE(std::find(changes.begin(), changes.end(), PostedChange{39, 0, 0x7fffffff}), changes.end());
}

TEST_F(ViewWindowTest, AResizeMarksTheProjectModifiedAndKeepsTheEngineCount) {
  TWWindowView* w = Make(1);
  w->Show();
  Paint(w);
  // The baseline is taken once the window is shown and painted. A resize that left an old engine
  // behind would raise the count by the end of the loop.
  const int engines = Engine3D::TriD_Engine::LiveEngineCount();
  for (int i = 0; i < 20; ++i) {
    // Sizes run from 320 x 255 to 453 x 312. The first pass sets the size the window already has
    // and still expects a post, so an unchanged size alone does not silence it.
    w->SetSize(320 + 7 * i, 255 + 3 * i);
    // Drops whatever SetSize posted, so the change found afterwards has to come from Resized.
    TakeChanges();
    w->Resized();
    const auto changes = TakeChanges();
    EXPECT_NE(std::find(changes.begin(), changes.end(), PostedChange{39, 0, 0x7fffffff}), changes.end()) << i;
    // The engine draws through this port, so its bounds must follow the draw area at every step,
    // not just at the last size.
    EXPECT_EQ(w->GetShadeRec().GetWindowPort()->GetBounds(), w->GetDrawArea()) << i;
  }
  Paint(w);
  EXPECT_EQ(Engine3D::TriD_Engine::LiveEngineCount(), engines);
  EXPECT_TRUE(alerts.alerts.empty());
}

// The move and size notices of the program's own placement arrive later,
// through the queue; they are no edit of the project (a new project just
// written would otherwise ask to be saved).  The user's resize still is.
TEST_F(ViewWindowTest, TheProgramsOwnPlacementIsNoEditButTheUsersResizeIs) {
  ASSERT_TRUE(CreateViewWindows());
  ShowViewWindowsForNewProject();
  TWWindowView* w = FindTWWindowViewByKind(4);
  TakeChanges();
  // The notices as the queue delivers them.
  w->Moved();
  w->Resized();
  auto changes = TakeChanges();
  EXPECT_EQ(std::find(changes.begin(), changes.end(), PostedChange{39, 0, 0x7fffffff}), changes.end());
  // This size differs from the one the program placed, so the same notice that was silent above
  // now counts as an edit. The move further down is told apart in the same way.
  w->SetSize(w->GetClientRect().Width() - 40, w->GetClientRect().Height() - 30);
  w->Resized();
  changes = TakeChanges();
  EXPECT_NE(std::find(changes.begin(), changes.end(), PostedChange{39, 0, 0x7fffffff}), changes.end());
  w->MoveTo(5, 40);
  w->Moved();
  changes = TakeChanges();
  EXPECT_NE(std::find(changes.begin(), changes.end(), PostedChange{39, 0, 0x7fffffff}), changes.end());
}

TEST_F(ViewWindowTest, ShrinkingBelowTheStripDrawsWithoutAnEngineAndGrowingBringsItBack) {
  // Turned on before the first Show, because the engine is later asked whether it has a backing
  // store.
  GetDisplaySettings().backingStore = true;
  TWWindowView* w = Make(2);
  w->Show();
  ASSERT_NE(w->GetShadeRec().GetEngine(), nullptr);
  // A height of 8 is less than the 15 rows of the strip, so the draw area would be 8 - 15 = -7
  // high. The window must give up its engine yet still count as shown.
  w->SetSize(200, 8);
  w->Resized();
  EXPECT_TRUE(w->IsShown());
  EXPECT_EQ(w->GetShadeRec().GetEngine(), nullptr) << "no draw area, no engine";
  EXPECT_TRUE(alerts.alerts.empty()) << "and no alert";
  // Invalidating, painting, idling and asking the draw interrupt all run here while the engine
  // pointer is null, so each of them has to cope without one.
  w->InvalidateView();
  Paint(w);
  w->DoIdle();
  w->GetDrawInterrupt().RestartWithLimit(5);
  EXPECT_FALSE(w->GetDrawInterrupt().ShouldInterrupt());
  w->SetSize(200, 150);
  w->Resized();
  ASSERT_NE(w->GetShadeRec().GetEngine(), nullptr) << "the next size change tries again";
  Paint(w);
  ASSERT_TRUE(w->GetShadeRec().GetEngine()->HasBackingStore());
  w->InvalidateView();
  w->DoIdle();
  EXPECT_FALSE(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr)) << "a pending paint stops the idle step";
  // Takes up the pending paint without drawing the view. The picture can therefore only become up
  // to date through the idle step that follows.
  ws->BeginPaint(w->GetNativeWindow());
  w->DoIdle();
  EXPECT_TRUE(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr)) << "the idle step finished the picture";
}

// Shrunk below its strip, a window's draw area has a negative height: the
// views were zoomed by that ratio, clamped to the smallest scale, and kept
// it once the window grew again.
TEST_F(ViewWindowTest, ShrinkingBelowTheStripAndGrowingAgainKeepsEachViewsZoom) {
  struct Case {
    int kind, width, height;
  };
  // Heights of 8 and 0 give draw heights of -7 and -15. Going from 160, a draw height of 145, down
  // to 8 would be a ratio of -7 / 145, which must not reach the stored scale.
  for (const Case& c : {Case{1, 200, 8}, Case{1, 0, 0}, Case{3, 200, 0}, Case{4, 200, 8}}) {
    TWWindowView* w = Make(c.kind);
    w->Show();
    // The same size is set before the shrink and after it, so the two records can be compared
    // directly. They are read from the view set, where a spoiled scale would persist.
    w->SetSize(220, 160);
    w->Resized();
    ViewRecord before;
    w->GetViewSet().GetView(0, &before);
    ASSERT_GT(before.scale, 0);
    w->SetSize(c.width, c.height);
    w->Resized();
    ViewRecord shrunk;
    w->GetViewSet().GetView(0, &shrunk);
    EXPECT_GT(shrunk.scale, 0) << c.kind << " at " << c.width << " x " << c.height;
    w->SetSize(220, 160);
    w->Resized();
    ViewRecord after;
    w->GetViewSet().GetView(0, &after);
    EXPECT_FLOAT_EQ(after.scale, before.scale) << c.kind << " at " << c.width << " x " << c.height;
    // The camera window's visible area follows its lens, not its history.
    if (c.kind != 4) EXPECT_FLOAT_EQ(after.visibleWidth, before.visibleWidth) << c.kind << " at " << c.width << " x " << c.height;
  }
}

// Stands in for the engine maker and throws instead of returning, so Show has to catch the
// exception and turn it into an alert.
Engine3D::TriD_Engine* FailingMaker(std::int32_t, Engine3D::TriD_EnginePort*) { throw std::runtime_error("no engine"); }

TEST_F(ViewWindowTest, AWindowWhoseEngineCannotBeMadeStaysHiddenAndSaysWhy) {
  TWWindowView* w = Make(1);
  w->SetDocumentTitle(FWDynamicString("Scene"));
  // SetViewEngineMaker hands back the maker it replaces. That one is restored straight after Show
  // and ahead of the checks, so a failed assertion cannot leave the throwing maker in place for
  // other tests.
  const ViewEngineMaker previous = SetViewEngineMaker(FailingMaker);
  w->Show();
  SetViewEngineMaker(previous);
  EXPECT_FALSE(w->IsShown());
  EXPECT_FALSE(w->IsVisible());
  // Exactly one alert is required before its text is read, and the text must quote the window's
  // title.
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].find("\"Top (Scene)\""), std::string::npos) << alerts.alerts[0];
}

TEST_F(ViewWindowTest, AnOpenGLWindowDrawsHeadlessWithoutAnAlert) {
  TWWindowView* w = Make(4);
  ASSERT_EQ(w->GetViewSet().GetEngineKind(), 2);
  w->Show();
  ASSERT_NE(w->GetShadeRec().GetEngine(), nullptr);
  w->InvalidateView();
  Paint(w);
  EXPECT_TRUE(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr));
  EXPECT_TRUE(alerts.alerts.empty());
  // Read again after showing and painting, so a switch to another engine kind along the way would
  // be noticed.
  EXPECT_EQ(w->GetViewSet().GetEngineKind(), 2) << "the set keeps kind 2";
}

TEST_F(ViewWindowTest, NegativeReadoutsFollowTheLabelDirectly) {
  TWWindowView* w = Make(1);
  w->Show();
  // Two places is an upper limit: 1.5 is not padded to 1.50, while 0 still shows one decimal as
  // 0.0. A minus sign takes the place of the space after the colon, as in "Y:-2.25".
  FWSetDecimalPlaces(2);
  const double p[3] = {1.5, -2.25, 0};
  w->ShowCoordinates(p);
  // The lookup and the cast are dereferenced at once, so the id must belong to a text readout that
  // this kind of window has.
  auto text = [w](std::int32_t id) { return std::string(dynamic_cast<StaticText*>(w->FindControl(id))->GetLabelText().CString()); };
  EXPECT_EQ(text(12), "X: 1.5");
  EXPECT_EQ(text(13), "Y:-2.25");
  EXPECT_EQ(text(14), "Z: 0.0");
  // When the pointer leaves the view the number is cleared and the bare label stays, with no
  // trailing space.
  w->DoMouseLeave();
  EXPECT_EQ(text(12), "X:");
}

}  // namespace
