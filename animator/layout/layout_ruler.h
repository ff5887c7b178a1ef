#pragma once
// The time ruler, the header row of the time-bar pane: which handle a press
// finds (current-time flag, markers, start and end, the render range), what
// a click and a drag on each do to the project's times, how times snap, and
// the off-screen buffer a drag redraws the pane through.
#include <cstdint>
#include <memory>

#include "base/fw_rect.h"

class FWDrawContext;
class FWWindow;
class ImageBuffer;
struct LayoutModel;
struct LayoutPane;

enum RulerHit : std::int32_t {
  kRulerNone = 0,
  kRulerStart = 1,
  kRulerCurrent = 2,
  kRulerEnd = 3,
  kRulerRangeFirst = 5,
  kRulerRangeLast = 6,
  kRulerMarker = 7,
};

enum LayoutSnapMode : std::int16_t {
  kSnapFree = 1,
  kSnapFrames = 2,
  kSnapKeys = 3,
};

// True when the point lies on a handle of the slot's ruler, with its kind
// (and for a marker its index).
bool Ruler_HitTest(LayoutModel* model, std::int32_t slot, FWPoint point, std::int32_t* hit, std::int32_t* marker);
// Sets the hit's time to the snapped time at the point (after an undo
// record of the times); true when the pane has a ruler.
bool Ruler_Click(LayoutModel* model, FWDrawContext* context, std::int16_t snapMode, std::int32_t slot, FWPoint point,
                 std::int32_t hit, std::int32_t marker);
// Waits for the mouse to move (a release runs Ruler_Click instead), then
// drags the handle until the button is released; true when it dragged.
// Every path ends the live update, the undo step and the drag buffer.
bool Ruler_Drag(LayoutModel* model, FWDrawContext* context, FWWindow* window, std::int16_t snapMode,
                std::int32_t slot, FWPoint point, std::int32_t hit, std::int32_t marker, bool recordUndo);

// The time snapped by the mode: free rounds to the coarsest power of ten
// that keeps it within half a pixel; frames then takes the nearest frame;
// keys the nearest key time of the scene (the decade when it has none).
double Layout_SnapTime(double time, double secondsPerPixel, std::int16_t snapMode, bool keySpanEmpty);
// True when the earliest and latest key times of the scene are equal.
bool Layout_SceneKeySpanEmpty();

// The ruler's x of a time and the time of an x, in window coordinates.
std::int32_t Ruler_X(const LayoutPane& pane, double time);
double Ruler_Time(const LayoutPane& pane, std::int32_t x);
// The ruler's rectangle: the header strip above the pane.
FWRect Ruler_Rect(const LayoutModel& model, const LayoutPane& pane);

// The pane redrawn off screen during a drag: its header strip and, for key
// drags, its body.  Without an image it draws straight into the context.
struct LayoutDragBuffer {
  LayoutDragBuffer();
  ~LayoutDragBuffer();
  LayoutDragBuffer(const LayoutDragBuffer&) = delete;
  LayoutDragBuffer& operator=(const LayoutDragBuffer&) = delete;

  LayoutModel* model = nullptr;
  std::int32_t slot = 0;
  bool withBody = false;
  FWRect header, body;
  std::unique_ptr<ImageBuffer> image;  // covers both, in window coordinates
};
void LayoutDragBuffer_Begin(LayoutDragBuffer& buffer, LayoutModel* model, std::int32_t slot, bool withBody);
void LayoutDragBuffer_Draw(LayoutDragBuffer& buffer, FWDrawContext* context);
void LayoutDragBuffer_End(LayoutDragBuffer& buffer);
