#pragma once
// The layers of a quad: sets of points on one continuous surface, at most
// one point per cell.  CQuadBuilder grows them by a flood over neighbouring
// cells, seeded from the layers of neighbouring quads already built, merges
// those that belong together and numbers them into the points' layer slots.
// CQuadLayout regroups a quad's points by the numbers stored.  All memory
// comes from the thread's scratch blocks.
#include <cstdint>

struct CTPoint;
struct CJoinInfo;
struct CScratchGI;

struct CQuadLayer {
  CQuadLayer* prev;
  CQuadLayer* next;
  CTPoint* calcPts;  // computed points
  CTPoint* intrPts;  // the others
  std::int32_t numCalc;
  std::int32_t numIntr;
  std::int32_t passId;  // -1 until a point is output into it

  std::int32_t NumPt() const { return numCalc + numIntr; }
  CTPoint* Representative() const { return calcPts ? calcPts : intrPts; }
};

class CQuadBuilder {
 public:
  CQuadBuilder(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t quadX,
               std::int32_t quadY, std::int32_t size, CScratchGI* pool);
  // False without memory.
  bool AddPoint(CTPoint* p);
  bool BuildQuad();
  CQuadLayer* Layers() const { return mLayer; }

  // The join records of points on the sides shared with built neighbours,
  // the facet groups, and a layer grown from each record.
  bool BuildJoins();
  bool UnionJoins(CTPoint** points, std::uint32_t count);
  void CalcJMask(CTPoint* p) const;

 private:
  struct QueueNode {
    QueueNode* next;
    CTPoint* point;
  };
  CTPoint*& At(std::int32_t column, std::int32_t row) { return mCells[row * mCol + column]; }
  std::uint8_t& Mask(std::int32_t column, std::int32_t row) { return mMask[row * mCol + column]; }
  CTPoint*& CellOf(const CTPoint* p);
  std::int32_t GridX(const CTPoint* p) const;
  std::int32_t GridY(const CTPoint* p) const;
  bool InQuad(const CTPoint* p) const;
  void MoveToFront(CTPoint* p);
  void RemoveFromCell(CTPoint* p);

  bool AddNewLayer();
  void ClearMask();
  bool StartLayer(CTPoint* seed);
  bool Enqueue(CTPoint* p);
  bool AddFacet(CTPoint* p);
  bool ScanNeighbor();
  bool ExecLayer(CTPoint* seed);
  bool FinishLayer();
  void OutputLayer();
  std::int32_t MergeLayers();
  bool MergeTest(CQuadLayer* m, CQuadLayer* l);
  void Append(CQuadLayer* l, CQuadLayer* m);
  void PutLayer2Tbl(CQuadLayer* l);
  void UpdateBounds(const CTPoint* p);
  void FacetGroups();

  std::int32_t mRow, mCol, mSize, mQuadX, mQuadY, mX0, mY0;
  std::uint32_t mScanPos = 0;
  std::int32_t mMinX = 0, mMinY = 0, mMaxX = 0, mMaxY = 0;
  CTPoint** mCells = nullptr;
  std::uint8_t* mMask = nullptr;
  CScratchGI* mPool;
  CQuadLayer* mLayer = nullptr;
  std::uint32_t mNumInPt = 0;
  CJoinInfo* mJoinInfos = nullptr;
  std::uint32_t mNumJoinInfos = 0;
  CTPoint** mPtArray = nullptr;
  QueueNode* mQueueHead = nullptr;
  QueueNode* mQueueTail = nullptr;
  QueueNode* mQueueFree = nullptr;
};

class CQuadLayout {
 public:
  explicit CQuadLayout(CScratchGI* pool) : mPool(pool) {}
  bool AddPoint(CTPoint* p);
  // The listed points by their layer numbers for the quad, highest number
  // first; null without points.  False without memory.
  bool CreateLayers(CQuadLayer** out, std::int32_t quadX, std::int32_t quadY, std::int32_t size);

 private:
  CScratchGI* mPool;
  CTPoint* mList = nullptr;
};
