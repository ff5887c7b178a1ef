#pragma once
// The frame's GI irradiance buffer: the settings of the frame's 'cgil'
// record, the parameters and tables derived from them, the grid of the
// current slab with its per-line storage, and the stores it hands records
// out of.  One instance, theBufferGI, lives for the whole job; each frame
// re-arms it and DoneBufferGI releases what the frame made.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "renderer/Source/GI/BufferGI_Alloc.h"
#include "renderer/Source/GI/CalcPhase.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GI/Octagon.h"
#include "renderer/Source/GI/RayArray.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/Source/LaterStage.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/memory/ChunkArray.h"
#include "renderer/services/memory/TVector.h"

struct GroupRec;
struct ShaderVarsRec;
struct CAPoint;
struct CRPoint;
struct CellGI;
struct GISlabWindows;

// The 26 values of 'cgil' in their stored order; CheckSettingsGI clamps
// them into their ranges.
struct GIBufferSettings {
  std::int32_t enabled;
  std::int32_t rayCount;
  std::int32_t secondaryRays;
  float coneAngle;  // degrees, 1 to 176
  std::int32_t sampleArea;  // quad size 2^n, 0 to 5
  float angleTolerance;
  float colorTolerance;
  float detailsFactor;
  std::int32_t showSamples;
  ARGB samplesColor;
  std::int32_t skyEnabled;
  float skyIntensity;
  std::int32_t colorFrom;  // 0 sky map, 1 sky colour, 2 adaptive sky map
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

// A window in sample units; bottom and right exclusive.
struct GIWindow {
  std::int32_t top, left, bottom, right, width, height;
};

constexpr std::int32_t kJoinTableSize = 10010;
constexpr std::uint64_t kSlabReserve = 262144;
// What the shading pass of a slab allocates beside the slab's lines: its
// band contexts and their sample masks.
std::uint64_t ShadingPassReserve();

class CBufferGI {
 public:
  GIBufferSettings settings{};  // always the first member
  std::int32_t mMode = 0;       // 1 sky illumination, 2 reverse illumination
  float mCosHalfCone = 0;
  float mCos80 = 0;
  TVector<CThreadGI> mThreads;  // one per render thread
  std::int32_t mNumLines = 0;
  std::int32_t mNumCols = 0;
  std::int32_t mColOffset = 0;
  std::int32_t mRowOffset = 0;
  std::int32_t mRowOffset0 = 0;
  std::int32_t mFirstLine = 0;
  std::int32_t mQuadSize = 0;
  bool m1x1 = false;
  TVector<CRPoint**> mLines;  // per line mNumCols cell heads
  std::int32_t mMultiCells = 0;
  GIWindow mWindow{};
  std::int32_t mPassId = 0;
  std::int32_t mLastFrame = -1;
  std::int32_t mSlabInFrame = -1;
  CChunkArray<CRayCell> mRayCells;  // sub-cells of the ray sets (gRayCellStore)
  // Octagons of lines carried into the next slab come from the second
  // store; the slab shift empties the first and exchanges the two.
  CChunkArray<COctagon> mSharedStores[2];
  CChunkArray<COctagon>* mStore[2] = {&mSharedStores[0], &mSharedStores[1]};
  std::int32_t mStoreLock = 0;  // LockSpin word of the shared octagon store
  float mDetails1 = 0, mDetails2 = 0;
  float mSamplesColor[3] = {}, mSkyColor[3] = {};
  float mRayStep = 0, mRayStep2 = 0;
  bool mGlossySky = false, mGlossyReverse = false, mGlossyLights = false;
  CAllocatorGI mLineStore;
  GroupRec* mSkyGroup[3] = {};
  CCalcPhase mCalcPhase;
  // Blocks of the nearly transparent samples' records: the evaluation
  // unlinks those records, the blocks stay until the frame ends.
  unsigned char* mTempBlocks = nullptr;
  // Gather statistics: samples by coverage tenth, new points in the
  // temporary blocks and in the lines.
  std::uint32_t mCoverageClasses[11] = {};
  std::uint32_t mNewPoints[2] = {};
  // Bottom of the previous slab's gather window.
  std::int32_t mPreviousBottom = 0;
  // The secondary cache of the slab: sources, file, points.
  IrradianceCacheState mCache;

  // Clamps the settings, switches off what cannot run and sets the glossy
  // flags; false when the frame's GI has nothing to do.
  bool CheckSettingsGI();
  // The frame's parameters, tables, grid and GI window; false only without
  // memory (reported).
  bool InitTbl();
  std::int64_t GetLineSize() const;
  std::int32_t GetMinLines() const { return 3 * mQuadSize + 1; }
  bool Alloc1Line();
  // The point's octagon record, from the shared store for lines the next
  // slab keeps, else from the thread's store.  False after a report.
  bool AllocOctagon(std::int32_t line, CRPoint* point, CChunkArray<COctagon>* threadStore);
  bool RaysActive(bool secondary) const;
  // Thread 0's ray sets, one per count of the ray-count list.
  bool MakeRayArrays();
  // Every render thread's state, with copies of thread 0's ray sets; false
  // after a report.
  bool InitArrays();
  // Sizes the slab within the memory left and allocates its lines; false
  // when memory is short (the caller reports).
  bool AllocateSlab(GILineBuffers* buffers);
  // Computes a point's irradiance by rays (once: it marks the point
  // computed); 0 when it refused.  A thread below 0 is the calling one.
  std::int32_t CalcPt(CRPoint* point, bool primary, std::int32_t thread);
  // Adds the direct light of the GI lights to the point, sampled with their
  // soft shadows; false when the soft-shadow services are missing.
  bool CalcLight(CRPoint* point, std::int32_t* seed, bool primary, std::int32_t thread);
  // Narrows P's octagon by every unlike live point within two cells of its
  // cell (x, y).  With initialRadius, the radius each point had before the
  // loop narrowed any (the parallel loops pass it, so the result does not
  // follow the thread count); else the points' current radii.
  // A window (inclusive cells) keeps the narrowing inside it.
  struct CellBox {
    std::int32_t x0, y0, x1, y1;
  };
  void LinkNeighbours(CRPoint* p, std::int32_t x, std::int32_t y,
                      const std::function<float(const CRPoint*)>& initialRadius = {}, const CellBox* within = nullptr);
  // Evaluates the slab's grid after its gather pass: the corner points by
  // rays, then the quads and their mesh.  The frame's line buffers go back
  // to the budget meanwhile.  False on cancel, without memory, or when a
  // phase failed (reported).
  bool EvalBuffer(GILineBuffers* lineBuffers);
  // Evaluates the quads with corners (first column + 2k q, first row + 2l q).
  bool ProcessQuads(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t pass);
  // Progress: the next phase takes `share` percent of the bar; n more items
  // of the current phase are done (from any thread).
  void BeginCalcPhase(std::int32_t share, std::int32_t items);
  void UpdateCalcPhase(std::int32_t n);
  // Files a visible sample of the gather pass into its cell: merged into a
  // point of the same surface, or as a new point at the cell's head.
  void Update(ShaderVarsRec* sample);
  // size bytes from the temporary blocks; null without memory.
  void* AllocTemporary(std::uint32_t size);
  void ReleaseTemporary();
  // The slab's windows before its gather pass: set on the first slab, the
  // grid shifted on later ones.  And the window of the gather (true) or
  // the final pass.
  void InitFirstP(GISlabWindows* w);
  void InitSecondP(GISlabWindows* w, bool gather);
  // The pass becomes current; its points move to the front of the cells
  // of every line (all), or of the lines carried from the last slab.
  void SetActLayer(std::int32_t id, bool all);
  // The sample's indirect light (and glossy light when asked) from the
  // evaluated grid; found when it is the samples colour of show samples.
  void EvalAtShadingPoint(float colour[3], ShaderVarsRec* sample, bool* found, bool glossy, float* glossyOut);
  // Releases what the frame made (the sky groups go with DoneBufferGI).
  void Destroy();
  // The sky groups of the frame's 'cgil' slots.
  void ReleaseSkyGroups();
  ~CBufferGI();

  // Packing: whether a computed point may stand for P in cell (x, y); the
  // marking of the points none may stand for; the copy of the kept points.
  bool HasSimilarComputed(CRPoint* p, std::int32_t x, std::int32_t y);
  std::int32_t PackLines();
  bool CopyKeptPoints();

  // Threads of a parallel phase: they index their own state, so never more
  // than there are states.
  std::int32_t TeamSize() const;

  // Frees every thread's triangulated edges and their runs.
  void ReleaseThreadEdges();
 private:
  bool IsCorner(std::int32_t v) const;
  void DropTemporaryPoints();
  bool CornerList(TVector<CellGI>& list);
  bool CalcCorners(const TVector<CellGI>& corners);
  bool EvalQuads();
};

extern CBufferGI theBufferGI;

// Globals other modules of the renderer read.
extern double* gJoinTable;  // kJoinTableSize entries
extern double* gConeTable;
extern double gCosTolerance;
extern double gSinHalfCone;
extern float gAccuracyScale;
extern bool gGlossyGI;
// Whether the GI light lists (gGILights, gGIAreaLights) hold a light that
// gives glossy light.
extern bool gGILightsGlossy[2];

// The similarity of two grid points in [0, 1]: 0 across groups, normals
// beyond the angle tolerance and more than twice the larger radius apart.
double JoinWeight(const CRPoint* p, const CRPoint* q);
double JoinWeight(const CAPoint* p, const CAPoint* q, float radiusP, float radiusQ);

// The GI's module tag in its reports.
inline constexpr ModuleTag kGITag = Atlas::MakeFourCC("GILL");
// The GI's out-of-memory report ('GILL'); answers 0.
std::int32_t GIMemoryError(std::int32_t code, std::int64_t size);

// The GI window the gather pass renders over (set by InitTbl).
extern GIWindow gGIWindow;

// Adds or updates the irradiance point of the sample (GI buffer pass).
void UpdateBufferGI(ShaderVarsRec* sample);
// Adds the sample's indirect light from the buffer; false ends the sample's
// shading (show samples painted it).
bool AddAmbientGI(ShaderVarsRec* sample);
// Keeps the sample's pixel and undisplaced normal in its thread's
// displacement record, so that the points of a displaced group take the
// normal of the pixel.
void Displ2BufferGI(ShaderVarsRec* sample);
