/*
 * Computes where a map's projection sits in the world and how world points turn into texture
 * coordinates. Each placement value comes from an override, from the map's alignment or from its
 * channels with the stored field behind them. The world-to-texture transform takes the projection
 * matrix, relates it to a camera, element or owner frame and inverts the result, while the scale
 * vector is worked out separately for the kind of projection. The remaining functions take the
 * proportions of the owning camera's or light's frame and fit the map's crop to them.
 */
#include "animator/materials/placement/texture_placement.h"

#include <algorithm>
#include <cmath>

#include "animator/display/drawing/region.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/placement/map_light_frames.h"
#include "animator/materials/maps/map_camera_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_region.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/object_list.h"

namespace {

using namespace MapChannels;

// Turns the angle's sense as well as its unit: 90 degrees becomes about -1.5708.
constexpr double kNegRadiansPerDegree = -0.017453292;
// Every divisor keeps at least this magnitude, so a zero size or an empty
// crop gives a huge but finite scale rather than an infinity or a NaN.
constexpr double kLeastDivisor = 1e-10;
constexpr std::int32_t kLensChannel = 2000;
constexpr std::uint32_t kFitHeightBit = 1u << 12;
constexpr std::uint32_t kFitWidthBit = 1u << 13;

// Over(1, 0) gives 1e10 and Over(1, -1e-12) gives -1e10.
double Over(double numerator, double divisor) { return numerator / ClampMagnitude(divisor, kLeastDivisor); }

// The stored field goes in as the starting value and comes back unchanged unless the channel call
// writes over it.
double At(const MapRecord& map, std::int32_t id, const MapTime& time, double field) {
  MapChannelScalar(map, id, time, &field);
  return field;
}

// An override wins over the alignment and the alignment over the channels, which are not read in
// either case.
void RotationAt(const MapRecord& map, const MapTime& time, const double* override, double out[3]) {
  if (override) {
    std::copy(override, override + 3, out);
  } else if (map.alignment != 0) {
    MapRecordAlignRotation(MapRecordGetOwner(&map), map, map.alignment, out);
  } else {
    for (int i = 0; i < 3; ++i) out[i] = At(map, map.placementChannels[kRotationX + i], time, map.rotation[i]);
  }
}

void PositionAt(const MapRecord& map, const MapTime& time, const double* override, double out[3]) {
  if (override) {
    std::copy(override, override + 3, out);
    return;
  }
  if (map.alignment != 0) {
    MapRecordAlignOffset(MapRecordGetOwner(&map), map, nullptr, map.alignment, out);
    return;
  }
  std::copy(map.offset, map.offset + 3, out);
  if (MapChannelVector(map, map.placementChannels[kOffset], time, out)) return;
  // The X id stands for all three axes: when it is 0 the Y and Z channels are not looked at and
  // the stored offset holds.
  if (map.placementChannels[kOffsetX] == 0) return;
  for (int i = 0; i < 3; ++i) out[i] = At(map, map.placementChannels[kOffsetX + i], time, out[i]);
}

// The map's own origin serves its owner and a null element. Another group gets its origin from its
// own region, and any other element keeps zero.
void OriginFor(const Element* element, const MapRecord& map, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (!element || element == MapRecordGetOwner(&map)) {
    std::copy(map.origin, map.origin + 3, out);
  } else if (Atlas::ObjectNodeKind(element) == kKindGroup) {
    MapOwnerRegion(element, map, out, nullptr, nullptr);
  }
}

// The inverse, or the identity for a matrix that has none.
Atlas::Matrix4 InverseOrIdentity(const Atlas::Matrix4& m) {
  Atlas::Matrix4 out;
  if (!Atlas::MatrixInvert(m, out)) out = Atlas::Matrix4();
  return out;
}

void CropSize(const MapRecord& map, double* w, double* h) {
  // Projections 7 to 9 are measured on the whole image instead of the crop. Each side becomes a
  // double before the subtraction, so far-apart edges cannot overflow an integer.
  const FWRect& r = map.projection >= 7 && map.projection <= 9 ? map.imageRect : map.cropRect;
  *w = double(r.right) - r.left;
  *h = double(r.bottom) - r.top;
}

void ScaleVector(const MapRecord& map, const MapTime& time, double out[3]) {
  double w, h;
  CropSize(map, &w, &h);
  if (map.projection == kProjectionShaderMap) w = h = 127;
  double p[4];
  for (int i = 0; i < 4; ++i) p[i] = At(map, map.projectionChannels[i], time, map.params.doubles[i]);
  const Element* owner = MapRecordGetOwner(&map);
  switch (map.projection) {
    case kProjectionShaderMap: {
      // With repeatH 0 the width loses 2 of its 127 units: for p[0] = 1 the scale is 200 * 125/127
      // / 127, about 1.55, instead of 1.575.
      const double f = map.repeatH == 0 ? Over(w - 2, w) : 1;
      const double g = map.repeatV == 0 ? Over(h - 2, h) : 1;
      out[0] = Over(200 * f, p[0] * w);
      out[1] = Over(200 * g, p[1] * h);
      out[2] = Over(200, p[2]);
      return;
    }
    case 2: {
      const double k = map.mapFlags & kMapFlagAbsoluteSizes ? Over(1, p[3]) : 1;
      out[0] = Over(360, p[1]);
      out[1] = Over(k, p[2]);
      out[2] = Over(1, p[0]);
      return;
    }
    case 3:
      // The limit is coarser here than in Over: a zero p[1] gives 3.6e8.
      out[0] = 360 / ClampMagnitude(p[1], 0.000001);
      out[1] = 180 / ClampMagnitude(p[2], 0.000001);
      out[2] = map.role == 2 ? 0 : p[3] / 90;
      return;
    case 5: out[0] = out[1] = out[2] = 1; return;
    case 6: {
      double c = 1;
      // Stays 1 unless the lens channel supplies a value.
      MapChannelScalar(map, kLensChannel, time, &c);
      double r = 1;
      // Only a crop wider than it is tall takes the output's proportion: 640 by 480 gives r =
      // 0.75. A 200 by 100 crop then makes the second scale 2.
      if (w > h) {
        ImageOutputSpec spec;
        CameraLightServices* cameras = CameraLights::Get();
        if (owner && cameras) cameras->CameraGetImageOutputSpec(const_cast<Element*>(owner), &spec);
        else GetDefaultImageOutputSpec(&spec);
        r = Over(spec.height, spec.width);
      }
      out[0] = r * c;
      out[1] = Over(w, h);
      out[2] = 1;
      return;
    }
    case 7:
    case 8: out[0] = out[1] = 1, out[2] = 0; return;
    case 9:
      out[0] = out[1] = out[2] = 1;
      // A group's scale is one over its extent on each axis, so 50 units give 0.02; other owners
      // keep 1.
      if (owner && Atlas::ObjectNodeKind(owner) == kKindGroup) {
        RegionBox bounds;
        Group_GetBoundsRecord(const_cast<Element*>(owner), &bounds);
        double extent[3];
        RegionGetExtentVector(bounds, extent);
        for (int i = 0; i < 3; ++i) out[i] = Over(1, extent[i]);
      }
      return;
    default:
      // p[0] is a size per crop unit: 0.5 on a crop 200 wide spans 100 units and gives 0.01.
      out[0] = Over(1, p[0] * w);
      out[1] = Over(1, p[1] * h);
      out[2] = Over(1, p[2]);
      return;
  }
}

}  // namespace

double ClampMagnitude(double value, double limit) {
  // Negative zero is not below 0, so it becomes the positive limit.
  if (std::fabs(value) < limit) return value < 0 ? -limit : limit;
  return value;
}

void TexturePlacementMatrix(const Element* element, const MapRecord& map, const MapTime& time,
                            const double* position, const double* rotation, Atlas::Matrix4* out) {
  Atlas::Matrix4 m;
  double r[3];
  RotationAt(map, time, rotation, r);
  Atlas::MatrixRotateEuler(m, Atlas::kRotateZXY, r[0] * kNegRadiansPerDegree, r[1] * kNegRadiansPerDegree,
                           r[2] * kNegRadiansPerDegree);
  double t[3];
  PositionAt(map, time, position, t);
  // Reflection maps other than flat ones are placed by their rotation alone.
  if (map.role == 2 && map.projection > 1) t[0] = t[1] = t[2] = 0;
  Atlas::MatrixTranslate(m, t[0], t[1], t[2]);
  // Only the offset was cleared above; the origin is added for every role.
  double origin[3];
  OriginFor(element, map, origin);
  Atlas::MatrixTranslate(m, origin[0], origin[1], origin[2]);
  *out = m;
}

void TextureProjectionMatrix(const Element* element, const MapRecord& map, const MapTime& time,
                             const double* position, const double* rotation, Atlas::Matrix4* out) {
  // Here the time and both overrides have no effect: the owner's world matrix is the whole answer.
  if (map.projection == 6) {
    Element_GetWorldMatrix(MapRecordGetOwner(&map), out);
    return;
  }
  TexturePlacementMatrix(element, map, time, position, rotation, out);
}

void TextureSpaceTransform(const Element* element, const MapRecord& map, const MapTime& time,
                           const double* position, const double* rotation, Atlas::Matrix4* out, double* scale,
                           double* amount, bool relative) {
  // The scale is handed back beside the matrix and never multiplied into it, so the caller has to
  // apply it.
  if (scale) ScaleVector(map, time, scale);
  if (amount) *amount = At(map, map.parameterChannels[kOpacity], time, map.opacity);
  const Element* owner = MapRecordGetOwner(&map);
  Atlas::Matrix4 m;
  TextureProjectionMatrix(element, map, time, position, rotation, &m);
  Atlas::Matrix4 further;
  bool hasFurther = false;
  // Chooses the frame the result is measured from. A camera projection asks for a lock matrix
  // first and falls back on the element's world matrix. Other projections use the element's world
  // matrix when `relative` is set and an element is given, else the owner's cached one. Without a
  // frame the placement is inverted alone.
  if (map.projection == 6) {
    MapCameraServices* cameras = MapCameras::Get();
    hasFurther = cameras && cameras->ProjectionLockMatrix(element, map, &further);
    if (!hasFurther && element) {
      Element_GetWorldMatrix(element, &further);
      hasFurther = true;
    }
  } else if (relative && element) {
    Element_GetWorldMatrix(element, &further);
    hasFurther = true;
  } else if (owner) {
    hasFurther = Element_GetCachedMatrix0(owner, &further);
  }
  // The inverse of m times inverse F is F times inverse m, so a point goes through the frame and
  // then back through the placement. With a frame moved by 30 and a map placed at 10, the frame's
  // zero lands at 20.
  if (hasFurther) Atlas::MatrixPostMultiply(m, InverseOrIdentity(further));
  *out = InverseOrIdentity(m);
}

bool ElementFrameAspect(const Element* element, double* width, double* height) {
  if (!element) return false;
  double w = 0, h = 0;
  switch (Atlas::ObjectNodeKind(element)) {
    case kKindCamera: {
      ImageOutputSpec spec;
      if (CameraLightServices* cameras = CameraLights::Get())
        cameras->CameraGetImageOutputSpec(const_cast<Element*>(element), &spec);
      else
        GetDefaultImageOutputSpec(&spec);
      w = spec.width, h = spec.height;
      break;
    }
    case kKindLight: {
      MapLightFrameServices* lights = MapLightFrames::Get();
      if (!lights || !lights->LightFrameSize(element, &w, &h)) return false;
      break;
    }
    default: return false;
  }
  // A 640 by 480 frame becomes 1.333 by 1, while one of 0.5 by 0.25 is divided by 1 and stays as
  // it is.
  const double m = std::max(1.0, std::min(w, h));
  if (width) *width = w / m;
  if (height) *height = h / m;
  return true;
}

double MapRecordOwnerAspectRatio(const MapRecord& map) {
  double w, h;
  if (!ElementFrameAspect(map.owner, &w, &h)) return 1;
  return Over(h, w);
}

bool MapRecordOwnerFrame(const MapRecord& map, double* width, double* height) {
  double w, h;
  if (!ElementFrameAspect(map.owner, &w, &h)) return false;
  const double cw = double(map.cropRect.right) - map.cropRect.left;
  const double ch = double(map.cropRect.bottom) - map.cropRect.top;
  // The height bit wins when both are set. For a 100 by 50 crop in a 1.333 by 1 frame it makes the
  // width 2; the width bit makes the height 0.667 instead.
  if (map.mapFlags & kFitHeightBit) w = Over(cw * h, ch);
  else if (map.mapFlags & kFitWidthBit) h = Over(ch * w, cw);
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

bool MapRecordOwnerScale(const MapRecord& map, double* a, double* b) {
  double w, h;
  if (!MapRecordOwnerFrame(map, &w, &h)) return false;
  const double cw = double(map.cropRect.right) - map.cropRect.left;
  const double ch = double(map.cropRect.bottom) - map.cropRect.top;
  // The factors are multiplied into what the caller already holds. Under either fit bit both are
  // equal, so the crop keeps its proportions: a 2 by 1 frame over 100 by 50 gives 0.02 twice.
  if (a) *a *= Over(w, cw);
  if (b) *b *= Over(h, ch);
  return true;
}

void RotatedFlatAspectAdjust(const MapRecord& map, bool widen, double* a, double* b) {
  double w, h;
  if (!MapRecordIsRotatedFlat(map) || !ElementFrameAspect(map.owner, &w, &h)) return;
  // With `widen` the factor is never below 1, without it never above. A 640 by 480 frame scales a
  // by 1.333 or 0.75 and leaves b alone; a square frame scales b by 1.
  if (w > h) {
    if (a) *a *= widen ? Over(w, h) : Over(h, w);
  } else if (b) {
    *b *= widen ? Over(h, w) : Over(w, h);
  }
}
