#pragma once
// The secondary irradiance cache: light for surfaces the camera sees only
// in mirrors and through glass.  The gather pass leaves sources on
// reflective and refractive samples; each slab re-traces them, passes the
// hits through a temporary file, and builds computed cache points from
// them that the shading of reflected and refracted rays looks up.
#include <atomic>
#include <cstdint>

#include "renderer/Source/GI/IrradiancePoint.h"
#include "renderer/Source/GI/OcTree.h"
#include "renderer/services/memory/ChunkArray.h"
#include "renderer/services/memory/TVector.h"

class CBufferGI;
struct Facet;
struct GroupRec;
struct RayRecord;
struct ShaderVarsRec;
struct UFFileRec;

// A gather sample on a reflective or refractive surface, to be re-traced.
struct IrradCacheSource {
  double position[3];
  float normal[3];
  Facet* facet;
  std::uint32_t flags;  // kIPointReflected, kIPointRefracted, kIPointKeptSource, 0x400000 blurred
  float weight;
  std::uint32_t reflection;  // shared-exponent colours
  std::uint32_t refraction;
};
constexpr std::uint32_t kSourceBlurred = 0x400000;

// One record of the cache file: 84 bytes, big-endian.
constexpr std::uint32_t kIrradRecordBytes = 84;

// What the buffer keeps of the cache between the gather pass and the
// shading pass of a slab.
struct IrradianceCacheState {
  CChunkArray<IrradCacheSource> sources;
  std::int32_t keptSources = 0;  // while not 0, every record written is kept
  UFFileRec* file = nullptr;     // the slab's temporary file, or null
  std::int32_t fileLock = 0;     // LockSpin word of the writes
  std::int32_t records = 0;      // records written, not yet loaded
  std::atomic<std::int32_t> traced{0};
  CChunkArray<CIPoint> points;
  COcTree<CIPoint> octree{8};
  // Refractive groups the gather pass hides: -1 until listed this frame.
  TVector<GroupRec*> refraction;
  std::int32_t refractionState = -1;
  bool refractionHidden = false;
  // Groups by their place in the frame's list (the facet references).
  TVector<GroupRec*> groups;
  std::int32_t computed = 0;  // computed points the lookups may use

  // Deletes a file a failure left and releases what the frame made.
  void Release();
};

// While on, the ray tracer hands every hit it shades to the cache file.
extern std::atomic<bool> gICacheCapture;

// The cache file of a slab.
void FillIrradCache(CBufferGI& b);
// The slab's file, made fresh and open for writing; closed, and deleted
// at once when it holds no record or a failure cut it.
bool OpenIrradCacheFile(CBufferGI& b);
void CloseIrradCacheFile(CBufferGI& b);
void Write2ICacheFile(CBufferGI& b, RayRecord* ray);
std::int32_t HideRefraction(CBufferGI& b, bool hide);
bool LoadIrradCache(CBufferGI& b);
// The facet reference of a record: the group's place in the frame's list
// and the facet's index in its group.  False for a facet in no group.
bool FacetReference(const Facet* f, std::uint32_t* group, std::uint32_t* index);
Facet* FacetAt(const GroupRec* g, std::uint32_t index);
// Numbers the frame's groups and lists them by number; false without memory.
bool NumberGroups(IrradianceCacheState& c);

// Irradiance of cache points.
void CalcIPoint(CBufferGI& b, CIPoint* p);
bool IrradCalcIPoints(CBufferGI& b, CIPointList& list, std::uint32_t first);
struct IrradBox {
  double min[3], max[3];
};
void SecPoints2Box(CBufferGI& b, IrradBox* box);

// The build of the cache from its points, and its lookup.
std::int32_t PackIrradCandidates(CBufferGI& b, float factor);
std::int32_t BuildIrradPoints(CBufferGI& b);
bool IrradBuildNodes(CBufferGI& b, CIPointList& list);
std::int32_t IrradAverage(CBufferGI& b, CIPointList& list);
void IrradAverage(const CIPoint* o, float irradiance[3], float direction[3], float* glossy);
// The sample's light from the computed cache points whose octagons hold it
// (into S); false when the cover is too thin.
bool LookupIrradPoints(CBufferGI& b, CRPoint* S, const ShaderVarsRec* sample, bool* marker);

// The point a shading sample is evaluated as (on the caller's stack, of
// kSamplePointBytes, zeroed): the pass, the flags, the sample's facet,
// position, normal and view; the shading normal when it turns from the
// point's, else null.
constexpr std::size_t kSamplePointBytes = 256;
const float* SamplePoint(const CBufferGI& b, CRPoint* p, const ShaderVarsRec* sample, std::uint32_t flags);

// The indirect light of a sample reached by a reflected or refracted ray:
// the grid point its position projects to, weighted by how squarely the
// camera sees it, completed from the cache; else computed on the spot.
void EvalSecondaryPoint(CBufferGI& b, float colour[3], ShaderVarsRec* sample, bool* found, bool glossy,
                        float* glossyOut);
// Where the camera sees a secondary point in the grid, and with what
// weight; false when it cannot be placed.
bool ProjectSecondary(const CBufferGI& b, const CRPoint* p, const ShaderVarsRec* sample, double* column,
                      double* row, float* weight);
