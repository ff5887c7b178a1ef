// Frame utilities: piecewise clears, scan lists, slab row size, image
// stamps and the two byte-pixel operations.
#include "renderer/Source/FrameUtilities.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

#include "base/ticks.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/memory/ByteUtils.h"
#include "renderer/services/text/PString.h"

namespace {

// The last stamp of per-frame files, for the whole job (monotonic ticks).
std::uint32_t gLastStampTicks = 0;

// Fills 32-bit words piece by piece, so the host is polled and an abort noticed between pieces.
// After an abort the rest of the block keeps its old content.
void FillPieces(unsigned char* p, std::uint64_t words, std::uint32_t value) {
  while (!UEAborted()) {
    PollHost();
    const std::uint64_t n = std::min(words, kPieceWords);
    if (value == 0) {
      ZeroMem(p, n * 4);
    } else {
      FillMem(p, n * 4, value);
    }
    // Leaving here, before the subtraction, keeps the unsigned count from wrapping and avoids an
    // empty extra piece when the size is an exact multiple.
    if (words <= kPieceWords) return;
    p += kPieceWords * 4;
    words -= kPieceWords;
  }
}

// Returns null for a level without a name; BuildCameraImageTexts then prints the number.
const char* ModeText(std::int32_t mode) {
  switch (mode) {
    case 0:
      return "Wireframe";
    case 1:
      return "Flat";
    case 2:
    case 3:
      return "Phong";
    case 4:
      return "Ray Trace";
    default:
      return nullptr;
  }
}

unsigned char* DepthText(std::uint32_t type, std::int32_t kind) {
  if (type == 0) return PS("B&W");
  if (type == 1) return PS("Z Buffer");
  if (type < 4 || type > 7) return PStrConcat(PS("Dev #"), PStrNum(type), nullptr);
  switch (kind) {
    case 0:
    case 2:
      return PS("256 Colors");
    case 1:
      return PS("256 Shades");
    case 3: {
      const std::int32_t bits = gRenderScene.options.bitsPerPixel;
      return PS(bits == 16 ? "Thousands" : bits == 24 ? "Millions" : "Millions+");
    }
    default:
      return PStrConcat(PS("Scr #"), PStrNum(kind), nullptr);
  }
}

bool FilePerFrame() { return gJob.header.pictFiles || gJob.header.pngFiles || gJob.header.tgaFiles; }

}  // namespace

// Acts on thread 0 alone, which also covers calls outside a parallel region, where the thread
// number is 0. Other threads return at once, so worker code may call it freely.
void PollHost(std::optional<std::uint32_t> progress) {
  if (omp_get_thread_num() != 0) return;
  // The status is refreshed only when the tick field is set, and clearing it afterwards holds back
  // the next refresh until it is set again. The checkpoint below runs regardless of progress.
  if (progress && HostRecordGet32(kHRStatusTick) != 0) {
    const std::uint32_t total = gRenderScene.counters.facetTotal;
    StatusUpdateH(total, *progress, static_cast<std::int32_t>(total));
    HostRecordSet32(kHRStatusTick, 0);
  }
  HostProgressCheckpoint();
}

void ZeroMemoryBlock(void* block, std::uint64_t words) { FillPieces(static_cast<unsigned char*>(block), words, 0); }

void FillMemoryBlock(void* block, std::uint64_t words, std::int32_t value) {
  FillPieces(static_cast<unsigned char*>(block), words, static_cast<std::uint32_t>(value));
}

// Returns a list of separately allocated rows, or null for a zero size or a failed allocation. The
// caller owns it and passes the same count to ReleaseScanList, as the list does not store its
// length.
unsigned char** AllocateScanList(std::uint32_t count, std::uint32_t rowBytes) {
  if (count == 0 || rowBytes == 0) return nullptr;
  auto** list = static_cast<unsigned char**>(AllocateMemoryBlock(std::uint64_t(count) * sizeof(void*)));
  if (!list) return nullptr;
  for (std::uint32_t i = 0; i < count; ++i) {
    list[i] = static_cast<unsigned char*>(AllocateMemoryBlock(rowBytes));
    if (!list[i]) {
      // The entries from the failed row on were never written; nulling them lets ReleaseScanList
      // free the rows before it and skip the rest.
      std::fill(list + i, list + count, nullptr);
      ReleaseScanList(list, count);
      return nullptr;
    }
  }
  return list;
}

void ZeroScanList(unsigned char** list, std::uint32_t count, std::uint32_t rowBytes) {
  if (!list) return;
  // On the render threads: the rows are a slab's worth, and their pages are
  // touched first here.  The team's master polls the host.
  const std::int32_t threads = std::max(RendererPreferences().threadCount, 1);
#pragma omp parallel for schedule(static) num_threads(threads)
  // An OpenMP loop cannot be left early, so after an abort the remaining iterations do nothing.
  // Rows are cleared in whole words, so rowBytes should be a multiple of 4, as the sizes from
  // SlabLineSize are.
  for (std::int64_t i = 0; i < std::int64_t(count); ++i)
    if (!UEAborted()) ZeroMemoryBlock(list[i], rowBytes / 4);
}

void ReleaseScanList(unsigned char** list, std::uint32_t count) {
  if (!list) return;
  for (std::uint32_t i = 0; i < count; ++i)
    if (list[i]) ReleaseMemoryBlock(list[i]);
  ReleaseMemoryBlock(list);
}

// The window counts sub-samples and includes the border: 640 pixels at 4 sub-samples span 2568
// columns, giving 30816, or twice that with layered transparency.
std::int32_t SlabLineSize() {
  const FrameWindow& w = gRenderScene.frameWindow;
  return (w.endColumn - w.firstColumn) * (gRenderScene.LayeredTransparency ? 24 : 12);
}

void BuildCameraImageTexts(std::uint32_t a, std::uint32_t type, std::int32_t kind, std::int64_t elapsed,
                           CameraImageTexts* t) {
  const RenderScene& s = gRenderScene;
  const char* mode = ModeText(s.shadingLevel);
  const unsigned char* modeText = mode ? PS(mode) : PStrNum(s.shadingLevel);
  PStrCpy(t->depth, DepthText(type, kind));
  // The count includes the first frame, so the last one lies a - 1 steps on: first 10, step 5 and
  // 4 frames read "Frames 10 to 25 step 5". A count of 0 is caught by the first branch, before n
  // is used.
  const std::int64_t F = gJob.firstFrame, S = gJob.frameStep, n = std::int64_t(a) - 1;
  if (a <= 1) {
    PStrCpy(t->frames, PStrConcat(PS("Frame "), PStrNum(F), nullptr));
  } else if (FilePerFrame()) {
    PStrCpy(t->frames, PStrConcat(PS("Frame "), PStrNum(F + n), nullptr));
  } else if (S == 1) {
    PStrCpy(t->frames, PStrConcat(PS("Frames "), PStrNum(F), PS(" to "), PStrNum(F + n), nullptr));
  } else {
    PStrCpy(t->frames,
            PStrConcat(PS("Frames "), PStrNum(F), PS(" to "), PStrNum(F + n * S), PS(" step "), PStrNum(S), nullptr));
  }
  // The clamp comes before the narrowing, so a negative or huge time cannot change sign.
  const std::int32_t seconds = static_cast<std::int32_t>(std::clamp<std::int64_t>(elapsed, 0, 0x7FFFFFFF));
  // Reuses t->depth, which therefore has to be filled before this line.
  PStrCpy(t->info, PStrConcat(modeText, PS(", "), PStrNum(s.options.width), PS("x"), PStrNum(s.options.height),
                              PS(", "), t->depth, PStrCharStr('\r'), PS("Time: "), PStrTimeStr(seconds), nullptr));
}

// With a file per frame the time shown is that since the previous stamp, otherwise since the job
// began. For a job started at tick 600, stamps at 1800 and 2400 show 20 and 10 seconds per file,
// but 20 and 30 for a single output.
void StampCameraImage(UFFileRec* output, std::uint32_t frames, std::uint32_t type, std::int32_t kind) {
  if (UEAborted()) return;
  const std::uint32_t now = FWTickCount();
  std::uint32_t since = gJob.startTicks;
  if (FilePerFrame()) {
    // Frame 1 restarts the interval, because the static still holds the last stamp of an earlier
    // job.
    if (frames == 1) gLastStampTicks = gJob.startTicks;
    since = gLastStampTicks;
    gLastStampTicks = now;
  }
  CameraImageTexts texts;
  // Ticks run at 60 a second, and the unsigned difference stays right when the counter wraps once.
  BuildCameraImageTexts(frames, type, kind, (now - since) / 60, &texts);
  if (HostImageInfoFunction info = GetHostImageInfoCallback()) info(output, texts.info, texts.frames, texts.depth);
}

// Both pixels hold alpha first, then red, green, blue. P's alpha is scaled by a factor h, which
// starts as T's alpha; when T has colour and P is below full brightness, P is brightened and h
// lowered to match.
void CalcTransBackground(unsigned char P[4], const unsigned char T[4]) {
  std::int32_t a = P[0], r = P[1], g = P[2], b = P[3];
  const std::int32_t t0 = T[0];
  std::int32_t h = t0;
  const std::int32_t e = std::max({r, g, b});
  if (e < 255) {
    const std::int32_t m = std::max({T[1], T[2], T[3]});
    if (m != 0) {
      if (e == 0) {
        // For black there is nothing to brighten, so h just shrinks as T gets brighter: T all 255
        // gives 255 >> 8 = 0, and the pixel is cleared below.
        h = (t0 + (255 - m) * t0) >> 8;
      } else {
        // Taking at least e keeps the brightened channels within 255 and the divisor above zero.
        // With P 255, 100, 50, 0 and T 255, 155, 0, 0, k is 100 and q 652, so P becomes 100, 254,
        // 127, 0.
        const std::int32_t k = std::max(255 - m, e);
        const std::int32_t q = 65280 / k;
        r = (r * q) >> 8;
        g = (g * q) >> 8;
        b = (b * q) >> 8;
        h = (t0 + t0 * k) >> 8;
      }
    }
  }
  if (h != 255) a = (a + a * h) >> 8;
  // A pixel with no alpha left is zeroed whole, so no stray colour remains in it.
  if (a == 0) {
    std::memset(P, 0, 4);
    return;
  }
  P[0] = static_cast<unsigned char>(a);
  P[1] = static_cast<unsigned char>(std::min(r, 255));
  P[2] = static_cast<unsigned char>(std::min(g, 255));
  P[3] = static_cast<unsigned char>(std::min(b, 255));
}

// Adds G's colour to P, whose colour is not multiplied by its alpha. G's own alpha is ignored; its
// brightest channel serves as its coverage, and a black G changes nothing.
void AddGlowPixel(unsigned char P[4], const unsigned char G[4]) {
  const std::int32_t d = std::max({G[1], G[2], G[3]});
  if (d == 0) return;
  const std::int32_t a = P[0];
  if (a == 255) {
    for (int k = 1; k < 4; ++k) P[k] = static_cast<unsigned char>(std::min(P[k] + G[k], 255));
    return;
  }
  // P's old colour is dropped, and the glow is stretched to full brightness with its strength
  // moved to alpha: 100, 50, 0 gives alpha 100 and colour 255, 127, 0.
  if (a == 0) {
    P[0] = static_cast<unsigned char>(d);
    for (int k = 1; k < 4; ++k) P[k] = static_cast<unsigned char>(G[k] * 255 / d);
    return;
  }
  std::int32_t sum[4] = {0};
  // The sums are the alpha-weighted colours times 255, capped at 255 * 255.
  for (int k = 1; k < 4; ++k) sum[k] = std::min(G[k] * 255 + P[k] * a, 65025);
  const std::int32_t M = std::max({sum[1], sum[2], sum[3]});
  // While the brightest sum fits under the present alpha, alpha stays and dividing by it keeps the
  // bytes below 255. With alpha 100 and red 100, a glow of 50 sums to 22750 and gives red 227; a
  // glow of 100 sums to 35500, so alpha rises to 139 and red to 255.
  if (M / 255 < a) {
    for (int k = 1; k < 4; ++k) P[k] = static_cast<unsigned char>(sum[k] / a);
  } else {
    P[0] = static_cast<unsigned char>(M / 255);
    for (int k = 1; k < 4; ++k) P[k] = static_cast<unsigned char>(sum[k] * 255 / M);
  }
}
