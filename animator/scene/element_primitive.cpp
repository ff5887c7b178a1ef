/*
 * Supplies what element primitives share: neutral defaults for drawing, hit tests and bounds, and
 * the drawing and picking of motion paths. The curves of a path are gathered from the element's
 * channels according to the mode of the transform part, then handed to the display service. That
 * service keeps one current path, so PathCurve_SetPath must come before each draw or hit test that
 * concerns it. Raw hit codes are translated into part codes and channel ids on the way back.
 */
#include "animator/scene/element_primitive.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/scene_display_services.h"
#include "base/math/matrix.h"

using namespace Atlas;

namespace {

Channel* Find(const Element* e, int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

// A missing curve counts as having no keys, so callers need not test for null.
int32_t KeyCount(CurveBlock* curve) { return curve ? curve->count : 0; }

// The x, y, z curves of a part by its mode into the three slots; whether
// any of them has more than one key.  Mode 1 also answers the flags.
bool PartCurves(const Element* e, int part, CurveBlock** x, CurveBlock** y, CurveBlock** z, bool* keyed,
                bool* single) {
  const TransformPartChannels ids = TransformPart_Channels(part);
  const uint32_t mode = TransformPart_Mode(Element_GetOptionBits(e), part);
  if (mode == 1) {
    Channel* c = Find(e, ids.vector);
    if (!c) return false;
    *x = Channel_GetCurve(c, 2);
    *y = Channel_GetCurve(c, 3);
    *z = Channel_GetCurve(c, 4);
    if (single) *single = true;
    if (keyed && Channel_MainKeyCount(c) == 4) *keyed = true;
    return KeyCount(*x) > 1;
  }
  // With any other mode the slots and flags stay as the caller set them.
  if (mode != 2) return false;
  CurveBlock** slots[3] = {x, y, z};
  bool several = false;
  for (int axis = 0; axis < 3; ++axis) {
    // A missing axis channel gives a null curve and the other axes still count.
    Channel* c = Find(e, ids.components[axis]);
    *slots[axis] = c ? Channel_GetMainCurve(c) : nullptr;
    // One axis is enough: key counts of 1, 2 and 1 make the path worth showing.
    several |= KeyCount(*slots[axis]) > 1;
  }
  return several;
}

bool PathCurves(const Element* e, int part, ElementPathCurves* out, bool* keyed, bool* single) {
  // Cleared here because PartCurves only ever sets these flags.
  if (keyed) *keyed = false;
  if (single) *single = false;
  ElementPathCurves curves;
  if (!e) {
    if (out) *out = curves;
    return false;
  }
  bool worth = PartCurves(e, part, &curves.x, &curves.y, &curves.z, keyed, single);
  // Called as a statement of its own, not behind a short-circuit, so the second point's curves are
  // filled in even when the first part already has a path. The flags describe the first part only,
  // hence the nulls.
  worth |= PartCurves(e, TransformSecondPoint, &curves.sx, &curves.sy, &curves.sz, nullptr, nullptr);
  // The curves are handed over even when the answer is false, so callers have to go by the result.
  if (out) *out = curves;
  return worth;
}

// What one path answers for a hit: the first two members serve mode 1, the last serves mode 2.
struct PathHitMap {
  int32_t vectorChannel;
  int32_t codes[3];  // raw codes 1, 5, 6
  int32_t mode2Code;
};

// Raw codes of the display's path curve: 1 a key of the vector channel, 2-4
// a key of the x, y or z channel, 5 and 6 the current key's handles.
int32_t MapPathHit(const Element* e, int part, int32_t raw, int32_t* channelId, const PathHitMap& map) {
  if (!raw) return 0;
  switch (TransformPart_Mode(Element_GetOptionBits(e), part)) {
    case 1:
      if (channelId) *channelId = map.vectorChannel;
      // A single channel holds all three axes in this mode, so raw codes 1 to 4 all mean the same
      // key.
      if (raw >= 1 && raw <= 4) return map.codes[0];
      if (raw == 5) return map.codes[1];
      if (raw == 6) return map.codes[2];
      return raw;
    case 2:
      // With separate channels only axis keys count; a handle or a vector key is answered as no
      // hit.
      if (raw < 2 || raw > 4) return 0;
      // Raw 2, 3 and 4 pick components 0, 1 and 2, so a raw 3 names the y channel.
      if (channelId) *channelId = TransformPart_Channels(part).components[raw - 2];
      return map.mode2Code;
    default:
      // The raw code goes through unchanged and channelId is not written.
      return raw;
  }
}

}  // namespace

// True lets DrawSelfAndPaths go on to the paths, while false ends the drawing. The hit tests below
// answer 0 for no hit, so a primitive overrides just what it supports.
bool ElementPrimitive::Draw(ViewRecord*, DrawContext*, const Matrix4&, bool) { return true; }
int32_t ElementPrimitive::HitRect(ViewRecord*, DrawContext*, const Matrix4&, const FWRect&) { return 0; }
int32_t ElementPrimitive::HitTest(ViewRecord*, DrawContext*, const Matrix4&, const FWPoint&) { return 0; }
double ElementPrimitive::PickDepth(ViewRecord*, DrawContext*, const Matrix4&, const FWPoint&) { return 0.0; }
bool ElementPrimitive::DrawMotionPath(ViewRecord*, DrawContext*, const Matrix4&) { return true; }

int32_t ElementPrimitive::HitTestMotionPath(ViewRecord*, DrawContext*, const Matrix4&, const FWPoint&,
                                            int32_t*, int32_t*) {
  return 0;
}

bool ElementPrimitive::DrawWithPaths(ViewRecord*, DrawContext*, bool) { return true; }
int32_t ElementPrimitive::AccumulateBounds(ViewRecord*, DrawContext*, const Matrix4&, Extent*) { return 0; }
double ElementPrimitive::Volume(const Matrix4&) { return 0.0; }
bool ElementPrimitive::BuildVertexLists(VertexList**, ColourList**) { return false; }

// Hidden and locked elements cannot be hit, and neither can a primitive without an element.
bool ElementPrimitive::Hittable() const {
  return element && Element_IsVisible(element) && !Element_IsLocked(element);
}

void ElementPrimitive::GetDrawMatrix(Matrix4* out) const {
  if (!out) return;
  MatrixSetIdentity(*out);
  if (!element) return;
  Element_GetWorldMatrix(element, out);
  Matrix4 first;
  // The cached matrix is combined in only when the element has one; otherwise the world matrix
  // stands alone.
  if (Element_GetCachedMatrix0(element, &first)) MatrixPreMultiply(*out, first);
}

bool ElementPrimitive::GetPositionPathCurves(ElementPathCurves* out, bool* keyedVector, bool* singleVector) const {
  return PathCurves(element, TransformPosition, out, keyedVector, singleVector);
}

bool ElementPrimitive::GetAimPathCurves(ElementPathCurves* out, bool* keyedVector, bool* singleVector) const {
  return PathCurves(element, TransformRotation, out, keyedVector, singleVector);
}

// Tests whatever path was set last, so the position path must have been set just before.
int32_t ElementPrimitive::HitTestPathKeys(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                          const FWPoint& point, int32_t* channelId, int32_t* keyIndex) const {
  DisplayServices* display = Display::Get();
  const int32_t raw = display ? display->PathCurve_HitTest(view, context, matrix, point, keyIndex) : 0;
  // A key gives code 3 in both modes, and raw handle codes 5 and 6 become 60 and 62.
  return MapPathHit(element, TransformPosition, raw, channelId, {1010, {3, 60, 62}, 3});
}

int32_t ElementPrimitive::HitTestAimPathKeys(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                             const FWPoint& point, int32_t* channelId, int32_t* keyIndex) const {
  DisplayServices* display = Display::Get();
  const int32_t raw = display ? display->PathCurve_HitTest(view, context, matrix, point, keyIndex) : 0;
  // A key gives 3 on the vector channel but 4 on separate ones; the handles become 61 and 63.
  return MapPathHit(element, TransformRotation, raw, channelId, {1100, {3, 61, 63}, 4});
}

bool ElementPrimitive::DrawPaths(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                 const PathColours& colours, bool withAim) {
  DisplayServices* display = Display::Get();
  // Without a display there is nothing to draw, which does not count as a failure.
  if (!display) return true;
  ElementPathCurves curves;
  bool keyed = false, single = false;
  // Display options 1 and 2 switch the position and aim paths independently of each other.
  if (Element_HasDisplayOption(element, 1) && GetPositionPathCurves(&curves, &keyed, &single)) {
    display->PathCurve_SetPath(curves, keyed, single);
    // A failed draw stops here, before the aim path is tried.
    if (!display->PathCurve_Draw(view, context, matrix, colours.position, colours.shared[0], colours.shared[1]))
      return false;
  }
  if (withAim && Element_HasDisplayOption(element, 2) && GetAimPathCurves(&curves, &keyed, &single)) {
    display->PathCurve_SetPath(curves, keyed, single);
    return display->PathCurve_Draw(view, context, matrix, colours.aim, colours.shared[0], colours.shared[1]);
  }
  return true;
}

int32_t ElementPrimitive::HitTestPaths(ViewRecord* view, DrawContext* context, const Matrix4& matrix,
                                       const FWPoint& point, int32_t* channelId, int32_t* keyIndex, bool withAim) {
  // Zeroed before the early returns, so they never leave old values behind.
  if (channelId) *channelId = 0;
  if (keyIndex) *keyIndex = 0;
  DisplayServices* display = Display::Get();
  if (!Hittable() || !display) return 0;
  ElementPathCurves curves;
  bool keyed = false, single = false;
  if (Element_HasDisplayOption(element, 1) && GetPositionPathCurves(&curves, &keyed, &single)) {
    display->PathCurve_SetPath(curves, keyed, single);
    // The position path is tested first and wins where both paths have a key under the point.
    if (const int32_t code = HitTestPathKeys(view, context, matrix, point, channelId, keyIndex)) return code;
  }
  if (withAim && Element_HasDisplayOption(element, 2) && GetAimPathCurves(&curves, &keyed, &single)) {
    // Replaces the position path in the display; without this the aim test would run against the
    // wrong curves.
    display->PathCurve_SetPath(curves, keyed, single);
    return HitTestAimPathKeys(view, context, matrix, point, channelId, keyIndex);
  }
  return 0;
}

bool ElementPrimitive::DrawSelfAndPaths(ViewRecord* view, DrawContext* context, bool drawPaths,
                                        const PathColours& colours, bool withAim) {
  Matrix4 matrix;
  GetDrawMatrix(&matrix);
  // The body is drawn with the world matrix and any cached one, while the paths below use channel
  // space, where their key values lie.
  if (!Draw(view, context, matrix, Element_IsSelected(element))) return false;
  if (!drawPaths) return true;
  Matrix4 channelSpace;
  Element_ComputeTransform(element, &channelSpace);
  return DrawPaths(view, context, channelSpace, colours, withAim);
}
