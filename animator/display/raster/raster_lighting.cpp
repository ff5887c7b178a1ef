// The rasteriser's colour model: material, lights, the lighting sum at a
// point, vertex and centroid lighting, and fog.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/display/raster/raster_internal.h"
#include "animator/display/raster/raster_vector.h"
#include "animator/scene/material_attributes.h"

using namespace zraster;

namespace {

// Leaves alpha out: ZRasterSetMaterial takes the alpha bytes it needs separately, as threshold and
// self-illumination among others.
void ByteColour(float out[3], const Atlas::ColorARGB& c) {
  out[0] = kZByteToFloat[c.red], out[1] = kZByteToFloat[c.green], out[2] = kZByteToFloat[c.blue];
}

bool Any(const float v[3], bool (*test)(float)) { return test(v[0]) || test(v[1]) || test(v[2]); }

// NaN becomes the neutral 1 and a sign is dropped, so -2 gives 2. The diffuse exponent and
// specular intensity therefore never reach the lighting sum negative.
float MagnitudeOrOne(float v) { return std::isnan(v) ? 1.0f : std::fabs(v); }

// "Has factors" reads the colour offset too, so both setters keep it.
void DeriveFactors(TriD_ZRaster& c) {
  const TriD_ZMaterial& m = c.material;
  // While this is false, ZRasterLight skips the multiplication by the diffuse factors, so it must
  // be derived again whenever either input changes.
  c.material.hasFactors =
      Any(m.diffuse, [](float v) { return v != 1.0f; }) || Any(c.colourOffset, [](float v) { return v > 0.0f; });
}

}  // namespace

// The record's slots, by the meaning the rasteriser gives them.
void ZRasterSetMaterial(TriD_ZRaster* context, const MaterialAttributes* record) {
  if (!context || !record) return;
  TriD_ZMaterial& m = context->material;
  ByteColour(m.colour, record->colour1);
  m.colour[3] = kZByteToFloat[record->colour1.alpha];
  ByteColour(m.diffuse, record->colour2);
  ByteColour(m.specular, record->colour3);
  m.threshold = kZByteToFloat[record->colour3.alpha];
  ByteColour(m.emission, record->colour30);
  m.selfIllumination = kZByteToFloat[record->colour30.alpha];
  ByteColour(m.filter, record->colour46);
  ByteColour(m.translucency, record->colour80);
  m.edgeAmount = record->real84;
  m.edgeExponent = record->reals92[5];
  m.shininess = record->real14;
  m.diffuseExponent = MagnitudeOrOne(record->reals50[0]);
  m.specularIntensity = MagnitudeOrOne(record->reals50[1]);
  m.flags = record->flags1;
  m.flags2 = record->flags2;

  auto positive = [](float v) { return v > 0.0f; };
  m.hasSpecular = Any(m.specular, positive);
  m.hasEmission = Any(m.emission, positive);
  m.hasTranslucency = Any(m.translucency, positive);
  m.hasFilter = Any(m.filter, [](float v) { return v != 1.0f; });
  m.overridesColour = (m.flags & kZMaterialOverride) != 0;
  // The cosine at which intensity * cosine^shininess falls to 1/16384; ZRasterLight skips the
  // highlight at or below it. With intensity 1 and shininess 14 it is 0.5, since 0.5^14 = 1/16384.
  // It reads hasSpecular, the intensity and the shininess, so those must be set first.
  m.specularThreshold = m.hasSpecular ? std::pow(1.0f / (m.specularIntensity * 16384.0f), 1.0f / m.shininess) : 0.0f;
  DeriveFactors(*context);
}

void ZRasterSetAmbient(TriD_ZRaster* context, float red, float green, float blue) {
  if (!context) return;
  context->ambient[0] = red, context->ambient[1] = green, context->ambient[2] = blue;
}

void ZRasterSetColourOffset(TriD_ZRaster* context, float red, float green, float blue) {
  if (!context) return;
  context->colourOffset[0] = red, context->colourOffset[1] = green, context->colourOffset[2] = blue;
  DeriveFactors(*context);
}

// Keeps the caller's array rather than a copy and writes derived values into it, so the array must
// outlive its use by the context. After a light's colour, position, target, cone or flags change,
// call this again to refresh them.
void ZRasterSetLights(TriD_ZRaster* context, std::int32_t count, TriD_ZLight* lights) {
  if (!context) return;
  if (count <= 0 || !lights) count = 0, lights = nullptr;
  context->lightCount = count;
  context->lights = lights;
  // Cone angles are full apertures in degrees; this converts one to its half angle in radians. An
  // outer cone of 90 gives the cosine of 45 degrees, about 0.707.
  constexpr float kHalfDegree = 0.5f * 0.017453292519943295f;
  for (std::int32_t i = 0; i < count; ++i) {
    TriD_ZLight& l = lights[i];
    ByteColour(l.colourIntensity, l.colour);
    Scale3(l.colourIntensity, l.colourIntensity, l.intensity);
    if (l.flags & (kZLightSpot | kZLightDirectional)) {
      // Points from the target back to the light, the same sense as the light vector in
      // LightFactor, so it serves directly as that vector and in the cone test.
      Difference3(l.direction, l.position, l.target);
      if (!Normalise3(l.direction)) l.direction[0] = 0.0f, l.direction[1] = 0.0f, l.direction[2] = 1.0f;
    }
    l.segment = 0;
    if (l.flags & kZLightSegment) {
      Difference3(l.segmentDirection, l.segmentEnd, l.position);
      l.segmentLength = Length3(l.segmentDirection);
      // A segment without length clears the flag, and LightFactor then treats the light as a
      // headlight or a point.
      l.segment = Normalise3(l.segmentDirection) ? 1 : 0;
    }
    if (l.flags & kZLightSpot) {
      // The inner cone may not exceed the outer one, or the falloff between their cosines would
      // turn round.
      const float inner = std::min(l.innerCone, l.outerCone);
      l.cosInner = std::cos(inner * kHalfDegree);
      l.cosOuter = std::cos(l.outerCone * kHalfDegree);
    }
  }
}

void ZRasterSetFog(TriD_ZRaster* context, std::int32_t mode, std::uint32_t packed, const float origin[3],
                   float nearDistance, float farDistance, float minimum, float maximum) {
  if (!context) return;
  TriD_ZFog& f = context->fog;
  // The minimum gap between near and far also keeps the reciprocal below finite. When fog is off,
  // the remaining fields keep their previous values.
  f.enabled = mode != 0 && farDistance - nearDistance > 0.00001f;
  if (!f.enabled) return;
  f.mode = mode;
  // Red, green and blue sit in the second, third and top bytes; the lowest byte is ignored.
  f.colour[0] = kZByteToFloat[(packed >> 8) & 255];
  f.colour[1] = kZByteToFloat[(packed >> 16) & 255];
  f.colour[2] = kZByteToFloat[packed >> 24];
  f.nearDistance = nearDistance, f.farDistance = farDistance;
  f.minimum = minimum, f.range = maximum - minimum;
  if (origin)
    Copy3(f.origin, origin);
  else
    f.origin[0] = f.origin[1] = f.origin[2] = 0.0f;
  f.reciprocal = 1.0f / (farDistance - nearDistance);
}

float ZRasterFogAmount(const TriD_ZFog& fog, float distance) {
  const float x = distance - fog.nearDistance;
  // The negated test also sends a NaN distance to the minimum.
  if (!(x > 0.0f)) return fog.minimum;
  float a = x * fog.reciprocal;
  switch (fog.mode) {
    case 1:
      a = std::min(a, 1.0f);
      break;
    case 2:
      // Approaches full fog without a clamp: at the far distance a is 1, which gives about 0.63.
      a = 1.0f - std::exp(-a);
      break;
    case 3:
      // Starts slowly and reaches 1 at the far distance; a = 0.5 gives about 0.71. Beyond it the
      // exponent would turn negative, hence the cut.
      a = a < 1.0f ? std::pow(a, 1.0f - a) : 1.0f;
      break;
    case 4:
      // A quarter circle, rising fast at first: a = 0.5 gives about 0.87. Without the cut the fog
      // would thin again past the far distance, and the root would go negative beyond a = 2.
      a = a < 1.0f ? std::sqrt(1.0f - (1.0f - a) * (1.0f - a)) : 1.0f;
      break;
    default:
      break;
  }
  return fog.minimum + fog.range * a;
}

// Measures from the polygon's shadingPosition, which the caller must set first. Colour moves
// towards the fog colour by the amount: 0.8 towards 0.4 at 0.25 gives 0.7.
void ZRasterFog(const TriD_ZPolygon* polygon, float colour[3], const TriD_ZRaster* context) {
  const TriD_ZFog& fog = context->fog;
  if (!fog.enabled) return;
  float d[3];
  Difference3(d, polygon->shadingPosition, fog.origin);
  const float f = ZRasterFogAmount(fog, Length3(d));
  if (!(f > 0.0f)) return;
  if (f == 1.0f) {
    Copy3(colour, fog.colour);
    return;
  }
  for (int i = 0; i < 3; ++i) colour[i] += f * (fog.colour[i] - colour[i]);
}

// Call once per primitive, with at least one vertex: it changes vertex normals and colours in
// place, and a second call would add the colour offset again. On false the callers skip
// ZRasterLight, so the primitive keeps its unlit colour, though fog still applies.
bool ZRasterPrepareLighting(TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  TriD_ZRaster& c = *context;
  TriD_ZPolygon& p = *polygon;
  const int count = p.vertexCount;
  const float* position = p.vertices[0].eye;
  float n[3] = {0.0f, 0.0f, 1.0f};
  bool hasNormal = false;
  p.backFacing = 0;
  if (count >= 3) {
    float e1[3], e2[3], cross[3];
    Difference3(e1, p.vertices[1].eye, p.vertices[0].eye);
    Difference3(e2, p.vertices[2].eye, p.vertices[1].eye);
    Cross3(cross, e1, e2);
    // Only the first three vertices define the face; if they are collinear, the polygon has no
    // normal and goes unlit.
    if (Normalise3(cross)) {
      Copy3(n, cross);
      hasNormal = true;
      // The eye is the origin in perspective, so a positive product with a vertex position means
      // the normal points away. Without perspective the view runs along +z and the sign of z
      // decides.
      if ((c.perspective ? Dot3(n, position) : n[2]) > 0.0f) Negate3(n), p.backFacing = 1;
    }
  } else if (count == 2 && c.interpolateNormals) {
    // A line: its last vertex's normal, as given.  OpenGL turns only
    // polygons to the viewer (two-sided lighting); a line turned away from
    // the light stays dark in either engine, and so does one whose normal
    // has no length (it faces no light).
    Copy3(n, p.vertices[1].normal);
    // hasNormal still becomes true, so such a line gets ambient and emission instead of skipping
    // the lighting.
    if (!Normalise3(n)) n[0] = n[1] = n[2] = 0.0f;
    hasNormal = true;
  } else if (c.interpolateNormals) {
    if (!IsZero3(p.vertices[0].normal)) {
      Copy3(n, p.vertices[0].normal);
      hasNormal = true;
      if (c.perspective && Dot3(n, position) > 0.0f) Negate3(n);
    }
  }
  Copy3(p.shadingNormal, n);
  // Turns vertex normals to the side of the already flipped face normal, so a polygon seen from
  // behind is lit on the side the viewer sees. Lines are left as given.
  if (hasNormal && c.interpolateNormals && count != 2 && (c.smoothShading || c.perPixelShading)) {
    for (int i = 0; i < count; ++i)
      if (Dot3(p.vertices[i].normal, n) < 0.0f) Negate3(p.vertices[i].normal);
  }
  // Must precede the callers' reading of the vertex colours, which they pass on as materialColour
  // in this mode.
  if (c.vertexColours && c.colourMaterial) {
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < 3; ++j) p.vertices[i].rgba[j] += c.colourOffset[j];
  }
  // Replaces alpha too, and comes before the callers take p.colour as their base.
  if (c.material.overridesColour) std::memcpy(p.colour, c.material.colour, sizeof p.colour);
  return hasNormal;
}

namespace {

// The weight of one light at the shading position; leaves the unit light
// vector and N.L in the polygon's scratch.
float LightFactor(const TriD_ZRaster& c, TriD_ZPolygon& p, const TriD_ZLight& light) {
  const std::uint32_t flags = light.flags;
  // A light that adds neither diffuse nor specular has no effect, so its geometry is not worked
  // out.
  if ((flags & kZLightNoDiffuse) && (flags & kZLightNoSpecular)) return 0.0f;
  const float* normal = p.shadingNormal;
  const float* position = p.shadingPosition;
  float* l = p.lightVector;
  const bool translucent = c.material.hasTranslucency;
  // Directional lights return here, so neither cone nor attenuation applies to them.
  if (flags & kZLightDirectional) {
    Copy3(l, light.direction);
    p.lightDotNormal = Dot3(normal, l);
    return p.lightDotNormal > 0.0f || translucent ? 1.0f : 0.0f;
  }
  if (light.segment) {
    // Projects the shading point onto the segment and clamps to its ends, so the nearest point of
    // the segment acts as the light. On a segment of length 10, a projection of 4 stays 4 and -3
    // becomes 0.
    float s = Dot3(light.segmentDirection, position) - Dot3(light.segmentDirection, light.position);
    s = s > 0.0f ? (s < light.segmentLength ? s : light.segmentLength) : 0.0f;
    for (int i = 0; i < 3; ++i) l[i] = light.position[i] + s * light.segmentDirection[i] - position[i];
  } else if (flags & kZLightHeadlight) {
    Scale3(l, position, -1.0f);
  } else {
    Difference3(l, light.position, position);
  }
  const float dot = Dot3(normal, l);
  p.lightDotNormal = dot;
  // The sign does not depend on the vector's length, so unlit sides leave before the square root.
  // Translucent materials go on, as light from behind counts for them.
  if (dot <= 0.0f && !translucent) return 0.0f;
  const float distance = Length3(l);
  const bool attenuated = (flags & kZLightAttenuated) != 0;
  if (attenuated && distance > light.range) return 0.0f;
  const float inverse = 1.0f / std::max(distance, 0.000001f);
  Scale3(l, l, inverse);
  // The product was taken with the unscaled vector; the same factor turns it into the cosine.
  p.lightDotNormal = dot * inverse;

  float b = 1.0f;
  if (flags & kZLightSpot) {
    float cosine = Dot3(l, light.direction);
    if ((flags & kZLightTwoSidedCone) && cosine < 0.0f) cosine = -cosine;
    // Leaving here also protects the division below: when both cone cosines are equal, no value
    // lies between them.
    if (cosine <= light.cosOuter) return 0.0f;
    if (cosine < light.cosInner) {
      b = (cosine - light.cosOuter) / (light.cosInner - light.cosOuter);
      const float e = light.coneExponent;
      // Exponents above 1 narrow the soft edge and those below 1 widen it, as mirror images: b =
      // 0.5 gives 0.25 for e = 2 and 0.75 for e = 0.5.
      if (e != 1.0f) b = e > 1.0f ? std::pow(b, e) : 1.0f - std::pow(1.0f - b, 1.0f / e);
    }
  }
  if (!attenuated) return b;
  if (light.quadraticFactor != 0.0f) return b / (distance * distance * light.quadraticFactor + 1.0f);
  // The range test above keeps this from going negative. A distance of 25 in a range of 100 gives
  // 0.75.
  if (light.radiusMode == 0) return b * (1.0f - distance / light.range);
  const float f = light.radius / std::max(distance, 0.000001f);
  // Outside the radius the weight is inverse square: radius 10 at distance 20 gives 0.25.
  if (f < 1.0f) return b * f * f;
  // Inside the radius, u runs from 0 at the light to the last table index at the radius. The test
  // below keeps i + 1 within the table; u = 2.25 blends 0.75 of entry 2 with 0.25 of entry 3.
  const float u = float(kZLightFalloffSteps) / f;
  if (!(u < float(kZLightFalloffSteps))) return b * light.falloff[kZLightFalloffSteps];
  const int i = int(u);
  const float r = u - float(i);
  return b * ((1.0f - r) * light.falloff[i] + r * light.falloff[i + 1]);
}

}  // namespace

// On entry colour holds the unlit surface colour, on return the lit one. The caller sets
// shadingNormal, shadingPosition and materialColour first; lightVector and lightDotNormal are
// overwritten for each light reached.
void ZRasterLight(TriD_ZPolygon* polygon, const TriD_ZRaster* context, float colour[3]) {
  const TriD_ZRaster& c = *context;
  const TriD_ZMaterial& m = c.material;
  TriD_ZPolygon& p = *polygon;
  const float* normal = p.shadingNormal;
  float diffuse[3] = {}, specular[3] = {}, behind[3] = {};
  float view[3];
  bool haveView = false;
  // Computed on first use and kept, since only highlights and the translucent edge need it.
  auto viewVector = [&]() -> const float* {
    if (!haveView) {
      if (c.perspective) {
        Scale3(view, p.shadingPosition, -1.0f / std::max(Length3(p.shadingPosition), 0.000001f));
      } else {
        view[0] = 0.0f, view[1] = 0.0f, view[2] = -1.0f;
      }
      haveView = true;
    }
    return view;
  };

  for (std::int32_t i = 0; i < c.lightCount; ++i) {
    const TriD_ZLight& light = c.lights[i];
    const float w = LightFactor(c, p, light);
    if (!(w > 0.0f)) continue;
    float k[3];
    Scale3(k, light.colourIntensity, w);
    const float dot = p.lightDotNormal;
    if (m.hasSpecular && !(light.flags & kZLightNoSpecular)) {
      float reflected[3];
      for (int j = 0; j < 3; ++j) reflected[j] = 2.0f * dot * normal[j] - p.lightVector[j];
      const float rv = Dot3(reflected, viewVector());
      // The threshold is positive, so pow never sees a negative base here.
      if (rv > m.specularThreshold) {
        float s = std::pow(rv, m.shininess);
        if (m.specularIntensity != 1.0f) s = std::min(s * m.specularIntensity, 1.0f);
        for (int j = 0; j < 3; ++j)
          if (k[j] > 0.0f) specular[j] += s * k[j];
      }
    }
    if (!(light.flags & kZLightNoDiffuse)) {
      // A negative product arrives only for translucent materials, because LightFactor gives other
      // surfaces weight 0. That light is summed apart and added through the translucency colour.
      float* sum = dot < 0.0f ? behind : diffuse;
      float d = std::fabs(dot);
      if (m.diffuseExponent != 1.0f) d = std::pow(d, m.diffuseExponent);
      for (int j = 0; j < 3; ++j) sum[j] += d * k[j];
    }
  }

  float lit[3], base[3];
  for (int j = 0; j < 3; ++j) {
    // Ambient is a floor, not a term of the sum: ambient 0.2 with 0.7 of other light gives 0.7,
    // not 0.9.
    lit[j] = m.hasFactors ? std::max(c.ambient[j] * m.diffuse[j], diffuse[j] + p.materialColour[j] * m.diffuse[j])
                          : std::max(c.ambient[j], diffuse[j] + p.materialColour[j]);
    base[j] = m.hasFilter ? colour[j] * m.filter[j] : colour[j];
    if (m.hasTranslucency) behind[j] *= base[j];
  }
  float y[3];
  const float h = m.threshold;
  // Light up to the threshold is multiplied by the surface colour and the excess is added
  // untinted. With h = 0.5, lit 0.8 and base 0.4 the result is 0.2 + 0.3 = 0.5 instead of 0.32.
  // The two forms meet at lit = h, so no step shows; a threshold of 1 turns this off.
  for (int j = 0; j < 3; ++j) y[j] = h != 1.0f && lit[j] > h ? lit[j] + base[j] * h - h : lit[j] * base[j];
  // Blends towards the incoming colour before the filter. It comes before highlights, translucency
  // and emission, which are therefore added at full strength.
  if (m.selfIllumination > 0.0f)
    for (int j = 0; j < 3; ++j) y[j] += m.selfIllumination * (colour[j] - y[j]);
  if (m.hasSpecular) {
    const bool tinted = (m.flags2 & kZMaterialTintedHighlight) != 0;
    for (int j = 0; j < 3; ++j) y[j] += (tinted ? specular[j] * colour[j] : specular[j]) * m.specular[j];
  }
  if (m.hasTranslucency) {
    float o = 1.0f;
    // Weakens translucency where the surface faces the viewer: an edge amount of 0.6 leaves 0.4
    // face on and 1 at the silhouette, with the exponent shaping the change.
    if (m.edgeAmount != 0.0f && m.edgeExponent != 0.0f)
      o = std::pow(1.0f - std::fabs(Dot3(normal, viewVector())), m.edgeExponent) * m.edgeAmount + (1.0f - m.edgeAmount);
    for (int j = 0; j < 3; ++j) y[j] += o * m.translucency[j] * behind[j];
  }
  if (m.hasEmission) {
    const bool tinted = (m.flags2 & kZMaterialTintedEmission) != 0;
    for (int j = 0; j < 3; ++j) y[j] += tinted ? m.emission[j] * colour[j] : m.emission[j];
  }
  // Written back last, because the steps above still read the unlit colour. Only the upper end is
  // clamped.
  for (int j = 0; j < 3; ++j) colour[j] = std::min(y[j], 1.0f);
}

// Replaces each vertex colour with its lit and fogged one, so it must not run twice on the same
// vertices. False means the colours agree within 1/256 and p.colour alone is enough for a flat
// fill.
bool ZRasterLightVertices(TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  TriD_ZRaster& c = *context;
  TriD_ZPolygon& p = *polygon;
  const bool hasNormal = ZRasterPrepareLighting(&c, &p);
  float prepared[3];
  // The loop overwrites shadingNormal, so the face normal is kept aside for vertices without
  // normals of their own.
  Copy3(prepared, p.shadingNormal);
  for (int i = 0; i < p.vertexCount; ++i) {
    TriD_ZVertex& v = p.vertices[i];
    float base[4];
    std::memcpy(base, p.colour, sizeof base);
    if (c.vertexColours) {
      // In this mode the vertex colour joins the light sum and the polygon colour stays the
      // surface; otherwise the vertex colour, alpha included, is the surface.
      if (c.colourMaterial)
        Copy3(p.materialColour, v.rgba);
      else
        std::memcpy(base, v.rgba, sizeof base);
    }
    Copy3(p.shadingPosition, v.eye);
    if (hasNormal) {
      Copy3(p.shadingNormal, c.interpolateNormals ? v.normal : prepared);
      ZRasterLight(&p, &c, base);
    }
    ZRasterFog(&p, base, &c);
    std::memcpy(v.rgba, base, sizeof base);
  }
  constexpr float kSame = 1.0f / 256.0f;
  const float* first = p.vertices[0].rgba;
  for (int i = 1; i < p.vertexCount; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(p.vertices[i].rgba[j] - first[j]) > kSame) return true;
  std::memcpy(p.colour, first, sizeof p.colour);
  return false;
}

// Lights once, at the mean position and mean vertex colour, and leaves the result in p.colour with
// its alpha unchanged. The vertex colours are not replaced by lit ones.
void ZRasterLightCentroid(TriD_ZRaster* context, TriD_ZPolygon* polygon) {
  TriD_ZRaster& c = *context;
  TriD_ZPolygon& p = *polygon;
  const bool hasNormal = ZRasterPrepareLighting(&c, &p);
  const int n = p.vertexCount;
  // A line at its last vertex, OpenGL's provoking vertex of a line.
  const int first = n == 2 ? 1 : 0;
  // A triangle gives each vertex a third; a line counts only its second vertex, with a share of 1.
  const float share = 1.0f / float(n - first);
  float base[3], average[3] = {}, position[3] = {};
  Copy3(base, p.colour);
  for (int i = first; i < n; ++i)
    for (int j = 0; j < 3; ++j)
      average[j] += p.vertices[i].rgba[j] * share, position[j] += p.vertices[i].eye[j] * share;
  // Averaged after the preparation, so the mean already includes any colour offset.
  if (c.vertexColours) Copy3(c.colourMaterial ? p.materialColour : base, average);
  Copy3(p.shadingPosition, position);
  if (hasNormal) ZRasterLight(&p, &c, base);
  ZRasterFog(&p, base, &c);
  Copy3(p.colour, base);
}
