/*
 * Bends the bounced colour of lights that have a curve, by tracking per render thread how much of
 * a ray's colour each of them supplied. Reading such a light adds an entry at the same index in
 * every list, and the ray slots are allocated after that. For a point, Open clears the sums,
 * shares are added ray by ray, Close turns the sums into means and gains, and Apply corrects a
 * ray's colour. One entry can be marked as baked and is then fed by its index instead of through
 * its light.
 */
#include "renderer/Source/lights/LightCustomize.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include <omp.h>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/lights/LightCustomCurve.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

using Share = std::array<float, 3>;

struct CustomBouncedEntry {
  // The total over the point's rays until Close, their mean afterwards.
  Share sum{};
  Share gain{1, 1, 1};
  bool active = false;
  const LightCustomCurve* curve = nullptr;
  std::vector<Share> rays;
};

// A thread's list and its own current ray: the lists are as many as the
// frame's render threads, whatever their number.
struct CustomBouncedList {
  std::vector<CustomBouncedEntry> entries;
  std::int32_t rayCount = 0;
  std::int32_t currentRay = 0;
  std::int32_t baked = kNoBouncedEntry;
};

std::vector<CustomBouncedList> gLists;
bool gBounced = false;
bool gBakedSwitch = false;

// A negative thread means the calling OpenMP thread. Null when no list has that index.
CustomBouncedList* List(std::int32_t thread) {
  if (thread < 0) thread = omp_get_thread_num();
  return std::size_t(thread) < gLists.size() ? &gLists[std::size_t(thread)] : nullptr;
}

Share* RayOf(CustomBouncedEntry& e, std::int32_t ray) {
  return ray >= 0 && std::size_t(ray) < e.rays.size() ? &e.rays[std::size_t(ray)] : nullptr;
}

float Largest(const Share& s) { return std::max({s[0], s[1], s[2]}); }

// Adds to the total and to the current ray's slot together, so that a ray can be rescaled later by
// adjusting the total.
void AddShare(CustomBouncedList& list, CustomBouncedEntry& e, const float share[3]) {
  Share* r = RayOf(e, list.currentRay);
  for (int k = 0; k < 3; ++k) {
    e.sum[k] += share[k];
    if (r) (*r)[k] += share[k];
  }
}

}  // namespace

bool InitLightCustomizeData() {
  FinishLightCustomizeData();
  try {
    gLists.resize(std::size_t(std::max(1, RendererPreferences().threadCount)));
  } catch (const std::bad_alloc&) {
    gLists.clear();
    return false;
  }
  return true;
}

void FinishLightCustomizeData() {
  std::vector<CustomBouncedList>().swap(gLists);
  gBounced = gBakedSwitch = false;
  // Entries and callers hold bare pointers to these curves, so none may be used past here.
  ReleaseCustomCurves();
}

const LightCustomCurve* ReadLightCustomDirectData() {
  double p[4];
  for (double& v : p) v = ReadReal(gControlFile);
  // Clamping comes before the lookup, so lights with equal clamped points share a curve: x1 of 0.5
  // with x2 of 0.3 makes x2 0.5001.
  ClampCustomCurvePoints(p);
  return FindOrMakeCustomCurve(p);
}

bool ReadLightCustomBouncedData(LightRec* light) {
  const LightCustomCurve* curve = ReadLightCustomDirectData();
  if (!curve) return false;
  if (gLists.empty()) return false;
  // Every list gains the entry at the same position; the light keeps that.
  const std::size_t at = gLists.front().entries.size();
  try {
    for (CustomBouncedList& list : gLists) {
      list.entries.emplace_back();
      list.entries.back().curve = curve;
    }
  } catch (const std::bad_alloc&) {
    // Trims just the lists that had grown: with at = 2, sizes 3, 2, 2 return to 2, 2, 2, so one
    // index still suits every list.
    for (CustomBouncedList& list : gLists) list.entries.resize(std::min(list.entries.size(), at));
    return false;
  }
  light->bouncedEntry = std::int32_t(at);
  gBounced = true;
  return true;
}

bool CustomBouncedActive() { return gBounced; }

void LightCustomizeDirect(LightRec* light, const float* scale, float* red, float* green, float* blue) {
  if (light->directCurve) CustomizeDirectColour(*light->directCurve, scale, red, green, blue);
}

bool AllocCustomRevIllumBuffers(std::int32_t rays) {
  const std::size_t n = std::size_t(std::max(rays, 0));
  try {
    for (CustomBouncedList& list : gLists)
      for (CustomBouncedEntry& e : list.entries) e.rays.resize(n);
  } catch (const std::bad_alloc&) {
    // Some entries may have been resized already; RayOf checks each entry's own size.
    return false;
  }
  return true;
}

void OpenCustomRevIllum(std::int32_t rays, std::int32_t thread) {
  CustomBouncedList* list = List(thread);
  if (!list) return;
  list->rayCount = rays;
  for (CustomBouncedEntry& e : list->entries) e.sum = {};
}

void SetCustomRevIllumRayIndex(std::int32_t ray, std::int32_t thread) {
  CustomBouncedList* list = List(thread);
  if (!list) return;
  list->currentRay = ray;
  // Slots keep the previous point's shares until cleared here.
  for (CustomBouncedEntry& e : list->entries)
    if (Share* r = RayOf(e, ray)) *r = {};
}

// Returns to a ray without clearing it, so more shares can be added.
void SelectCustomRevIllumRayIndex(std::int32_t ray, std::int32_t thread) {
  if (CustomBouncedList* list = List(thread)) list->currentRay = ray;
}

// Must run before Close, while the sum is still a total: a share of 0.4 in a sum of 1.0, scaled by
// 0.5, leaves 0.8.
void ScaleCustomRevIllumRayIndex(std::int32_t ray, std::int32_t thread, float factor) {
  CustomBouncedList* list = List(thread);
  if (!list) return;
  for (CustomBouncedEntry& e : list->entries) {
    Share* r = RayOf(e, ray);
    if (!r) continue;
    for (int k = 0; k < 3; ++k) {
      e.sum[k] -= (*r)[k];
      (*r)[k] *= factor;
      e.sum[k] += (*r)[k];
    }
  }
}

void AddCustomRevIllumShare(const LightRec* light, std::int32_t thread, const float share[3]) {
  CustomBouncedList* list = List(thread);
  if (!list || light->bouncedEntry < 0 || std::size_t(light->bouncedEntry) >= list->entries.size()) return;
  AddShare(*list, list->entries[std::size_t(light->bouncedEntry)], share);
}

void CloseCustomRevIllum(std::int32_t thread) {
  CustomBouncedList* list = List(thread);
  if (!list) return;
  for (CustomBouncedEntry& e : list->entries) {
    // A point that cast no ray has no share to correct.
    if (list->rayCount <= 0) {
      e.sum = {};
      e.active = false;
      e.gain = {1, 1, 1};
      continue;
    }
    // A total of 20 over 100 rays is a mean of 0.2; a curve taking 0.2 to 0.3 then gives a gain of
    // 1.5. Closing twice would divide again.
    for (float& s : e.sum) s /= float(list->rayCount);
    e.active = Largest(e.sum) > 1e-5f;
    e.gain[0] = CustomCurveGain(*e.curve, e.sum[0]);
    e.gain[1] = e.sum[1] == e.sum[0] ? e.gain[0] : CustomCurveGain(*e.curve, e.sum[1]);
    e.gain[2] = e.sum[2] == e.sum[0] ? e.gain[0] : CustomCurveGain(*e.curve, e.sum[2]);
  }
}

void ApplyCustomRevIllum(float colour[3], std::int32_t ray, std::int32_t thread) {
  CustomBouncedList* list = List(thread);
  if (!list) return;
  const float scale = gRevIllumBias.diffuse;
  for (CustomBouncedEntry& e : list->entries) {
    Share* r = e.active ? RayOf(e, ray) : nullptr;
    if (!r || Largest(*r) < 1e-4f) continue;
    for (int k = 0; k < 3; ++k) {
      // Swaps the light's old share for the bent one: colour 0.5, share 0.2, scale 1 and gain 1.5
      // give 0.6. The slot keeps the result, so a second call for the same ray would apply the
      // gain again.
      colour[k] -= (*r)[k] * scale;
      (*r)[k] *= e.gain[k];
      colour[k] += (*r)[k] * scale;
    }
  }
}

// The entry stays in the lists, so Close and Apply still treat it; only the light gives up its
// index.
void SetCustomRevIllumBaked(LightRec* light) {
  if (light->bouncedEntry < 0) return;
  for (CustomBouncedList& list : gLists) list.baked = light->bouncedEntry;
  gBakedSwitch = true;
  light->bouncedEntry = kNoBouncedEntry;
}

// Reports the switch once: true after a baked light was set, then false until another is.
bool TakeCustomRevIllumBaked() {
  const bool was = gBakedSwitch;
  gBakedSwitch = false;
  return was;
}

std::int32_t CustomRevIllumBakedIndex(std::int32_t thread) {
  const CustomBouncedList* list = List(thread);
  return list ? list->baked : kNoBouncedEntry;
}

void AddCustomRevIllumBakedShare(std::int32_t thread, const float share[3]) {
  CustomBouncedList* list = List(thread);
  if (!list || list->baked < 0 || std::size_t(list->baked) >= list->entries.size()) return;
  AddShare(*list, list->entries[std::size_t(list->baked)], share);
}

void CustomizeBakedIllum(float colour[3]) {
  if (gLists.empty()) return;
  // SetCustomRevIllumBaked gives every list the same index, so the first one serves any thread.
  const CustomBouncedList& first = gLists.front();
  if (first.baked < 0 || std::size_t(first.baked) >= first.entries.size()) return;
  const LightCustomCurve& c = *first.entries[std::size_t(first.baked)].curve;
  for (int k = 0; k < 3; ++k) colour[k] = ModulateCustomCurve(c, colour[k]);
}

bool ViewCustomBounced(std::int32_t thread, std::int32_t entry, std::int32_t ray, CustomBouncedView* out) {
  CustomBouncedList* list = List(thread);
  if (!list || entry < 0 || std::size_t(entry) >= list->entries.size()) return false;
  CustomBouncedEntry& e = list->entries[std::size_t(entry)];
  // A ray without a slot reads as zero.
  const Share* r = RayOf(e, ray);
  for (int k = 0; k < 3; ++k) {
    out->sum[k] = e.sum[k];
    out->gain[k] = e.gain[k];
    out->ray[k] = r ? (*r)[k] : 0;
  }
  out->active = e.active;
  return true;
}

std::int32_t CustomBouncedListCount() { return std::int32_t(gLists.size()); }
