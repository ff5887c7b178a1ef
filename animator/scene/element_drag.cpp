/*
 * Moves, rotates and scales elements under the mouse or the arrow keys, then records the result.
 * Drag_CollectSet turns the selection into entries that hold start values. Drag_RunTool picks the
 * gesture from the hit code; its steps compute new values from the start values, show them as
 * current values without keys and solve the dependants. Drag_Commit then puts the start values
 * back and sets the final ones through the channel setters. The entries carry the values from
 * phase to phase, so the commit must get the same entries the gesture worked on.
 */
#include "animator/scene/element_drag.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/drag_frame.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_pick.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/world_placement.h"
#include "animator/scene/views_services.h"
#include "base/math/matrix.h"
#include "base/ticks.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "framework/platform_utilities.h"

using namespace Atlas;

namespace {

bool g_running = false;
constexpr uint16_t kKeyV = 0x56;
// The keyboard gesture ends once this many ticks pass without a key-down or auto-key event.
constexpr uint32_t kKeyQuietTicks = 60;

// The option word packs the modes in four-bit fields and the part is itself the bit offset: a part
// of 4 with option bits 0x31 gives mode 3.
int32_t ModeOf(const Element* e, int part) { return (Element_GetOptionBits(e) >> part) & 0xF; }

bool IsCameraOrLight(const Element* e) { return e->kind == kKindCamera || e->kind == kKindLight; }

bool Held(uint16_t vk) { return FWHasWindowSystem() && FWIsKeyDown(vk) != 0; }

Matrix4 Inverse(const Matrix4& m) {
  Matrix4 out;
  // A matrix that cannot be inverted yields a default-constructed one instead of a half-written
  // result.
  if (!MatrixInvert(m, out)) out = Matrix4();
  return out;
}

// Stores a transform part's values as its channels' current values (no
// keys), by the part's mode.
void StoreCurrentPart(Element* e, int part, const double value[3]) {
  const TransformPartChannels ids = TransformPart_Channels(part);
  const int32_t mode = ModeOf(e, part);
  Channel* head = Element_GetChannels(e);
  // Mode 1 keeps the three numbers in one channel; other modes look up one channel per axis.
  // Channels the element lacks are skipped, and a mode without axis ids stores nothing.
  if (mode == 1) {
    if (Channel* c = Channel_FindById(head, ids.vector)) Channel_StoreCurrent(c, ValueTypeThree, value);
    return;
  }
  const int32_t* axes = TransformPart_AxisIds(ids, part, static_cast<uint32_t>(mode));
  if (!axes) return;
  for (int i = 0; i < 3; ++i)
    if (Channel* c = Channel_FindById(head, axes[i])) Channel_StoreCurrent(c, ValueTypeDouble, &value[i]);
}

// The local matrix and transform record from the current values.
void Repose(Element* e) {
  double position[3], rotation[3], scale[3], second[3];
  // Reads back what StoreCurrentPart wrote, so the channels must be stored before this runs.
  Element_GetPositionAndSecondPoint(e, position, rotation, scale, second);
  if (IsCameraOrLight(e)) {
    double aim[3], roll = 0;
    Element_GetRotationRoll(e, nullptr, aim, &roll);
    Element_CameraLightTransform(e, position, rotation, roll);
  } else {
    Element_DragTransform(e, position, rotation, scale, second);
  }
  // Comes after the transform call above, since the matrices are to reflect the new pose.
  Element_UpdateMatrices(e);
}

// Element_DragApply: the entry's current position as current values.
void DragApply(DragEntry& entry) {
  StoreCurrentPart(entry.element, TransformPosition, entry.position);
  Repose(entry.element);
}

// Element_StoreCurrentTransform: position, angles and scale of the entry.
void StoreCurrentTransform(DragEntry& entry, const double position[3], const double angles[3], const double scale[3]) {
  StoreCurrentPart(entry.element, TransformPosition, position);
  // Angles go to the channels only in mode 3. In modes 1 and 2 the rotation is an aim point with a
  // roll, and writing angles there would overwrite the aim.
  if (ModeOf(entry.element, TransformRotation) == 3) StoreCurrentPart(entry.element, TransformRotation, angles);
  StoreCurrentPart(entry.element, TransformScale, scale);
  Repose(entry.element);
}

void SolveAndApply(const DependencyList& list, DragViewServices* views) {
  // Constraints come first, so the views apply the solved state of the dependants.
  Constraints_SolveList(list);
  if (views) views->Drag_ApplyToList(list);
}

// The redraws of one gesture.
class Redraws {
 public:
  Redraws(DragViewServices* views, TWWindowView* view, const DependencyList& list, bool withViewElement)
      : views_(views), view_(view) {
    if (!views_) return;
    jobs_[0] = views_->DragView_StartRedraw(view);
    if (withViewElement) jobs_[1] = ViewRedraw_StartForDrag(list);
  }
  // Finishing in the destructor closes the redraw jobs even when a step throws out of the tracking
  // loop.
  ~Redraws() {
    if (!views_) return;
    for (ViewRedrawJob* job : jobs_)
      if (job) views_->RedrawJob_Finish(job);
  }
  void Continue(bool moved) {
    if (!views_) return;
    for (ViewRedrawJob* job : jobs_)
      if (job) views_->RedrawJob_Continue(job);
    views_->DragView_Redraw(view_, moved);
  }

 private:
  DragViewServices* views_;
  TWWindowView* view_;
  ViewRedrawJob* jobs_[2] = {nullptr, nullptr};
};

FWPoint MousePoint(DragViewServices* views, TWWindowView* view) {
  FWPoint global;
  FWGetGlobalMouse(global);
  // Without the view services the point stays in global coordinates.
  return views ? views->DragView_Local(view, global) : global;
}

bool Same(FWPoint a, FWPoint b) { return a.h == b.h && a.v == b.v; }

void ForEachIKHandle(DragEntries& entries, bool release) {
  SceneOwnerServices* owners = SceneOwners::Get();
  if (!owners) return;
  for (DragEntry& entry : entries) {
    if (entry.element->kind != kKindIKHandle) continue;
    if (release)
      owners->IKHandle_ReleaseTarget(entry.element);
    else
      owners->IKHandle_FollowTarget(entry.element);
  }
}

// The free-move step of every entry at a point.
void FreeMoveAll(DragEntries& entries, DragViewServices* views, TWWindowView* view, FWPoint point,
                 const Matrix4* viewFrame) {
  const double* carried = nullptr;
  double first[3];
  for (DragEntry& entry : entries) {
    // Each step begins at the start position, so movement does not pile up from one mouse point to
    // the next, and without the view services the entry stays where it began.
    double out[3] = {entry.startPosition[0], entry.startPosition[1], entry.startPosition[2]};
    if (views) views->Drag_FreeMove(view, entry, point, viewFrame, carried, out);
    std::copy(out, out + 3, entry.position);
    // The first entry is moved with a null carried pointer; its result is then handed to the later
    // entries. The copy in first outlives the loop body, which out does not.
    if (!carried) {
      std::copy(out, out + 3, first);
      carried = first;
    }
    if (entry.aimFollows && views)
      views->Drag_AimedMove(entry);
    else
      DragApply(entry);
  }
}

// In the view that looks through the view element movement is measured in
// the view's frame: the rotation of its inverse matrix.
bool CameraViewFrame(DragViewServices* views, TWWindowView* view, Matrix4* frame) {
  if (!views || views->DragView_Kind(view) != 4) return false;
  Matrix4 viewMatrix;
  views->DragView_Matrix(view, &viewMatrix);
  // Only the rotation is kept, because the frame serves to turn displacements and a translation
  // would shift them.
  MatrixRotationPart(Inverse(viewMatrix), *frame);
  return true;
}

// Moves a point by an arrow key (28 left, 29 right, 30 up, 31 down).
void StepPoint(FWPoint& point, int32_t arrow, int16_t step) {
  switch (arrow) {
    case 28: point.h = static_cast<int16_t>(point.h - step); break;
    case 29: point.h = static_cast<int16_t>(point.h + step); break;
    case 30: point.v = static_cast<int16_t>(point.v - step); break;
    case 31: point.v = static_cast<int16_t>(point.v + step); break;
    default: break;
  }
}

// Calls step with each new mouse point while a button is held, then solves
// and applies the dependants; the redraws run on every poll.
template <class Step>
void TrackMouse(DragViewServices* views, TWWindowView* view, FWPoint start, const DependencyList& list,
                Redraws& redraws, Step step) {
  // Starting from the press point means a click without movement runs no step, and the entries
  // keep their start values.
  FWPoint last = start;
  while (FWIsMouseButtonDown()) {
    const FWPoint point = MousePoint(views, view);
    const bool moved = !Same(point, last);
    if (moved) {
      step(point);
      SolveAndApply(list, views);
      last = point;
    }
    redraws.Continue(moved);
  }
}

void ClampInto(double value[3], const double lo[3], const double hi[3]) {
  // The upper limit is applied last: -5 within 0 to 10 becomes 0, and 12 becomes 10.
  for (int i = 0; i < 3; ++i) value[i] = std::min(std::max(value[i], lo[i]), hi[i]);
}

}  // namespace

bool Drag_IsRunning() { return g_running; }

void Drag_SetRunning(bool running) { g_running = running; }

namespace {
float TrackingSpeed(int distance) {
  // Each 40 pixels add 1 to the speed, and a negative distance takes the reciprocal: 0 gives 1, 40
  // gives 2, -40 gives 0.5. The result stays above zero, so a scale does not flip sign.
  const float speed = 1.0f + float(std::abs(distance)) / 40.0f;
  return distance < 0 ? 1.0f / speed : speed;
}
}  // namespace

float Time_TrackingSpeed(FWPoint start, FWPoint current) { return TrackingSpeed(current.h - start.h); }
float Time_TrackingSpeedVertical(FWPoint start, FWPoint current) { return TrackingSpeed(current.v - start.v); }

int32_t Drag_ArrowOfKeyCode(int32_t keyCode) {
  switch (keyCode) {
    case FWKey::kLeft: return 28;
    case FWKey::kRight: return 29;
    case FWKey::kUp: return 30;
    case FWKey::kDown: return 31;
    // StepPoint ignores 0, so any other key leaves the point where it is.
    default: return 0;
  }
}

DragEntry& DragEntry_Init(DragEntry& entry, Element* element, TWWindowView* view, FWPoint start) {
  entry = DragEntry();
  entry.element = element;
  Element_GetPosition(element, nullptr, entry.startPosition);
  double rotation[3] = {0, 0, 0};
  const int32_t rotationMode = ModeOf(element, TransformRotation);
  // Modes 1 and 2 are read as an aim point with a roll, the others as angles.
  if (rotationMode == 1 || rotationMode == 2) {
    Element_GetRotationRoll(element, nullptr, rotation, &entry.startRoll);
  } else {
    Element_GetRotation(element, nullptr, rotation);
  }
  // The same three numbers fill both the aim and the angles; the rotation mode decides later which
  // of them is used.
  std::copy(rotation, rotation + 3, entry.startAim);
  std::copy(rotation, rotation + 3, entry.startAngles);
  if (!IsCameraOrLight(element)) Element_GetScale(element, nullptr, entry.startScale);
  std::copy(entry.startPosition, entry.startPosition + 3, entry.position);
  std::copy(entry.startAim, entry.startAim + 3, entry.aim);
  std::copy(entry.startAngles, entry.startAngles + 3, entry.angles);
  std::copy(entry.startScale, entry.startScale + 3, entry.scale);
  entry.roll = entry.startRoll;
  Matrix4 m2, rotationPart;
  Element_GetCachedMatrix1(element, &m2);
  MatrixRotationPart(m2, rotationPart);
  // For a pure rotation the transpose is the inverse. Drag_Rotate starts every step from this
  // frame.
  MatrixTranspose(rotationPart, entry.startFrame);
  Element_ComputeTransform(element, &entry.hierarchyMatrix);
  Element_ReferencePoint(element, &entry.startPivot[0], &entry.startPivot[1], &entry.startPivot[2], 3);

  DragViewServices* drags = DragViews::Get();
  double reference[3] = {0, 0, 0};
  // In a view of kind 4 the reference takes the depth of the pivot in the view's frame, so the
  // anchor is found at the pivot's distance; other views use the origin.
  if (drags && drags->DragView_Kind(view) == 4) {
    Matrix4 viewMatrix;
    drags->DragView_Matrix(view, &viewMatrix);
    double p[3] = {entry.startPivot[0], entry.startPivot[1], entry.startPivot[2]};
    TransformPointInPlace(p[0], p[1], p[2], Inverse(viewMatrix));
    reference[2] = p[2];
  }
  if (ViewsServices* views = Views::Get()) views->ScreenToWorld(view, start, reference, entry.anchor);

  // V is read once here, so pressing or releasing it during the drag changes nothing.
  const bool vHeld = Held(kKeyV);
  if (element->kind == kKindCamera) {
    entry.aimFollows = !vHeld;
  } else if (element->kind == kKindLight) {
    ElementsServices* elements = Elements::Get();
    const bool aimed = elements && elements->Light_IsAimed(element);
    // A light that is not aimed follows regardless of the key. An aimed light, like a camera,
    // follows unless V is held.
    entry.aimFollows = !aimed || !vHeld;
  }
  return entry;
}

bool Drag_CollectSet(DragEntries& entries, TWWindowView* view, FWPoint start) {
  try {
    Element_SetFlagBitAll(kFlagScratchMark, false);
    for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next)) {
      if (!n->element || Element_FlagBit16(n->element)) continue;
      // Climbs from the selected element to the nearest one whose joint allows movement, so a
      // fixed child drags its parent. Bit 16 marks the result; two fixed children of one parent
      // mark it once and give one entry.
      for (Element* e = n->element; e; e = Element_GetParent(e)) {
        JointConstraint joint;
        Element_GetPivotRecord(e, &joint);
        if (JointTypeAllowsMove(&joint)) {
          Element_SetFlagBit16(e, true);
          break;
        }
      }
    }
    std::vector<Element*> marked;
    // Walking the scene list puts the entries in scene order, not in the order of selection.
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (Element_FlagBit16(e)) marked.push_back(e);
    std::vector<Element*> kept;
    for (Element* e : marked) {
      // An element below another marked one is left out, because its ancestor's transform already
      // carries it. With a parent and its child both marked, only the parent gets an entry.
      bool ancestorMarked = false;
      for (Element* p = Element_GetParent(e); p && !ancestorMarked; p = Element_GetParent(p))
        ancestorMarked = Element_FlagBit16(p);
      if (!ancestorMarked) kept.push_back(e);
    }
    for (Element* e : kept) {
      DragEntry entry;
      entries.push_back(DragEntry_Init(entry, e, view, start));
    }
    Element_SetFlagBitAll(kFlagScratchMark, false);
    // On success the mark is left set on exactly the elements that have an entry.
    for (DragEntry& entry : entries) Element_SetFlagBit16(entry.element, true);
  } catch (...) {
    // After a throw the entries may hold only part of the set, so a false answer means they must
    // not be dragged.
    return false;
  }
  return true;
}

namespace {

// The keyboard loop runs other code (the events it passes on, the redraws)
// that may take an element out of the scene: its entry goes with it.
void DropRemovedEntries(DragEntries& entries) {
  // Entries are matched by address against the live list; a removed element is not dereferenced,
  // as its memory may be gone.
  std::unordered_set<const Element*> present;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) present.insert(e);
  std::erase_if(entries, [&present](const DragEntry& entry) { return !present.count(entry.element); });
}

}  // namespace

void Drag_KeyboardNudge(DragEntries& entries, const DependencyList& list, TWWindowView* view, FWPoint start) {
  DragViewServices* views = DragViews::Get();
  Matrix4 frame;
  const bool cameraView = CameraViewFrame(views, view, &frame);
  Redraws redraws(views, view, list, !cameraView);
  FWPoint current = start;
  FWPoint last = start;
  // Makes the two points differ, so the first pass applies the step already in start before any
  // further key arrives.
  last.h = static_cast<int16_t>(last.h + 123);
  uint32_t lastKey = FWTickCount();
  while (FWTickCount() - lastKey < kKeyQuietTicks) {
    FWEvent event;
    PumpMessageNonBlocking(&event);
    if (event.kind == kKeyDownEvent || event.kind == kAutoKeyEvent) {
      // Any key press restarts the quiet period, including one that is not an arrow and moves
      // nothing.
      lastKey = FWTickCount();
      const int16_t step = event.IsShiftDown() || Held(FWKey::kShift) ? 10 : 1;
      StepPoint(current, Drag_ArrowOfKeyCode(event.GetKeyCode()), step);
    } else if (event.kind != kNoEvent && event.kind != kKeyUpEvent) {
      if (FWEventDispatcher* dispatcher = FWGetEventDispatcher()) dispatcher->Dispatch(&event);
    }
    if (!Same(current, last)) {
      // Must come before the entries are touched, since the event just dispatched may have deleted
      // one of their elements.
      DropRemovedEntries(entries);
      FreeMoveAll(entries, views, view, current, cameraView ? &frame : nullptr);
      SolveAndApply(list, views);
      redraws.Continue(true);
      last = current;
    } else {
      redraws.Continue(false);
      // The wait happens only when no event came, so the loop does not spin while idle and queued
      // keys are handled at once.
      if (event.kind == kNoEvent) FWDelayTicks(1);
    }
  }
  // The last events or redraws may also have removed elements, and the caller goes on to use the
  // entries for the commit.
  DropRemovedEntries(entries);
}

bool Drag_ArrowKey(DragEntries& entries, TWWindowView* view, int32_t keyCode, const DependencyList& list) {
  const int16_t step = Held(FWKey::kShift) ? 10 : 1;
  FWPoint offset;
  // Here keyCode is already in the 28 to 31 numbering that Drag_ArrowOfKeyCode returns; any other
  // value adds no step.
  StepPoint(offset, keyCode, step);
  ForEachIKHandle(entries, true);
  Drag_KeyboardNudge(entries, list, view, offset);
  ForEachIKHandle(entries, false);
  Drag_Commit(entries, list, 1);
  return true;
}

void Drag_Move(DragEntries& entries, const DependencyList& list, TWWindowView* view, FWPoint start, int32_t axis) {
  DragViewServices* views = DragViews::Get();
  ViewsServices* screen = Views::Get();
  Matrix4 frame;
  const bool cameraView = CameraViewFrame(views, view, &frame);
  Redraws redraws(views, view, list, !cameraView);
  TrackMouse(views, view, start, list, redraws, [&](FWPoint point) {
    // Axis 0 moves freely; 1 to 3 restrict the movement to x, y or z.
    if (axis == 0) {
      FreeMoveAll(entries, views, view, point, cameraView ? &frame : nullptr);
    } else {
      bool haveDelta = false;
      double delta[3] = {0, 0, 0};
      for (DragEntry& entry : entries) {
        // The movement is measured once per mouse point, at the first entry's anchor, and shared
        // by all entries, so the set keeps its arrangement.
        if (!haveDelta) {
          double reference[3] = {0, 0, 0};
          if (cameraView) std::copy(entry.anchor, entry.anchor + 3, reference);
          double world[3] = {entry.anchor[0], entry.anchor[1], entry.anchor[2]};
          if (screen) screen->ScreenToWorld(view, point, reference, world);
          for (int i = 0; i < 3; ++i) delta[i] = world[i] - entry.anchor[i];
          if (cameraView) {
            Matrix4 rotation;
            MatrixRotationPart(frame, rotation);
            Matrix4 toView;
            MatrixTranspose(rotation, toView);
            TransformPointInPlace(delta[0], delta[1], delta[2], toView);
          }
          haveDelta = true;
        }
        double target[3] = {entry.startPivot[0], entry.startPivot[1], entry.startPivot[2]};
        // Only the chosen component is added: axis 2 with a delta of (3, 5, 1) raises y by 5 and
        // leaves x and z alone.
        target[axis - 1] += delta[axis - 1];
        double local[3] = {target[0], target[1], target[2]};
        Element_WorldToLocal(entry.element, target[0], target[1], target[2], &local[0], &local[1], &local[2]);
        // Snapping comes before the joint's locks and limits, so the grid cannot push a locked
        // axis off its start or a value past its limit.
        if (screen) screen->SnapToGrid(view, local);
        JointConstraint joint;
        Element_GetPivotRecord(entry.element, &joint);
        const uint32_t linkFlags = Element_GetHierarchyFlags(entry.element);
        if (JointAllowsChannel(&joint, linkFlags, 1) && !((linkFlags >> 2) & 1)) {
          const bool free[3] = {JointAxisTest1(&joint), JointAxisTest2(&joint), JointAxisTest3(&joint)};
          for (int i = 0; i < 3; ++i)
            if (!free[i]) local[i] = entry.startPosition[i];
          if ((RecordGetSecondWord(&joint) >> 1) & 1) {
            double lo[3], hi[3];
            LinkGetPositionLimits(&joint, lo, hi);
            ClampInto(local, lo, hi);
          }
        }
        std::copy(local, local + 3, entry.position);
        if (entry.aimFollows && views)
          views->Drag_AimedMove(entry);
        else
          DragApply(entry);
      }
    }
  });
}

void Drag_Rotate(DragEntries& entries, const DependencyList& list, TWWindowView* view, FWPoint start, int32_t mode) {
  if (entries.empty()) return;
  DragViewServices* views = DragViews::Get();
  Redraws redraws(views, view, list, true);
  // The rotation takes its axes from the manipulated element, or from the first entry when the
  // view names none.
  Element* centre = views ? views->DragView_ManipulatedElement(view) : nullptr;
  if (!centre) centre = entries.front().element;
  Matrix4 centreWorld, centreFrame;
  Element_GetWorldMatrix(centre, &centreWorld);
  // Scale and shear are removed here, since the frame must be a pure rotation.
  MatrixOrthonormalize(centreWorld, centreWorld);
  MatrixRotationPart(centreWorld, centreFrame);
  DragFrame frame;
  frame.Init();
  // Adding 27 undoes the subtraction in Drag_RunTool, so the frame gets the original hit code.
  if (views) views->DragFrame_SetupForView(frame, view, 27 + mode, centreWorld, start);
  TrackMouse(views, view, start, list, redraws, [&](FWPoint point) {
    frame.SetCurrentPoint(point);
    for (DragEntry& entry : entries) {
      Matrix4 m = entry.startFrame;
      // The other elements take in the centre's frame, so that the whole set turns about the axes
      // of the centre.
      if (entry.element != centre) MatrixPostMultiply(m, centreFrame);
      frame.SetMatrix(m);
      const int16_t order = Element_GetEulerOrder(entry.element);
      const int32_t rotationMode = ModeOf(entry.element, TransformRotation);
      if (rotationMode == 1 || rotationMode == 2) {
        // A light's roll changes sign on the way into the frame and again on the way out: a start
        // roll of 30 enters as -30 and, if unturned, returns as 30.
        const double sign = entry.element->kind == kKindLight ? -1 : 1;
        // The frame works with the aim as an offset from the position, which is added back below.
        // A position of (1, 0, 0) and an aim of (4, 0, 0) give the target (3, 0, 0).
        frame.SetTarget(entry.startAim[0] - entry.startPosition[0], entry.startAim[1] - entry.startPosition[1],
                        entry.startAim[2] - entry.startPosition[2], sign * entry.startRoll, order);
        double x = 0, y = 0, z = 0, roll = 0;
        frame.GetTargetAndRoll(x, y, z, roll);
        entry.aim[0] = entry.startPosition[0] + x;
        entry.aim[1] = entry.startPosition[1] + y;
        entry.aim[2] = entry.startPosition[2] + z;
        entry.roll = sign * roll;
        if (views) views->Drag_AimedApply(entry);
      } else if (rotationMode == 3) {
        frame.SetAngles(entry.startAngles[0], entry.startAngles[1], entry.startAngles[2], order);
        double a[3];
        frame.GetAnglesDegrees(a[0], a[1], a[2]);
        JointConstraint joint;
        Element_GetPivotRecord(entry.element, &joint);
        // Limits are applied before the locks, so a locked axis keeps its start angle even where
        // that lies outside the limits.
        if ((RecordGetSecondWord(&joint) >> 7) & 1) {
          double lo[3], hi[3];
          LinkGetRotationLimits(&joint, lo, hi);
          ClampInto(a, lo, hi);
        }
        const bool free[3] = {JointAxisTest4(&joint), JointAxisTest5(&joint), JointAxisTest6(&joint)};
        for (int i = 0; i < 3; ++i)
          if (!free[i]) a[i] = entry.startAngles[i];
        std::copy(a, a + 3, entry.angles);
        StoreCurrentTransform(entry, entry.startPosition, entry.angles, entry.startScale);
      }
    }
  });
}

void Drag_Scale(DragEntries& entries, const DependencyList& list, TWWindowView* view, FWPoint start, int32_t axis) {
  DragViewServices* views = DragViews::Get();
  Redraws redraws(views, view, list, true);
  if (views && axis >= 1 && axis <= 3) views->Manipulator_SetScaleMode(axis + 1);
  TrackMouse(views, view, start, list, redraws, [&](FWPoint point) {
    // Only horizontal distance counts: 40 pixels to the right double the scale, 40 to the left
    // halve it.
    const double factor = Time_TrackingSpeed(start, point);
    for (DragEntry& entry : entries) {
      // Reset on each step, so the factor multiplies the start scale and not the result of the
      // previous step.
      std::copy(entry.startScale, entry.startScale + 3, entry.scale);
      if (axis == 0)
        for (double& s : entry.scale) s *= factor;
      else if (axis >= 1 && axis <= 3)
        entry.scale[axis - 1] *= factor;
      StoreCurrentTransform(entry, entry.startPosition, entry.startAngles, entry.scale);
    }
    if (views && axis >= 1 && axis <= 3) views->Manipulator_StretchArm(factor);
  });
  if (views) views->Manipulator_ResetArm();
}

bool Drag_RunTool(DragEntries& entries, TWWindowView* view, FWPoint start, const DependencyList& list,
                  int32_t hitCode) {
  DragViewServices* views = DragViews::Get();
  ForEachIKHandle(entries, true);
  g_running = true;
  if (views) views->PlugIn_BeginInteractive(view);
  // Stays 0 for a hit code that matches no tool, and then nothing is committed.
  int32_t commit = 0;
  try {
    if (hitCode == 1 || hitCode == 2 || hitCode == 3 || hitCode == 100) {
      Drag_Move(entries, list, view, start, 0);
      commit = 1;
    } else if (hitCode >= 101 && hitCode <= 103) {
      Drag_Move(entries, list, view, start, hitCode - 100);
      commit = 1;
    } else if (hitCode >= 27 && hitCode <= 31) {
      Drag_Rotate(entries, list, view, start, hitCode - 27);
      commit = 2;
    } else if (hitCode >= 32 && hitCode <= 35) {
      Drag_Scale(entries, list, view, start, hitCode - 32);
      commit = 3;
    }
  } catch (...) {
    // The same clean-up as after a normal end, but the exception travels on and the commit is
    // skipped.
    if (views) views->PlugIn_EndInteractive();
    g_running = false;
    ForEachIKHandle(entries, false);
    throw;
  }
  if (views) views->PlugIn_EndInteractive();
  g_running = false;
  ForEachIKHandle(entries, false);
  // Committed only after the interactive state has ended and the IK handles follow their targets
  // again.
  if (commit) Drag_Commit(entries, list, commit);
  return true;
}

namespace {

// Restores the start values as current values, then sets the new ones
// through the channels (keys or values by the key mode).
void CommitPart(Element* e, int part, const double start[3], const double now[3]) {
  // The drag overwrote the current values, so the start values go back first; the setters then
  // work from the state before the drag.
  StoreCurrentPart(e, part, start);
  switch (part) {
    case TransformPosition: Element_SetPosition(e, now, 7, 0); break;
    case TransformRotation: Element_SetRotation(e, now, 7, 0); break;
    case TransformScale: Element_SetScale(e, now, 7, 0); break;
    default: break;
  }
}

bool MovesLikeAGroup(int kind) {
  return kind == kKindGroup || kind == kKindEffector || kind == kKindSmoke || kind == kKindIKHandle ||
         kind == kKindLightingStage || kind == kKindForce;
}

}  // namespace

bool Drag_Commit(DragEntries& entries, const DependencyList& list, int32_t kind) {
  UndoServices* undo = Undo::Get();
  // A step is opened only when none is being recorded; otherwise the changes join the caller's
  // step, which the caller closes.
  const bool opened = undo && !undo->Undo_IsRecording();
  if (opened) undo->Undo_BeginStep();
  for (DragEntry& entry : entries) {
    Element* e = entry.element;
    if (IsCameraOrLight(e)) {
      const int32_t rotationMode = ModeOf(e, TransformRotation);
      const bool aimChannels = rotationMode == 1 || rotationMode == 2;
      if (kind == 1) {
        CommitPart(e, TransformPosition, entry.startPosition, entry.position);
        if (entry.aimFollows && aimChannels) {
          double aim[3];
          // The aim shifts by the same amount as the position: an aim of (0, 0, 10) with a move
          // from (0, 0, 0) to (5, 0, 0) becomes (5, 0, 10).
          for (int i = 0; i < 3; ++i) aim[i] = entry.startAim[i] + entry.position[i] - entry.startPosition[i];
          CommitPart(e, TransformRotation, entry.startAim, aim);
        }
      } else if (kind == 2 && aimChannels) {
        CommitPart(e, TransformRotation, entry.startAim, entry.aim);
        if (Channel* c = Channel_FindById(Element_GetChannels(e), kRollChannel)) {
          // The roll has its own channel and follows the pattern of CommitPart: start value back
          // first, then the new value set.
          Channel_StoreCurrent(c, ValueTypeDouble, &entry.startRoll);
          Channel_SetValue(c, ValueTypeDouble, &entry.roll, 0);
        }
      }
    } else if (MovesLikeAGroup(e->kind)) {
      if (kind == 1) {
        JointConstraint joint;
        Element_GetPivotRecord(e, &joint);
        const bool free[3] = {JointAxisTest1(&joint), JointAxisTest2(&joint), JointAxisTest3(&joint)};
        // A locked axis keeps its start value, as the drag showed it.
        for (int i = 0; i < 3; ++i)
          if (!free[i]) entry.position[i] = entry.startPosition[i];
        CommitPart(e, TransformPosition, entry.startPosition, entry.position);
      } else if (kind == 2) {
        if (ModeOf(e, TransformRotation) == 3) CommitPart(e, TransformRotation, entry.startAngles, entry.angles);
      } else if (kind == 3) {
        const int32_t scaleMode = ModeOf(e, TransformScale);
        // The scale is committed only in modes 1 and 2; in other modes its channels are not
        // written.
        if (scaleMode == 1 || scaleMode == 2) CommitPart(e, TransformScale, entry.startScale, entry.scale);
      }
    }
  }
  if (opened) undo->Undo_EndStep();
  // Solved again because the commit rewrote the current values the dependants were last solved
  // against. The notices follow, so what they trigger sees the final state.
  Constraints_SolveList(list);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  Element_PostChange(kChangeShowInEditor, nullptr, 0x7ffff0ff);
  return true;
}
