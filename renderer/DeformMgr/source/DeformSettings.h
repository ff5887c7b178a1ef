#pragma once
// A deformer's settings and its region's box as the deform steps take them:
// plain named fields.  The live deformer records and the stream's 'DCLS'
// and 'RCLS' bodies both turn into these; byte layouts belong to the stream
// encodings only (DeformStreamFormat.h).
#include <array>
#include <cstdint>

#include "base/math/matrix4.h"

using DeformPoint = std::array<double, 3>;

// Kind parameters, by kind.
struct TaperParameters {
  std::uint8_t smooth = 0;  // option A: starts gently at the low end
  std::uint8_t sine = 0;    // option B: ends gently at the high end
};
struct LinearWaveParameters {
  double waves = 0, phase = 0;
  std::int16_t squared = 0;
};
struct StretchParameters {
  DeformPoint boxMinimum{}, boxMaximum{};  // the captured box
  Atlas::Matrix4 capturedMatrix;           // region matrix at capture time
  Atlas::Matrix4 capturedInverse;          // the element's space into the captured box
  double fade = 1.0;
  std::uint8_t captured = 0;
};
struct BezierParameters {
  std::array<DeformPoint, 6> controls{};
  double value = 0;
  std::uint8_t followAnchor = 0;
};
struct Bezier2Parameters {
  std::array<DeformPoint, 20> controls{};
  double values[2] = {};
  std::uint8_t latticeFlags = 0, segments = 1;
};
struct BonesParameters {
  Atlas::Matrix4 intoBones, outOfBones;  // the element's space into the bones' space, and back
  std::int32_t boneCount = 0;
  std::int32_t refetchFlags = 0;  // bit 0: fetch the bones again before the next deformation
  std::int32_t blendMode = 0, blendPower = 0;
};
constexpr std::int32_t kBonesRefetch = 1;
struct CircularWave2Parameters {
  std::uint32_t waves = 0;
  double height = 0, wavelength = 0, gap = 0, radius1 = 0, radius2 = 0;
};
struct RunWaveParameters {
  double scale = 0;
  std::uint32_t octaves = 0;
  double exponent = 0;
  DeformPoint offset{}, size{};
};

struct DeformerSettings {
  std::int32_t id = 0;
  std::int32_t nameId = 0;
  std::int16_t kind = 4;
  double amount = 0;
  std::int8_t axis = 1;                   // 0 X, 1 Y, 2 Z, -1 none
  std::uint8_t deformed[3] = {1, 0, 0};   // X, Y, Z may change
  std::uint32_t flags = 0;                // bits 0-5 box tests, 13 off
  TaperParameters taper;
  std::uint8_t centred = 0;               // Bend: symmetric about the box's middle
  std::uint8_t squared = 0;               // Bulge: the squared profile
  LinearWaveParameters linearWave;
  std::int16_t circularWaves = 0;
  StretchParameters stretch;
  BezierParameters bezier;
  Bezier2Parameters bezier2;
  BonesParameters bones;
  CircularWave2Parameters circularWave2;
  RunWaveParameters runWave;
};

// Bits of DeformerSettings::flags.
constexpr std::uint32_t kDeformerBoxTests = 0x3F;
constexpr std::uint32_t kDeformerOff = 1u << 13;

// The region as the steps see it: the box in region space and the two
// matrices between region space and the element's (or object's) space.
struct DeformRegionBox {
  DeformPoint minimum{}, maximum{};
  Atlas::Matrix4 toObject;    // region space to object space
  Atlas::Matrix4 fromObject;  // object space to region space
};

// A region's whole record as the stream carries it ('RCLS'); its name is
// not shipped.
struct DeformRegionSettings {
  std::int32_t id = 0;
  std::uint32_t flags = 0;  // bit 0: switched off
  DeformPoint position{}, rotation{};
  DeformRegionBox box;
};
constexpr std::uint32_t kRegionOff = 1;
