#pragma once
// Interactive move, rotate and scale drags of the selected elements: the
// set of elements a gesture moves, their start state, the mouse and
// keyboard tracking that changes only current values, and the commit that
// keys the result inside one undo step.
#include <cstdint>
#include <vector>

#include "animator/scene/rigging_services.h"
#include "base/fw_rect.h"
#include "base/math/matrix4.h"
#include "base/service_slot.h"

struct DragFrame;
struct Element;
class TWWindowView;
struct ViewRedrawJob;

struct DragEntry {
  Element* element = nullptr;
  bool aimFollows = false;       // a camera or light moves its aim along
  double anchor[3] = {};         // the world point under the mouse at the start
  double startPivot[3] = {};     // the pivot point in world space
  Atlas::Matrix4 hierarchyMatrix;
  double startPosition[3] = {}, position[3] = {};
  Atlas::Matrix4 startFrame;     // rotation part of M2, transposed
  double startRoll = 0, startAim[3] = {};
  double roll = 0, aim[3] = {};
  double startAngles[3] = {}, angles[3] = {};
  double startScale[3] = {1, 1, 1}, scale[3] = {1, 1, 1};
};
using DragEntries = std::vector<DragEntry>;

// The views' side of a drag: their arithmetic, manipulators, redraws and the
// plug-ins' interactive context.
class DragViewServices {
 public:
  virtual ~DragViewServices() = default;
  // 4: the view looks through the view element.
  virtual int32_t DragView_Kind(TWWindowView* view) = 0;
  // The view's matrix (world to view).
  virtual void DragView_Matrix(TWWindowView* view, Atlas::Matrix4* out) = 0;
  // The mouse as a point of the view (from main-window units).
  virtual FWPoint DragView_Local(TWWindowView* view, FWPoint global) = 0;
  // The free-move result for an entry at a point; `carried` is the first
  // entry's result, null for the first.
  virtual void Drag_FreeMove(TWWindowView* view, const DragEntry& entry, FWPoint point,
                             const Atlas::Matrix4* viewFrame, const double* carried, double out[3]) = 0;
  // Cameras and lights: moved with their aim, or re-aimed.
  virtual void Drag_AimedMove(DragEntry& entry) = 0;
  virtual void Drag_AimedApply(DragEntry& entry) = 0;
  virtual void DragFrame_SetupForView(DragFrame& frame, TWWindowView* view, int32_t code,
                                      const Atlas::Matrix4& centreWorld, FWPoint start) = 0;
  // The element under the view's manipulator, or null.
  virtual Element* DragView_ManipulatedElement(TWWindowView* view) = 0;
  virtual void Manipulator_SetScaleMode(int32_t mode) = 0;
  virtual void Manipulator_StretchArm(double factor) = 0;
  virtual void Manipulator_ResetArm() = 0;
  virtual void PlugIn_BeginInteractive(TWWindowView* view) = 0;
  virtual void PlugIn_EndInteractive() = 0;
  virtual void Drag_ApplyToList(const DependencyList& list) = 0;
  // Redraws of the view while it drags (null jobs are ignored).
  virtual ViewRedrawJob* DragView_StartRedraw(TWWindowView* view) = 0;
  virtual void RedrawJob_Continue(ViewRedrawJob* job) = 0;
  virtual void RedrawJob_Finish(ViewRedrawJob* job) = 0;
  // The job's idle step and its restart after a change, answering what the
  // step drew: 0 nothing, 1 the last pass, 2 a pass with more to come (a
  // one-element drag's camera-view job then waits).
  virtual int32_t RedrawJob_Step(ViewRedrawJob* job) {
    RedrawJob_Continue(job);
    return 0;
  }
  virtual int32_t RedrawJob_Restart(ViewRedrawJob* job) { return RedrawJob_Step(job); }
  // Every poll of a drag loop: `moved` after a step changed the scene, which
  // the view then draws at once; otherwise the view may wait a tick.
  virtual void DragView_Redraw(TWWindowView* /*view*/, bool /*moved*/) {}
  // The same for a loop that steps and restarts its own jobs (`own`, null
  // entries ignored): a change restarts only the other running jobs.
  virtual void DragView_RedrawBeside(TWWindowView* view, bool moved, ViewRedrawJob* const /*own*/[2]) {
    DragView_Redraw(view, moved);
  }
  // The window point of a world point; false when it has no finite one.
  virtual bool DragView_WorldToWindow(TWWindowView* /*view*/, const double* /*world*/, FWPoint* /*out*/) {
    return false;
  }
  // A world point rounded to the size of the view's pixels.
  virtual void DragView_RoundPoint(TWWindowView* /*view*/, double* /*point*/) {}
  // The view's rectangle in window points.
  virtual FWRect DragView_Rect(TWWindowView* /*view*/) { return FWRect(); }
  // The current record's scale (pixels per unit) and pixel aspect.
  virtual void DragView_ScaleAndAspect(TWWindowView* /*view*/, double* scale, double* aspect) {
    *scale = 1, *aspect = 1;
  }
  // The camera view: the camera frame in window points, the zoom it shows
  // (the record's scale follows the frame's size) and its centre offsets.
  virtual FWRect DragView_CameraFrame(TWWindowView* /*view*/) { return FWRect(); }
  virtual void DragView_ShowCameraZoom(TWWindowView* /*view*/, double /*zoom*/) {}
  virtual void DragView_ShowCameraShift(TWWindowView* /*view*/, double /*horizontal*/, double /*vertical*/) {}
  // A dragged handle's world point in the view's coordinate read-out.
  virtual void DragView_ShowPoint(TWWindowView* /*view*/, const double /*world*/[3]) {}
  // The view cursor at a world point, where a move's idle redraw step drew;
  // the views have no view cursor yet.
  virtual void DragView_ShowCursorAt(TWWindowView* /*view*/, const double /*world*/[3]) {}
  // The camera view's settings: its current frame and the footage's image
  // to window mapping, window = image x scale + origin; false for a window
  // without them.
  virtual bool DragView_CameraImageMapping(TWWindowView* /*view*/, std::int32_t* /*frame*/, double /*scale*/[2],
                                           double /*origin*/[2]) {
    return false;
  }
};
using DragViews = ServiceSlot<DragViewServices>;

// Hit codes: 1-3 and 100 free move, 101-103 axis move, 27 free rotation,
// 28-31 rotation modes, 32 uniform scale, 33-35 axis scale.
bool Drag_CollectSet(DragEntries& entries, TWWindowView* view, FWPoint start);
DragEntry& DragEntry_Init(DragEntry& entry, Element* element, TWWindowView* view, FWPoint start);
bool Drag_RunTool(DragEntries& entries, TWWindowView* view, FWPoint start, const DependencyList& list,
                  int32_t hitCode);
// Keys 28 left, 29 right, 30 up, 31 down.
bool Drag_ArrowKey(DragEntries& entries, TWWindowView* view, int32_t keyCode, const DependencyList& list);
void Drag_KeyboardNudge(DragEntries& entries, const DependencyList& list, TWWindowView* view, FWPoint start);
void Drag_Move(DragEntries& entries, const DependencyList& list, TWWindowView* view, FWPoint start, int32_t axis);
void Drag_Rotate(DragEntries& entries, const DependencyList& list, TWWindowView* view, FWPoint start, int32_t mode);
void Drag_Scale(DragEntries& entries, const DependencyList& list, TWWindowView* view, FWPoint start, int32_t axis);
// Kind 1 move, 2 rotate, 3 scale.  The selection drag's commit; the
// one-element commit (animator/display/drag/element_drag_commit.h) takes the
// element and its drag's result slots.
bool Drag_Commit(DragEntries& entries, const DependencyList& list, int32_t kind);
// Whether a drag runs (the display code draws lighter while it does).
bool Drag_IsRunning();
// Set and cleared by the drags of other windows (the layout's key and time
// drags), which share the one flag.
void Drag_SetRunning(bool running);
// The scale drags' factor: 1 + |horizontal distance| / 40, inverted when the
// mouse is left of the start, in single precision.
float Time_TrackingSpeed(FWPoint start, FWPoint current);
// The same on the vertical distance (inverted above the start).
float Time_TrackingSpeedVertical(FWPoint start, FWPoint current);
// The arrow key (28-31) of a framework key code; 0 for other keys.
int32_t Drag_ArrowOfKeyCode(int32_t keyCode);
