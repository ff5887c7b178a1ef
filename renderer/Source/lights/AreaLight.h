#pragma once
// Soft-shadow lights: the options of a rectangular area light ('AREA'),
// the light's samples (cells) and the soft-shadow record that the light
// holds once per render thread, with the per-frame set-up of the first
// record, the solid angles of the light's rectangle and its emission
// falloff.  The records hang off LightRec::area and go with the frame's
// memory.
#include <cstdint>

#include "renderer/Source/LightSources.h"
#include "renderer/Source/lights/CellLanes.h"
#include "renderer/Source/lights/CellProducts.h"
#include "renderer/Source/lights/CellTargets.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/services/memory/TVector.h"

struct Facet;
struct LightRec;
struct ShaderVarsRec;
struct TextureMapRec;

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

// One cell of the light, in the light's frame (z = 0 in its plane), with
// what the sampler last worked out for it at the current point.
struct TSample {
  float mPos[3] = {0, 0, 0};
  float mColor[3] = {0, 0, 0};
  float mTrans[3] = {1, 1, 1};      // transmission towards the point
  const TPosFacet* mRef = nullptr;  // the position it is seen from
  double mDir[3] = {0, 0, 0};
  double mDist = 0;
  double mSolid = 0;                // emission weight
  double mWeight = 0;               // geometric weight, then importance
  double mCosRecv = 0;
  std::uint32_t mRand = 0;
  float mHalf[2] = {0, 0};
  TSample* mNext = nullptr;         // pending group of the sampler
};

using TPosFacetVec = TVector<TPosFacet>;

// One of the three sums of a point: the count, the direction weighted by
// the brightest channel, and the colour.
struct SoftShadowAccum {
  std::int32_t count = 0;
  double direction[3] = {0, 0, 0};
  float cosine = 0;
  float colour[3] = {0, 0, 0};
};

struct TSamplesVec : TVector<TSample> {
  std::int32_t mFirstPass = 0;
  float mColorScale = 0;
};

// One emitting facet of an object light: a scene facet of three or four
// corners in eye space, with what the sampler last worked out for it at the
// current point.
struct TLightFacet {
  float mCenter[3] = {0, 0, 0};
  float mColor[3] = {0, 0, 0};      // emitted colour
  float mTrans[3] = {1, 1, 1};      // transmission towards the point
  const TPosFacet* mRef = nullptr;  // the position it is seen from
  double mDir[3] = {0, 0, 0};
  double mDist = 0;
  double mSolid = 0;                // emission weight
  double mWeight = 0;               // geometric weight, then importance
  double mCosRecv = 0;
  std::uint32_t mRand = 0;
  Facet* mSource[2] = {nullptr, nullptr};  // scene facets of the first and second triangle
  float mTriArea[2] = {0, 0};       // triangles (0, 1, 2) and (0, 2, 3)
  float mNormal[3] = {0, 0, 1};     // towards the emitting side
  float mCorner[4][3] = {};
  float mMaxEdge = 0;
  float mEdge[6] = {};
  std::uint8_t mQuad = 0, mSplit = 0;
  std::int32_t mTriangle = 0;       // the triangle whose sub-triangles are sampled
  SoftShadowAccum mSums[3];         // diffuse, second, highlight at the current point
  TLightFacet* mNextFacet = nullptr;
};

// A scene facet and the light facet made from it.
struct TFacetLookup {
  const Facet* facet = nullptr;
  std::int32_t index = 0;
};

// The light facets with the lookup from scene facets, sorted by address.
struct CLightFacetVec : TVector<TLightFacet> {
  TVector<TFacetLookup> mLookup;
  bool CopyFrom(const CLightFacetVec& other) {
    const bool facets = TVector<TLightFacet>::CopyFrom(other);
    return mLookup.CopyFrom(other.mLookup) && facets;
  }
};

// The emission cone of an object light for the GI's secondary cache.
struct TObjectCone {
  double point[3] = {0, 0, 0};
  double direction[3] = {0, 0, 0};
  double cosThreshold = 1, falloff = 1, size = 1;
};

// A light's soft-shadow record, one per render thread: the per-frame
// samples, average and shape constants (identical in every copy), and the
// state of the one point its thread is shading.
struct CLightSoftShadowRec {
  float mOptimize = 0;
  std::int32_t mQuality = 3;
  SoftShadowAccum mAccDiffuse, mAccSecond, mAccHighlight;
  TSamplesVec mSamples;
  std::int32_t mBlockedCount = 0;
  std::uint8_t mBothSides = 0, mBackLight = 0, mTranslucent = 0;
  // For the point being sampled: no target on the cells can fall near its
  // surface's horizon, so that none is tested for it.
  std::uint8_t mClearOfHorizon = 0;
  double mNormal[3] = {0, 0, 1};
  std::uint32_t mSeed = 0;
  ShaderVarsRec* mVars = nullptr;
  float mSpotFactor = 1;
  std::uint8_t mGIPoint = 0;
  float* mIrradOut = nullptr;
  double mIrradDir[3] = {0, 0, 0};
  class CLightHighlight* mHighlight = nullptr;  // the highlight evaluator of the sampling call in progress
  bool mSampleTexture = false;  // each sample is filtered by the light's texture
  // The light's texture map when its energy placed the cells: their colours
  // are then the map's, brought to the light's scale by the samples' colour
  // scale and the light's intensity.
  TextureMapRec* mMap = nullptr;
  std::int32_t mSampleCount = 0;
  double mDropoffFactor = 1;
  TSample mAverage;
  ThicknessRec mTransluc{0, 0};  // what the translucent shadow ray measures
  std::int32_t mThread = 0;
  const TPosFacet* mPositions = nullptr;  // the point's positions: mPosList, or the GI's own
  std::uint32_t mPositionCount = 0;
  TPosFacetVec mPosList;
  double mPoint[3] = {0, 0, 0};
  double mConeCos = 1, mConeSinNeg = 0;
  AreaOptions* mOptions = nullptr;  // null for radial and parallel lights
  double mArea = 0;
  // Object lights.
  CLightFacetVec mFacets;
  TObjectCone mObjCone;
  TLightFacet* mCurFacet = nullptr;  // the facet the shadow ray in flight aims at
  std::int32_t mCurTriangle = 0;
  std::uint8_t mObjSampling = 0;     // inside the sampler: shadow rays credit the facets they meet
  std::uint8_t mObjCredited = 0;     // the shadow ray in flight met a facet of the light and credited it
  // The cells' lanes of a rectangular light for this record's weighing,
  // built by each copy of the frame's set-up (empty when it had no memory).
  TCellLanes mLanes;
  // Where the weighing leaves a plain point's products of each cell, built
  // with the lanes (empty without memory: the samples then work them out).
  TCellProducts mProducts;
  // The rows its plain points' shadowed targets are worked out in, built
  // with the lanes.
  TCellTargets mTargets;
  // The records of the render threads lie side by side and are written at
  // every point: a cache line's worth of space keeps two threads' fields off
  // one line (the budget's blocks are not aligned to lines).
  std::uint8_t mSpacer[64] = {};

  // Member-wise copy with lists of their own; false when one could not be
  // had (that list is then empty).
  bool CopyFrom(const CLightSoftShadowRec& other);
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
// Point i of the n-point Hammersley set on the unit square centred on the
// origin: x = (i + 0.5) / n - 0.5 (in float), y = the radical inverse of i - 0.5.
void PlaneHammersley(std::uint32_t i, std::uint32_t n, float out[2]);
// Stratifies the samples of a w x h rectangle centred on the origin into
// cells of equal area; false without memory.
bool AlignSamples(TSamplesVec* samples, float w, float h);
// The per-frame set-up of a rectangular light's first record; false
// without memory.
bool SetupArea(CLightSoftShadowRec* record, LightRec* light);
// A colour of the cells of a map-driven light on the light's scale (before
// its intensity); unchanged for any other light.
void ScaleMapColor(const CLightSoftShadowRec& record, float colour[3]);
// The summed area of the cells.
float GetActiveArea(const TSamplesVec& samples);

// The per-frame set-up of the first record of every soft-shadow kind; false without memory.
bool SetupSoftShadowRecord(CLightSoftShadowRec* record, LightRec* light);
// Radial and parallel lights.
bool SetupRadial(CLightSoftShadowRec* record, LightRec* light);
// The whole light as one sample.
void InitAreaAvrg(CLightSoftShadowRec* record, LightRec* light);
// Copies the first record into every other and numbers them, then gives
// every record of a rectangular light its cells' lanes and its rows of
// products and targets; false without a list or when a copy could not get
// its memory (lanes or rows without it are only left empty: the sampler
// then works from the cells).
bool Dup2Threads(LightRec* light);
// The light's local frame in eye space, as its cells are weighed in.
CellFrame LightCellFrame(const LightRec* light);
// The first pass of samples: its count in mFirstPass, its first three spread over the pattern.
void CountOptimized(TSamplesVec* samples, const LightRec* light, float amount);
// The weights of every cell seen from the optimisation's reference point.
void SetupAreaOpt(CLightSoftShadowRec* record, LightRec* light);
// Removes the cells hidden behind geometry nearer than the block distance;
// false without a ray record.
bool ChkBlockDist(CLightSoftShadowRec* record, LightRec* light);
// The thread's record of the light; null (with a debugger note) for a thread
// the light holds no record of.
CLightSoftShadowRec* ThreadRecord(LightRec* light, std::int32_t thread);

// Solid angles (unit vectors; the triangle split keeps its edges short).
double Triangle2SolidAngle(const double a[3], const double b[3], const double c[3]);
// The light's rectangle seen from a point on its axis at the distance; 2 pi at 0 or below.
double SolidAngleScalar(const CLightSoftShadowRec& record, double distance);
double AreaSolidAngle(const CLightSoftShadowRec& record, double distance);
// A cell seen from a point, through the light's axes X, Y, Z and origin O.
double Quad2Solid(const TSample& cell, const double P[3], const double X[3], const double Y[3], const double Z[3],
                  const double O[3]);
// Half the length of the cell's edge-vector sum seen from R, and its unit direction.
double SolidAngleDir(const TSample& cell, const double R[3], const double X[3], const double Y[3],
                     const double Z[3], const double O[3], double out[3]);
// The emission falloff of the area in the unit world direction, with the light's axes X and Z.
double Falloff(const AreaOptions& options, const double X[3], const double Z[3], const double direction[3]);
