#pragma once
// The photon baker: bakes one photon light into a refined copy of a group's
// mesh for the database body of the light's file.  Every facet corner, every
// point that edge subdivision puts on the mesh's edges and every point that
// triangle subdivision puts inside facets gets a two-sided estimate of the
// light, blurred with its neighbours along the edges.  All working data of
// one group's bake lives in one control block; nothing survives the group
// but the file record.
#include <cstdint>

#include "renderer/Source/photons/PhotonRec.h"
#include "renderer/services/memory/ChunkArray.h"

struct GroupRec;
struct PhotonLightEntry;
struct UFFileRec;

struct CPointOut {
  float front[3];
  float back[3];
};

struct CPointData {
  float front[3];  // the point's own estimate
  float back[3];
  CPointOut* out;  // the blurred result, the VERT entry
  float own;       // how much the estimate counts for itself and its neighbours
  float acc;       // the total weight already in the output
};

struct CPoint {
  double* pos;
  float* normal;
  std::uint32_t out;  // its number in the VERT record
  CPoint* next;       // within a vertex block
  CPointData* data;
};

struct CEdge {
  CPoint* a;  // first end (the lower address until a triangle orients it)
  CPoint* b;
  std::uint32_t count;  // 2 for a bare edge, 2^k + 1 after subdivision
  CPoint** list;        // from a to b
  float length;         // -1 until measured
};

struct CCounts {
  std::uint32_t point, edge, pos, normal, pool, data;
  void* big;
};

struct CEdgeList {
  CPoint** list;
  std::uint32_t count;
};

// One facet of the baker's mesh.
struct CPrim {
  CPoint* corner[4];
  std::uint32_t count;
};

struct CBakePos {
  double v[3];
};
struct CBakeNormal {
  float v[3];
};

class CControlBlock {
 public:
  CControlBlock(float step, std::int32_t edgeSubdivMax, GroupRec* group, std::uint32_t entry,
                ProgressCounter* progress);
  ~CControlBlock();
  CControlBlock(const CControlBlock&) = delete;
  CControlBlock& operator=(const CControlBlock&) = delete;

  // A list of n point pointers: above 511 a block of its own, else n
  // consecutive pool slots that never straddle two pool blocks.
  CPoint** AllocList(std::uint32_t n);
  bool SaveCounts();
  // Pops the counts of the last SaveCounts back into the edges, positions
  // and normals; points, data and outputs stay.
  bool RestoreCounts();
  void SaveCounts2();
  // Back to the SaveCounts2 snapshot, points and data included; outputs and
  // FACE words stay.
  void RestoreCounts2();
  // Releases everything (also what a failed build leaves).
  void FreeMemory();

  std::uint32_t mMaxSubtree = 0;
  float mStep;
  std::int32_t mEdgeSubdivMax;
  GroupRec* mGroup;
  std::uint8_t mSmooth;
  std::uint32_t mMapEntry;
  ProgressCounter* mProgress;
  CChunkArray<CPoint> mPoint;
  CChunkArray<CEdge> mEdge;
  CChunkArray<CBakePos> mPos;
  CChunkArray<CBakeNormal> mNormal;
  CChunkArray<std::uint32_t> mFace;
  CChunkArray<CPoint*> mPtrPool;
  CChunkArray<CPointData> mData;
  CChunkArray<CPointOut> mOut;
  CChunkArray<CCounts> mCountStack;
  CChunkArray<CEdgeList> mEdgeList;
  void* mBigBlocks = nullptr;  // separately allocated lists, newest first
  CCounts mSaved{};
  std::int32_t mEndLock = 0;       // blurs that touch an edge's end points
  std::int32_t mProgressLock = 0;  // the progress record inside parallel loops
};

// The control block the bake jobs read; set while a group bakes.
extern CControlBlock* gBakeControl;

// The baker's progress step for item i at scale s.
void Update10(CControlBlock& cb, std::uint32_t item, double scale);

// The point estimate at a position into the data and its output.
void BakeAt(CControlBlock& cb, const double position[3], const float normal[3], CPointData* data,
            std::uint32_t thread);
// The baker's mesh of the group's facets with every corner baked, or null on
// failure or abort.  Freed with ReleaseMemoryBlock.
CPrim* BuildGeometry(CControlBlock& cb);
// Bakes the points of a dense group in blocks that share one gather at the
// block's first point.  Failures report and set the abort flag.
void BakeVertexBlock(CControlBlock& cb, const float box[6], float q);

// Edge subdivision: the point count of an edge of length L.
std::uint32_t EdgePointCount(double length, float step, std::int32_t edgeSubdivMax);
bool Create3Edges(CPoint* c0, CPoint* c1, CPoint* c2, CControlBlock& cb);
bool CreateEPoints_MP(CEdge* edge, CPoint* first, CPoint* second, CControlBlock& cb, float weight);
bool CreateFPoints_MP(CEdge* edge, CPoint* first, CPoint* second, CControlBlock& cb, float weight);
void AddBlur(CPointData* self, const CPointData* other);
void MutualBlur(CPoint* p, CPoint* q);
void BlurInterior(CControlBlock& cb);
// The edge pass over the mesh's facets.
bool BakeEdges(CControlBlock& cb, CPrim* prims);
// The triangle pass: the FACE words of every facet.
bool BakeTriangles(CControlBlock& cb, CPrim* prims);
bool Process1Triangle(std::uint32_t firstEdge, CPoint* c0, CPoint* c1, CPoint* c2, CControlBlock& cb);
std::int64_t Subdivide(CEdge* e0, CEdge* e1, CEdge* e2, std::int32_t depth, CControlBlock& cb);
// Turns the placeholder at w (followed by the middle point and the children's
// B and C words) into the node's code: the short form, or the long one with
// B + 4 and C inserted after it.  The header's words, or -1 without memory.
std::int64_t EncodeBakedNode(CChunkArray<std::uint32_t>& face, std::uint32_t w, std::int32_t split, std::int64_t B,
                             std::int64_t C);
CEdge* SplitEdgeHalf(const CEdge* edge, bool second, CControlBlock& cb);

// The most a group's VERT and FACE bytes may take together.
constexpr std::uint64_t kBakeSizeLimit = 1048576000;
// Bakes one group and writes its GRUP record; false on failure or abort.
// `inject` (tests) stands in for the point and word counts of the size limit.
bool BakeGroup2DataBase(GroupRec* group, PhotonLightEntry* entry, std::uint32_t entryIndex, float step,
                        std::int32_t edgeSubdivMax, ProgressCounter* progress);
// The size test of a group's record: true when 8 V + 4 F fits the limit,
// else the 'PHBK' -38 report naming the group when it has a name.
bool BakedRecordFits(std::uint64_t points, std::uint64_t words, const char* groupName);
// "bake time = mm:ss" of the elapsed seconds.
void PrintBakeTime(std::int64_t seconds);

// A vertex block: points linked from first to last that share one gather.
struct CVertexBlock {
  CPoint* first;
  CPoint* last;
  std::uint32_t count;
};
// Cuts every block of at least 2 E points into blocks of E and one of E to
// 2 E - 1 points (nothing for E at most 4); false without memory.
bool SplitVertexBlocks(CChunkArray<CVertexBlock>& blocks, std::uint32_t E);
