/*
 * Converts a map record to the renderer's attribute and extension records and back. On the way out
 * the map is evaluated at a time first, which stores the values in the record; the extension,
 * placement matrices and texture vectors are then read from those stored values. Matrices depend
 * on role and projection: role 1 places the map in space, role 2 rotates it, and projection 6 goes
 * to the camera code. The texture vectors turn sizes and angles into an origin and reciprocal
 * scales measured against the crop. The way back initialises the map before it overwrites what the
 * pair carries.
 */
#include "animator/materials/maps/map_fact_records.h"

#include <algorithm>
#include <cmath>

#include "animator/files/map_record_rules.h"
#include "animator/scene/region_box.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_camera_projection.h"
#include "animator/materials/maps/map_camera_services.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/record_defaults.h"
#include "base/fw_string.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/object_list.h"

namespace {

using namespace MapChannels;
using Atlas::Matrix4;

// These three carry different precision: kHalfTurn is slightly below pi, kPi is pi rounded to
// float and slightly above it. Swapping one for another, or for a more exact value, changes the
// low digits of the matrices and scales that are written.
constexpr double kRadiansPerDegree = 0.017453292;
constexpr double kHalfTurn = 3.1415926292538643;
constexpr float kPi = 3.1415927410125732f;
// Sizes are held away from 0 so that no scale or vector becomes infinite.
constexpr double kLeastSize = 1e-10;

// Keeps the sign, so -1e-12 becomes -1e-10 while 0 becomes 1e-10, whose reciprocal is 1e10. The
// negated comparison also catches NaN, which fails every ordering and comes back as 1e-10.
double NonZero(double v) {
  if (!(std::fabs(v) >= kLeastSize)) return v < 0 ? -kLeastSize : kLeastSize;
  return v;
}

void SetVector(double (&v)[3], double x, double y, double z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

// Five pairs of the texture origin and the given scales.
void FacePairs(MapRecordBody* out, const double scales[5][3]) {
  // Even entries take the origin and odd ones a scale, ten vectors in all. The origin is read from
  // out->centre, so that must be set before the call.
  for (int pair = 0; pair < 5; ++pair)
    for (int axis = 0; axis < 3; ++axis) {
      out->vectors628[2 * pair][axis] = out->centre[axis];
      out->vectors628[2 * pair + 1][axis] = scales[pair][axis];
    }
}

const Element* ReferenceElement(const MapRecord& map) { return MapRecordGetOwner(&map); }

// Leaves (0, 0, 0) for a null element, one that is not a group, or bounds whose kind is negative.
// Otherwise the centre is the mean of two opposite corners: -1 and 5 on an axis give 2.
void RegionCentre(const Element* element, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (!element || Atlas::ObjectNodeKind(element) != kKindGroup) return;
  RegionBox box;
  Group_GetBoundsRecord(const_cast<Element*>(element), &box);
  if (box.kind < 0) return;
  for (int i = 0; i < 3; ++i) out[i] = (double(box.corners[0][i]) + box.corners[6][i]) / 2;
}

// The placement values at the time: each from its channel, else stored
// (the older three position channels included).  An export has stored them
// already, so it reads the record and evaluates nothing twice.
struct PlacementValues {
  double offset[3], rotation[3], depth;
};

// A null time means the record has already been evaluated, and the stored values are returned as
// they are. With a time, the stored values are the starting point that channels may overwrite.
PlacementValues ValuesOf(const MapRecord& map, const MapTime* time) {
  using namespace MapChannels;
  PlacementValues v;
  std::copy(map.offset, map.offset + 3, v.offset);
  std::copy(map.rotation, map.rotation + 3, v.rotation);
  v.depth = map.params.doubles[2];
  if (!time) return v;
  // The three single-axis channels are tried when the vector channel gives nothing, and the X
  // channel's id decides for all three: if it is 0, Y and Z are not looked at.
  if (!MapChannelVector(map, map.placementChannels[kOffset], *time, v.offset) && map.placementChannels[kOffsetX] != 0)
    for (int i = 0; i < 3; ++i) MapChannelScalar(map, map.placementChannels[kOffsetX + i], *time, &v.offset[i]);
  for (int i = 0; i < 3; ++i) MapChannelScalar(map, map.placementChannels[kRotationX + i], *time, &v.rotation[i]);
  MapChannelScalar(map, map.projectionChannels[3 - 1], *time, &v.depth);
  return v;
}

// Angles come in degrees and are applied in YXZ order, the order both the surface and reflection
// matrices share.
void Rotate(Matrix4& m, const double (&r)[3]) {
  Atlas::MatrixRotateEuler(m, Atlas::kRotateYXZ, r[0] * kRadiansPerDegree, r[1] * kRadiansPerDegree,
                           r[2] * kRadiansPerDegree);
}

// Builds the matrix from the base, or from a default matrix when there is no base or the map
// follows its owner. Then come the negated centre, the negated offset and the rotation, in that
// order; these steps do not commute, so moving one shifts the map. The texture matrix is the
// rotation part of the finished placement.
void SurfaceMatrices(const Matrix4* base, Matrix4* placement, Matrix4* texture, const Matrix4* extra,
                     const Element* exportElement, const MapRecord& map, const PlacementValues& v) {
  const bool follows = map.mapFlags & kMapFlagFollowsOwner;
  Matrix4 m = base && !follows ? *base : Matrix4();
  double centre[3];
  // For an element other than the map's owner, the centre of that element's own bounds replaces
  // the stored origin, which belongs to the owner.
  if (exportElement && exportElement != ReferenceElement(map)) RegionCentre(exportElement, centre);
  else std::copy(map.origin, map.origin + 3, centre);
  Atlas::MatrixTranslate(m, -centre[0], -centre[1], -centre[2]);
  Atlas::MatrixTranslate(m, -v.offset[0], -v.offset[1], -v.offset[2]);
  Rotate(m, v.rotation);
  const std::int16_t code = map.projection;
  // A negative depth turns the map to face the other way. Projections 2 to 5 are left out; for the
  // rest, MapTextureVectors negates the x scale on the same sign, so both tests must change
  // together.
  if ((code < 2 || code > 5) && v.depth < 0) Atlas::MatrixRotateY(m, kHalfTurn);
  // A map that follows its owner takes the element's world matrix here, which is why base was left
  // out above; extra is not applied in this branch.
  if (follows && exportElement) {
    Matrix4 world;
    Element_GetWorldMatrix(exportElement, &world);
    Atlas::MatrixPreMultiply(m, world);
  } else if (extra) {
    Atlas::MatrixPostMultiply(m, *extra);
  }
  *placement = m;
  Atlas::MatrixRotationPart(m, *texture);
}

void ReflectionMatrices(Matrix4* placement, Matrix4* texture, const PlacementValues& v) {
  Matrix4 m;
  Rotate(m, v.rotation);
  Atlas::MatrixRotationPart(m, *placement);
  *texture = *placement;
}

// Roles other than 1 and 2 return with the outputs untouched, so the caller must have set the
// matrices beforehand. With stored set, channels are not evaluated again, except that the camera
// projection is handed the time either way.
void PlacementMatrices(const Matrix4* base, Matrix4* placement, Matrix4* texture, const Matrix4* extra,
                       const Element* exportElement, const MapRecord& map, const MapTime& time, bool stored) {
  const std::int16_t role = map.role, code = map.projection;
  // Roles 3 and 4 keep the identity.
  if (role != 1 && role != 2) return;
  if (code == 6) {
    CameraProjectionMatrices(base, placement, texture, extra, ReferenceElement(map), map, time);
    return;
  }
  const PlacementValues v = ValuesOf(map, stored ? nullptr : &time);
  if (role == 1) SurfaceMatrices(base, placement, texture, extra, exportElement, map, v);
  else ReflectionMatrices(placement, texture, v);
}

// The field is a length byte followed by up to 31 bytes of name, zero-filled first so that no old
// bytes remain behind a short name. A 40-byte name is stored as length 31 and its first 31 bytes;
// an empty locator leaves zeros.
void WriteName(std::uint8_t (&field)[32], VideoImage::Vid_FileLocator& file) {
  std::fill(std::begin(field), std::end(field), 0);
  if (file.Locator().IsEmpty()) return;
  FWDynamicString name;
  file.GetDisplayName(name);
  const std::size_t n = std::min<std::size_t>(name.Length(), 31);
  field[0] = std::uint8_t(n);
  std::copy(name.Data(), name.Data() + n, field + 1);
}

FWDynamicString ReadName(const std::uint8_t (&field)[32]) {
  // The length byte comes from the record, and a value such as 200 would read past the 32-byte
  // field without this limit.
  const std::size_t n = std::min<std::size_t>(field[0], 31);
  FWDynamicString name;
  name.Set(field + 1, std::uint32_t(n));
  return name;
}

void FillExtension(const MapRecord& map, MapExtraRecord* out) {
  out->word0 = std::int32_t(map.mapFlags);
  const FWRect& r = map.imageRect;
  out->rect[0] = r.top, out->rect[1] = r.left, out->rect[2] = r.bottom, out->rect[3] = r.right;
  for (int i = 0; i < 3; ++i) {
    out->vectors[0][i] = map.origin[i];
    out->vectors[1][i] = map.offset[i];
    out->vectors[2][i] = map.rotation[i];
  }
  out->half116 = 0;
  out->word118 = 0;
  const std::int16_t code = map.projection;
  const double* p = map.params.doubles;
  if (code == 6) return;
  // The number of sizes depends on the projection: four for 2 and 3, one for 7 to 9, three for the
  // others. Projection 6 has returned already, and sizes not copied keep the record's defaults.
  // MapRecordFromFACT repeats these counts, so change both.
  const int n = code == 2 || code == 3 ? 4 : code >= 7 && code <= 9 ? 1 : 3;
  std::copy(p, p + n, out->reals);
}

}  // namespace

void MapAttributeRecordDefaults(MapRecordBody* record) { InitMapAttributeRecord(record); }
void MapExtensionRecordDefaults(MapExtraRecord* record) { InitMapExtensionRecord(record); }

void MapRecordPlacementMatrices(const Matrix4* base, Matrix4* placement, Matrix4* texture, const Matrix4* extra,
                                const Element* exportElement, const MapRecord& map, const MapTime& time) {
  PlacementMatrices(base, placement, texture, extra, exportElement, map, time, false);
}

// Role 2 goes to MapEnvironmentVectors unless the projection is 6, and roles other than 1 and 2
// leave the record alone. Sizes pass through NonZero before they are divided by; p4 is kept raw
// because it also serves as an offset, and is guarded where it is a divisor.
void MapTextureVectors(const MapRecord& map, float w, float h, float cx, float cy, MapRecordBody* out) {
  const std::int16_t role = map.role, code = map.projection;
  if (role != 1 && role != 2) return;
  if (role == 2 && code != 6) {
    MapEnvironmentVectors(map, w, h, cx, cy, out);
    return;
  }
  const double* q = map.params.doubles;
  const double p1 = NonZero(q[0]), p2 = NonZero(q[1]), p3 = NonZero(q[2]), p4 = q[3];
  const bool absolute = map.mapFlags & kMapFlagAbsoluteSizes;
  const double least = std::min(w, h);
  if (code == 6) {
    SetVector(out->centre, w / 2, h / 2, 0);
    SetVector(out->scale, least, least, least);
    return;
  }
  switch (code) {
    case 2: {
      // The x origin moves by the part of a full turn that p2 leaves uncovered on one side: p2 =
      // 360 adds nothing to cx, and p2 = 180 adds (180 - 90) * w / 180, which is w / 2.
      SetVector(out->centre, (180 - p2 / 2) * w / p2 + cx, cy, 0);
      // Absolute sizes divide the crop height by p4 and then p3, rounding to float at each step: h
      // = 100, p4 = 2 and p3 = 5 give 10, where the relative form gives 0.2.
      const double y = absolute ? double(float(float(h / NonZero(p4)) / float(p3))) : 1 / p3;
      SetVector(out->scale, w / 2 * 360 / (p2 * kPi), y, 1 / p1);
      return;
    }
    case 3:
      // Here p4 shifts the origin vertically by degrees, 90 being one crop height: p4 = 45 adds h
      // / 2. In the scales, p2 = 360 gives w / (2 pi) and p3 = 180 gives h / pi.
      SetVector(out->centre, w * (180 - p2 / 2) / p2 + cx, p4 * h / 90 + cy, 0);
      SetVector(out->scale, w / 2 * 360 / (p2 * kPi), h / 2 * 360 / (p3 * kPi), 1 / p1);
      return;
    case 4: {
      SetVector(out->centre, cx, cy, 0);
      SetVector(out->scale, 1 / p1, 1 / p2, 1 / p3);
      // Pairs 1 and 2 use p3 in place of p1 on x, pairs 3 and 4 use p3 in place of p2 on y. Sizes
      // 2, 4, 5 give (0.5, 0.25, 0.2), then (0.2, 0.25, 0.2) twice and (0.5, 0.2, 0.2) twice.
      const double pairs[5][3] = {{1 / p1, 1 / p2, 1 / p3}, {1 / p3, 1 / p2, 1 / p3}, {1 / p3, 1 / p2, 1 / p3},
                                  {1 / p1, 1 / p3, 1 / p3}, {1 / p1, 1 / p3, 1 / p3}};
      FacePairs(out, pairs);
      return;
    }
    default:
      SetVector(out->centre, cx, cy, 0);
      SetVector(out->scale, p3 < 0 ? -1 / p1 : 1 / p1, 1 / p2, 1 / p3);
      return;
  }
}

void MapEnvironmentVectors(const MapRecord& map, float w, float h, float cx, float cy, MapRecordBody* out) {
  const std::int16_t code = map.projection;
  const double* q = map.params.doubles;
  const double p1 = NonZero(q[0]), p2 = NonZero(q[1]), p3 = NonZero(q[2]);
  const bool absolute = map.mapFlags & kMapFlagAbsoluteSizes;
  // Kept as stored, without NonZero, because it is an angle in degrees and is never divided by; 0
  // gives a cosine of exactly 1.
  const double e = q[0];
  switch (code) {
    case 2: {
      SetVector(out->centre, cx, cy, 0);
      const double y = absolute ? double(float(h * 1.5707964f / float(p3))) : 1 / p3;
      SetVector(out->scale, w / 2 * 360 / (p2 * kPi), y, 0);
      return;
    }
    case 3:
      SetVector(out->centre, cx, cy, 0);
      SetVector(out->scale, 360 / (p2 * kPi) * w / 2, 360 / (p3 * kPi) * h / 2, 0);
      return;
    case 4:
    case 1001: {
      SetVector(out->centre, cx, cy, 0);
      SetVector(out->scale, w / 2, w / 2, w / 2);
      const double pairs[5][3] = {{w / 2, w / 2, w / 2}, {w / 2, w / 2, w / 2}, {w / 2, w / 2, w / 2},
                                  {w / 2, w / 2, w / 2}, {w / 2, w / 2, w / 2}};
      FacePairs(out, pairs);
      return;
    }
    case 7:
    case 8:
      SetVector(out->centre, cx, cy, std::cos(e * kPi / 180));
      // The factors are 1 / pi and 2 / pi, so the scales come to w / (2 pi) and h / pi.
      SetVector(out->scale, w / 2 * 0.31830987, h / 2 * 0.63661975, 0);
      return;
    case 9: {
      SetVector(out->centre, cx, cy, std::cos(e * kPi / 180));
      SetVector(out->scale, w / 2, h / 2, h / 2);
      const double pairs[5][3] = {{w / 2, h / 2, h / 2}, {w / 2, h / 2, h / 2}, {w / 2, h / 2, h / 2},
                                  {w / 2, h / 2, h / 2}, {w / 2, h / 2, h / 2}};
      FacePairs(out, pairs);
      return;
    }
    default:
      SetVector(out->centre, cx, cy, 0);
      SetVector(out->scale, 1 / p1, 1 / p2, 1 / p3);
      return;
  }
}

// The records are reset before the map is tested, so a null map still leaves them at their
// defaults. The map is not const because evaluation writes the values at the time into it. The
// material attributes are reset and not filled.
void MapRecordToFACT(const Element* exportElement, MapRecord* map, const Matrix4* extra, const Matrix4* base,
                     MapRecordBody* attributes, MapExtraRecord* extension, MaterialAttributes* textureAttributes,
                     const MapTime& time) {
  if (attributes) MapAttributeRecordDefaults(attributes);
  if (extension) MapExtensionRecordDefaults(extension);
  if (textureAttributes) InitMaterialAttributesUnset(textureAttributes);
  if (!map) return;
  MapRecordEvaluateAt(*map, time);
  if (extension) FillExtension(*map, extension);
  if (!attributes) return;
  const FWRect& crop = map->cropRect;
  const float w = float(crop.right - crop.left), h = float(crop.bottom - crop.top);
  // The centre is in image coordinates, not relative to the crop: left 10 and right 110 give w =
  // 100 and cx = 60.
  const float cx = float(crop.left) + w / 2, cy = float(crop.top) + h / 2;
  const std::int16_t code = map->projection;
  attributes->mode = MapRenderWord(*map, MapRecordGetOwner(map));
  // Role 2 writes projection 1001 as 4, so it reads back as 4. The map itself keeps 1001, which
  // MapEnvironmentVectors handles together with 4.
  attributes->projection = std::uint16_t(map->role == 2 && code == 1001 ? 4 : code);
  attributes->flags = std::uint16_t(MapRecordRepeatFlags(map->options, map->repeatH,
                                                         map->repeatV) & 0xFFFFu);
  WriteName(attributes->name262, map->imageFile);
  attributes->fileIndex = 0;
  // Projections 8 and 9 record the whole image's rectangle, though w, h and the centre passed on
  // below still come from the crop.
  const FWRect& r = code == 8 || code == 9 ? map->imageRect : crop;
  attributes->rect[0] = r.top, attributes->rect[1] = r.left, attributes->rect[2] = r.bottom, attributes->rect[3] = r.right;
  attributes->value = map->bumpScale;
  attributes->minBlur = map->mmapValue;
  attributes->blurSamples = std::uint16_t(map->mmapCount & 0xFFFF);
  const Element* element = exportElement ? exportElement : MapRecordGetOwner(map);
  PlacementMatrices(base, &attributes->matrix, &attributes->matrix2, extra, element, *map, time, true);
  MapTextureVectors(*map, w, h, cx, cy, attributes);
}

void MapRecordFromFACT(MapRecord& map, const MapRecordBody& attributes, const MapExtraRecord* extension,
                       std::int16_t role, std::int16_t mapType, std::int16_t channelUse) {
  const std::int16_t code = std::int16_t(attributes.projection);
  // Must come first: fields the pair does not carry keep what this sets, and later assignments
  // would be lost if it ran after them.
  MapRecordInitialise(map, map.owner, role, code, mapType, channelUse, nullptr);
  if (mapType == 0 && attributes.mode < 256) {
    const int b = attributes.mode & 0xFF;
    // Translates the low byte to the older kind held in the high byte of legacyKind: 1 gives 2 *
    // 256 + 2 = 514, 5 gives 11 * 256 + 2 = 2818, and unlisted values give 2. The fix-up call then
    // works from that field.
    const int k = b == 1 ? 2 : b == 2 ? 3 : b == 3 ? 10 : b == 4 ? 4 : b >= 5 && b <= 10 ? b + 6 : 0;
    map.legacyKind = std::int16_t(k * 256 + 2);
    MapRecordFixLegacyType(map);
  }
  map.options = attributes.flags;
  map.bumpScale = attributes.value;
  map.mmapValue = attributes.minBlur;
  map.mmapCount = std::int16_t(attributes.blurSamples);
  // The record holds top, left, bottom, right while FWRect takes left, top, right, bottom, hence
  // the crossed indices here and for imageRect.
  map.cropRect = FWRect(attributes.rect[1], attributes.rect[0], attributes.rect[3], attributes.rect[2]);
  map.imageFile.Clear();
  const FWDynamicString name = ReadName(attributes.name262);
  // The record holds a bare name, so the locator gets a leaf and no folder.
  if (name.Length() > 0) map.imageFile.SetLeaf(name);
  if (extension) {
    map.mapFlags = std::uint32_t(extension->word0);
    for (int i = 0; i < 3; ++i) {
      map.origin[i] = extension->vectors[0][i];
      map.offset[i] = extension->vectors[1][i];
      map.rotation[i] = extension->vectors[2][i];
    }
    map.imageRect = FWRect(extension->rect[1], extension->rect[0], extension->rect[3], extension->rect[2]);
    const int n = code == 2 || code == 3 ? 4 : code >= 7 && code <= 9 ? 1 : code == 6 ? 0 : 3;
    std::copy(extension->reals, extension->reals + n, map.params.doubles);
  }
  // Comes last because the options, from which the repeat modes follow, have to be restored by
  // then.
  MapRecordDeriveRepeatModes(map);
}

// A null element also answers false. For roles 1 and 2 the result combines the inverse of the
// owner's world matrix with the element's; without an owner, or when its matrix cannot be
// inverted, a default matrix stands in for that part.
bool MapRecordElementMatrix(const MapRecord& map, const Element* element, Matrix4* out) {
  const Element* reference = ReferenceElement(map);
  if (!element || element == reference) return false;
  const std::int16_t role = map.role;
  if (role != 1 && role != 2) return true;
  Matrix4 elementWorld;
  Element_GetWorldMatrix(element, &elementWorld);
  if (role == 1 && map.projection == 6) {
    // A projection lock keeps the matrix for the pair; without one the
    // element's own placement serves.
    MapCameraServices* cameras = MapCameras::Get();
    if (!cameras || !cameras->ProjectionLockMatrix(element, map, out)) *out = elementWorld;
    return true;
  }
  Matrix4 referenceWorld, inverse;
  if (reference) Element_GetWorldMatrix(reference, &referenceWorld);
  if (!Atlas::MatrixInvert(referenceWorld, inverse)) inverse = Matrix4();
  Atlas::MatrixMultiply(inverse, elementWorld, *out);
  return true;
}
