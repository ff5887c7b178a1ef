#pragma once
// The GI's door for the frame pipeline: the frame's GI settings record
// ('cgil') and its sky groups, read once per frame after the lights and the
// background.  GI frames themselves come with the GI buffer.
#include <cstdint>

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
