#pragma once
// An eight-way subdivided box that files pointers to elements by their
// boxes and hands a query point every element filed along its path from the
// root.  Filled on one thread, then queried by many at once.  An element
// type provides `void GetBox(COctBox*) const`.
#include <oneapi/tbb/spin_rw_mutex.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "renderer/Source/UMemory.h"
#include "renderer/services/memory/ChunkArray.h"

struct COctBox {
  float min[3], max[3];
  float Centre(int k) const { return 0.5f * (min[k] + max[k]); }
  float Diagonal2() const {
    float d = 0;
    for (int k = 0; k < 3; ++k) d += (max[k] - min[k]) * (max[k] - min[k]);
    return d;
  }
  // The octant of child index i: bit k set takes the low half of axis k.
  COctBox Octant(int i) const {
    COctBox b = *this;
    for (int k = 0; k < 3; ++k) {
      const float c = Centre(k);
      if (i & (1 << k))
        b.max[k] = c;
      else
        b.min[k] = c;
    }
    return b;
  }
  // The child index of the octant that holds p; a point on a centre plane
  // goes to the low half.
  int ChildOf(const float p[3]) const {
    int i = 0;
    for (int k = 0; k < 3; ++k)
      if (p[k] <= Centre(k)) i |= 1 << k;
    return i;
  }
};

// A node: eight child slots (the value 1 in the first marks a leaf) and the
// elements filed at it.  Trivial, so nodes live in chunks and go with them.
struct COctNode {
  COctNode* mChild[8];
  void** mPoints;
  std::uint32_t mCount, mCapacity;

  void InitLeaf() {
    std::memset(this, 0, sizeof *this);
    mChild[0] = reinterpret_cast<COctNode*>(1);
  }
  bool HasChildren() const { return mChild[0] != reinterpret_cast<COctNode*>(1); }
  bool Append(void* e) {
    if (mCount == mCapacity) {
      const std::uint32_t capacity = std::max<std::uint32_t>(16, mCapacity + mCapacity / 2);
      auto* grown = static_cast<void**>(AllocateMemoryBlock(std::uint64_t(capacity) * sizeof(void*)));
      if (!grown) return false;
      if (mCount) std::memcpy(grown, mPoints, std::size_t(mCount) * sizeof(void*));
      if (mPoints) ReleaseMemoryBlock(mPoints);
      mPoints = grown;
      mCapacity = capacity;
    }
    mPoints[mCount++] = e;
    return true;
  }
  void FreePoints() {
    if (mPoints) ReleaseMemoryBlock(mPoints);
    mPoints = nullptr;
    mCount = mCapacity = 0;
  }
};

template <class T>
class COcTree {
 public:
  explicit COcTree(std::int32_t maxPoints = 8) : mMaxPoints(std::uint32_t(std::max(maxPoints, 1))) {
    mRoot.InitLeaf();
  }
  ~COcTree() { FreeAll(); }
  COcTree(const COcTree&) = delete;
  COcTree& operator=(const COcTree&) = delete;

  // The tree's box, before the first element; subdivision stops at the
  // first level whose cells are under 5e-6 along the box's largest extent
  // (at most 48 levels).
  void SetBox(const COctBox& box) {
    mBox = box;
    float e = 0;
    for (int k = 0; k < 3; ++k) e = std::max(e, box.max[k] - box.min[k]);
    mMaxDepth = 1;
    if (e > 0)
      while (mMaxDepth < 48 && !(std::ldexp(double(e), -std::int32_t(mMaxDepth)) < 5e-6)) ++mMaxDepth;
  }
  std::uint32_t MaxDepth() const { return mMaxDepth; }
  std::uint32_t NodeCount() const { return mNodes.Count(); }

  // Files the element under its own box or the one given; false without
  // memory (the tree stays whole for its release).
  bool AddPoint(T* element, const COctBox* box = nullptr) {
    COctBox b;
    if (box)
      b = *box;
    else
      element->GetBox(&b);
    tbb::spin_rw_mutex::scoped_lock lock(mLock, true);
    return RecursiveAdd(&mRoot, mBox, element, b, b.Diagonal2(), 0);
  }

  // Hands the predicate (pred.Found(point, element) -> true ends the
  // query) every element filed along the point's path; the number of
  // elements on the path.
  template <class P>
  std::int32_t Lookup(const float p[3], P& pred) {
    for (int k = 0; k < 3; ++k)
      if (!(p[k] >= mBox.min[k] && p[k] <= mBox.max[k])) return 0;
    tbb::spin_rw_mutex::scoped_lock lock(mLock, false);
    std::int32_t count = 0;
    const COctNode* node = &mRoot;
    COctBox box = mBox;
    while (node) {
      count += std::int32_t(node->mCount);
      for (std::uint32_t i = 0; i < node->mCount; ++i)
        if (pred.Found(p, static_cast<T*>(node->mPoints[i]))) return count;
      if (!node->HasChildren()) break;
      const int c = box.ChildOf(p);
      box = box.Octant(c);
      node = node->mChild[c];
    }
    return count;
  }

  void FreeAll() {
    for (std::uint32_t i = 0; i < mNodes.Count(); ++i) mNodes[i].FreePoints();
    mNodes.FreeAll();
    mRoot.FreePoints();
    mRoot.InitLeaf();
  }

 private:
  static void CreateNodeChildren(COctNode* node) { node->mChild[0] = nullptr; }

  bool RecursiveAdd(COctNode* node, const COctBox& nodeBox, T* element, const COctBox& box, float diagonal2,
                    std::uint32_t depth) {
    if (!node->HasChildren()) {
      if (node->mCount < mMaxPoints) return node->Append(element);
      CreateNodeChildren(node);
      if (depth < mMaxDepth) {
        void** old = node->mPoints;
        const std::uint32_t n = node->mCount;
        node->mPoints = nullptr;
        node->mCount = node->mCapacity = 0;
        bool ok = true;
        for (std::uint32_t i = 0; i < n && ok; ++i) {
          T* e = static_cast<T*>(old[i]);
          COctBox b;
          e->GetBox(&b);
          ok = RecursiveAdd(node, nodeBox, e, b, b.Diagonal2(), depth);
        }
        if (old) ReleaseMemoryBlock(old);
        if (!ok) return false;
      }
    }
    if (depth < mMaxDepth && !(diagonal2 > nodeBox.Diagonal2())) {
      for (int i = 0; i < 8; ++i) {
        bool overlaps = true;
        for (int k = 0; k < 3 && overlaps; ++k) {
          const float c = nodeBox.Centre(k);
          overlaps = (i & (1 << k)) ? box.min[k] <= c : box.max[k] > c;
        }
        if (!overlaps) continue;
        if (!node->mChild[i]) {
          COctNode* child = mNodes.Alloc();
          if (!child) return false;
          child->InitLeaf();
          node->mChild[i] = child;
        }
        if (!RecursiveAdd(node->mChild[i], nodeBox.Octant(i), element, box, diagonal2, depth + 1)) return false;
      }
      return true;
    }
    return node->Append(element);
  }

  COctNode mRoot;
  std::uint32_t mMaxPoints;
  std::uint32_t mMaxDepth = 1;
  tbb::spin_rw_mutex mLock;
  COctBox mBox{};
  CChunkArray<COctNode> mNodes;
};
