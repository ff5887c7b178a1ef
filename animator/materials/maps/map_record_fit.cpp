/*
 * Fits a map to its owner: measures the owner, then derives the map's origin, offset, rotation and
 * projection sizes from an alignment code. MapRecordResetPlacement runs the whole sequence, and
 * the other entry points choose its arguments or ask the user for the key mode first. Values go
 * through the MapPut helpers, which keep a record field and its channel in step. The single fits
 * can instead hand their sizes back in `out`, leaving the map alone. Bump scale is worked out
 * separately from the same kind of extents.
 */
#include "animator/materials/maps/map_record_fit.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/element_channels.h"
#include "animator/display/drawing/region.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record_fields.h"
#include "animator/scene/map_region.h"
#include "animator/elements/records/effector_region.h"
#include "animator/scene/region_box.h"
#include "base/fw_string.h"
#include "base/object_list.h"

namespace {

using namespace MapChannels;

constexpr std::int16_t kQuestions = 25103, kKeepAnimationQuestion = 13;
constexpr std::int32_t kKeyAll = 4, kKeyByTimeMode = 0;
constexpr std::uint32_t kMapFlagBumpScaleSet = 1u << 11;

// Undo field codes of the map record.
enum : std::int32_t {
  kUndoOrigin = 10,
  kUndoOffset = 20,
  kUndoRotationX = 30,
  kUndoRotationY = 40,
  kUndoRotationZ = 50,
  kUndoProjection = 70,
  kUndoCrop = 170,
};

std::int16_t KindOf(const Element* e) { return e ? std::int16_t(Atlas::ObjectNodeKind(e)) : std::int16_t(0); }

Channel* MapChannel(const MapRecord& map, std::int32_t id) {
  return id != 0 && map.owner ? Channel_FindById(Element_GetChannels(map.owner), id) : nullptr;
}

// `field` is a copy, so it serves as the starting value for the channel read and the record itself
// is not written.
double Current(const MapRecord& map, std::int32_t id, double field) {
  MapChannelScalar(map, id, MapTime(), &field);
  return field;
}

void Set3(double out[3], double x, double y, double z) { out[0] = x, out[1] = y, out[2] = z; }

// The two extents a flat fit spans, by alignment and thin axis.
void FlatSpan(const MapRecord& map, std::int32_t alignment, const double e[3], double* u, double* v) {
  // The thin axis counts for alignment 0 only. An owner thin along y (2) spans x by z, one thin
  // along x (3) spans z by y, and the rest span x by y.
  std::int32_t thin = alignment == 0 ? Element_ThinAxis(MapRecordGetOwner(&map), map.mapFlags) : 0;
  if (alignment == 4 || alignment == 5 || thin == 2) *u = e[0], *v = e[2];
  else if (alignment == 6 || alignment == 7 || thin == 3) *u = e[2], *v = e[1];
  else *u = e[0], *v = e[1];
}

// Keeps a flat extent from giving a size of zero: 0 units over 100 pixels becomes 1.
double OneIfZero(double v) { return v == 0 ? 1.0 : v; }

// Sizes through the map (slots 1-3) or into `out`.
void StoreSizes(MapRecord& map, const double sizes[3], std::int32_t keyMode, double* out) {
  // `out` needs room for three values; the key mode plays no part here.
  if (out) {
    std::copy(sizes, sizes + 3, out);
    return;
  }
  for (int slot = 1; slot <= 3; ++slot) MapPutSlot(map, slot, sizes[slot - 1], keyMode);
}

// Has to run before the fields change. A nonzero `previous` means the projection was switched, so
// the projection code is recorded too.
void RecordUndo(MapRecord& map, std::int16_t previous) {
  // The fields go with their old bytes: the store keeps no field of a map
  // that it would have to read back from the map itself.
  if (previous) MapRecordUndoField(&map, kUndoProjection);
  for (std::int32_t code : {kUndoCrop, kUndoOrigin, kUndoOffset, kUndoRotationX, kUndoRotationY, kUndoRotationZ})
    MapRecordUndoField(&map, code);
  // After a switch map.projection may already hold the new code, so the value fields recorded are
  // those of the projection being left.
  switch (previous ? previous : map.projection) {
    case 1: case 4: case 5:
      for (std::int32_t code : {200, 210, 220}) MapRecordUndoField(&map, code);
      break;
    case 2:
      for (std::int32_t code : {230, 250, 330}) MapRecordUndoField(&map, code);
      break;
    case 3: MapRecordUndoField(&map, 260); break;
    case 7: case 8: case 9: MapRecordUndoField(&map, 500); break;
    case kProjectionShaderMap:
      for (std::int32_t code : {380, 390, 400}) MapRecordUndoField(&map, code);
      break;
    default: break;
  }
}

void EffectorExtents(const Element* effector, double extents[3], double* centre) {
  RegionBox region;
  EffectorGetRegion(effector, &region);
  RegionGetExtentVector(region, extents);
  if (centre) RegionGetCenter(region, centre);
}

// True only for roles 1 and 2 with a channel folder that holds animated channels; a map without a
// folder has no keys to lose.
bool CarriesKeys(const MapRecord& map) {
  if (map.role != 1 && map.role != 2) return false;
  Channel* folder = MapChannel(map, map.channelFolder);
  return folder && Element_HasAnimatedChannels(folder);
}

}  // namespace

// The field is written even when the id is 0 or the map has no owner, so a map without channels
// still gets its value.
void MapPutValue(MapRecord& map, std::int32_t id, double& field, double value, std::int32_t keyMode) {
  field = value;
  if (Channel* c = MapChannel(map, id)) Channel_SetValue(c, ValueTypeDouble, &value, keyMode);
}

// Slots count from 1, the arrays from 0: slot 4 is projectionChannels[3] and params.doubles[3].
void MapPutSlot(MapRecord& map, int slot, double value, std::int32_t keyMode) {
  MapPutValue(map, map.projectionChannels[slot - 1], map.params.doubles[slot - 1], value, keyMode);
}

void MapPutOffset(MapRecord& map, const double value[3], std::int32_t keyMode) {
  std::copy(value, value + 3, map.offset);
  // The three-component channel takes the whole offset when it exists; otherwise x, y and z go to
  // their own channels.
  if (Channel* c = MapChannel(map, map.placementChannels[kOffset])) {
    double v[3] = {value[0], value[1], value[2]};
    Channel_SetValue(c, ValueTypeThree, v, keyMode);
    return;
  }
  for (int i = 0; i < 3; ++i) MapPutValue(map, map.placementChannels[kOffsetX + i], map.offset[i], value[i], keyMode);
}

void MapPutRotation(MapRecord& map, const double value[3], std::int32_t keyMode) {
  for (int i = 0; i < 3; ++i)
    MapPutValue(map, map.placementChannels[kRotationX + i], map.rotation[i], value[i], keyMode);
}

void MapRecordPixelSize(const MapRecord& map, double* width, double* height) {
  const FWRect& r = map.cropRect;
  // An empty or inverted crop counts as 1 pixel, so callers can divide by the result. Left 10 and
  // right 110 give 100; left equal to right gives 1.
  const double w = double(r.right) - r.left, h = double(r.bottom) - r.top;
  *width = w > 0 ? w : 1.0;
  *height = h > 0 ? h : 1.0;
}

void MapRecordOwnerExtents(const MapRecord& map, double extents[3], double centre[3]) {
  // These defaults stand for owners of other kinds, for no owner and for a group whose region
  // can't be found.
  Set3(extents, 1, 1, 1);
  Set3(centre, 0, 0, 0);
  const Element* owner = MapRecordGetOwner(&map);
  switch (KindOf(owner)) {
    case kKindCamera:
    case kKindLight:
      // The extents are the crop's own pixels, so a flat fit across x and y comes out at scale 1.
      if (MapRecordIsRotatedFlat(map)) {
        MapRecordPixelSize(map, &extents[0], &extents[1]);
        extents[2] = 0;
      }
      break;
    case kKindGroup: {
      RegionBox region;
      if (MapOwnerRegion(owner, map, centre, nullptr, &region)) RegionGetExtentVector(region, extents);
      break;
    }
    case kKindEffector: EffectorExtents(owner, extents, centre); break;
    case kKindMaterial: Set3(extents, 200, 200, 200); break;
    default: break;
  }
}

void MapRecordAlignOffset(const Element* owner, const MapRecord& map, const double* extents, std::int32_t alignment,
                          double out[3]) {
  Set3(out, 0, 0, 0);
  // Other projections get a zero offset. With 1 and 5 the map moves half an extent to the chosen
  // side: for extents 200, 100, 40, alignment 4 gives y = 50 and alignment 2 gives z = -20.
  if (map.projection != 1 && map.projection != 5) return;
  double e[3], centre[3];
  if (extents) std::copy(extents, extents + 3, e);
  else MapRecordOwnerExtents(map, e, centre);
  switch (alignment) {
    case 0:
      // Alignment 0 normally stays at the centre; only role 2 with projection 5 and no thin axis
      // moves to the negative z side.
      if (map.role == 2 && map.projection == 5 && Element_ThinAxis(owner, map.mapFlags) == 0) out[2] = -e[2] / 2;
      break;
    case 2: out[2] = -e[2] / 2; break;
    case 3: out[2] = e[2] / 2; break;
    case 4: out[1] = e[1] / 2; break;
    case 5: out[1] = -e[1] / 2; break;
    case 6: out[0] = -e[0] / 2; break;
    case 7: out[0] = e[0] / 2; break;
    default: break;
  }
}

// Alignment 0 turns the map to face along the thin axis: axis 2 gets the same turn as alignment 4,
// axis 3 the same as alignment 7. Alignment 2 needs no turn.
void MapRecordAlignRotation(const Element* owner, const MapRecord& map, std::int32_t alignment, double out[3]) {
  Set3(out, 0, 0, 0);
  switch (alignment) {
    case 0:
      switch (Element_ThinAxis(owner, map.mapFlags)) {
        case 2: out[0] = -90; break;
        case 3: out[1] = 90; break;
        default: break;
      }
      break;
    case 3: out[1] = 180; break;
    case 4: out[0] = -90; break;
    case 5: out[0] = 90; break;
    case 6: out[1] = -90; break;
    case 7: out[1] = 90; break;
    default: break;
  }
}

void MapRecordFitFlat(MapRecord& map, std::int32_t alignment, std::int32_t keyMode, double* out) {
  // Codes above 7 leave both the map and `out` untouched, so a caller passing `out` must fill it
  // beforehand.
  if (alignment > 7) return;
  double e[3], centre[3], u, v, w, h;
  MapRecordOwnerExtents(map, e, centre);
  FlatSpan(map, alignment, e, &u, &v);
  MapRecordPixelSize(map, &w, &h);
  // Sizes are owner units per pixel. Extents of 200 by 100 with a crop of 400 by 400 give 0.5 and
  // 0.25, and the third size takes the larger, 0.5.
  const double sx = u / w, sy = v / h;
  const double sizes[3] = {OneIfZero(sx), OneIfZero(sy), OneIfZero(std::max(sx, sy))};
  StoreSizes(map, sizes, keyMode, out);
}

void MapRecordFitShader(MapRecord& map, std::int32_t alignment, std::int32_t keyMode, double* out) {
  if (MapRecordIsSphericalShader(map) || alignment > 7) return;
  double e[3], centre[3], u, v;
  MapRecordOwnerExtents(map, e, centre);
  FlatSpan(map, alignment, e, &u, &v);
  // Unlike the flat fit there is no division by pixels: a shader map's sizes are the extents
  // themselves.
  const double sizes[3] = {OneIfZero(u), OneIfZero(v), OneIfZero(std::max(u, v))};
  StoreSizes(map, sizes, keyMode, out);
}

void MapRecordFitCylinder(MapRecord& map, std::int32_t alignment, std::int32_t keyMode, double* out) {
  double e[3], centre[3];
  MapRecordOwnerExtents(map, e, centre);
  double* p = map.params.doubles;
  // The angle in use is kept, read from its channel if there is one; only alignment 0 resets it to
  // 180.
  double angle = Current(map, map.projectionChannels[1], p[1]);
  // (height axis, the two other extents, axis code 1 x, 2 y, 3 z)
  int along = 1, a = 0, b = 2;
  std::int16_t axis = 2;
  const std::int32_t thin = alignment == 0 ? Element_ThinAxis(MapRecordGetOwner(&map), map.mapFlags) : 0;
  if (alignment == 0) angle = 180;
  if (alignment == 4 || alignment == 5 || thin == 2) along = 2, a = 0, b = 1, axis = 3;
  else if (thin == 3) along = 0, a = 2, b = 1, axis = 1;
  double height = e[along];
  // Half the diagonal of the two other extents, so the cylinder passes through the corners of the
  // box. For extents 30, 100, 40 standing along y the radius is 50 / 2 = 25.
  const double radius = std::sqrt(e[a] * e[a] + e[b] * e[b]) / 2;
  // Without absolute sizes the height is kept per pixel: 100 units over a 50 pixel crop is stored
  // as 2.
  if (!(map.mapFlags & kMapFlagAbsoluteSizes)) {
    double w, h;
    MapRecordPixelSize(map, &w, &h);
    height /= h;
  }
  const double slots[3] = {radius, angle, 1.0};
  // Only radius, angle and 1 are handed back; height and axis are set on the map alone.
  if (out) {
    std::copy(slots, slots + 3, out);
    return;
  }
  for (int slot = 1; slot <= 3; ++slot) MapPutSlot(map, slot, slots[slot - 1], keyMode);
  p[3] = height;
  map.params.shortValue = axis;
}

void MapRecordFitSphere(MapRecord& map, std::int32_t alignment, std::int32_t keyMode, double* out) {
  double radius = 1.0;
  const Element* owner = MapRecordGetOwner(&map);
  // The radius is put back to 1 on failure, whatever the call left in it. Owners other than groups
  // and effectors also keep 1.
  if (KindOf(owner) == kKindGroup && !MapOwnerRegion(owner, map, nullptr, &radius, nullptr)) radius = 1.0;
  if (KindOf(owner) == kKindEffector) {
    RegionBox region;
    EffectorGetRegion(owner, &region);
    radius = RegionGetRadius(region);
  }
  const double* p = map.params.doubles;
  double values[4] = {radius, Current(map, map.projectionChannels[1], p[1]),
                      Current(map, map.projectionChannels[2], p[2]), Current(map, map.projectionChannels[3], p[3])};
  // Alignment 0 wraps the whole sphere; other alignments keep the angles now in use.
  if (alignment == 0) values[1] = 360, values[2] = 180, values[3] = 0;
  // Four values are copied here, one more than the other fits give.
  if (out) {
    std::copy(values, values + 4, out);
    return;
  }
  for (int slot = 1; slot <= 4; ++slot) MapPutSlot(map, slot, values[slot - 1], keyMode);
}

std::int32_t MapRecordResetPlacement(MapRecord& map, std::int16_t previousProjection, std::int32_t alignment,
                                     std::int32_t keyMode) {
  // Comes before any write, since the undo fields must hold the old placement.
  RecordUndo(map, previousProjection);
  const Element* owner = MapRecordGetOwner(&map);
  double extents[3], centre[3], v[3];
  MapRecordOwnerExtents(map, extents, centre);
  std::copy(centre, centre + 3, map.origin);
  // Passing the extents saves measuring the owner a second time.
  MapRecordAlignOffset(owner, map, extents, alignment, v);
  MapPutOffset(map, v, keyMode);
  MapRecordAlignRotation(owner, map, alignment, v);
  MapPutRotation(map, v, keyMode);
  const std::int16_t role = map.role, code = map.projection;
  // Other roles get origin, offset and rotation but no sizes.
  if (role != 1 && role != 2 && role != 4) return 1;
  switch (code) {
    case 2: MapRecordFitCylinder(map, alignment, keyMode); break;
    case 3: MapRecordFitSphere(map, alignment, keyMode); break;
    case 6: break;
    case 7: case 8: case 9:
      if (role != 2) MapRecordFitFlat(map, alignment, keyMode);
      break;
    case kProjectionShaderMap:
      if (role != 4) MapRecordFitShader(map, alignment, keyMode);
      break;
    default: MapRecordFitFlat(map, alignment, keyMode); break;
  }
  return 1;
}

// Previous projection 0 means no switch, so the projection code isn't recorded for undo.
std::int32_t MapRecordFit(MapRecord& map) { return MapRecordResetPlacement(map, 0, 0, kKeyAll); }

std::int32_t MapRecordFitProjection(MapRecord& map, std::int16_t previousProjection) {
  return MapRecordResetPlacement(map, previousProjection, 0, kKeyAll);
}

std::int32_t MapRecordFitAsked(MapRecord& map, std::int16_t previousProjection, std::int32_t alignment,
                               std::int32_t keyMode) {
  // -1 asks the user, but only when the map carries keys; without them the time mode decides.
  if (keyMode == -1) {
    keyMode = kKeyByTimeMode;
    if (CarriesKeys(map)) {
      UserFeedbackServices* user = UserFeedback::Get();
      FWStr<255> question;
      question.SetFromStringList(kQuestions, kKeepAnimationQuestion);
      // With no feedback service installed the answer counts as the second one: -1 comes back and
      // the map isn't changed.
      switch (user ? user->AskThreeWay(question) : kAnswerSecond) {
        case kAnswerFirst: keyMode = kKeyAll; break;
        case kAnswerSecond: return -1;
        default: keyMode = kKeyByTimeMode; break;
      }
    }
  }
  MapRecordResetPlacement(map, previousProjection, alignment, keyMode);
  return keyMode;
}

double MapRecordComputeBumpScale(MapRecord& map, bool setChannel) {
  double e[3] = {1, 1, 1};
  Element* owner = MapRecordGetOwner(&map);
  switch (KindOf(owner)) {
    case kKindGroup: {
      RegionBox bounds;
      Group_GetBoundsRecord(owner, &bounds);
      RegionGetExtentVector(bounds, e);
      break;
    }
    case kKindEffector: EffectorExtents(owner, e, nullptr); break;
    case kKindMaterial: e[0] = e[1] = e[2] = 200; break;
    default: break;
  }
  for (double& v : e) v = std::fabs(v);
  // Ascending order leaves the two larger extents in e[1] and e[2], so a thin side has no
  // influence. Extents 200, 10, 100 with a crop of 100 by 50 give (100 + 200) / 150 = 2.
  std::sort(e, e + 3);
  double w, h;
  MapRecordPixelSize(map, &w, &h);
  const double scale = (e[1] + e[2]) / (h + w);
  if (setChannel) MapPutValue(map, map.parameterChannels[kBumpScale], map.bumpScale, scale, kKeyAll);
  else map.bumpScale = scale;
  return scale;
}

bool MapRecordAutoBumpScale(MapRecord& map, bool enabled, double factor) {
  // Runs once per map: the flag set below stops a second call, which would scale the already
  // scaled curve again.
  if (!enabled || (map.mapFlags & (kMapFlagNormalMap | kMapFlagBumpScaleSet)) ||
      map.projection == kProjectionShaderMap)
    return false;
  map.mapFlags |= kMapFlagBumpScaleSet;
  // Only the field is set here. Writing the channel as well would put the scale into the curve
  // before the next step multiplies it.
  const double scale = MapRecordComputeBumpScale(map, false);
  if (Channel* c = MapChannel(map, map.parameterChannels[kBumpScale]))
    if (CurveBlock* curve = Channel_GetMainCurve(c)) Curve_ScaleValues(curve, true, 0.0, scale * factor);
  return true;
}
