#pragma once
// The working record of the quad phases for one grid point: the quad
// evaluation's coverage links, the layer builder's lists and join fields,
// and the Delaunay joiner's edges.  Records come from a thread's scratch
// blocks and die with them.
#include <cstdint>

struct CRPoint;
struct Facet;
struct GroupRec;
struct CQuadLayer;
struct CTPoint;
struct CTEdge;
struct CTLink;

struct CCalcLink {
  CCalcLink* prev;
  CCalcLink* next;
  CTPoint* target;  // a computed point
  float weight;
  // The relative radii of the link's ends in each other's octagons (the
  // owner's position in the target's, the target's in the owner's), as
  // they were at the octagon changes counted; 0 counts none yet.
  std::uint32_t ownerChanges = 0, targetChanges = 0;
  double inTarget = 0, inOwner = 0;
};

// Points that must end in one layer of a quad, with the neighbour
// directions they came from.
struct CJoinInfo {
  CTPoint* mHead;
  std::uint8_t mDirMask;
};

struct CTPoint {
  float x, y;
  CRPoint* mRPoint;
  CTPoint* prev;
  CTPoint* next;
  CCalcLink* mCalcLinks;
  std::uint8_t mFixed;  // read only: its octagon is not narrowed here
  std::uint32_t mOctagonChanges;  // counts every narrowing of the octagon, from 1
  CTLink* mTLinks;
  float bound;
  float minD;
  float sumW;
  CQuadLayer* mLayer;
  std::uint32_t mFacetIdx;
  CJoinInfo* mJoinInfo;
  CTPoint* mJoinNext;
  std::uint8_t mJoinMask;
  std::uint16_t mTIndex;

  void Init(std::int32_t cx, std::int32_t cy, CRPoint* p);
  double ScreenDist(const CTPoint& o) const;
  Facet* GetFacet() const;
  GroupRec* Group() const;
  bool SameFacet(const CTPoint& o) const { return GetFacet() == o.GetFacet(); }
  void CalcWeight();
  void ChkColorDiff(float limit);
  CTEdge* LookTEdge(const CTPoint* o) const;
  bool FartherDist(const CTPoint* o) const;
  void SetJoinInfo(CJoinInfo* j);
  void MergeJoinInfo(CJoinInfo* k);
  void UnlinkCalc(CCalcLink* l);
  // Narrows the octagon so that the position lies just inside it.
  void Narrow(const double position[3]);
  // The link's relative radii, recomputed only when either octagon changed.
  void Coverage(CCalcLink* l, double* inTarget, double* inOwner) const;
  void Recover(CCalcLink* l) const;
};

inline void CTPoint::Coverage(CCalcLink* l, double* inTarget, double* inOwner) const {
  if (l->ownerChanges != mOctagonChanges || l->targetChanges != l->target->mOctagonChanges) Recover(l);
  *inTarget = l->inTarget;
  *inOwner = l->inOwner;
}

// Takes p out of the doubly linked list that head starts.
void UnlinkTPoint(CTPoint*& head, CTPoint* p);

// The relative distance of a position in the point's octagon (1 on its
// boundary); 100 when the point has none.
double RelOctRadius(const CRPoint* p, const double position[3]);
// Narrows the point's octagon so that the position lies just inside it.
bool AdjustOct2Pos(CRPoint* p, const double position[3]);
