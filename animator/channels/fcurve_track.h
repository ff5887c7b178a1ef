#pragma once
// What lies under the pointer in the function-curve graph, and the loops
// that follow the mouse while a key, a tangent handle, a weight, a segment
// or a selection is dragged.  The loops change the edited channel's curve
// in place, so each redraw shows it; the window records the undo step from
// the copy taken before the first change.
#include <cstdint>
#include <functional>

#include "base/fw_rect.h"

struct CurveBlock;
struct CurveKey;
struct FCurveView;

enum FCurveHit : std::int32_t {
  kCurveHitNone = 0,
  kCurveHitKey = 1,
  kCurveHitOutHandle = 2,  // Bezier out-angle handle; a speed key's earlier end
  kCurveHitInHandle = 3,   // Bezier in-angle handle; a speed key's later end
  kCurveHitWeight1 = 4,
  kCurveHitWeight2 = 5,
  kCurveHitSegment = 6,    // between two keys, or the constant's line
  kCurveHitOutside = 7,    // before the first key or after the last
};

// What the status callback is told, with the number being changed.
enum FCurveStatus : std::int32_t {
  kCurveStatusValue = 1, kCurveStatusTime = 2, kCurveStatusTension = 3, kCurveStatusContinuity = 4,
  kCurveStatusBias = 5, kCurveStatusSpeed = 6, kCurveStatusAcceleration = 7, kCurveStatusOutAngle = 10,
  kCurveStatusInAngle = 11,
};
using FCurveStatusCallback = std::function<void(std::int32_t code, double value)>;

// The mouse and the window as the loops need them; the path view supplies
// its own, tests a scripted one.
class FCurvePointer {
 public:
  virtual ~FCurvePointer() = default;
  // While the button is held, waits until the pointer leaves the point:
  // true; false when the button is released first.
  virtual bool WaitMoved(FWPoint press) = 0;
  // While the button is held: true with the pointer (window coordinates);
  // false once it is released.
  virtual bool Poll(FWPoint& point) = 0;
  // The program's drag constraint relative to the press point.
  virtual void Constrain(FWPoint& point, FWPoint anchor) = 0;
  virtual bool CapsLockToggled() = 0;
  // Renders the graph again and shows it.
  virtual void Redraw(FCurveView& view) = 0;
  // After a drag that changed the curve: `before` is the curve as it was.
  virtual void Commit(FCurveView& view, const CurveBlock& before) = 0;
  // Around a drag that edits all the channel's curves together (the
  // constant-speed slide): before its first change the whole channel is
  // recorded in an undo step; after its last the channel is settled and
  // the step closed.
  virtual void BeginChannelEdit(FCurveView& view) = 0;
  virtual void EndChannelEdit(FCurveView& view) = 0;
};

// The hit code and the key's 1-based position (0 for the constant and for
// hit 7 with no key); false when nothing is hit.
bool FCurveView_HitTest(const FCurveView& view, FWPoint point, std::int32_t* hit, std::int32_t* key);

// The time and value to the resolution of one pixel, then, when snapping is
// on (Caps Lock, or display bit 9), to the grid steps (bit 9) or the snap
// steps (Caps Lock alone).  Null pointers are left out.
void FCurveView_Snap(const FCurveView& view, double* time, double* value, bool capsLock);

bool Key_TestFlag(const CurveKey* key, std::int32_t bit);

// Key edits on the edited curve; a selected key takes the other selected
// keys along by the same difference.
void FCurveView_SetKeyValue(FCurveView& view, CurveKey* key, double value);
void FCurveView_SetKeyTime(FCurveView& view, CurveKey* key, double time);
void FCurveView_SetOutAngle(FCurveView& view, CurveKey* key, double degrees);
void FCurveView_SetInAngle(FCurveView& view, CurveKey* key, double degrees);
// parameter 1 tension, 2 continuity, 3 bias.
void FCurveView_AddKeyParameter(FCurveView& view, CurveKey* key, std::int32_t parameter, double amount);
// parameter 1 speed, 2 acceleration; never below the minimum.
void FCurveView_SetKeySpeed(FCurveView& view, CurveKey* key, std::int32_t parameter, double value, double minimum);

// Selection of keys; each answers whether the curve changed.
bool FCurveView_ToggleKeySelection(FCurveView& view, std::int32_t hit, std::int32_t key);
bool FCurveView_SelectKeysInBox(FCurveView& view, bool extend, double timeFrom, double timeTo, double valueFrom,
                                double valueTo);
bool FCurveView_DeselectAll(FCurveView& view);
// Tangent bit 0 of the hit key (hits 1 to 3), or of both keys of a segment
// (hit 6); not on speed curves.
bool FCurveView_ToggleBroken(FCurveView& view, std::int32_t hit, std::int32_t key);
// Straight tangents: hit 1 both of the key, 2 its out-tangent, 3 its
// in-tangent, 6 the two tangents of the segment; not on speed curves.
bool FCurveView_ToggleHandles(FCurveView& view, std::int32_t hit, std::int32_t key);

// The loops: false, changing nothing, when the button is released before
// the pointer moves; the editing ones also when the edited channel is
// locked (Channel_IsEditable).
bool FCurveView_TrackDrag(FCurveView& view, FCurvePointer& pointer, FWPoint press, std::int32_t hit,
                          std::int32_t key, const FCurveStatusCallback& status);
bool FCurveView_TrackParameter(FCurveView& view, FCurvePointer& pointer, FWPoint press, std::int32_t hit,
                               std::int32_t key, std::int32_t parameter, const FCurveStatusCallback& status);
// The drags of a speed curve: key speeds (never below 0), times, and the
// acceleration from a handle's slope.
bool FCurveView_TrackSpeed(FCurveView& view, FCurvePointer& pointer, FWPoint press, std::int32_t hit,
                           std::int32_t key, const FCurveStatusCallback& status);
// A pressed key (hit 1) stretches the keys inside the time and value
// selections: the keys of the curve are warped from the key's old time and
// value to the snapped ones under the pointer.
bool FCurveView_TrackStretch(FCurveView& view, FCurvePointer& pointer, FWPoint press, std::int32_t hit,
                             std::int32_t key, const FCurveStatusCallback& status);
// A pressed speed key (hit 1) slides in time with the speed keys inside
// the time selection warped from its old time to the snapped one under the
// pointer, and the value keys take the speed keys' times, so that the path
// keeps its shape and its timing changes.
bool FCurveView_TrackSpeedSlide(FCurveView& view, FCurvePointer& pointer, FWPoint press, std::int32_t hit,
                                std::int32_t key, const FCurveStatusCallback& status);
bool FCurveView_TrackTimeSelection(FCurveView& view, FCurvePointer& pointer, FWPoint press);
bool FCurveView_TrackValueSelection(FCurveView& view, FCurvePointer& pointer, FWPoint press);
