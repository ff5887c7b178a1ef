/*
 * Builds a headless program around each test, with a 1280 x 1024 window system, an application, an
 * optional current document, the program's resources and the view settings, and takes it down
 * afterwards. The window system is handed over to the framework, so ws only borrows it until
 * teardown. Tests drive time and events through Ticks and Pump, and drain the queued changes with
 * TakeChanges.
 */
#include "animator/views/tests/views_test_support.h"

#include "animator/scene/change_queue.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/resource_file.h"
#include "animator/views/cursor_choice.h"
#include "animator/views/display_settings.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_engines.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/views_slots.h"
#include "framework/application.h"
#include "framework/document.h"
#include "framework/event.h"
#include "framework/event_manager.h"
#include "framework/idle.h"
#include "framework/window.h"

ViewsTest::ViewsTest() = default;
ViewsTest::~ViewsTest() = default;

void ViewsTest::SetUp() {
  auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024));
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  auto* app = new FWApp();
  if (openProject) {
    document = new FWDocument();
    app->AddDocument(document);
    app->SetCurrentDocument(document);
  }
  UserFeedback::Install(&alerts);
  resources = scene_test::OpenProgramResources();
  // A failure here leaves SetUp early, but gtest still runs TearDown, which therefore checks
  // resources before closing them.
  ASSERT_NE(resources, 0);
  DisplaySettings_Init();
  InitViewColors();
  CursorChoice_Reset();
  ChangeQueue_Clear();
}

void ViewsTest::TearDown() {
  // Deferred deletes run first, while the application, document and window system still exist.
  FWFlushDeferredDeletes();
  if (document) {
    FWGetApp()->SetCurrentDocument(nullptr);
    FWGetApp()->RemoveDocument(document);
    delete document;
    document = nullptr;
  }
  FWDeleteApp();
  ViewsSlots_Install(false);
  LiveEngines_Clear();
  ChangeQueue_Clear();
  UserFeedback::Install(nullptr);
  if (resources) CloseResourceFile(resources);
  resources = 0;
  FWSetWindowSystem(nullptr);
}

std::vector<PostedChange> ViewsTest::TakeChanges() {
  std::vector<PostedChange> out;
  ChangeMessage m;
  while (ChangeQueue_TakeNext(&m)) out.push_back({m.code, reinterpret_cast<std::intptr_t>(m.object), m.mask});
  return out;
}

// A tick is a sixtieth of a second. The extra millisecond makes up for the integer division: one
// tick gives 16 + 1 = 17 ms, not less than 16.67.
void ViewsTest::Ticks(int n) { ws->AdvanceMs(std::uint64_t(n) * 1000 / 60 + 1); }

void ViewsTest::Pump() {
  // Events that handlers queue while this runs are handled too, since the count is read again each
  // time round.
  while (ws->QueuedCount() > 0) {
    FWEvent e;
    PumpMessageNonBlocking(&e);
  }
}

FWPointerState ViewsTest::PointerAt(FWWindow* window, int h, int v, bool down) {
  FWPoint p;
  p.Set(h, v);
  window->LocalToGlobal(p);
  return FWPointerState{ws->MapPoint(ws->MainWindow(), 0, FWPixelPoint{p.h, p.v}), down};
}

TWWindowView* MakeShownView(std::int32_t kind, int h, int v, int width, int height) {
  auto* w = new TWWindowView(kind);
  w->MoveTo(h, v);
  w->SetSize(width, height);
  w->Resized();
  w->Show();
  w->PrepareDisplay();
  return w;
}

Engine3D::TriD_Engine* NoViewEngine(std::int32_t, Engine3D::TriD_EnginePort*) { return nullptr; }
