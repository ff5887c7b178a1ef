#include "animator/display/drag/path_tangent_drag.h"

#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/display/drag/drag_loop.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/views_services.h"
#include "base/math/matrix.h"
#include "framework/platform_utilities.h"

using namespace drag_kinds;

namespace {

constexpr std::uint16_t kKeyAlt = 0x12;
constexpr std::uint16_t kKeyF1 = 0x70;
constexpr std::uint16_t kKeyV = 'V';
// Tangents this close to collinear turn together.
constexpr double kLinkedCosine = 0.997;

// Scaled, so tangents whose squares overflow keep a finite length.
double Length(const double v[3]) { return std::hypot(v[0], v[1], v[2]); }

// The cosine between two vectors; 0 when either is zero, so a zero tangent
// never links its partner to a direction it does not have.  The directions
// are taken first: the product of two huge lengths would overflow.
double Cosine(const double a[3], const double b[3]) {
  const double la = Length(a), lb = Length(b);
  if (la == 0 || lb == 0) return 0;
  return (a[0] / la) * (b[0] / lb) + (a[1] / la) * (b[1] / lb) + (a[2] / la) * (b[2] / lb);
}

double Distance(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return Length(d);
}

void Apply(const Atlas::Matrix4& m, const double in[3], double out[3]) {
  out[0] = in[0], out[1] = in[1], out[2] = in[2];
  Atlas::TransformPointInPlace(out[0], out[1], out[2], m);
}

// The three component keys of the dragged handle and their tangents.
struct HandleKeys {
  CurveKey* key[3] = {};
  bool outgoing = true;
  double& Dragged(int a) { return outgoing ? key[a]->outTangent : key[a]->inTangent; }
  double& Other(int a) { return outgoing ? key[a]->inTangent : key[a]->outTangent; }
  void Read(double dragged[3], double other[3]) {
    for (int a = 0; a < 3; ++a) {
      dragged[a] = key[a] ? Dragged(a) : 0;
      other[a] = key[a] ? Other(a) : 0;
    }
  }
  void Write(const double dragged[3], const double* other) {
    for (int a = 0; a < 3; ++a) {
      if (!key[a]) continue;
      Dragged(a) = dragged[a];
      if (other) Other(a) = other[a];
    }
  }
};

void RecordChannel(Element* element, std::int32_t id) {
  UndoServices* undo = Undo::Get();
  if (!undo) return;
  const bool open = !undo->Undo_IsRecording();
  if (open) undo->Undo_BeginStep();
  undo->Undo_RecordChannel(element, id);
  if (open) undo->Undo_EndStep();
}

}  // namespace

bool Drag_PathTangent(Element* element, std::int16_t kind, TWWindowView* view, FWPoint start) {
  if (!element || kind < 60 || kind > 63) return false;
  const std::int32_t id = kind == 60 || kind == 62 ? 1010 : 1100;
  Channel* channel = Channel_FindById(Element_GetChannels(element), id);
  if (!channel) return false;
  HandleKeys keys;
  keys.outgoing = kind == 60 || kind == 61;
  for (int a = 0; a < 3; ++a) {
    CurveBlock* curve = Channel_GetCurve(channel, 2 + a);
    CurveKey* k = curve ? Curve_CurrentKey(curve) : nullptr;
    keys.key[a] = k ? (keys.outgoing ? Key_SkipFlatForward(k) : Key_SkipFlatBackward(k)) : nullptr;
  }
  if (!keys.key[0]) return false;

  DragViewServices* drag = DragViews::Get();
  double scale = 1, aspect = 1;
  if (drag) drag->DragView_ScaleAndAspect(view, &scale, &aspect);
  const double snap = scale > 0 ? 1.0 / scale : 0.0;  // one pixel in world units
  Atlas::Matrix4 toWorld, toElement;
  Element_ComputeTransform(element, &toWorld);
  toElement = toWorld;
  if (!toElement.Invert()) toElement = Atlas::Matrix4();

  RecordChannel(element, id);

  double key[3];
  for (int a = 0; a < 3; ++a) key[a] = keys.key[a] ? keys.key[a]->value : 0.0;
  double dragged[3], other[3];
  keys.Read(dragged, other);
  const double factor = keys.outgoing ? 3.0 : -3.0;
  const double otherLength = Length(other);
  // Only tangents collinear at the start turn together; a zero tangent has
  // no direction to share.
  double cosine = Cosine(dragged, other);
  bool linked = true;

  double keyWorld[3], handle[3], handleWorld[3];
  Apply(toWorld, key, keyWorld);
  for (int a = 0; a < 3; ++a) handle[a] = key[a] + dragged[a] / factor;
  Apply(toWorld, handle, handleWorld);
  FWPoint handleWindow;
  if (!WindowAt(view, handleWorld, &handleWindow)) handleWindow = start;
  const int offsetH = start.h - handleWindow.h, offsetV = start.v - handleWindow.v;

  bool vHeld = false;
  double slide[3] = {0, 0, 0};
  Follow(view, start, [&](FWPoint mouse) {
    FWPoint at;
    at.Set(mouse.h - offsetH, mouse.v - offsetV);
    double point[3];
    if (!WorldAt(view, at, point, handleWorld)) return false;
    const bool ctrl = FWIsKeyDown(kKeyControl), alt = FWIsKeyDown(kKeyAlt), f1 = FWIsKeyDown(kKeyF1);
    if (FWIsKeyDown(kKeyV) && !ctrl && !alt) {
      // The direction is taken when V goes down and kept while it stays.
      if (!vHeld) {
        for (int a = 0; a < 3; ++a) slide[a] = handleWorld[a] - keyWorld[a];
        const double l = Length(slide);
        for (double& s : slide) s = l > 0 ? s / l : 0;
        vHeld = true;
      }
      const double t = (point[0] - keyWorld[0]) * slide[0] + (point[1] - keyWorld[1]) * slide[1] +
                       (point[2] - keyWorld[2]) * slide[2];
      for (int a = 0; a < 3; ++a) point[a] = keyWorld[a] + t * slide[a];
    } else {
      vHeld = false;
    }
    if (ViewsServices* views = Views::Get()) views->SnapToGrid(view, point);
    // No step writes a tangent that is not a number.
    if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) return false;
    if (Distance(point, keyWorld) < snap)
      for (int a = 0; a < 3; ++a) point[a] = keyWorld[a];
    if (Distance(point, handleWorld) != 0) {
      for (int a = 0; a < 3; ++a) handleWorld[a] = point[a];
      double local[3];
      Apply(toElement, point, local);
      for (int a = 0; a < 3; ++a) dragged[a] = (local[a] - key[a]) * factor;
      const double draggedLength = Length(dragged);
      bool follow = false;
      if (ctrl && !alt && !f1) {
        follow = true;
        linked = false;
      } else if (f1 && !ctrl && !alt) {
        // F1 (or the right button) holds the other tangent.
      } else if (ctrl && alt && !f1) {
        linked = false;  // held too, and decided again once the keys are up
      } else {
        if (!linked) cosine = Cosine(dragged, other);
        follow = std::fabs(cosine) > kLinkedCosine;
        linked = true;
      }
      // A collapsed handle has no direction: its partner stays as it is.
      if (follow && draggedLength > 0) {
        const double sign = cosine < 0 && !(ctrl && !alt && !f1) ? -1.0 : 1.0;
        for (int a = 0; a < 3; ++a) other[a] = sign * dragged[a] / draggedLength * otherLength;
      }
      keys.Write(dragged, other);
      if (drag) drag->DragView_ShowPoint(view, handleWorld);
      return true;
    }
    return false;
  });
  Channel_RebuildCurve(channel);
  DirtyChannels_Add(channel, 0);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  return true;
}
