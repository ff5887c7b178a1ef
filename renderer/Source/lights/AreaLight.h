#pragma once
// Soft-shadow lights: the options of a rectangular area light ('AREA'),
// the light's samples (cells) and the soft-shadow record that the light
// holds once per render thread, with the per-frame set-up of the first
// record, the solid angles of the light's rectangle and its emission
// falloff.  The records hang off LightRec::area and go with the frame's
// memory.
#include <cstdint>

#include "renderer/services/memory/TVector.h"

struct LightRec;

struct AreaOptions {
  float mWidth = 10, mHeight = 10;
  double mHalfDiagonal = 0;
  std::int32_t mTwoSided = 0;  // emits on both faces
  std::int32_t mNumSamples = 100, mNumSecondary = 50;
  float mFalloffU = 0, mFalloffV = 0;  // emission exponents along X and Y
  float mBlockDist = 0;
  double mTotalWeight = 0;
  float mOptThreshold = 1;
  float mFirstPassMin = 0;
  std::uint8_t mFalloffOn = 1;
};

// One cell of the light, in the light's frame (z = 0 in its plane).
struct TSample {
  float mPos[3] = {0, 0, 0};
  float mColor[3] = {0, 0, 0};
  float mHalf[2] = {0, 0};
};

struct TSamplesVec : TVector<TSample> {
  std::int32_t mFirstPass = 0;
  float mColorScale = 0;
};

struct CLightSoftShadowRec {
  float mOptimize = 0;
  std::int32_t mQuality = 3;
  TSamplesVec mSamples;
  std::int32_t mThread = 0;
  AreaOptions* mOptions = nullptr;  // null for radial and parallel lights
  double mArea = 0;
};

// Bits of LightRec::secondFlags read here besides those of LightFunctions.h.
constexpr std::uint32_t kAreaMapEnergy = 0x2;  // cells placed by the light texture's energy

// The light's soft-shadow data: one record per render thread.
struct AreaLightRec {
  TVector<CLightSoftShadowRec> records;
};

// Gives the light its soft-shadow data (one fresh record per render
// thread); true at once when it has it.  False without memory.
bool AllocateSoftShadowData(LightRec* light);
// The derived fields once the options are read.
void FinishAreaOptions(AreaOptions* options);
// Stratifies the samples of a w x h rectangle centred on the origin into
// cells of equal area; false without memory.
bool AlignSamples(TSamplesVec* samples, float w, float h);
// The per-frame set-up of a rectangular light's first record; false
// without memory.
bool SetupArea(CLightSoftShadowRec* record, LightRec* light);
// The summed area of the cells.
float GetActiveArea(const TSamplesVec& samples);

// Solid angles (unit vectors; the triangle split keeps its edges short).
double Triangle2SolidAngle(const double a[3], const double b[3], const double c[3]);
// The light's rectangle seen from a point on its axis at the distance; 2 pi at 0 or below.
double SolidAngleScalar(const CLightSoftShadowRec& record, double distance);
double AreaSolidAngle(const CLightSoftShadowRec& record, double distance);
// The emission falloff of the area in the unit world direction, with the light's axes X and Z.
double Falloff(const AreaOptions& options, const double X[3], const double Z[3], const double direction[3]);
