#pragma once
// Irradiance nodes: groups of mutually touching cache points whose
// irradiance is completed together, cut into parts the threads take.
#include <atomic>
#include <cstdint>

#include "renderer/Source/GI/IrradianceLinks.h"
#include "renderer/Source/GI/IrradiancePoint.h"
#include "renderer/services/memory/TVector.h"

class CBufferGI;

struct CIrradNode {
  TVector<CIPoint*> members;
  CIPoint* head = nullptr;
  std::int32_t ownCount = 0;    // representatives
  std::int32_t totalCount = 0;  // with the followers
  CILinkArray links;
  std::atomic<std::int32_t> parts{0};  // parts not yet finished
};

struct CIrradNodePart {
  CIrradNode* node;
  std::int32_t first;
  std::int32_t count;
  CIPoint** extra;  // a boundary part's own members, or null
};

// The six nearest touching points of one representative.
struct CIrradTouchLookup {
  double searchRadius = -1;  // squared
  double referenceRadius = 0;
  struct Found {
    CIPoint* point;
    float distance;
    float elliptic;
  } found[6];
  CIPoint* mCntr = nullptr;
  std::int32_t count = 0;

  double Radius() const { return searchRadius; }
  void Insert(CIPoint* candidate, float squaredDistance);
};

// Cuts a node into parts appended to the thread's list; false after a
// report or when aborted on entry.
bool NodeSplit(CIrradNode* node, TVector<CIrradNodePart>& parts);
// Completes the irradiance of one node part (and of its node, for the
// part that finishes last); 0 after an abort or a failure (reported).
std::int32_t IrradCalcSubNode(CBufferGI& b, CIrradNodePart& part);
// The coverage bucket of a candidate, 0.005 of coverage each: 0 to 99,
// with 0.5 in the last and a coverage that is not a number in the first.
std::int32_t CoverageBucket(double sumW);
// Nodes of this many members or more are split.
constexpr std::uint32_t kSplitMembers = 2048;
