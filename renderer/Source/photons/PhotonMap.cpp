// Storing photons and balancing them into the kd-tree.
#include "renderer/Source/photons/PhotonMap.h"

#include <omp.h>

#include <algorithm>
#include <utility>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/text/PString.h"

namespace {

// The segment balancers' shared progress: calls counted under a lock.
std::int32_t gSegmentLock = 0;
std::uint64_t gSegmentCount = 0;
ProgressCounter* gSegmentProgress = nullptr;

// The lock is taken only inside a parallel region, where several balancing tasks may count at
// once; serial calls skip it.
void CountSegment() {
  const bool team = omp_in_parallel();
  if (team) LockSpin(&gSegmentLock);
  if (++gSegmentCount % 1000 == 0 && gSegmentProgress) {
    gSegmentProgress->current += 1500;  // 1000 calls stand for 1500 photons
    ProgressTick(gSegmentProgress);     // an abort shows in the abort flag
  }
  if (team) UnlockSpin(&gSegmentLock);
}

// Turns the range source[s..e] into the subtree rooted at heap index k, whose children are 2k and
// 2k+1. Sibling subtrees work on disjoint ranges of `source` and write disjoint indices of
// `balanced`, so tasks need no lock for either array.
struct Balancer {
  PhotonRec** source;
  PhotonRec** balanced;
  std::int32_t taskDepth;

  // Picks the split that keeps the heap left-balanced, so that n photons fill indices 1..n without
  // gaps. For two or more photons the loop ends with 2m <= n < 4m. With n = 6, m is 2 and the
  // median s + 3 leaves 3 photons left and 2 right; with n = 5 it is e - 1, leaving 3 and 1.
  static std::uint32_t Median(std::uint32_t s, std::uint32_t e) {
    const std::uint32_t n = e - s + 1;
    std::uint32_t m = 1;
    while (4ull * m <= n) m *= 2;
    return n >= 3 * m ? s + 2 * m - 1 : e - m + 1;
  }
  // Longest side of the box. Ties go to the later axis: a cube splits on z, and x wins only when
  // strictly longer than both others.
  static std::uint32_t Axis(const float b[6]) {
    const float x = b[3] - b[0], y = b[4] - b[1], z = b[5] - b[2];
    if (x > y && x > z) return 0;
    return y > z ? 1 : 2;
  }

  // Places the median of s..e at heap index k; answers it and its axis.
  std::uint32_t Split(std::uint32_t k, std::uint32_t s, std::uint32_t e, const float box[6], std::uint32_t* axis) {
    const std::uint32_t median = Median(s, e);
    const std::uint32_t a = Axis(box);
    CountSegment();
    // A full sort isn't needed: this puts the median in place with no greater coordinate before it
    // and no smaller one after it, which is all the two child ranges rely on.
    std::nth_element(source + s, source + median, source + e + 1,
                     [a](const PhotonRec* p, const PhotonRec* q) { return p->position[a] < q->position[a]; });
    PhotonRec* p = source[median];
    // The axis bits are cleared first because a photon may still carry the axis of an earlier
    // balance.
    p->flags = (p->flags & ~(3u << kPhotonAxisShift)) | (a << kPhotonAxisShift);
    balanced[k] = p;
    *axis = a;
    return median;
  }

  template <class Recurse>
  void Children(std::uint32_t k, std::uint32_t s, std::uint32_t e, std::uint32_t median, std::uint32_t a,
                const float box[6], Recurse&& recurse) {
    const float split = source[median]->position[a];
    if (median > s) {
      // A lone photon becomes a leaf directly, without a Split, so its axis bits stay as they are
      // and it isn't counted.
      if (s < median - 1) {
        float left[6];
        std::copy(box, box + 6, left);
        left[3 + a] = split;
        recurse(2 * k, s, median - 1, left);
      } else {
        balanced[2 * k] = source[s];
      }
    }
    if (median < e) {
      if (median + 1 < e) {
        float right[6];
        std::copy(box, box + 6, right);
        right[a] = split;
        recurse(2 * k + 1, median + 1, e, right);
      } else {
        balanced[2 * k + 1] = source[e];
      }
    }
  }

  void Segment(std::uint32_t k, std::uint32_t s, std::uint32_t e, const float box[6]) {
    // An abort leaves `balanced` partly filled, so Balance checks the abort flag again before it
    // reads the array.
    if (UEAborted()) return;
    std::uint32_t a = 0;
    const std::uint32_t median = Split(k, s, e, box, &a);
    Children(k, s, e, median, a, box,
             [this](std::uint32_t c, std::uint32_t cs, std::uint32_t ce, const float* b) { Segment(c, cs, ce, b); });
  }

  // Each level down to taskDepth hands its children to new tasks; below that Segment recurses
  // within the same task, so small ranges don't pay for task creation.
  void SegmentMP(std::uint32_t k, std::uint32_t s, std::uint32_t e, const float box[6], std::int32_t depth) {
    if (UEAborted()) return;
    std::uint32_t a = 0;
    const std::uint32_t median = Split(k, s, e, box, &a);
    Children(k, s, e, median, a, box,
             [this, depth](std::uint32_t c, std::uint32_t cs, std::uint32_t ce, const float* b) {
               if (depth >= taskDepth) {
                 Segment(c, cs, ce, b);
                 return;
               }
               // `b` points to an array local to Children, which may be gone when the task runs.
               // The task needs the six values themselves, not the pointer.
               float copy[6];
               std::copy(b, b + 6, copy);
#pragma omp task firstprivate(c, cs, ce, copy, depth)
               SegmentMP(c, cs, ce, copy, depth + 1);
             });
#pragma omp taskwait
  }
};

// Releases the balancer's two arrays on every way out.
struct WorkArrays {
  PhotonRec** source = nullptr;
  PhotonRec** balanced = nullptr;
  ~WorkArrays() {
    if (source) TVectorAllocator().release(source);
    if (balanced) TVectorAllocator().release(balanced);
  }
};

void StartStatus(const char* title, std::int32_t end) {
  StatusSetup(PS(title), PS("Percent"), 0, end, 0, 1, 0);
}

}  // namespace

PhotonMap::~PhotonMap() {
  mBlocks.Abandon();
  mLights.Abandon();
}

void PhotonMap::Init() {
  mBlocks.Abandon();
  mStored = 0;
  mLights.Abandon();
  FillDirectionTables();
}

// Blocks and count are reset together: the first append to an empty block list adds the unused
// slot 0 again, and photon indices then restart at 1.
void PhotonMap::ClearPhotons() {
  mBlocks.FreeAll();
  mStored = 0;
}

void PhotonMap::Finish() {
  ClearPhotons();
  mLights.SetCapacity(0);  // closes the entries' files and frees their search blocks
}

// Adds n photon slots for the caller to fill, plus slot 0 on an empty map: n = 5 appends 6 slots,
// and the photons are 1..5. It takes no lock, unlike Store, so the two must not run at the same
// time. On failure the count is unchanged.
bool PhotonMap::AllocPhotons(std::uint32_t n) {
  const std::uint32_t slot0 = mBlocks.Count() == 0 ? 1 : 0;
  if (std::uint64_t(mStored) + n + 1 > UINT32_MAX) return false;
  if (!mBlocks.Append(slot0 + n)) return false;
  mStored += n;
  return true;
}

bool PhotonMap::Store(const std::uint8_t power[4], const double position[3], const double direction[3],
                      const float normal[3], std::uint32_t light, bool firstHit) {
  const bool team = omp_in_parallel();
  if (team) LockSpin(&mLock);
  const std::uint32_t slot0 = mBlocks.Count() == 0 ? 1 : 0;
  const bool got = std::uint64_t(mStored) + 2 <= UINT32_MAX && mBlocks.Append(slot0 + 1);
  // The chunk table moves when another thread's append grows it, so the
  // slot's address is taken under the lock; the chunk itself never moves.
  PhotonRec* slot = got ? &mBlocks[++mStored] : nullptr;
  if (team) UnlockSpin(&mLock);
  // From here the slot belongs to this call alone, so it is filled without the lock.
  if (!slot) return false;
  PhotonRec& p = *slot;
  for (int k = 0; k < 3; ++k) p.position[k] = static_cast<float>(position[k]);
  p.flags = (light & kPhotonLightMask) | (firstHit ? kPhotonFirstHit : 0) |
            DirectionBits(direction[0], direction[1], direction[2]);
  for (int k = 0; k < 4; ++k) p.power[k] = power[k];
  p.normal = DirectionBits(normal[0], normal[1], normal[2]);
  return true;
}

bool PhotonMap::Balance() {
  const std::uint32_t n = mStored;
  // A single photon is already at heap index 1, the root.
  if (n < 2) return true;
  StartStatus("Balancing kd-tree", 100);
  ProgressCounter progress{100, 0, n, 0};
  // The pointer refers to a local variable, so it is reset on each path out once the segments are
  // done or can't start.
  gSegmentProgress = &progress;
  gSegmentCount = 0;

  // The box starts from photon 1, since slot 0 holds no photon and would distort the bounds.
  for (int k = 0; k < 3; ++k) mBox[k] = mBox[3 + k] = Photon(1).position[k];
  for (std::uint32_t i = 2; i <= n; ++i) {
    const float* p = Photon(i).position;
    for (int k = 0; k < 3; ++k) {
      mBox[k] = std::min(mBox[k], p[k]);
      mBox[3 + k] = std::max(mBox[3 + k], p[k]);
    }
  }

  WorkArrays w;
  const std::uint64_t bytes = (std::uint64_t(n) + 1) * sizeof(PhotonRec*);
  w.source = static_cast<PhotonRec**>(TVectorAllocator().allocate(bytes));
  w.balanced = static_cast<PhotonRec**>(TVectorAllocator().allocate(bytes));
  if (!w.source || !w.balanced) {
    gSegmentProgress = nullptr;
    return false;
  }
  for (std::uint32_t i = 0; i <= n; ++i) w.source[i] = &Photon(i);

  Balancer b{w.source, w.balanced, std::max(1, RendererPreferences().threadCount)};
  float box[6];
  std::copy(mBox, mBox + 6, box);
#pragma omp parallel
#pragma omp single
  // One thread starts the recursion while the rest of the team picks up its tasks; the region ends
  // only when all of them have finished.
  b.SegmentMP(1, 1, n, box, 0);
  gSegmentProgress = nullptr;
  if (UEAborted()) return false;

  // Move every photon to its heap index once, by following cycles, with
  // the normal word holding the destination meanwhile.
  StartStatus("Sorting kd-tree", 3);
  progress = ProgressCounter{3, 0, 3, 0};
  w.balanced[0] = &Photon(0);
  // The sorted pointers are no longer needed, so their array is reused for the normals; a 32-bit
  // word fits wherever a pointer did. saved[i] belongs to the photon bound for heap index i.
  auto* saved = reinterpret_cast<std::uint32_t*>(w.source);
  for (std::uint32_t i = 0; i <= n; ++i) {
    saved[i] = w.balanced[i]->normal;
    w.balanced[i]->normal = i;
  }
  ++progress.current;
  if (!ProgressTick(&progress)) {
    // No photon has moved yet, so the pointers in `balanced` still lead to the right ones.
    for (std::uint32_t i = 0; i <= n; ++i) w.balanced[i]->normal = saved[i];
    return false;
  }
  // Each swap puts one photon in its final slot, so the work stays linear. If slots 1, 2, 3 hold
  // photons bound for 2, 3, 1, slot 1 swaps with 2, then with 3, and all three are in place.
  for (std::uint32_t i = 0; i <= n; ++i) {
    while (Photon(i).normal != i) std::swap(Photon(i), Photon(Photon(i).normal));
  }
  ++progress.current;
  if (!ProgressTick(&progress)) {
    // After the move saved[i] belongs to slot i itself; the pointers in `balanced` no longer match
    // their photons.
    for (std::uint32_t i = 0; i <= n; ++i) Photon(i).normal = saved[i];
    return false;
  }
  for (std::uint32_t i = 0; i <= n; ++i) Photon(i).normal = saved[i];
  ++progress.current;
  if (!ProgressTick(&progress)) return false;
  // The last heap index that has a child: with n = 5 it is 2, whose children are 4 and 5.
  mHalf = n / 2;
  return true;
}
