// The frame's sky composites: reading them, shading screen pixels and rays
// through them, and writing their components as layers.
#include "renderer/Source/ShadeSky.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Layers/LayerOutput.h"
#include "renderer/Source/MapColourBlend.h"
#include "renderer/Source/MapGroups.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShaderShading.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

const ModuleTag kSkyTag = Atlas::MakeFourCC("SKY ");
// Limit per axis: a pixel takes the square of the count, so 64 already means 4096 shader calls or
// map lookups per component.
constexpr std::int32_t kMaxSkySamples = 64;
constexpr std::uint32_t kSkyGrey = 0x1000;
constexpr std::uint32_t kSkyInvertColour = 0x2000;
constexpr std::uint32_t kSkyInvertAlpha = 0x4000;
// Set in a component's blend word when bits 8 to 11 carry a mode for its layer; CompositeLayers
// reads it.
constexpr std::uint32_t kSkyLayerPending = 0x8000;
constexpr std::uint32_t kFlatProjection = 1;
constexpr std::int32_t kScreenShadingKind = 9;

// The two composites are owned here: ReadBackForeComposite fills them and ReleaseSkyComposites
// deletes them, after which pointers handed out by the getters are dead.
GroupRec* gBack = nullptr;
GroupRec* gFore = nullptr;
std::int32_t gSamples = 0;
// One scratch record per render thread, indexed by thread number, so that threads can look up maps
// at the same time without sharing state.
SkyThreadRecord* gRecords = nullptr;
std::int32_t gRecordCount = 0;

bool IsShader(const GroupAttachment* a) { return a->kind == kAttachShader; }
bool IsMap(const GroupAttachment* a) { return a->kind == kAttachTextureMap || a->kind == kAttachReflectionMap; }
// The casts take the attachment's address as that of the whole record, so the kind must be tested
// first.
ShaderInstance* AsShader(GroupAttachment* a) { return reinterpret_cast<ShaderInstance*>(a); }
TextureMapRec* AsMap(GroupAttachment* a) { return reinterpret_cast<TextureMapRec*>(a); }

// The word that holds a component's blend mode (two low bits) and colour
// flags; null for an attachment that is neither map nor shader.
std::uint32_t* BlendWord(GroupAttachment* a) {
  if (IsShader(a)) return &AsShader(a)->blendMode;
  if (IsMap(a)) return &AsMap(a)->blend;
  return nullptr;
}
// The colour flags a shader's result is blended by (grey and inversions).
std::uint32_t ShaderColourFlags(const ShaderInstance* s) { return s->kindWord | (s->blendMode & kSkyGrey); }

void Normalise(float v[3]) {
  const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  // Written as a negated comparison so that NaN is caught too; a zero, NaN or infinite length
  // leaves the vector as it was.
  if (!(l2 > 0) || !std::isfinite(l2)) return;
  const float r = 1 / std::sqrt(l2);
  for (int k = 0; k < 3; ++k) v[k] *= r;
}

// The unit eye-space direction through screen sub-sample (X, Y).
void ScreenDirection(double X, double Y, float out[3]) {
  double z = 0;
  ScreenToCameraRay(&X, &Y, &z);
  out[0] = float(X), out[1] = float(Y), out[2] = float(z);
  Normalise(out);
}

// v mirrored in the map's horizon: A D A^T v with D = diag(1, 1, -1).
void MirrorInHorizon(const TextureMapRec* map, const float v[3], float out[3]) {
  const float* A = map->normalTransform;  // rows
  float t[3];
  for (int i = 0; i < 3; ++i) t[i] = A[0 + i] * v[0] + A[3 + i] * v[1] + A[6 + i] * v[2];
  // Between the two products the vector is in the map's own axes, where the horizon is the plane
  // of the first two. With an identity transform (0.6, 0, 0.8) comes out as (0.6, 0, -0.8).
  t[2] = -t[2];
  for (int i = 0; i < 3; ++i) out[i] = A[3 * i] * t[0] + A[3 * i + 1] * t[1] + A[3 * i + 2] * t[2];
}

void Clamp(float c[4]) {
  // std::clamp would let a NaN through, so non-finite components become 0 first.
  for (int k = 0; k < 4; ++k) c[k] = std::isfinite(c[k]) ? std::clamp(c[k], 0.0f, 1.0f) : 0.0f;
}

// One shader call for one direction (the neighbours, when given, for the
// derivatives); the result as alpha, red, green, blue.  The shading colour
// is what the shader sees of the colour behind it.  False when the
// instance cannot be called from this thread.
bool ShaderShade1Sky(GroupRec* g, ShaderInstance* s, const float direction[3], const float* neighbourX,
                     const float* neighbourY, std::int32_t kind, std::int32_t thread, const float shading[4],
                     float out[4]) {
  ShaderCallRecord* rp = thread >= 0 ? ShaderThread(s, std::uint32_t(thread)) : nullptr;
  if (!rp || !s->opened || !s->connection || !s->connection->shade) return false;
  ShaderCallRecord& r = *rp;
  // The shader works on a local copy of the attributes: whatever it writes there stays out of the
  // group, which other threads may be shading with. Words 0 to 2 take the colour behind it and
  // word 30 the alpha.
  GroupAttributes block = g->attributes;
  for (int k = 0; k < 3; ++k) block.word[k] = shading[k + 1];
  block.word[30] = shading[0];
  ShaderVarsRec v{};
  v.threadIndex = std::uint32_t(thread);
  v.attributes = &block;
  v.group = g;
  for (int k = 0; k < 3; ++k) v.position[k] = direction[k];
  const std::uint32_t F = r.resultFlags;
  TransformShaderPoint(r.placement, direction, r.point);
  // Without neighbours both neighbour points equal the point itself and the footprint is zero, so
  // nothing is left over from the record's previous call.
  std::copy(r.point, r.point + 3, r.neighbourX);
  std::copy(r.point, r.point + 3, r.neighbourY);
  std::fill(r.footprint, r.footprint + 3, 0.0f);
  if ((F & kShaderNeedsFootprint) && neighbourX && neighbourY) {
    TransformShaderPoint(r.placement, neighbourX, r.neighbourX);
    TransformShaderPoint(r.placement, neighbourY, r.neighbourY);
    for (int k = 0; k < 3; ++k)
      r.footprint[k] = std::max(std::fabs(r.neighbourX[k] - r.point[k]), std::fabs(r.neighbourY[k] - r.point[k]));
  }
  // Bits 4 to 7 carry the shading kind for this call only, so kind 9 goes in as 0x90. The flags as
  // they were before the call are kept in F, which decides how the result is read and is put back
  // at the end.
  r.resultFlags = (F & ~kShaderCallCodeMask) | ((std::uint32_t(kind) & 15) << 4);
  std::fill(r.colour, r.colour + 3, 0.0f);
  std::fill(r.mapColour, r.mapColour + 3, 0.0f);
  r.mapCoverage = 0;
  r.sample = &v;
  r.surface = block.word;
  {
    ShaderCallScope scope(s, &v, std::uint32_t(thread));
    s->connection->shade(&r);
  }
  // A shader without its own colour result has left its colour in the attribute copy, and one
  // without a map result counts as opaque. A coverage of 0.5 at amount 0.5 gives alpha 0.25, or
  // 0.75 when alpha is inverted.
  const float* c = (F & kShaderColourResult) ? r.colour : block.word;
  out[0] = (F & kShaderMapResult) ? r.mapCoverage * s->amount : 1.0f;
  for (int k = 0; k < 3; ++k) out[k + 1] = c[k];
  if (s->kindWord & kSkyInvertColour)
    for (int k = 1; k < 4; ++k) out[k] = 1 - out[k];
  if (s->kindWord & kSkyInvertAlpha) out[0] = 1 - out[0];
  r.resultFlags = F;
  return true;
}

SkyThreadRecord* ThreadRecord(std::int32_t thread, SkyThreadRecord* local) {
  // A thread number outside the array gets the caller's local record, reset first; the returned
  // pointer is then good only as long as that local lives.
  if (thread >= 0 && thread < gRecordCount) return &gRecords[thread];
  *local = SkyThreadRecord{};
  local->thread = thread;
  return local;
}

// The screen sub-samples of output pixel (x, y): n x n of them, each handed
// to `each` with its direction, the results summed and, for n >= 2,
// averaged.
template <class Each>
void SampleScreen(float x, float y, float sum[4], Each each) {
  const std::int32_t n = gSamples;
  const double s = gRenderScene.SubsampleCount;
  std::fill(sum, sum + 4, 0.0f);
  // A count of zero or less runs no sample and leaves the sum at zero.
  for (std::int32_t i = 0; i < n; ++i)
    for (std::int32_t j = 0; j < n; ++j) {
      // Spreads the samples evenly from the pixel's first corner: with 4 sub-samples a pixel and n
      // = 2, pixel 10 is sampled at 40 and 42 on each axis.
      const double X = x * s + i * s / n, Y = y * s + j * s / n;
      float d[3], add[4] = {0, 0, 0, 0};
      ScreenDirection(X, Y, d);
      each(X, Y, d, add);
      for (int k = 0; k < 4; ++k) sum[k] += add[k];
    }
  if (n >= 2)
    for (int k = 0; k < 4; ++k) sum[k] /= float(n) * float(n);
}

void Premultiplied(const float c[4], float out[4]) {
  out[0] = c[0];
  for (int k = 1; k < 4; ++k) out[k] = c[k] * c[0];
}

void ShaderShadeSky(GroupRec* g, ShaderInstance* s, float x, float y, float running[4], std::int32_t thread) {
  // Derivatives are taken over one whole output pixel, which is this many sub-samples: one pixel
  // to the right in X and one up in Y.
  const double step = gRenderScene.SubsampleCount;
  bool derivatives = false;
  if (ShaderCallRecord* r = ShaderThread(s, std::uint32_t(std::max(thread, 0))))
    derivatives = r->resultFlags & kShaderNeedsFootprint;
  float sum[4];
  SampleScreen(x, y, sum, [&](double X, double Y, const float d[3], float add[4]) {
    float shading[4], nx[3], ny[3];
    // The running colour is not touched until all samples are summed, so every sample sees the
    // same background. A call that fails leaves its share at zero, which lowers the average alpha.
    Premultiplied(running, shading);
    if (derivatives) {
      ScreenDirection(X + step, Y, nx);
      ScreenDirection(X, Y - step, ny);
    }
    ShaderShade1Sky(g, s, d, derivatives ? nx : nullptr, derivatives ? ny : nullptr, kScreenShadingKind, thread,
                    shading, add);
  });
  const std::uint32_t mode = s->blendMode & 3;
  // Mode 0 goes through BlendMapColour with the colour flags; modes 1 and 2 are composited by
  // alpha in ApplyResult, which ignores mode 3.
  if (mode == 0) {
    BlendMapColour(running, sum, ShaderColourFlags(s));
  } else {
    ApplyResult(sum, running, mode, s->blendMode & kSkyGrey);
  }
}

void ShadeReflectionSky(TextureMapRec* map, float x, float y, float running[4], std::int32_t thread) {
  SkyThreadRecord local;
  SkyThreadRecord* rec = ThreadRecord(thread, &local);
  const std::uint32_t mode = map->blend & 3;
  float sum[4];
  SampleScreen(x, y, sum, [&](double, double, const float d[3], float add[4]) {
    MirrorInHorizon(map, d, rec->direction);
    rec->map = map;
    std::fill(rec->position, rec->position + 3, 0.0f);
    // Reset for each sample: in mode 0 the result is read back from this same array, and without
    // the reset one sample's blend would become the next one's background.
    std::copy(running, running + 4, rec->running);
    rec->lookupValue = 1.0f;
    rec->shadingKind = kScreenShadingKind;
    LookupReflectionMap(rec);
    if (mode == 0) {
      add[0] = running[0];
      std::copy(rec->running + 1, rec->running + 4, add + 1);
    } else {
      std::copy(rec->lookup, rec->lookup + 4, add);
    }
  });
  // Mode 0 has been blended sample by sample already, so only the averaged colour is taken over
  // and the running alpha stays. The other modes averaged the bare lookups and are composited once
  // here.
  if (mode == 0) {
    std::copy(sum + 1, sum + 4, running + 1);
  } else {
    ApplyResult(sum, running, mode, map->blend & kSkyGrey);
  }
}

void ShadeFlatBackground(TextureMapRec* map, float x, float y, float running[4], std::uint32_t* sampling) {
  float sample[4] = {0, 0, 0, 0};
  const float filter = map->minBlur;
  // A flat background is looked up once a pixel, straight from the pixel position by the map's
  // scale and offset, with no ray direction and no screen sub-samples; one blur value serves both
  // axes.
  SampleMapAt(map, sample, map->scaleU * x + map->offsetU, map->scaleV * y + map->offsetV, filter, filter, sampling,
              1.0f);
  sample[0] *= map->opacity;
  const std::uint32_t mode = map->blend & 3;
  if (mode == 0) {
    BlendMapColour(running, sample, map->blend);
  } else {
    ApplyResult(sample, running, mode, map->blend & kSkyGrey);
  }
}

// One component of a composite at output pixel (x, y) onto the running colour.
void ShadeComponent(GroupRec* g, GroupAttachment* a, float x, float y, float running[4], std::int32_t thread,
                    std::uint32_t* sampling) {
  if (IsShader(a)) {
    ShaderShadeSky(g, AsShader(a), x, y, running, thread);
  } else if (IsMap(a)) {
    TextureMapRec* map = AsMap(a);
    if (map->projection == kFlatProjection) {
      ShadeFlatBackground(map, x, y, running, sampling);
    } else {
      ShadeReflectionSky(map, x, y, running, thread);
    }
  }
}

// Reads one composite's records into a new sky group; false ends the block.
bool ReadComposite(GroupRec** slot, bool background) {
  UFFileRec* f = gControlFile;
  const std::int32_t count = ReadLong(f);
  if (UEAborted()) return false;
  // An empty composite is a success: the slot stays null and reading goes on with the next
  // composite.
  if (count <= 0) return true;
  GroupRec* g = NewMapGroup();
  if (!g) return false;
  *slot = g;
  if (background) gRenderScene.perPixelBackground = true;
  // The slot already holds the group at this point, so components read before a failure stay
  // attached to it and go when ReleaseSkyComposites deletes it.
  for (std::int32_t k = 0; k < count && !UEAborted(); ++k) {
    const std::uint32_t code = ReadUnsignedLong(f);
    if (UEAborted()) return false;
    if (code == Atlas::MakeFourCC("SHAD")) {
      ReadOverrideTWShader(g);
    } else if (code == Atlas::MakeFourCC("RMAP") || code == Atlas::MakeFourCC("RMMN")) {
      ReadOverrideReflection(g, code == Atlas::MakeFourCC("RMMN"), 0);
      if (UEAborted()) return false;
    } else {
      UESystemError(kSkyTag, 12, -1000, f);
      return false;
    }
  }
  return !UEAborted();
}

bool PrepareThreadRecords() {
  const std::int32_t threads = std::max(1, RendererPreferences().threadCount);
  const std::uint64_t size = std::uint64_t(threads) * sizeof(SkyThreadRecord);
  gRecords = static_cast<SkyThreadRecord*>(AllocateMemoryBlock(size));
  if (!gRecords) {
    UEMemoryError(kSkyTag, -1, std::int64_t(size), gControlFile);
    return false;
  }
  // Set only once the array exists; while it is 0, ThreadRecord falls back on the caller's record.
  gRecordCount = threads;
  for (std::int32_t t = 0; t < gRecordCount; ++t) {
    // The block comes from a raw allocation, so each record is given its starting values before
    // use.
    gRecords[t] = SkyThreadRecord{};
    gRecords[t].thread = t;
    gRecords[t].lookupValue = 1.0f;
  }
  return true;
}

std::uint8_t ToByte(float c) {
  // Rounds to the nearest step, so 0.5 becomes 128; a non-finite value becomes 0 before it can
  // reach lround.
  return static_cast<std::uint8_t>(std::lround((std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 0.0f) * 255));
}

// One composite's components, from the last to the first, as layers of the tag.
bool CompositeLayers(GroupRec* g, std::uint32_t tag, const LRect& band, std::uint8_t* line) {
  std::int32_t count = 0;
  for (GroupAttachment* a = g->attachments; a; a = a->next) ++count;
  if (count == 0) return true;
  const std::uint64_t size = std::uint64_t(count) * sizeof(GroupAttachment*);
  auto** list = static_cast<GroupAttachment**>(AllocateMemoryBlock(size));
  if (!list) {
    UEMemoryError(kSkyTag, -3, std::int64_t(size), nullptr);
    return false;
  }
  std::int32_t n = 0;
  // The attachments are linked in one direction only, so they are gathered into an array to be
  // walked backwards.
  for (GroupAttachment* a = g->attachments; a; a = a->next) list[n++] = a;
  const std::int32_t area[4] = {band.left, band.top, band.right, band.bottom};
  std::uint32_t sampling = 0;
  bool ok = true;
  for (std::int32_t i = n - 1; i >= 0 && ok; --i) {
    GroupAttachment* a = list[i];
    std::uint32_t* word = BlendWord(a);
    if (!word) continue;
    // The blend word is changed in the live record while the component is drawn and put back after
    // its last row, even when a row fails. Nothing else may shade with this component in the
    // meantime.
    const std::uint32_t saved = *word;
    std::uint32_t layerMode = 0;
    const std::uint32_t* mode = nullptr;
    // A word of 0x8300 yields layer mode 3; without the flag the layer gets a null mode. The flag
    // is then cleared and the blend mode forced to 1, which over an empty pixel returns the
    // component's own colour and alpha unblended.
    if (saved & kSkyLayerPending) {
      layerMode = (saved >> 8) & 15;
      mode = &layerMode;
    }
    *word = (saved & ~(3u | kSkyLayerPending)) | 1u;
    for (std::int32_t row = band.top; row < band.bottom && ok; ++row) {
      for (std::int32_t column = band.left; column < band.right; ++column) {
        float c[4] = {0, 0, 0, 0};
        // Runs as thread 0 and so uses that thread's shader and lookup records; no other work may
        // run under that number at the same time.
        ShadeComponent(g, a, float(column), float(row), c, 0, &sampling);
        std::uint8_t* p = line + 4 * std::size_t(column - band.left);
        for (int k = 0; k < 4; ++k) p[k] = ToByte(c[k]);
      }
      if (!AddBkgnd2Layer(line, area, row, tag, mode)) ok = false;
      // Checks in with the host after every hundredth row; an abort ends both loops, but the blend
      // word and the list are still cleaned up.
      if ((row - band.top) % 100 == 99) {
        HostProgressCheckpoint();
        if (UEAborted()) ok = false;
      }
    }
    *word = saved;
  }
  ReleaseMemoryBlock(list);
  return ok && !UEAborted();
}

}  // namespace

GroupRec* GetGroupCompositeBack() { return gBack; }
GroupRec* GetGroupCompositeFore() { return gFore; }
GroupAttachment* GetShaderCompositeBack() { return gBack ? gBack->attachments : nullptr; }
GroupAttachment* GetShaderCompositeFore() { return gFore ? gFore->attachments : nullptr; }
std::int32_t SkySampleCount() { return gSamples; }


// Deletes both groups and the thread records and clears what pointed to them, so a later lookup
// finds no composite and no shared record. No thread may still be shading the sky when this runs.
void ReleaseSkyComposites() {
  for (GroupRec** slot : {&gBack, &gFore}) {
    if (*slot) DeleteGroup(*slot);
    *slot = nullptr;
  }
  ReleaseMemoryBlock(gRecords);
  gRecords = nullptr;
  gRecordCount = 0;
}

void ReadBackForeComposite() {
  RenderScene& s = gRenderScene;
  ReleaseSkyComposites();
  gSamples = 0;
  // The thread records are prepared before the option is tested, so they exist even in a frame
  // without sky composites.
  if (!PrepareThreadRecords() || !s.skyOption) return;
  // The control file holds the sample count, then the back composite, then the fore one, and must
  // be read in that order.
  gSamples = std::min(ReadLong(gControlFile), kMaxSkySamples);
  if (UEAborted()) return;
  // Maps are read as reflection maps whatever the frame's switch.
  const bool reflections = s.shadingSwitchB;
  s.shadingSwitchB = true;
  // The fore composite is read only if the back one ended well, because after a failure the file
  // position no longer matches a record start. The switch is restored either way.
  if (ReadComposite(&gBack, true)) ReadComposite(&gFore, false);
  s.shadingSwitchB = reflections;
}

// Composites C onto R, both with alpha first and colour not multiplied by it. Mode 2 lays C over
// R; mode 1 adds the alphas. With alphas 0.5 and 0.25, mode 1 gives 0.75 and mode 2 gives 0.5 +
// 0.5 x 0.25 = 0.625.
void ApplyResult(const float C[4], float R[4], std::uint32_t mode, bool grey) {
  const float f = C[0];
  // A zero or NaN alpha, or another mode, leaves R unchanged.
  if (!(f > 0) || (mode != 1 && mode != 2)) return;
  float t = mode == 2 ? (1 - f) * R[0] : R[0];
  const float u = f + t;
  // Past full cover the background keeps only what C leaves free: alphas 0.5 and 1 in mode 1 sum
  // to 1.5, so the background's share drops to 0.5.
  if (u > 1) t = 1 - f;
  float c[3] = {C[1], C[2], C[3]};
  // The usual luma weights; they add up to 1, so a colour that is grey already keeps its value.
  if (grey) c[0] = c[1] = c[2] = 0.299f * C[1] + 0.587f * C[2] + 0.114f * C[3];
  for (int k = 0; k < 3; ++k) {
    const float sk = f * c[k] + t * R[k + 1];
    // Dividing by the total alpha turns the weighted sum back into plain colour; at full cover the
    // weights already add up to 1.
    R[k + 1] = u >= 1 ? sk : sk / u;
  }
  R[0] = u >= 1 ? 1 : u;
}

void ShadeSkyScreen(float x, float y, GroupRec* composite, float colour[4], std::int32_t thread,
                    std::uint32_t* sampling) {
  if (!composite) return;
  // The colour goes in as the background and comes out as the result, each component in list order
  // blending onto what the earlier ones left. It is clamped only after the last, so values in
  // between may leave 0 to 1.
  for (GroupAttachment* a = composite->attachments; a && !UEAborted(); a = a->next)
    ShadeComponent(composite, a, x, y, colour, thread, sampling);
  Clamp(colour);
}

void ShadeSkyRT(GroupRec* group, const float* direction, float colour[4], std::int32_t shadingKind,
                std::int32_t rayKind, const float* second, std::int32_t thread, std::uint32_t lookupData,
                float lookupValue) {
  static constexpr float kOpaqueBlack[4] = {1, 0, 0, 0};
  // Rays start from opaque black, so a sky that covers only partly shows black behind it.
  ShadeCompositeRT(group, kOpaqueBlack, direction, colour, shadingKind, rayKind, second, thread, lookupData,
                   lookupValue);
}

void ShadeCompositeRT(GroupRec* group, const float start[4], const float* direction, float colour[4],
                      std::int32_t shadingKind, std::int32_t rayKind, const float* second, std::int32_t thread,
                      std::uint32_t lookupData, float lookupValue) {
  if (!group) return;
  // Works on a copy, so start and colour may be the same array. A null group has returned before
  // this and leaves colour as it was.
  float running[4] = {start[0], start[1], start[2], start[3]};
  // What a shader sees behind it: transparent black for the first component whatever the start
  // colour, then the running colour left by the components before it.
  float shading[4] = {0, 0, 0, 0};
  float unit[3] = {0, 0, 0};
  if (direction) {
    std::copy(direction, direction + 3, unit);
    Normalise(unit);
  }
  SkyThreadRecord local;
  SkyThreadRecord* rec = ThreadRecord(thread, &local);
  for (GroupAttachment* a = group->attachments; a; a = a->next) {
    if (IsShader(a)) {
      ShaderInstance* s = AsShader(a);
      // A shader takes the second direction when there is one, except for ray kind 5 with a main
      // direction; otherwise the main one at unit length. With neither it is skipped.
      const float* d = second && !(rayKind == 5 && direction) ? second : direction ? unit : nullptr;
      float out[4];
      if (d && ShaderShade1Sky(group, s, d, nullptr, nullptr, shadingKind, thread, shading, out))
        BlendMapColour(running, out, ShaderColourFlags(s));
    } else if (IsMap(a)) {
      TextureMapRec* map = AsMap(a);
      // These kinds read the map as a flat image by the first two components of the direction; the
      // other kinds up to 5 go through the reflection lookup.
      const bool planar = rayKind == 2 || rayKind == 4 || rayKind == 5;
      const float* d = second && planar ? second : direction;
      // Maps, unlike shaders, are left out for a negative ray kind.
      if (!d || rayKind < 0) continue;
      rec->map = map;
      // Only kinds 1 and 3 are mirrored in the horizon, as the screen path does; the others use
      // the direction as given.
      if (rayKind == 1 || rayKind == 3) {
        MirrorInHorizon(map, d, rec->direction);
      } else {
        std::copy(d, d + 3, rec->direction);
      }
      std::fill(rec->position, rec->position + 3, 0.0f);
      std::copy(running, running + 4, rec->running);
      rec->lookupValue = lookupValue;
      rec->seed = lookupData;
      rec->shadingKind = shadingKind;
      const std::uint32_t mode = map->blend & 3;
      if (rayKind <= 5) {
        if (!planar) {
          LookupReflectionMap(rec);
        } else {
          const float envScale = map->scaleW;
          // For kind 5 the position is stretched by half the scaled image width: scale 2 on a
          // 512-wide image gives 512. A zero scale falls back to 1.
          const float w = rayKind == 5 && envScale != 0 ? 0.5f * envScale * map->buffer.useWidth : 1.0f;
          const float filter = map->minBlur;
          std::uint32_t data = lookupData;
          SampleMapAt(map, rec->lookup, map->offsetU + map->scaleU * d[0] * w,
                      map->offsetV + map->scaleV * d[1] * w, filter, filter, &data, 1.0f);
          // The thread's own map weight scales the alpha; without thread states or a thread number
          // it counts as 1.
          const float strength = map->threadStates && thread >= 0 ? map->threadStates[thread].weight : 1.0f;
          rec->lookup[0] *= strength;
          if (mode == 0) BlendMapColour(rec->running, rec->lookup, map->blend);
        }
        if (mode == 0) std::copy(rec->running, rec->running + 4, running);
      }
      if (mode != 0) std::copy(rec->lookup, rec->lookup + 4, running);
    }
    std::copy(running, running + 4, shading);
  }
  std::copy(running, running + 4, colour);
}

void ShadeSky2Layers(const LRect* band) {
  if (!band || band->right <= band->left || band->bottom <= band->top || (!gBack && !gFore)) return;
  // One row of four bytes a pixel, alpha first, is reused for every row of both composites; 640
  // columns take 2560 bytes. If the back layers fail, the fore ones are not started, but the
  // buffer is still released.
  const std::uint64_t size = 4 * std::uint64_t(band->right - band->left);
  auto* line = static_cast<std::uint8_t*>(AllocateMemoryBlock(size));
  if (!line) {
    UEMemoryError(kSkyTag, -2, std::int64_t(size), nullptr);
    return;
  }
  // A missing composite is skipped: the other still gets its layers.
  if (!gBack || CompositeLayers(gBack, Atlas::MakeFourCC("BACK"), *band, line))
    if (gFore) CompositeLayers(gFore, Atlas::MakeFourCC("FORE"), *band, line);
  ReleaseMemoryBlock(line);
}
