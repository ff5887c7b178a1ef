#include "animator/views/timeline/tests/timeline_test_support.h"

#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_time_drag.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/timeline_install.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/platform_utilities.h"
#include "framework/draw/image_buffer.h"
#include "framework/window.h"

namespace timeline_test {

// Static because the chooser is a plain function with no fixture to reach; SetUp empties both so
// nothing carries over between tests.
std::deque<std::int32_t> TimelineTest::choices;
std::vector<PopupCall> TimelineTest::popups;

namespace {
// With choices {3, 5} queued, the first menu gets 3, the second 5 and later ones 0.
std::int32_t Scripted(std::int32_t menu, std::int32_t marked, FWPoint, FWMenuPopupPrep*) {
  TimelineTest::popups.push_back({menu, marked});
  if (TimelineTest::choices.empty()) return 0;
  const std::int32_t c = TimelineTest::choices.front();
  TimelineTest::choices.pop_front();
  return c;
}
}  // namespace

// True as soon as the mouse differs from the point by even one unit with the button held; false if
// the button is released first, which makes it a click. The point must be in the window's
// coordinates.
bool WindowWaitDrag::FWWaitMouseMoved(FWWindow* window, FWPoint point) {
  while (FWIsMouseButtonDown()) {
    const FWPoint p = TimeDrag_ReadMouse(window);
    if (p.h != point.h || p.v != point.v) return true;
  }
  return false;
}

bool Answers::AskYesNo(const FWString& text) {
  asked.emplace_back(text.CString());
  return yes;
}

TimelineTest::TimelineTest() = default;
TimelineTest::~TimelineTest() = default;

void TimelineTest::SetUp() {
  LayoutDragTest::SetUp();
  CloseWindow();
  resources = scene_test::OpenProgramResources();
  ASSERT_NE(resources, 0);
  new FWApp();
  UserFeedback::Install(&answers);
  choices.clear();
  popups.clear();
  LayoutPopup_SetChooser(Scripted);
  ASSERT_TRUE(TimelineWindows_Create());
  Window()->LayoutControls();
  LayoutPane& pane = Grid()->grid.panes[3];
  pane.scroller.first = 0;
  pane.scroller.scale = 100;
  pane.scroller.timeStart = 0;
  pane.scroller.timeEnd = 2;
  Drain();
}

void TimelineTest::TearDown() {
  // The selection is program-wide: it must not name this test's elements.
  Selection_FreeList();
  TimelineWindows_Destroy();
  LayoutPopup_SetChooser(nullptr);
  UserFeedback::Install(nullptr);
  FWFlushDeferredDeletes();
  FWDeleteApp();
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so the resource file may never
  // have been opened.
  if (resources) CloseResourceFile(resources);
  LayoutDragTest::TearDown();
}

std::vector<std::pair<std::int32_t, std::intptr_t>> TimelineTest::Posted() {
  std::vector<std::pair<std::int32_t, std::intptr_t>> out;
  // The object's address becomes an integer, so a test can compare plain pairs. Draining empties
  // the queue: a second call returns only newer messages.
  for (const ChangeMessage& m : Drain()) out.push_back({m.code, reinterpret_cast<std::intptr_t>(m.object)});
  return out;
}

std::vector<std::int32_t> TimelineTest::PostedCodes() { return Codes(Drain()); }

FWEvent TimelineTest::Press(FWPoint where, std::uint16_t modifiers, std::int32_t when) {
  FWEvent e(0, Window(), modifiers);
  e.where = where;
  e.when = when;
  return e;
}

std::vector<Element*> TimelineTest::ElementRowsOfWindow() {
  std::vector<Element*> out;
  // Grid rows count from 1, so the last one is rowCount itself.
  for (std::int32_t r = 1; r <= Grid()->grid.rowCount; ++r) {
    LayoutCell* head = LayoutModel_RowHead(Grid(), r);
    if (head && head->object && LayoutGrid_Row(&Grid()->grid, 2, r)->depth == 0) out.push_back(head->object);
  }
  return out;
}

void TimelineTest::PlaceRows() {
  // The picture is thrown away; drawing is done for its side effect of placing the rows.
  ImageBuffer image(FWRect(0, 0, 720, 400));
  image.Allocate();
  for (std::int32_t slot = 1; slot <= 3; ++slot) LayoutDraw_PaneRows(Grid(), *image.GetDrawContext(), slot, nullptr);
}

}  // namespace timeline_test
