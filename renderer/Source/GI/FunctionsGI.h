#pragma once
// The GI's door for the frame pipeline: the frame's GI settings record
// ('cgil') and its sky groups, read once per frame after the lights and the
// background.  GI frames themselves come with the GI buffer.
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/Util_Libs/FactRecords.h"

struct GroupRec;

// The 26 values of 'cgil' in their stored order.
struct GIBufferSettings {
  std::int32_t enabled;
  std::int32_t rayCount;
  std::int32_t secondaryRays;
  float coneAngle;
  std::int32_t sampleArea;
  float angleTolerance;
  float colorTolerance;
  float detailsFactor;
  std::int32_t showSamples;
  ARGB samplesColor;
  std::int32_t skyEnabled;
  float skyIntensity;
  std::int32_t colorFrom;
  ARGB skyColor;
  std::int32_t distanceEnabled;
  float distanceAmount;
  std::int32_t glossyEnabled;
  std::int32_t glossyRays;
  float glossySky;
  float glossyReverse;
  float glossyAngleBias;
  std::int32_t reverseLevel;
  float reverseAccuracy;
  float diffuseBias;
  float luminanceBias;
  float saturation;
};

enum GISkySlot { kGISkyIllumination = 0, kGISkyRefraction = 1, kGISkyReflection = 2 };

// The frame's GI state as read.
struct GIFrameState {
  GIBufferSettings settings;
  GroupRec* skyGroup[3];  // null for an empty slot
  bool active;            // the frame renders GI
  bool gathering;
};

extern GIFrameState gFrameGI;

// Reads the frame's 'cgil' record when the control stream holds one next;
// without it the frame has no GI and nothing is read.
void ReadBufferGI();

struct ShadeContext;

// The render loop's GI calls.  The slab calls come with the GI buffer; until
// then GIBufferActive stays clear and the loop never reaches them.
// Sizes the GI buffer's slab and allocates the context's slab rows; sets
// SlabRowCount.  False on failure.
LATER_STAGE bool AllocateSlabGI(ShadeContext* ctx);
// Evaluates the GI buffer for the slab after the GI buffer pass.
LATER_STAGE bool EvalSlabGI(ShadeContext* ctx);
// The context's rectangles become the GI buffer's next slab.
LATER_STAGE void FirstPass2GI(ShadeContext* ctx);
// The context's window: the GI buffer's slab (gather) or the image slab.
LATER_STAGE void SecondPass2GI(ShadeContext* ctx, bool gather);
// The window the GI buffer stored, back on the context.
LATER_STAGE void RestoreSlabGI(ShadeContext* ctx);
LATER_STAGE std::int32_t HideParticlesGI(bool hide);
LATER_STAGE std::int32_t HideRefractionGI(bool hide);
// The layer becomes the GI buffer's active transparency layer.
LATER_STAGE void SetActLayerGI(std::int32_t layer, bool all);

// The bands of the parallel shading pass: their number, and in `ends` a
// memory-budget block (the caller releases it) of that many floats, each the
// end row of a band counted from the slab top, the last the slab height.
// Bands end on multiples of N rows and carry about equal estimated shading
// cost, about four per thread.  0 after a memory error ('RLOP' 33).
std::int32_t GetSlabCountMP(ShadeContext* ctx, float** ends);
// The estimated shading cost of one sample of the group (computed once per
// frame into its calcFactor).
float GetGroupCalcFactor(const GroupRec* group);
