#pragma once
// The points of the GI buffer's grid.  A grid point record is followed
// directly by its coverage bits, so records are sized per frame.
#include <atomic>
#include <cstdint>

struct Facet;
struct COctagon;

constexpr std::uint32_t kPointRemoved = 0x100;
constexpr std::uint32_t kPointComputed = 0x200;
constexpr std::uint32_t kPointMeshMarked = 0x400;      // receives its light from the mesh
constexpr std::uint32_t kPointMeshVisited = 0x800;     // visited by the mesh closing, then filled
constexpr std::uint32_t kPointSeveral = 0x1000;        // its cell holds several points
constexpr std::uint32_t kPointPackedCopy = 0x20000;    // a copy made by the packing
constexpr std::uint32_t kPointNoOctagon = 0x40000;
constexpr std::uint32_t kPointTemporary = 0x80000;     // of a nearly transparent sample
constexpr std::uint32_t kPointIsolated = 0x100000;     // no computed point stands for it
constexpr std::uint32_t kPointLayerIndex = 0x200000;
constexpr std::uint32_t kPointFirstLevel = 0x400000;   // the coarsest quad-tree level bit

// The fields both point kinds begin with.
struct CAPoint {
  CAPoint* link;  // next point of the cell
  std::uint32_t flags;
  Facet* facet;
  double position[3];
  float normal[3];
  float lightDirection[3];
  float irradiance[3];
  float radius;
  std::uint32_t layers;  // four byte slots, or an index into the layer store
};

// The render point of a grid cell; when glossy light is on the glossy colour
// follows, then the coverage bits.
struct CRPoint : CAPoint {
  COctagon* octagon;  // the head of the point's mesh links while a mesh exists
};

// A cell list ends at a null link or at the marker 1 of an empty cell.
inline bool IsPointLink(const CAPoint* a) { return a != nullptr && a != reinterpret_cast<const CAPoint*>(1); }
// A point's flags while other threads may be marking points computed.
inline std::uint32_t LoadFlags(const CAPoint* a) {
  return std::atomic_ref<std::uint32_t>(const_cast<CAPoint*>(a)->flags).load(std::memory_order_relaxed);
}
// The first live point from `a` on (null at the list's end), counting the
// removed entries passed.
CAPoint* NextLive(CAPoint* a, std::int32_t* passed);

// The four layer slots of a point: bytes in the layer word until a value of
// 256 or more arrives; then all four move, for good, to a block of four
// 16-bit values in the shared layer-index store, and the word holds its index.
std::uint16_t GetLayer(const CAPoint* p, std::int32_t slot);
// False only when the store cannot grow.
bool SetLayer(CAPoint* p, std::int32_t slot, std::uint16_t value);
bool SetLayer(CAPoint* p, std::int32_t slotA, std::int32_t slotB, std::uint16_t value);
// Empties the shared store (per frame).
void ResetLayerIndex();
std::uint32_t LayerIndexCount();

// The colours the GI paints points and samples with (show samples, the
// points no computed point stands for).
struct RGB_Real2 {
  float r, g, b;
  void CopyTo(float out[3]) const { out[0] = r, out[1] = g, out[2] = b; }
};
inline constexpr RGB_Real2 colBlack{0, 0, 0}, colWhite{1, 1, 1}, colRed{1, 0, 0}, colGreen{0, 1, 0},
    colBlue{0, 0, 1}, colYell{1, 1, 0}, colMagent{1, 0, 1};

// Record sizes of the frame (SetDataSize).
struct PointSizesGI {
  std::uint32_t point;        // full record with its coverage bits, a multiple of 8
  std::uint32_t coverage;     // a coverage record: link, flags, facet and the bits
  std::uint32_t maskOffset;   // where the bits start
  std::uint32_t maskBytes;
};
extern PointSizesGI gPointSizes;

// Sizes the records for an oversampling factor and the glossy switch;
// answers the glossy switch.
bool SetDataSize(std::int32_t oversampling, bool glossy);
// The glossy colour of a point (valid only while glossy light is on).
inline float* GlossyColour(CRPoint* p) { return reinterpret_cast<float*>(p + 1); }
inline const float* GlossyColour(const CRPoint* p) { return reinterpret_cast<const float*>(p + 1); }

// How far apart the light of two points is: the largest channel difference
// of their irradiance, plus that of their glossy colours while glossy light
// is on.
float ColorDiff(const CRPoint* a, const CRPoint* b);
// The point's light as a surface of the given shading normal receives it
// (null: the point's own), into out; the glossy colour likewise when
// glossyOut is given.  A shading normal turned from the point's, or away
// from its light direction, gets less.
void BumpLgt(const CRPoint* p, const float* shadingNormal, float out[3], float* glossyOut);
// How much two glossy points may be joined by the cosine of the angle
// between their view directions: 0 at 15 degrees or more, 1 within 2
// degrees, linear in the cosine between.
float GlossyDotWeight(double cosine);

struct GICellTest;
struct ShaderVarsRec;

// The best point of a cell list for the query point (its position, normal
// and radius): the candidate of the largest join weight, at least the
// weight passed in (a later equal one wins), with every bit of `mask` set
// and, when the test asks for a layer, in that layer toward its cell.  An
// entry on the query's facet ends the search.  A removed entry stands for
// the live point before it.  The weight and the entry matched come back.
CRPoint* Lookup(const CRPoint* query, CAPoint* list, double* weight, const GICellTest* test, CAPoint** entry,
                std::uint32_t mask);
// The same for a sample's facet, position and normal, by the candidates'
// radii alone: entries whose flags hold all of `mask` exactly when `wanted`
// says; ties keep the earlier candidate.
CRPoint* Lookup(CAPoint* list, double* weight, CAPoint** entry, Facet* facet, const double position[3],
                const float normal[3], std::uint32_t mask, bool wanted);
// The coverage bits a sample adds to a cell.  The frame keeps no per-pixel
// coverage masks, so every sample counts as one bit.
std::int32_t NumVisBits(const ShaderVarsRec* sample);
std::int32_t AddVisBits(const ShaderVarsRec* sample, std::uint8_t* bits);
