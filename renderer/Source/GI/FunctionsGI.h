#pragma once
// The GI's door for the frame pipeline: the frame's GI settings record
// ('cgil') and its sky groups, read once per frame after the lights and the
// background.  GI frames themselves come with the GI buffer.
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/services/fact_records/FactRecords.h"

#include "renderer/Source/GI/BufferGI.h"

struct GroupRec;
struct GroupAttachment;
struct LightRec;

// Reads the frame's 'cgil' record when the control stream holds one next
// (without it nothing is read) and arms the buffer for a frame that asks
// for GI.
void ReadBufferGI();
// The sky groups of the slots (the illumination sky only while GI is enabled).
GroupRec* GetGroupIllumSky();
GroupRec* GetGroupRefractionSky();
GroupRec* GetGroupReflectionSky();
GroupAttachment* GetShaderIllumSky();
GroupAttachment* GetShaderRefractionSky();
GroupAttachment* GetShaderReflectionSky();
// Appends a light of the GI ('LFL2' value 1) to its GI light list, which
// links through LightRec::next: the light must be off the frame's list.
void AddLight2GI(LightRec* light);
// Bytes the ray tracer leaves free when it builds its tree: a slab's worth
// of GI lines while GI is on, else the shading pass's buffers.
std::uint64_t GetMinFreeSizeBeforeRT();
// The end of the frame's GI: clears the pass flags and releases what the
// buffer and the 'cgil' slots made.
void DoneBufferGI();

struct Facet;

// Cast flags: the sky part is wanted; the scene is traced for reverse light.
constexpr std::uint32_t kCastSky = 1;
constexpr std::uint32_t kCastScene = 2;
// Casts one gathering ray from a buffer point: result holds the pre-set sky
// light (completed here) and receives the reverse light; the hit distance
// is -1 when nothing stopped the ray.  Answers 1.
std::int32_t CastRayGI(std::uint32_t flags, Facet* start, const double origin[3], const float direction[3],
                       float limit, float result[6], float* hitDistance, std::int32_t thread);

struct RayRecord;

// Whether a sky group has an environment map.
bool HasEnvironmentMap(const GroupRec* group);
// The colour of the group's sky in the direction (thread and ray value go
// to the sky shading); false when it is black.
bool CalcSkyMap(GroupRec* group, const float direction[3], float colour[3], std::int32_t thread,
                std::uint32_t rayValue);
// The sky a reflection or refraction ray that leaves the scene sees (alpha,
// red, green, blue): 1 when a sky colour was produced.
std::int32_t CalcSkyRT(RayRecord* ray, float colour[4]);

struct ShadeContext;

// The render loop's GI calls.
// Every render thread's GI state for the frame; false after a report.
bool InitArraysGI();
// Builds the render threads' GI state, sizes the GI buffer's slab and
// allocates the context's slab rows over the GI window; sets SlabRowCount.
// False on failure (reported when not a plain shortage of memory).
bool AllocateSlabGI(ShadeContext* ctx);
// Evaluates the GI buffer for the slab after the GI buffer pass.
bool EvalSlabGI(ShadeContext* ctx);
// The context's rectangles become the GI buffer's next slab.
void FirstPass2GI(ShadeContext* ctx);
// The context's window: the GI buffer's slab (gather) or the image slab.
void SecondPass2GI(ShadeContext* ctx, bool gather);
// The window the GI buffer stored, back on the context.
void RestoreSlabGI(ShadeContext* ctx);
// Marks the facets outside the GI for the gather pass; the number marked.
std::int32_t HideParticlesGI(bool hide);
// Hides the refractive groups from the gather pass (true) and shows
// exactly those again (false); the number of groups listed.
std::int32_t HideRefractionGI(bool hide);
// The layer becomes the GI buffer's active transparency layer.
void SetActLayerGI(std::int32_t layer, bool all);

// The bands of the parallel shading pass: their number, and in `ends` a
// memory-budget block (the caller releases it) of that many floats, each the
// end row of a band counted from the slab top, the last the slab height.
// Bands end on multiples of N rows and carry about equal estimated shading
// cost, about four per thread.  0 after a memory error ('RLOP' 33).
std::int32_t GetSlabCountMP(ShadeContext* ctx, float** ends);
// A shading band's sample mask with the rest of its cache line: the
// painters write it per block.
std::uint64_t ShadingBandMaskStride();
// The contexts of the pass's n bands held at once: all n when the budget has
// room for them, else as many as the pass's reserve counts, the bands then
// shaded that many at a time.  An empty slab takes a band per pixel row.
std::int32_t ShadingBandsHeld(std::int32_t n);
// The estimated shading cost of one sample of the group (computed once per
// frame into its calcFactor).
float GetGroupCalcFactor(const GroupRec* group);
