#pragma once
// What every time drag of the layout (ruler, keys, sound spans) holds while
// it runs: its undo step, the drag-in-progress flag, the live update, the
// drag buffer and the inverted line at the dragged time.  Finish ends each
// of them once; the destructor finishes a drag left by an exception.
#include <cstdint>

#include "animator/layout/layout_ruler.h"
#include "animator/layout/layout_time_bar.h"
#include "base/fw_rect.h"

class FWDrawContext;
class FWWindow;
struct LayoutCell;
struct LayoutModel;

// Where a time-bar cell lies in the window (its row placed by the last
// drawing), and its pane's time mapping.
struct TimeBarCellPlace {
  LayoutCell* cell = nullptr;
  FWRect rect;
  TimeBarView view;
  std::int32_t middle = 0;  // the cell's vertical centre
};
bool TimeBar_PlaceCell(LayoutModel* model, std::int32_t slot, std::int32_t row, std::int32_t cell,
                       TimeBarCellPlace& out);

// The mouse in the window's coordinates (the main window's without one).
FWPoint TimeDrag_ReadMouse(FWWindow* window);

class TimeDragSession {
 public:
  TimeDragSession(LayoutModel* model, FWDrawContext* context, std::int32_t slot, bool withBody);
  ~TimeDragSession();
  TimeDragSession(const TimeDragSession&) = delete;
  TimeDragSession& operator=(const TimeDragSession&) = delete;

  void BeginStep();
  void SetDragging();
  void BeginScrub();
  // The inverted line through the ruler and the pane (drawn twice, gone).
  void ShowLine(std::int32_t x);
  void MoveLine(std::int32_t x);
  void Redraw();
  void Step();  // after a time change
  void Idle();  // between polls
  // Ends the live update, erases the line and closes the step; clears the
  // flag and releases the buffer.  Later calls do nothing.
  void Finish();
  bool StepOpen() const { return step_; }

  // Polls until the button is released, handing every horizontal move of
  // the mouse to `move` and letting the live update work between moves.
  // The wait before the drag saw the mouse move: the first round takes the
  // mouse without asking for the button again.
  template <class Move>
  void Track(FWWindow* window, FWPoint start, Move move) {
    FWPoint last = start;
    for (bool first = true; first || ButtonDown(); first = false) {
      const FWPoint mouse = TimeDrag_ReadMouse(window);
      if (mouse.h == last.h) {
        Idle();
        continue;
      }
      last = mouse;
      move(mouse);
    }
  }

 private:
  static bool ButtonDown();
  void DrawLine(std::int32_t x);
  LayoutModel* model_;
  FWDrawContext* context_;
  std::int32_t slot_;
  LayoutDragBuffer buffer_;
  bool step_ = false, dragging_ = false, scrubbing_ = false, line_ = false;
  std::int32_t lineX_ = 0;
};
