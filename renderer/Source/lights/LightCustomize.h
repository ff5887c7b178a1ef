#pragma once
// A light's customisation curves at work: its direct light through its
// 'CSTD' curve, and its bounced light ('CSTB') by reverse illumination: the
// light's share of every GI ray of a point is recorded per render thread,
// and once the point's rays are in, each ray is corrected by the gain the
// curve gives the light's mean share.
#include <cstdint>

struct LightCustomCurve;
struct LightRec;

// The frame's bounced lists hold one list per render thread, each with one
// entry per light with a 'CSTB' record; a light keeps its entry's position,
// the same in every list (entries are never moved out from under it).
constexpr std::int32_t kNoBouncedEntry = -1;

// Reading: 'CSTD' gives the light its direct curve (null when memory is
// missing); 'CSTB' an entry in every thread's list.
const LightCustomCurve* ReadLightCustomDirectData();

// Per frame, from the GI set-up: every entry's ray array holds n rays.
bool AllocCustomRevIllumBuffers(std::int32_t rays);
// Whether any light of the frame has a bounced curve.
bool CustomBouncedActive();
// A GI point's rays on a thread (a thread below 0 is the caller's own).
void OpenCustomRevIllum(std::int32_t rays, std::int32_t thread);
void SetCustomRevIllumRayIndex(std::int32_t ray, std::int32_t thread);
void SelectCustomRevIllumRayIndex(std::int32_t ray, std::int32_t thread);
void ScaleCustomRevIllumRayIndex(std::int32_t ray, std::int32_t thread, float factor);
// The light's share of the current ray's hit (what the ray buffer's shading
// adds for it), into the light's entry of the thread's list.
void AddCustomRevIllumShare(const LightRec* light, std::int32_t thread, const float share[3]);
void CloseCustomRevIllum(std::int32_t thread);
void ApplyCustomRevIllum(float colour[3], std::int32_t ray, std::int32_t thread);

// Baked illumination: the light's photons were baked, so its share reaches
// the lists only through the ambient term; baked colours go through its curve.
void SetCustomRevIllumBaked(LightRec* light);
bool TakeCustomRevIllumBaked();
std::int32_t CustomRevIllumBakedIndex(std::int32_t thread);
void AddCustomRevIllumBakedShare(std::int32_t thread, const float share[3]);
void CustomizeBakedIllum(float colour[3]);

// What a test reads of a thread's list: the entry's sum, gain, activity and
// the ray's share; false without such an entry.
struct CustomBouncedView {
  float sum[3], gain[3], ray[3];
  bool active;
};
bool ViewCustomBounced(std::int32_t thread, std::int32_t entry, std::int32_t ray, CustomBouncedView* out);
std::int32_t CustomBouncedListCount();
