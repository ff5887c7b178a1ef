// The facet set-up of the shading pass: the context follows the facet's
// group, the facet is found lit or not, and every per-vertex quantity the
// samples interpolate becomes a stepper, in the order of StepperOrder.h.
#include <cmath>
#include <cstring>

#include "renderer/Source/CalcColor.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/MapPositions.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShaderShading.h"
#include "renderer/Source/ShadowCache.h"
#include "renderer/Source/StepperOrder.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"

namespace {

// Bits of the group's attributeFlags read here.
constexpr std::uint32_t kShadowedFacets = 0x4000, kFacetShadowData = 0x800, kRayTracedSurface = 0x6000000;
// Bits of the group's flags.
constexpr std::uint32_t kLineBits = 0xC00;
constexpr std::uint32_t kLightsSpreadShadow = 0x10000;
// Bits of the group's mapFlags.
constexpr std::uint32_t kWrapU = 0x1000000, kWrapV = 0x2000000, kObjectPositions = 0x4000000,
                        kCoordinateFrames = 0x40000000, kFacingByPlane = 0x20000000;
// groupFlags bit 29: a line lit with its direction.
constexpr std::uint32_t kLitLine = 0x20000000;

using Values = double[4];  // one quantity at the facet's vertices

// The per-vertex inputs of one facet.
struct Vertices {
  // The arrays below have room for four vertices whatever the count.
  std::int32_t count;           // 1 to 4
  // Indexed by set, coordinate, then vertex, so one row can go straight to Steppers. The frames
  // put the vertex before the element and are stepped by column instead.
  double set[2][3][4];          // texture-coordinate sets: u, v, w per vertex
  float setFrame[2][4][9];      // their tangent frames
  double object[3][4];          // model-space positions
  bool hasObject;
};

void Steppers(ShadeContext* ctx, std::int32_t count, const double* q) {
  // All four entries are read whatever count is, so q must have four.
  AddStepper(ctx, count, static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
             static_cast<float>(q[3]));
}
void Steppers(ShadeContext* ctx, std::int32_t count, const float* q, std::int32_t stride) {
  // Steps one column of a per-vertex table: with stride 9, the element q points at is taken from
  // q[0], q[9], q[18] and q[27], one for each vertex.
  AddStepper(ctx, count, q[0], q[stride], q[2 * stride], q[3 * stride]);
}

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Step 1: the context follows a new group.
void ChangeGroup(ShadeContext* ctx, GroupRec* g) {
  // Runs only when the group differs from the context's last one, so these values carry over
  // between facets of one group. InitUV writes each facet's own colour into the copied attributes
  // afterwards.
  ShaderVarsRec& v = ctx->vars;
  ctx->group = g;
  ctx->attributes = g->attributes;
  ctx->motionRow = nullptr;
  v.group = g;
  v.groupPointers[0] = v.groupPointers[1] = g;
  v.cameraToModel = &g->cameraToModel;
  v.samplingGridF = g->samplingGridF;
  v.highlightCutoff = g->highlightCutoff;
  v.transmission[0] = v.transmission[1] = v.transmission[2] = 0;
  v.opacity = 1;
  BuildSurfaceVolumeList(&v);
}

// Step 4: which neighbour values the samples need for the ray tracer.
void NeighbourFlags(ShadeContext* ctx, const GroupRec* g) {
  const RenderScene& s = gRenderScene;
  // Leaving here keeps the flags at the zeros InitUV has just stored.
  if (!s.RayTracingActive || g->samplingGrid <= 1) return;
  if (g->attributeFlags & kRayTracedSurface) ctx->neighbourDiffs = ctx->needNeighbourCoords = ctx->useRowCache = 1;
  // A surface that is not ray traced itself still needs the row cache and neighbour differences if
  // it takes shadows and some light casts them by rays. The first such light settles it;
  // needNeighbourCoords is left alone.
  if (ctx->useRowCache || !(g->attributeFlags & kShadowedFacets)) return;
  for (const LightRec* l = s.lights; l; l = l->next) {
    if (l->flags & kLightRayShadow) {
      ctx->useRowCache = ctx->neighbourDiffs = 1;
      return;
    }
  }
}

// Whether a vertex normal is to be reversed before it is stepped.
bool Reversed(const GroupRec* g, const Facet* f, const double n[3], const double reference[3]) {
  // The facet's own plane decides when the group asks for it and stores one; an offset of 0 means
  // there is none. An edge-on plane (facing 0) gives no side, so the test falls through to the
  // reference.
  if ((g->mapFlags & kFacingByPlane) && g->facetPlaneOffset != 0) {
    const auto* plane = reinterpret_cast<const double*>(reinterpret_cast<const unsigned char*>(f) + g->facetPlaneOffset);
    const bool perspective = gRenderScene.camera.projection.perspective;
    const double facing = perspective ? plane[3] : plane[2];
    if (facing != 0) {
      const double d = Dot(n, plane);
      // In perspective, a plane with normal (0, 0, 1) and plane[3] = 5 is not away, so a vertex
      // normal (0, 0, -1) has d = -1 and is reversed. With plane[3] = -5 the same normal is kept
      // and (0, 0, 1) is reversed.
      const bool away = perspective ? facing < 0 : facing > 0;
      return away ? d >= 0 : d < 0;
    }
  }
  return Dot(n, reference) < 0;
}

// Step 6: the normal steppers of a lit facet.
void NormalSteppers(ShadeContext* ctx, const GroupRec* g, const Facet* f, std::int32_t count) {
  // Must be the first to add steppers for the facet: the normal then takes steppers 0 to 2, which
  // the code at the end indexes directly.
  ShaderVarsRec& v = ctx->vars;
  const UVData& p = ctx->facetParam;
  for (int k = 0; k < 3; ++k) v.facetNormal[k] = static_cast<float>(p.normal[k]);
  if ((g->attributeFlags & kShadowedFacets) && !UEAborted()) {
    if (g->attributeFlags & kFacetShadowData) {
      SetupFacetShadows(count, p.corner, (g->flags & kLightsSpreadShadow) != 0, v.threadIndex);
    }
    // Reset for every lit facet that takes shadows, so no footprint or last block carries over
    // from the facet before.
    v.footprint = 0;
    v.lastBlockX = v.lastBlockY = 0x7FFFFFFF;
  }
  if (!(g->flags & kGroupStoresNormals)) {
    // Without stored normals the facet normal serves every sample: three steppers with a single
    // value each, marked as not varying.
    for (int k = 0; k < 3; ++k) AddStepper(ctx, 1, v.facetNormal[k], 0, 0, 0);
    ctx->stepperCount = kNormalSteppers;
    ctx->normalsVary = 0;
    return;
  }
  double reference[3] = {p.normal[0], p.normal[1], p.normal[2]};
  // A lit line is measured against its direction instead of the facet normal: corners (0, 0, -5)
  // and (3, 4, -5) give (0.6, 0.8, 0). If both ends coincide, the facet normal stays.
  if (count == 2 && (v.groupFlags & kLitLine)) {
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = p.corner[1][k] - p.corner[0][k];
    const double length = std::sqrt(Dot(d, d));
    if (length > 0)
      for (int k = 0; k < 3; ++k) reference[k] = d[k] / length;
  }
  double normals[3][4] = {};
  for (std::int32_t i = 0; i < count; ++i) {
    double n[3];
    CoordNormal(g, f->vertex[i], n);
    // A zero normal has no side to test, so it takes the reference. The others are turned to
    // agreeing sides, since (0, 0, 1) and (0, 0, -1) would interpolate to zero halfway.
    if (n[0] == 0 && n[1] == 0 && n[2] == 0) {
      std::memcpy(n, reference, sizeof n);
    } else if (Reversed(g, f, n, reference)) {
      for (double& c : n) c = -c;
    }
    for (int k = 0; k < 3; ++k) normals[k][i] = n[k];
  }
  for (const auto& q : normals) Steppers(ctx, count, q);
  // stepperVaries was cleared before the normals were added, so at this point it speaks for them
  // alone. Reading it after the colours or maps would mix in their variation.
  ctx->normalsVary = ctx->stepperVaries;
  // A constant normal is normalised once here, in the steppers' start values.
  if (!ctx->normalsVary && ctx->stepperCount >= kNormalSteppers) {
    float n[3] = {ctx->steppers[0].a, ctx->steppers[1].a, ctx->steppers[2].a};
    NormalizeStepped(n);
    for (int k = 0; k < 3; ++k) ctx->steppers[k].a = n[k];
  }
}

// Step 7: the vertex colours.
void VertexColours(ShadeContext* ctx, const GroupRec* g, const Facet* f, std::int32_t count) {
  // On each of these exits vertexColours stays 0 and no stepper is added.
  if (!(g->flags & kGroupStoresColours) || (f->flags & kFacetOutline) || !PhotonNormalColorBlend(g, ctx->vars.threadIndex))
    return;
  double q[4][4] = {};
  for (std::int32_t i = 0; i < count; ++i) {
    const unsigned char* c = reinterpret_cast<const unsigned char*>(f->vertex[i]) + g->colorOffset;
    // Light colours unpack to three values; the fourth row stays zero and is not stepped, because
    // VertexColourSteppers gives 3 for such groups.
    if (g->flags & kGroupColoursAreLight) {
      float r, gr, b;
      UnpackRGB(c, &r, &gr, &b);
      q[0][i] = r;
      q[1][i] = gr;
      q[2][i] = b;
    } else {
      for (int k = 0; k < 4; ++k) q[k][i] = ByteToUnitTable[c[k]];
    }
  }
  for (std::int32_t k = 0; k < VertexColourSteppers(g); ++k) Steppers(ctx, count, q[k]);
  ctx->vertexColours = 1;
}

// The fractional part of a wrapped coordinate, and the seam crossing: a
// facet whose successive values jump by more than a half interpolates
// across the seam.
void Wrap(double q[4], std::int32_t count) {
  // For u = 0.9, 1.1, 0.95 the fractions are 0.9, 0.1, 0.95. The jump of 0.8 marks a seam, so 0.1
  // becomes 1.1 and the facet spans 0.9 to 1.1 rather than running back across the whole map. A
  // jump of exactly 0.5 is no seam.
  for (std::int32_t i = 0; i < count; ++i) q[i] -= std::floor(q[i]);
  bool seam = false;
  for (std::int32_t i = 0; i + 1 < count; ++i) seam = seam || std::abs(q[i + 1] - q[i]) > 0.5;
  if (!seam) return;
  for (std::int32_t i = 0; i < count; ++i)
    if (q[i] < 0.5) q[i] += 1;
}

// Steps 8 and 9: the texture-coordinate sets and the model-space positions.
void ReadVertices(ShadeContext* ctx, const GroupRec* g, const Facet* f, Vertices* out) {
  const std::int32_t n = out->count;
  const std::int32_t sets = (g->flags & kGroupStoresTexture) ? GetNumTextureSpacesUV(g) : 0;
  const std::int32_t frameSets = (g->mapFlags & kCoordinateFrames) ? GetNumBumpSpacesUV(g) : 0;
  for (std::int32_t s = 0; s < sets; ++s) {
    for (std::int32_t i = 0; i < n; ++i) {
      const auto* c = reinterpret_cast<const unsigned char*>(f->vertex[i]);
      float uvw[3];
      std::memcpy(uvw, c + g->textureOffset[s], sizeof uvw);
      for (int k = 0; k < 3; ++k) out->set[s][k][i] = uvw[k];
      // Frames are read only for coordinate sets that are read too; any other stays zero from the
      // caller's initialisation.
      if (s < frameSets) std::memcpy(out->setFrame[s][i], c + g->bumpOffset[s], sizeof out->setFrame[s][i]);
    }
    // Only u and v wrap; w is kept as stored. Doing it here once lets every map and shader on the
    // set see the same seam.
    WrapTextureSet(g, out->set[s][0], out->set[s][1], n);
  }
  const Matrix4& m = g->cameraToModel;
  for (std::int32_t i = 0; i < n; ++i) {
    const double* p = ctx->facetParam.corner[i];
    // Row vector times matrix, with the translation in row 3: under an identity rotation and
    // translation (1, 2, 3), corner (0, 0, -5) becomes (1, 2, -2).
    for (int k = 0; k < 3; ++k) out->object[k][i] = p[0] * m[0][k] + p[1] * m[1][k] + p[2] * m[2][k] + m[3][k];
  }
  out->hasObject = true;
}

// The coordinates of a map or shader: its set, or the model-space positions.
void Coordinates(const Vertices& in, std::int32_t set, double x[4], double y[4], double z[4]) {
  // A negative set index selects the model-space positions. The values are copied because each map
  // or shader works on its own x, y, z, and the next in the list must start from the untouched
  // ones.
  const double(*q)[4] = set >= 0 ? in.set[set] : in.object;
  std::memcpy(x, q[0], sizeof(double) * 4);
  std::memcpy(y, q[1], sizeof(double) * 4);
  std::memcpy(z, q[2], sizeof(double) * 4);
}

RMatrix3 ToRMatrix3(const float f[9]) {
  RMatrix3 m;
  std::memcpy(m.m, f, sizeof m.m);
  return m;
}

// Step 10, kind 0: a texture map.
bool TextureMap(ShadeContext* ctx, GroupRec* g, const Facet* f, TextureMapRec* map, const Vertices& in) {
  // True lets MapList go on to the next attachment; a disabled map adds no steppers.
  if (map->flags & kMapDisabled) return true;
  const std::uint32_t thread = ctx->vars.threadIndex;
  MapThreadState& state = map->threadStates[thread];
  const std::int32_t n = in.count;
  double x[4], y[4], z[4];
  Coordinates(in, GetMapIndexUV(g, map), x, y, z);
  if (map->shaderMode & 0x40) {
    const float axis[3] = {map->normalTransform[2], map->normalTransform[5], map->normalTransform[8]};
    // The flip holds when exactly one of the group's winding and the facet's reversal is set; both
    // together cancel out. A facet that fails the test loses this thread's cover bit, so the bit
    // left by an earlier facet does not linger.
    const bool flip = GetGroupWinding(g) != ((ctx->facetParam.flags & kUVReversed) != 0);
    if (!TextureFrontSide(axis, x, y, z, flip)) {
      state.flags &= ~kMapCoversFacet;
      return true;
    }
  }
  std::int32_t code = static_cast<std::int32_t>(map->projection);
  // The axis is chosen from the normal of the texture-space points, which takes at least three of
  // them; lines and points keep the map's own projection. The facet and the chosen code are noted
  // in this thread's state.
  if ((map->flags & kMapAxisPerSample) && n >= 3) {
    double nx, ny, nz;
    TextureNormal(x, y, z, &nx, &ny, &nz, false);
    code = FindTextureAxis(map, nx, ny, nz);
    state.scratch1 = const_cast<Facet*>(f);
    state.scratch0 = static_cast<std::uint32_t>(code);
  }
  const bool frames = (map->flags & kMapNeedsBumpFrame) != 0;
  float vertexFrames[4][9];
  float tangents[4][6] = {};
  if (frames) {
    const std::int32_t frameSet = GetMapIndexBumpUV(g, map);
    for (std::int32_t i = 0; i < n; ++i)
      MapEyeFrame(map, frameSet < 0 ? nullptr : in.setFrame[frameSet][i], vertexFrames[i]);
    CalcBumpPoints(map, code, n, vertexFrames, x, y, z, tangents, thread);
  } else {
    CalcTexturePoints(map, code, n, x, y, z, thread);
  }
  // Tested after the points are worked out and before anything is added: a map that does not cover
  // the facet leaves no steppers, not even its coordinates.
  if (!(state.flags & kMapCoversFacet)) return true;
  ctx->neighbourDiffs = ctx->hasMaps = ctx->perSampleMaps = 1;
  for (const double* q : {x, y, z}) Steppers(ctx, n, q);
  if (frames) {
    ctx->bumpFrames = 1;
    // Read from the thread state after CalcBumpPoints has been given its turn. The tangent form
    // steps the columns of the six-float table, the full form those of the nine-float frames;
    // either way they follow the map's three coordinates.
    const std::int32_t k = TextureFrameSteppers(map, state);
    for (std::int32_t j = 0; j < k; ++j)
      k == kTangentSteppers ? Steppers(ctx, n, &tangents[0][j], 6) : Steppers(ctx, n, &vertexFrames[0][j], 9);
  }
  return true;
}

// Step 10, kind 4: a shader.
bool Shader(ShadeContext* ctx, GroupRec* g, GroupAttachment* a, const Vertices& in) {
  auto* shader = reinterpret_cast<ShaderInstance*>(a);
  ShaderGroupWords words{};
  GetShaderGroupWords(shader, ctx->vars.threadIndex, &words);
  const std::int32_t n = in.count;
  double x[4], y[4], z[4];
  Coordinates(in, GetShaderIndexUV(g, shader), x, y, z);
  const ShaderCallRecord* record = ShaderThread(shader, ctx->vars.threadIndex);
  // A projective shader, or one with no record for this thread, has its coordinates stepped just
  // as Coordinates gave them.
  if (record && !record->projective) CalcShaderPoints(shader, n, x, y, z);
  for (const double* q : {x, y, z}) Steppers(ctx, n, q);
  ctx->neighbourDiffs = ctx->hasMaps = ctx->perSampleMaps = 1;
  if (words.flags & kShaderBump) {
    ctx->bumpFrames = 1;
    // A positive count also means that the frame set index is not negative, which the lookup in
    // setFrame below depends on.
    if (ShaderFrameSteppers(g, shader, words.flags) > 0) {
      const RMatrix3 frame = ShaderFrameMatrix(shader, ctx->vars.threadIndex);
      const std::int32_t set = GetShaderIndexBumpUV(g, shader);
      float frames[4][9];
      for (std::int32_t i = 0; i < n; ++i) {
        // The shader's matrix is appended to a copy, so the vertex frames stay as read for the
        // next shader.
        RMatrix3 m = ToRMatrix3(in.setFrame[set][i]);
        AppendRMatrix3(&m, &frame);
        std::memcpy(frames[i], m.m, sizeof frames[i]);
      }
      for (std::int32_t j = 0; j < kFullFrameSteppers; ++j) Steppers(ctx, n, &frames[0][j], 9);
    }
  }
  // Requests are only ever raised along the list, so one shader's need holds for the whole facet.
  if (words.flags & kShaderRowCache) ctx->useRowCache = 1;
  if (words.flags & kShaderNeighbourCoords) ctx->needNeighbourCoords = 1;
  return true;
}

// Step 10: the map list.
void MapList(ShadeContext* ctx, GroupRec* g, const Facet* f, const Vertices& in) {
  // List order fixes stepper order, so whatever reads the steppers has to walk the attachments the
  // same way.
  for (GroupAttachment* a = g->attachments; a; a = a->next) {
    if (UEAborted()) return;
    switch (a->kind) {
      case kAttachTextureMap:
        if (!TextureMap(ctx, g, f, reinterpret_cast<TextureMapRec*>(a), in)) return;
        break;
      case kAttachReflectionMap: {
        const auto* map = reinterpret_cast<const TextureMapRec*>(a);
        // A disabled reflection map does not count as a map, yet it still turns on the neighbour
        // differences below.
        if (!(map->flags & kMapDisabled)) ctx->hasMaps = 1;
        ctx->neighbourDiffs = 1;
        if (map->flags & kMapFootprintFromNeighbours) ctx->needNeighbourCoords = 1;
        break;
      }
      case kAttachFile2:
      case kAttachFile3:
        ctx->hasMaps = 1;
        break;
      case kAttachShader:
        if (!Shader(ctx, g, a, in)) return;
        break;
      default:
        break;
    }
  }
}

}  // namespace

std::int32_t VertexColourSteppers(const GroupRec* g) { return (g->flags & kGroupColoursAreLight) ? 3 : 4; }

bool WritesMotionVectors(const GroupRec* g) { return (g->flags & kGroupObjectBlur) != 0; }

std::int32_t TextureFrameSteppers(const TextureMapRec* map, const MapThreadState& state) {
  if (!(map->flags & kMapNeedsBumpFrame)) return 0;
  return (state.flags & kMapTwoTangents) ? kTangentSteppers : kFullFrameSteppers;
}

void WrapTextureSet(const GroupRec* g, double u[], double v[], std::int32_t count) {
  if (g->mapFlags & kWrapU) Wrap(u, count);
  if (g->mapFlags & kWrapV) Wrap(v, count);
}

std::int32_t ShaderFrameSteppers(const GroupRec* g, ShaderInstance* shader, std::uint32_t flags) {
  // A shader with the bump bit but no frame set gets 0 here, although Shader still sets bumpFrames
  // for it.
  return (flags & kShaderBump) && GetShaderIndexBumpUV(g, shader) >= 0 ? kFullFrameSteppers : 0;
}

void InitUV(ShadeContext* ctx) {
  Facet* f = ctx->facet;
  GroupRec* g = f->group;
  ShaderVarsRec& v = ctx->vars;
  std::int32_t count = static_cast<std::int32_t>(FacetVertexCount(f));
  // A facet counted as three vertices but holding a fourth vertex pointer is set up with four.
  if (count == 3 && f->vertex[3]) count = 4;
  if (g != ctx->group) ChangeGroup(ctx, g);
  // The bit is cleared first, so it is set only for a two-vertex facet of a group with both line
  // bits, whatever attributeFlags held there.
  v.groupFlags = g->attributeFlags & ~kLitLine;
  if (count == 2 && (g->flags & kLineBits) == kLineBits) v.groupFlags |= kLitLine;

  const bool parametrised = BuildUVData(g, f, &ctx->facetParam);
  // Points and lines are lit only if the group asks for it; a facet BuildUVData cannot parametrise
  // is left unlit.
  ctx->lit = parametrised && g->shadingMode > 1 && ((g->flags & kGroupLightsLines) || count > 2);
  // Everything from here to neighbourDiffs is cleared before the steps below, which only raise
  // flags and append steppers; a value left over would leak into this facet.
  ctx->stepperVaries = 0;
  ctx->stepperCount = 0;
  ctx->normalsVary = ctx->vertexColours = ctx->needNeighbourCoords = ctx->useRowCache = ctx->hasMaps =
      ctx->perSampleMaps = ctx->bumpFrames = 0;
  ctx->neighbourDiffs = ctx->recomputeLeft = ctx->recomputeUp = ctx->leftValid = ctx->upValid = 0;
  NeighbourFlags(ctx, g);

  // Alpha goes first, so facetColour holds alpha, red, green, blue, while the attributes take the
  // colour in words 0 to 2 and alpha in word 30.
  const unsigned char bytes[4] = {f->color.alpha, f->color.red, f->color.green, f->color.blue};
  for (int k = 0; k < 4; ++k) ctx->facetColour[k] = ByteToUnitTable[bytes[k]];
  ctx->attributes.word[30] = ctx->facetColour[0];
  for (int k = 0; k < 3; ++k) ctx->attributes.word[k] = ctx->facetColour[1 + k];
  v.facet = f;

  // The order of these steps is the stepper order: normals, vertex colours, maps and shaders, then
  // motion vectors.
  if (ctx->lit) NormalSteppers(ctx, g, f, count);
  VertexColours(ctx, g, f, count);
  if (g->attachments) {
    // Zeroed, so vertices beyond count and sets the group lacks read as 0.
    Vertices in{};
    in.count = count;
    ReadVertices(ctx, g, f, &in);
    MapList(ctx, g, f, in);
  }
  if (WritesMotionVectors(g) && !UEAborted()) {
    double blur[3][4] = {};
    for (std::int32_t i = 0; i < count; ++i) {
      float p[3];
      // The three floats at blurOffset in each vertex record become the last three steppers of the
      // facet.
      std::memcpy(p, reinterpret_cast<const unsigned char*>(f->vertex[i]) + g->blurOffset, sizeof p);
      for (int k = 0; k < 3; ++k) blur[k][i] = p[k];
    }
    for (const auto& q : blur) Steppers(ctx, count, q);
  }
}
