// Direction look-ups of reflection and environment maps.
#include "renderer/Source/ReflectionLookup.h"

#include <algorithm>
#include <cmath>

#include "renderer/Source/MapFilters.h"
#include "renderer/Source/TextureMap.h"

namespace {

constexpr std::uint32_t kScreenAligned = 5;

// p carried into the map's frame as a point (row vector, translation in the
// fourth row).
void ToMapFrame(const float M[16], const float p[3], float out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = p[0] * M[c] + p[1] * M[4 + c] + p[2] * M[8 + c] + M[12 + c];
}

bool Cubic(std::uint32_t projection) { return projection == 4 || projection == 9; }

}  // namespace

// The projection number selects the mapping. Only the mirror-plane cases use p, and only the
// screen-aligned case reads io, which must then hold the position to scale.
bool ReflectionDirectionPos(const TextureMapRec* map, std::int32_t* face, const float p[3], const float r[3],
                            float io[3]) {
  const std::uint32_t proj = map->projection;
  float q[3];
  switch (proj) {
    case 0:
    case 1:
    case 6: {
      // A mirror plane: where the ray from p along r crosses the map's z = 0.
      const float end[3] = {p[0] + r[0], p[1] + r[1], p[2] + r[2]};
      float a[3], b[3];
      ToMapFrame(map->transform, p, a);
      ToMapFrame(map->transform, end, b);
      const float J = a[2], K = a[2] - b[2];
      // J is the start's height over the plane and K the height lost along r, so a hit needs the
      // ray to head for the plane from either side. Heights 2 then 1 give K = 1 and a hit at t =
      // 2; heights 2 then 3 give K = -1 and a miss. The flag accepts both directions.
      const bool hit = (map->flags & kMapNoDepthRange) || ((K >= -0.000005f) == (J > 0));
      // A ray parallel to the plane has no crossing to divide for, and io keeps its values.
      if (K != 0) {
        const float t = J / K;
        io[0] = map->offsetU + map->scaleU * (a[0] - t * (a[0] - b[0]));
        io[1] = map->offsetV + map->scaleV * (a[1] - t * (a[1] - b[1]));
      }
      *face = 0;
      return hit;
    }
    case 2:
    case 10:
      ToMapFrame(map->transform, r, q);
      // The angle about the map's y axis is zero towards -z, and a direction along +x gives a
      // quarter turn. Here v follows y itself, where the spherical cases below take its arcsine.
      io[0] = map->offsetU + map->scaleU * std::atan2(q[0], -q[2]);
      io[1] = map->offsetV + map->scaleV * q[1];
      return true;
    case 4:
    case 9: {
      ToMapFrame(map->transform, r, q);
      if (proj == 9 && q[1] < map->offsetW) return false;
      // A face other than 6 is kept, so a caller can hold several directions to one face.
      // Otherwise the largest component chooses and its sign picks the side; ties go to z, then x.
      // (0.2, -0.9, 0.3) gives face 5.
      if (*face == 6) {
        const float x = std::fabs(q[0]), y = std::fabs(q[1]), z = std::fabs(q[2]);
        if (z >= y && z >= x)
          *face = q[2] >= 0 ? 1 : 0;
        else if (z >= y || y <= x)
          *face = q[0] >= 0 ? 3 : 2;
        else
          *face = q[1] >= 0 ? 4 : 5;
      }
      std::copy(q, q + 3, io);
      return true;
    }
    case kScreenAligned:
      io[0] = map->offsetU + map->scaleU * io[0];
      io[1] = map->offsetV + map->scaleV * io[1];
      return true;
    case 3:
    case 7:
    case 8:
    case 11:
      ToMapFrame(map->transform, r, q);
      if ((proj == 7 || proj == 8) && q[1] < map->offsetW) return false;
      io[0] = map->offsetU + map->scaleU * std::atan2(q[0], -q[2]);
      // A frame that scales may carry a unit direction past the poles.
      io[1] = map->offsetV + map->scaleV * std::asin(std::clamp(q[1], -1.0f, 1.0f));
      return true;
    default:
      return false;
  }
}

// Normalises the incidence d and reflects it as d - 2(n·d)n; n must already have unit length. An
// incidence of (0, 3, -4) on n = (0, 1, 0) becomes (0, 0.6, -0.8) and leaves as (0, -0.6, -0.8).
bool ReflectionPosAt(const TextureMapRec* map, std::int32_t* face, const float p[3], const float n[3], float io[3]) {
  const float d2 = io[0] * io[0] + io[1] * io[1] + io[2] * io[2];
  // Written so that a NaN fails as well as a zero length; an overflowing length is refused too. io
  // is then unchanged.
  if (!(d2 > 0) || !std::isfinite(d2)) return false;
  const float k = 1 / std::sqrt(d2);
  const float d[3] = {io[0] * k, io[1] * k, io[2] * k};
  const float nd = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
  const float r[3] = {d[0] - 2 * nd * n[0], d[1] - 2 * nd * n[1], d[2] - 2 * nd * n[2]};
  return ReflectionDirectionPos(map, face, p, r, io);
}

bool ReflectionPos(const TextureMapRec* map, std::int32_t* face, const float n[3], float io[3]) {
  // The eye is the origin, so the incidence is also the point it reaches. It is copied because io
  // is overwritten with the result.
  const float p[3] = {io[0], io[1], io[2]};
  return ReflectionPosAt(map, face, p, n, io);
}

// Divides by the component the face was chosen for, which keeps both quotients within -1 to 1
// before scale and offset. On face 3, (2, 1, -1) gives a = 0.5 and b = 0.5.
void ReflectionCubicPos(const TextureMapRec* map, std::int32_t face, float* x, float* y, float z) {
  const float X = *x, Y = *y;
  float a, b;
  switch (face) {
    case 0: a = X / z, b = -Y / z; break;
    case 1: a = X / z, b = Y / z; break;
    case 2: a = -z / X, b = -Y / X; break;
    case 3: a = -z / X, b = Y / X; break;
    case 4: a = X / Y, b = -z / Y; break;
    default: a = -X / Y, b = -z / Y; break;
  }
  *x = map->offsetU + map->scaleU * a;
  *y = map->offsetV + map->scaleV * b;
}

bool ReflectionLookupRT(const TextureMapRec* map, const float p[3], const float r[3], float weight,
                        std::uint32_t* seed, float out[4]) {
  // Opaque black is set first, so a direction that misses the map needs no branch of its own: the
  // final multiplication turns its alpha into the weight. The screen-aligned return comes before
  // that step and leaves the alpha at 1.
  out[0] = 1, out[1] = out[2] = out[3] = 0;
  if (map->projection == kScreenAligned) return false;
  const float footprint = map->minBlur;
  float io[3] = {r[0], r[1], r[2]};
  if (Cubic(map->projection)) {
    // Six asks ReflectionDirectionPos to choose the face, which the next two calls then share.
    std::int32_t face = 6;
    if (ReflectionDirectionPos(map, &face, p, r, io)) {
      ReflectionCubicPos(map, face, &io[0], &io[1], io[2]);
      CalcMapCubicColor(&map->buffer, face, out, io[0], io[1], footprint, footprint, seed);
    }
  } else {
    std::int32_t face = 0;
    if (ReflectionDirectionPos(map, &face, p, r, io))
      CalcMapSkyColorAlpha(map, out, io[0], io[1], footprint, footprint, seed);
  }
  out[0] *= weight;
  return true;
}
