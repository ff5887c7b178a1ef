// Light lists, minimal ambient, excluded groups and light portals.
#include "renderer/Source/lights/LightFunctions.h"

#include <algorithm>

#include <cmath>
#include <omp.h>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/MapGroups.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/Source/lights/SoftShadowSetup.h"
#include "renderer/Source/photons/PhotonLightEntry.h"
#include "renderer/Source/photons/PhotonManager.h"

// Prepares the frame's lights and portal groups, and evaluates light textures, portals and
// exclusion while shading. Groups that are portals of lights without direct light move to an
// excluded list whose last group leads back into the scene's list. InitExcludedGroups must run
// before InitLightPortals, which drops such lights from the main list the former searches. Texture
// sampling goes through ToLightFrame and EvalTexture, where alpha 0 means the light's colour stays
// as it is.
LightRec* gGILights = nullptr;
LightRec* gGIAreaLights = nullptr;
LightRec* gRayBufferLights = nullptr;

namespace {

GroupRec* gExcludedFirst = nullptr;
GroupRec* gExcludedLast = nullptr;

// Light i is bit 7 - i mod 8 of byte i / 8.
bool BitSet(const std::uint8_t* set, std::int32_t index) {
  // A null set or a negative index answers false. Index 10 tests 0x20 in byte 1, and the set must
  // be long enough for the index.
  return set && index >= 0 && (set[index / 8] & (0x80u >> (index % 8))) != 0;
}

// The light's map group at mode and coordinates; alpha 0 without a map.
void EvalTexture(LightRec* light, const float* direction, std::int32_t mode, const double* xyz,
                 std::uint32_t thread, std::uint32_t* seed, float out[4]) {
  // Zeroed before the map test, so a light without maps yields alpha 0, which the blend s * a + 1
  // - a turns into a factor of 1.
  out[0] = out[1] = out[2] = out[3] = 0;
  if (!light->maps) return;
  EvalMapGroup(light->maps, direction, out, 9, mode, xyz, thread, seed, 1.0f);
}

// A point relative to the light, in the light's frame (single precision).
void ToLightFrame(const LightRec* light, const double p[3], float out[3]) {
  const Matrix4& m = light->matrix[0];
  float d[3];
  // The subtraction is done before narrowing to float, so a point far from the origin but near the
  // light keeps its small offset.
  for (int k = 0; k < 3; ++k) d[k] = static_cast<float>(p[k] - light->position[k]);
  for (int r = 0; r < 3; ++r)
    out[r] = d[0] * static_cast<float>(m[r][0]) + d[1] * static_cast<float>(m[r][1]) +
             d[2] * static_cast<float>(m[r][2]);
}

// Keeps a divisor at least 1e-6 from zero with its sign: -1e-9 becomes -1e-6, and 0 becomes +1e-6.
float SignedDepth(float z) {
  const float a = std::max(std::fabs(z), 1e-6f);
  return z < 0 ? -a : a;
}

// The unsigned product wraps modulo 2^32, which the generator relies on; a seed of 0 gives 12345.
std::uint32_t Lcg(std::uint32_t s) { return s * 1103515245u + 12345u; }

// A light without area data has nothing to set up and counts as a success.
bool SetUpLight(LightRec* light) {
  if (!light->area) return true;
  return SetupSoftShadowPortals(light);
}

}  // namespace

bool IsLightPortal(const GroupRec* group, const LightRec* light) { return BitSet(group->lightPortals, light->index); }

void BuildRayBufferLightList() {
  LightRec** link = &gRayBufferLights;
  for (LightRec* list : {gRenderScene.lights, gGILights, gGIAreaLights})
    for (LightRec* l = list; l; l = l->next) {
      *link = l;
      // The link always names the pointer to fill next, first the head and then the last light's
      // own field, so empty lists need no special case and the next chains stay untouched.
      link = &l->rayBufferNext;
    }
  *link = nullptr;
}

void SetMinimalAmbient() {
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    if (!(g->attributeFlags & 0x1)) continue;
    // Add2Ambient divides by words 3 to 5. A stored 0 is raised to 1/256, so light of 0.5 adds 128
    // instead of an infinity.
    for (int k = 3; k < 6; ++k) g->attributes.word[k] = std::max(g->attributes.word[k], 0.00390625f);
  }
}

void InitExcludedGroups() {
  RenderScene& s = gRenderScene;
  gExcludedFirst = gExcludedLast = nullptr;
  for (GroupRec* g = s.firstGroup; g;) {
    // Read before g is relinked, because moving it to the excluded list clears its next pointer.
    GroupRec* next = g->next;
    bool excluded = false;
    if (g->lightPortals)
      for (LightRec* l = s.lights; l && !excluded; l = l->next)
        excluded = (l->secondFlags & kAreaNoDirectLight) && IsLightPortal(g, l);
    if (excluded) {
      if (g->previous)
        g->previous->next = g->next;
      else
        s.firstGroup = g->next;
      if (g->next)
        g->next->previous = g->previous;
      else
        s.lastGroup = g->previous;
      // Appending keeps the groups' relative order. With groups A, B, C and only B excluded, the
      // scene list is A, C and the excluded list is B.
      g->previous = gExcludedLast;
      g->next = nullptr;
      if (gExcludedLast)
        gExcludedLast->next = g;
      else
        gExcludedFirst = g;
      gExcludedLast = g;
    }
    g = next;
  }
  // Only the forward link is made here; the scene's first group keeps a null previous, so the
  // scene list still stands alone.
  if (gExcludedLast) gExcludedLast->next = s.firstGroup;
}

GroupRec* ExcludedGroups() { return gExcludedFirst; }

// Adds the back link too, and renews the forward one in case the scene's head has changed. The
// scene's own head is not moved, so a walk from there still misses the excluded groups.
GroupRec* LinkExcludedGroups() {
  RenderScene& s = gRenderScene;
  if (!gExcludedFirst) return s.firstGroup;
  if (s.firstGroup) s.firstGroup->previous = gExcludedLast;
  gExcludedLast->next = s.firstGroup;
  return gExcludedFirst;
}

// Undoes just the back link. The last excluded group still leads into the scene list, so a walk
// from ExcludedGroups must stop at the scene's first group.
void UnlinkExcludedGroups() {
  if (gRenderScene.firstGroup) gRenderScene.firstGroup->previous = nullptr;
}

void RemoveExcludedGroups() {
  RenderScene& s = gRenderScene;
  // The stop mark is taken before the loop, since the head changes as each group is put in front
  // and the excluded chain runs on into this group.
  GroupRec* first = s.firstGroup;
  for (GroupRec* g = gExcludedFirst; g && g != first;) {
    GroupRec* next = g->next;
    // At the head of the group list for the moment, so that deleting it
    // unlinks it from there.
    g->previous = nullptr;
    g->next = s.firstGroup;
    if (s.firstGroup)
      s.firstGroup->previous = g;
    else
      s.lastGroup = g;
    s.firstGroup = g;
    DeleteGroup(g);
    g = next;
  }
  if (s.firstGroup) s.firstGroup->previous = nullptr;
  gExcludedFirst = gExcludedLast = nullptr;
}

bool InitLightPortals() {
  RenderScene& s = gRenderScene;
  LightRec* previous = nullptr;
  for (LightRec* l = s.lights; l;) {
    LightRec* next = l->next;
    if (l->photonMapIndex < 0 && (l->secondFlags & kAreaNoDirectLight)) {
      // Light only through photons and portals: off the main list.
      if (previous)
        previous->next = next;
      else
        s.lights = next;
      // If the next light is removed as well, the following pass moves this pointer on again, so
      // it never stays on a removed light.
      if (s.firstShadowedLight == l) s.firstShadowedLight = next;
      l->next = nullptr;
      l = next;
      continue;
    }
    // Lights with a photon map wait for the table loop below. A failure returns at once, with the
    // lights removed so far still off the list.
    if (l->photonMapIndex < 0 && !SetUpLight(l)) return false;
    previous = l;
    l = next;
  }
  for (LightRec* l = gGIAreaLights; l; l = l->next)
    if (l->photonMapIndex < 0 && !SetUpLight(l)) return false;
  // Lights with a photon map: from the photon manager's table.
  TVector<PhotonLightEntry>& table = thePhotonManager.Lights();
  for (std::uint32_t i = 0; i < table.Count(); ++i)
    if (table[i].light && !SetUpLight(table[i].light)) return false;
  return true;
}

// The thread's light entry must already hold the direction for this point, because it is read and
// reversed here.
void CalcLightTexture(ShaderVarsRec* v, LightRec* light, float out[4]) {
  const LightPixel& e = light->threadSlots[v->threadIndex];
  const float direction[3] = {-e.direction[0], -e.direction[1], -e.direction[2]};
  if (light->secondFlags & kAreaRectangle) {
    EvalTexture(light, direction, 3, nullptr, v->threadIndex, &v->seed, out);
    return;
  }
  float p[3];
  ToLightFrame(light, v->position, p);
  double xyz[3];
  std::int32_t mode;
  if (light->flags & kLightParallel) {
    mode = 4;
    for (int k = 0; k < 3; ++k) xyz[k] = p[k];
  } else {
    mode = 5;
    // Projects the point onto the plane at depth 1: (2, 1, 4) in the light's frame gives (0.5,
    // 0.25).
    const float z = SignedDepth(p[2]);
    xyz[0] = p[0] / z;
    xyz[1] = p[1] / z;
    xyz[2] = 0;
  }
  EvalTexture(light, direction, mode, xyz, v->threadIndex, &v->seed, out);
}

float MixLightTexture(const float s[4], float c[3]) {
  const float a = s[0];
  // Alpha above 1 counts as full. For partial alpha, a sample of 0.2 at alpha 0.5 scales the
  // colour by 0.2 * 0.5 + 1 - 0.5 = 0.6.
  if (a >= 1) {
    for (int k = 0; k < 3; ++k) c[k] *= s[1 + k];
  } else if (a > 0) {
    for (int k = 0; k < 3; ++k) c[k] *= s[1 + k] * a + 1 - a;
  }
  return c[2];
}

void ApplyLightTexture(ShaderVarsRec* v, LightRec* light) {
  const std::uint32_t thread = v->threadIndex;
  // A rectangle light is filtered only for GI rays, and only with its map-in-GI bit set; otherwise
  // its entry stays unchanged.
  if ((light->secondFlags & kAreaRectangle) &&
      !(ThreadFlag(GIRayActive, thread) && (light->secondFlags & kAreaMapInGI)))
    return;
  float s[4];
  CalcLightTexture(v, light, s);
  if (s[0] <= 0) return;
  LightPixel& e = light->threadSlots[thread];
  MixLightTexture(s, e.colour);
  // Both colours get the same filter, so the ratio of shadowed to unshadowed light is not altered
  // by the map.
  MixLightTexture(s, e.unshadowedColour);
  if (std::max({e.colour[0], e.colour[1], e.colour[2]}) <= 0) e.lit = 0;
}

void CalcLightPointRadial(LightRec* light, const float point[3], float* red, float* green, float* blue,
                          std::uint32_t* seed) {
  const double p[3] = {point[0], point[1], point[2]};
  float d[3];
  ToLightFrame(light, p, d);
  const float z = SignedDepth(d[2]);
  const double xyz[3] = {d[0] / z, d[1] / z, 0};
  const float direction[3] = {-point[0], -point[1], -point[2]};
  float s[4];
  // The slot is the OpenMP number of the calling thread, which is 0 outside a parallel region.
  EvalTexture(light, direction, 5, xyz, static_cast<std::uint32_t>(omp_get_thread_num()), seed, s);
  const float a = s[0];
  *red = s[1] * a + 1 - a;
  *green = s[2] * a + 1 - a;
  *blue = s[3] * a + 1 - a;
}

void CalcLightSegmentRadial(LightRec* light, std::uint32_t n, const float start[3], const float end[3], float* red,
                            float* green, float* blue, std::uint32_t* seed) {
  // The seed advances two steps even when no samples are asked for.
  const std::uint32_t r1 = Lcg(*seed), r2 = Lcg(r1);
  *seed = r2;
  float sums[3] = {0, 0, 0};
  if (n == 0) {
    *red = *green = *blue = 0;
    return;
  }
  // Each end is pulled in by a random part of one nth of the segment. With n = 4 and both draws at
  // one half, the jitters are 0.125 and the points lie at 0.125, 0.3125, 0.5 and 0.6875.
  const float j1 = static_cast<float>(r1 * 0x1p-32 / n), j2 = static_cast<float>(r2 * 0x1p-32 / n);
  const double ps[3] = {start[0], start[1], start[2]}, pe[3] = {end[0], end[1], end[2]};
  float a[3], b[3];
  ToLightFrame(light, ps, a);
  ToLightFrame(light, pe, b);
  float first[3], step[3];
  for (int k = 0; k < 3; ++k) {
    const float span = b[k] - a[k];
    first[k] = a[k] + span * j1;
    const float last = b[k] - span * j2;
    step[k] = (last - first[k]) / static_cast<float>(n);
  }
  const std::uint32_t thread = static_cast<std::uint32_t>(omp_get_thread_num());
  for (std::uint32_t i = 0; i < n; ++i) {
    float q[3];
    for (int k = 0; k < 3; ++k) q[k] = first[k] + step[k] * static_cast<float>(i);
    // A skipped point still counts in the divisor: one of four behind the light and the rest white
    // gives 0.75.
    if (q[2] <= 0) continue;  // behind the light
    const float z = SignedDepth(q[2]);
    const double xyz[3] = {q[0] / z, q[1] / z, 0};
    const float direction[3] = {-q[0], -q[1], -q[2]};
    float s[4];
    EvalTexture(light, direction, 5, xyz, thread, seed, s);
    for (int k = 0; k < 3; ++k) sums[k] += s[1 + k] * s[0] + 1 - s[0];
  }
  *red = sums[0] / static_cast<float>(n);
  *green = sums[1] / static_cast<float>(n);
  *blue = sums[2] / static_cast<float>(n);
}

// False means the hit is no portal of this light. With handled set, the colour has not been
// touched; when CalcPortal decides, handled stays 0 and its result is returned.
bool CalcLightPortal(RayRecord* ray, LightRec* light, float colour[3], std::uint8_t* handled, std::int32_t thread) {
  *handled = 0;
  const GroupRec* g = ray->hitFacet ? ray->hitFacet->group : nullptr;
  if (!g || !IsLightPortal(g, light)) return false;
  if (StageReady(SamplesObjectLight, CalcPortal) && SamplesObjectLight(light, thread))
    return CalcPortal(ray, light, colour, thread);
  *handled = 1;
  return true;
}

bool GroupExcluded(const GroupRec* group, const LightRec* light) { return BitSet(group->lightExclusion, light->index); }

bool GroupSurfaceTranslucent(const GroupRec* group, const LightRec* light) {
  return (group->attributeFlags & 0x10000000) && (light->internalFlags & kLightTranslucentShadows);
}

void Add2Ambient(ShaderVarsRec* v, const float c[3]) {
  // The division relies on SetMinimalAmbient having lifted the divisors above zero.
  const bool divided = v->groupFlags & 0x1;
  for (int k = 0; k < 3; ++k) v->ambient[k] += divided ? c[k] / v->attributes->word[3 + k] : c[k];
}

// The light's colour is multiplied in, so a later change of colour needs a new table. For colour
// (0.8, 0.6, 0.4), the second of six rows becomes (0.8, 0.6, 0). On failure the old pointer stays.
bool InitLightCausticsSpectrum(LightRec* light) {
  static constexpr float kThree[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static constexpr float kSix[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0.5f, 0.5f}, {0, 0, 1}, {0.5f, 0, 1}};
  const int rows = light->photonKind == 1 ? 3 : 6;
  auto* table = static_cast<float*>(AllocateMemoryBlock(sizeof(float) * 3 * rows));
  if (!table) return false;
  const float(*source)[3] = rows == 3 ? kThree : kSix;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < 3; ++k) table[r * 3 + k] = source[r][k] * light->colour[k];
  light->photonColours = table;
  return true;
}
