#pragma once
// The tests' 'cgil' record: the frame's 26 GI values as the animation
// program writes them, with rays, sky colour and reverse illumination on.
#include <cstdint>
#include <vector>

#include "control_file_builder.h"

struct CgilValues {
  std::int32_t enabled = 1, rayCount = 100, secondaryRays = 50;
  float coneAngle = 170;
  std::int32_t sampleArea = 3;
  float angleTolerance = 30, colorTolerance = 0.05f, detailsFactor = 0.5f;
  std::int32_t showSamples = 0;
  std::uint32_t samplesColor = 0x00FF0000;
  std::int32_t skyEnabled = 1;
  float skyIntensity = 1;
  std::int32_t colorFrom = 1;
  std::uint32_t skyColor = 0x00FFFFFF;
  std::int32_t distanceEnabled = 0;
  float distanceAmount = 0;
  std::int32_t glossyEnabled = 0, glossyRays = 0;
  float glossySky = 0, glossyReverse = 0, glossyAngleBias = 0;
  std::int32_t reverseLevel = 1;
  float reverseAccuracy = 1, diffuseBias = 1, luminanceBias = 1, saturation = 1;
};

inline void AddCgil(ByteWriter& w, const CgilValues& v) {
  w.Text("cgil").BE32(v.enabled).BE32(v.rayCount).BE32(v.secondaryRays).F32(v.coneAngle).BE32(v.sampleArea);
  w.F32(v.angleTolerance).F32(v.colorTolerance).F32(v.detailsFactor).BE32(v.showSamples).BE32(v.samplesColor);
  w.BE32(v.skyEnabled).F32(v.skyIntensity).BE32(v.colorFrom).BE32(v.skyColor).BE32(v.distanceEnabled);
  w.F32(v.distanceAmount).BE32(v.glossyEnabled).BE32(v.glossyRays).F32(v.glossySky).F32(v.glossyReverse);
  w.F32(v.glossyAngleBias).BE32(v.reverseLevel).F32(v.reverseAccuracy).F32(v.diffuseBias);
  w.F32(v.luminanceBias).F32(v.saturation);
}

// The record with its three map slots empty, as a frame's effect blocks.
inline std::vector<std::uint8_t> CgilRecord(const CgilValues& v) {
  ByteWriter w;
  AddCgil(w, v);
  w.BE32(0).BE32(0).BE32(0);
  return w.Bytes();
}

// Bounce light alone: rays of reverse level 1, no sky, no secondary rays.
inline CgilValues BounceCgil(std::int32_t rays, std::int32_t sampleArea) {
  CgilValues v;
  v.rayCount = rays;
  v.secondaryRays = 0;
  v.sampleArea = sampleArea;
  v.skyEnabled = 0;
  v.reverseLevel = 1;
  return v;
}
