#pragma once
// The records of one object FORM that travel between the object file and the
// element's owner as a set.
#include <cstdint>

#include "animator/scene/fact_records.h"

// 'ffrm' (40 bytes): the camera's frame record.
struct CameraFrameRecord {
  std::int32_t width = 640;
  std::int32_t height = 480;
  double pixelAspect = 1;
  double film[2] = {};
  std::int32_t formatCode = 5;
  std::int32_t secondCode = 1;
};
constexpr std::uint32_t kCameraFrameSize = 40;

struct LightFileRecords {
  LightInfoRecord info;
  LightAttributesRecord attributes;
  bool attributesRead = true;
  LightShadowRecord shadow;
  LightGlowFogRecord glow;
  LightGlowFogRecord fog;
  bool shadowOn = false;
  bool glowOn = false;
  bool fogOn = false;
};

struct SmokeFileRecords {
  SmokeSettingsRecord info;
  SmokeAttributeRecord attributes;
  SmokeParticleRecord state;
};
