#pragma once
// Per-line storage of the GI grid: one chain of small budget blocks per
// line, so a line is dropped in one walk and the grid moves down by
// exchanging chain heads.  And the slab swap, which lends the frame's
// sample-line buffers to the evaluation and gives them back after it.
#include <cstdint>
#include <functional>

#include "renderer/services/memory/TVector.h"

// The frame's line buffers: up to four arrays of sample-line pointers
// (arrays one and two of the first size, three and four of the second;
// arrays two to four may repeat an earlier one), and the allocation of a
// pixel row of the frame's per-pixel layers (none when empty) with the
// bytes such a row takes.
struct GILineBuffers {
  std::int32_t lineCount;
  std::int64_t firstSize, secondSize;
  unsigned char** arrays[4];
  bool wide;
  std::function<bool(std::int32_t pixelRow)> layerLines;
  std::int64_t layerBytes = 0;
};

// A block with the budget's 32-byte header fills 4 KiB.
constexpr std::uint32_t kLineBlockBytes = 4064;
constexpr std::uint32_t kLineBlockHeader = 16;  // next block, bytes used

class CLineGI {
 public:
  CLineGI() = default;
  ~CLineGI() { Release(); }
  CLineGI(const CLineGI&) = delete;
  CLineGI& operator=(const CLineGI&) = delete;
  CLineGI(CLineGI&& o) noexcept : mHead(o.mHead) { o.mHead = nullptr; }
  CLineGI& operator=(CLineGI&& o) noexcept;

  void Init() { mHead = nullptr; }
  void Release();
  // size bytes (a multiple of 4 is taken) from the head block, or a new one;
  // null when the budget refuses a block or size cannot fit in one.
  void* Alloc(std::uint32_t size);
  std::uint32_t BlockCount() const;

 private:
  unsigned char* mHead = nullptr;
};

class CAllocatorGI {
 public:
  TVector<CLineGI> mLines;

  void* Alloc(std::uint32_t size, std::int32_t line) { return mLines[std::uint32_t(line)].Alloc(size); }
  void Destroy() { mLines.SetCapacity(0); }
  // Drops lines 0 to n-1 and moves the others up by n; the last n end empty.
  void MoveDown(std::int32_t n);
  std::uint64_t GetMemUsage() const;
};

// Lends the frame's line buffers: PushSlab returns them to the budget,
// PopSlab (and the destructor) allocates them again.
class CSlabSwap {
 public:
  explicit CSlabSwap(GILineBuffers* buffers);
  ~CSlabSwap() { PopSlab(); }
  CSlabSwap(const CSlabSwap&) = delete;
  CSlabSwap& operator=(const CSlabSwap&) = delete;
  void PushSlab();
  void PopSlab();

 private:
  GILineBuffers* mBuffers;
  bool mSeparate[4];  // array one always; the others when not an earlier one
  bool mPushed = false;
};
