/*
 * Shows the render's progress through the host record: titles, numbers, bar levels, status texts
 * and a preview thumbnail. The setters for numbers, levels, titles and colours compare with what
 * the record holds, write on a difference and set a changed bit beside it. A StatusSetup call
 * fixes the scales in gStatus that later updates multiply their counts by, so it has to come
 * first. SetStatusPhase drives the texts and the thumbnail: phase 1 clears the job's figures,
 * phase 4 places the thumbnail that SendPreviewRows fills, and phase 5 works out times and sizes
 * from the frames done so far.
 */
#include "renderer/Source/StatusReport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/byte_order.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/process/HostLink.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/text/PString.h"

namespace {

constexpr std::int32_t kNoPrevious = 0x7FFFFFFF;

using Rect = LRect;

// State shared by the calls below. scale1 and scale2 turn counts into fractions of a bar;
// lastCount holds the highest count shown, so that a lower one does not pull the bar back;
// lastPhase5 is 0 until phase 5 has run once in the job.
struct StatusState {
  bool enabled = false;
  double scale1 = 1, scale2 = 1;
  std::uint32_t lastCount = 0;
  double lastMark = 0;
  Rect thumb{};
  std::int64_t lastPhase5 = 0;
  std::int64_t bytesAtLast = 0;
  std::int64_t previousBytes = kNoPrevious;
  std::int64_t previousTime = kNoPrevious;
  std::uint64_t freeSpace = 1;
  std::int64_t bytesToWrite = 0;
  bool renderingGI = false;
};

StatusState gStatus;

bool Active() { return gStatus.enabled && !UEAborted() && GetHostRecord(); }

double Clamp(double x) { return x <= 0 ? 0 : std::min(x, 1.0); }

void SetBits(std::uint32_t offset, std::int32_t bits) {
  HostRecordSet32(offset, HostRecordGet32(offset) | bits);
}

// The value goes in before its bit, the order that keeps the bit from announcing an old number.
void SetNumber(std::uint32_t offset, std::int32_t value, std::uint32_t bitsOffset, std::int32_t bit) {
  if (HostRecordGet32(offset) == value) return;
  HostRecordSet32(offset, value);
  SetBits(bitsOffset, bit);
}

float GetFloat(std::uint32_t offset) { return std::bit_cast<float>(HostRecordGet32(offset)); }

// Writes a progress value when it differs, setting the values bit.
void SetFloat(std::uint32_t offset, double value) {
  // Narrowed before comparing: a double such as 0.1 would differ from its own stored float and be
  // written again on every call.
  float v = static_cast<float>(value);
  if (GetFloat(offset) == v) return;
  HostRecordSet32(offset, std::bit_cast<std::int32_t>(v));
  SetBits(kSRProgressChanged, 1);
}

void SetTitle(std::uint32_t offset, const unsigned char* title, std::int32_t bit) {
  unsigned char* field = HostRecordField(offset);
  if (!title || PStrCompare(field, title) == 0) return;
  PStrCpy(field, title);
  SetBits(kSRProgressChanged, bit);
}

void SetColour(int index, std::uint16_t r, std::uint16_t g, std::uint16_t b) {
  unsigned char* c = HostRecordField(kSRColours + 6 * static_cast<std::uint32_t>(index));
  const std::uint16_t v[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    if (Atlas::LoadLE16(c + 2 * i) == v[i]) continue;
    Atlas::StoreLE16(c + 2 * i, v[i]);
    SetBits(kSRProgressChanged, 1);
  }
}

// Up to 255 the value is a grey: 128 gives 0x8000 in all three channels. Above that it holds red,
// green and blue in bytes 1, 2 and 3: 0x11223300 gives 0x3300, 0x2200 and 0x1100. The low byte is
// not used then.
void ValueColor(int index, std::uint32_t value) {
  if (value <= 255) {
    auto g = static_cast<std::uint16_t>(value * 256);
    SetColour(index, g, g, g);
  } else {
    SetColour(index, static_cast<std::uint16_t>(((value >> 8) & 0xFF) * 256),
              static_cast<std::uint16_t>(((value >> 16) & 0xFF) * 256),
              static_cast<std::uint16_t>(((value >> 24) & 0xFF) * 256));
  }
}

void SetTitlesAndNumbers(const unsigned char* t1, const unsigned char* t2, std::int32_t start, std::int32_t end,
                         std::int32_t current) {
  SetTitle(kSRTitle1, t1, 2);
  SetTitle(kSRTitle2, t2, 4);
  SetNumber(kSRStartNumber, start, kSRProgressChanged, 8);
  SetNumber(kSREndNumber, end, kSRProgressChanged, 16);
  SetNumber(kSRCurrentNumber, current, kSRProgressChanged, 32);
}

void SetItem(int k, const unsigned char* text) { SetStatusItem(k, text); }

void SetItemC(int k, const char* text) { SetItem(k, PS(text)); }

std::int64_t Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

}  // namespace

// Text is written and flagged without a comparison, unlike the setters above. Two flags go up: the
// item's own and one shared by the items.
void SetStatusItem(int k, const unsigned char* text) {
  unsigned char* field = HostRecordField(StatusItemTextOffset(k));
  if (!field) return;
  PStrCpy(field, text);
  HostRecordSet32(StatusItemFlagOffset(k), 1);
  HostRecordSet32(kSRAnyItemChanged, 1);
}

// The GI text comes first; after it the disk decides. An estimate equal to the free space, or a
// negative one, gives the caution.
void SetStatusLine() {
  if (gStatus.renderingGI) {
    SetItemC(191, "Status: Rendering GI Buffer");
  } else if (gStatus.bytesToWrite >= 0 && static_cast<std::uint64_t>(gStatus.bytesToWrite) < gStatus.freeSpace) {
    SetItemC(191, gJob.frameCount <= 1 ? "Status: Rendering Frame" : "Status: Rendering Animation");
  } else {
    SetItemC(191, "Caution: Low disk space!");
  }
}

namespace {

// With fields rendered, two counted images make up one frame.
std::int32_t FieldsDivisor() { return gRenderScene.options.fieldsRendered ? 2 : 1; }

// First frame + index x step.  The three come from the control file, so the
// number wraps as a 32-bit value rather than overflowing.
std::int32_t FrameNumber(std::int32_t first, std::int64_t index, std::int32_t step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(first) +
                                   static_cast<std::uint32_t>(index) * static_cast<std::uint32_t>(step));
}

void PreviewPhase() {
  std::int32_t area[4];  // left, top, right, bottom
  for (int i = 0; i < 4; ++i) area[i] = HostRecordGet32(kHRPreviewRect + 4 * static_cast<std::uint32_t>(i));
  // In doubles: the area is the host's and may lie anywhere in the 32-bit range.
  const double left = area[0] + 6.0, top = area[1] + 6.0;
  const double width = (area[2] - 6.0) - left, height = (area[3] - 6.0) - top;
  const double W = gRenderScene.options.width, H = gRenderScene.options.height;
  // An area of 12 pixels or less has no room for a thumbnail: none is shown.
  if (W <= 0 || H <= 0 || width <= 0 || height <= 0) return;
  // One scale for both sides keeps the proportions, and the limit of 1 stops small images from
  // being enlarged. An area from (0, 0) to (212, 162) leaves 200 x 150 inside the margins; an 800
  // x 400 image gets min(0.25, 0.375, 1) = 0.25, so 200 x 100, placed at (6, 31).
  const double m = std::min({width / W, height / H, 1.0});
  Rect r;
  r.width = static_cast<std::int32_t>(W * m + 0.5);
  r.height = static_cast<std::int32_t>(H * m + 0.5);
  r.left = static_cast<std::int32_t>(left + std::floor((width - W * m) * 0.5 + 0.5));
  r.top = static_cast<std::int32_t>(top + std::floor((height - H * m) * 0.5 + 0.5));
  r.right = r.left + r.width;
  r.bottom = r.top + r.height;
  const Rect& p = gStatus.thumb;
  // An unchanged rectangle is not repainted, as that would wipe the rows already shown.
  if (r.left == p.left && r.top == p.top && r.right == p.right && r.bottom == p.bottom) return;
  gStatus.thumb = r;
  PaintPreviewFrame();
}

// The first call of a job sets the starting time and byte count; a later one closes a frame and
// renews the estimates from the averages so far.
void ImagePhase() {
  const std::int64_t t = Now();
  const std::int64_t B = FrameWriterBytes();
  if (gStatus.lastPhase5 == 0) {
    gStatus.lastPhase5 = gJob.startTime;
    SetItem(205, PStrNumericalStr(HostRecordGet32(kHRThreadCount)));
    SetItemC(206, "64 bits");
  } else {
    const std::int64_t d = gJob.frameIndex + 1;
    const std::int64_t N = gJob.frameCount;
    const std::int64_t last = B - gStatus.bytesAtLast;
    SetItem(199, PStrKStr(last));
    if (gStatus.previousBytes != kNoPrevious) SetItem(200, PStrKSStr(last - gStatus.previousBytes));
    gStatus.previousBytes = last;
    // With 30 MB after 3 of 10 frames the average is 10 MB, 70 MB are still to come and the total
    // is 100 MB.
    const std::int64_t A = B / d;
    const std::int64_t R = (N - d) * A;
    gStatus.bytesToWrite = R;
    SetItem(201, PStrKStr(A * FieldsDivisor()));
    SetItem(202, PStrKStr(B + R));
    SetItem(203, PStrKStr(R));
    SetItem(204, PStrKStr(static_cast<std::int64_t>(gStatus.freeSpace)));
    SetStatusLine();
    const std::int64_t frameTime = t - gStatus.lastPhase5;
    SetItem(193, PStrTimeStr(static_cast<std::int32_t>(frameTime)));
    if (gStatus.previousTime != kNoPrevious)
      SetItem(194, PStrTimeStr(static_cast<std::int32_t>(frameTime - gStatus.previousTime)));
    gStatus.previousTime = frameTime;
    const std::int64_t elapsed = t - gJob.startTime;
    // Multiplied before dividing to keep the fraction: 10 s over 3 of 10 frames leaves 10 x 7 / 3
    // = 23 s, where 10 / 3 x 7 would give 21.
    const std::int64_t remaining = elapsed * (N - d) / d;
    SetItem(195, PStrTimeStr(static_cast<std::int32_t>(elapsed / d * FieldsDivisor())));
    SetItem(196, PStrTimeStr(static_cast<std::int32_t>(elapsed + remaining)));
    SetItem(197, PStrTimeStr(static_cast<std::int32_t>(remaining)));
    SetItem(198, PStrDateStr(t + remaining, t));
    gStatus.lastPhase5 = t;
  }
  gStatus.bytesAtLast = B;
}

void SetChangedArea(const LRect& r) {
  const std::int32_t v[4] = {r.left, r.top, r.right, r.bottom};
  for (int i = 0; i < 4; ++i) HostRecordSet32(kHRPreviewDirty + 4 * static_cast<std::uint32_t>(i), v[i]);
}

// A row for the host's preview: copied straight into an image the host
// registered in this process, else sent to it with 'MOVE'.
void Move(std::uint32_t destination, const unsigned char* bytes, std::uint32_t count) {
  if (unsigned char* image = GetHostPreviewImage()) {
    const std::size_t size = GetHostPreviewImageSize();
    // The test destination <= size comes first, as the unsigned size - destination would wrap
    // otherwise. A row that does not fit is dropped, not sent by command.
    if (MoveFitsPreview(GetHostRecord(), destination, count) && destination <= size && count <= size - destination)
      std::memcpy(image + destination, bytes, count);
    return;
  }
  // Kept in a named variable so that the lock lasts over reserving, filling and sending.
  const auto turn = LockHostRecord();
  unsigned char* at = BeginHostMove(destination, count);
  if (!at) return;
  std::memcpy(at, bytes, count);
  SendBridgeCommand(kCmdMove, 0);
}

}  // namespace

void StatusEnable(std::int32_t on) { gStatus.enabled = (on & 0xFF) != 0; }

// Sets up a single bar: level 2 stays full over the whole range 0 to 1. The argument done is the
// starting count, and StatusUpdate does not move the bar for counts up to it.
void StatusSetup(const unsigned char* title1, const unsigned char* title2, std::int32_t start, std::int32_t end,
                 std::int32_t current, std::uint32_t count, std::uint32_t done) {
  if (!Active()) return;
  SetTitlesAndNumbers(title1, title2, start, end, current);
  gStatus.scale1 = 1.0 / count;
  gStatus.scale2 = 1;
  SetColour(0, 0, 0, 0);
  SetColour(1, 0xFF00, 0xFF00, 0xFF00);
  SetColour(2, 0, 0, 0);
  SetColour(3, 0xFF00, 0xFF00, 0xFF00);
  SetFloat(kSRSubStart, 0);
  SetFloat(kSRSubEnd, 1);
  SetFloat(kSRLevel1, Clamp(done * gStatus.scale1));
  SetFloat(kSRLevel2, 1);
  gStatus.lastCount = done;
  gStatus.lastMark = 0;
  UpdateFreeMemoryInfo();
}

// Sets up two levels. Both are fractions of count1, while the sub-range is a fraction of count2:
// with count2 = 4, a sub-range of 1 to 3 becomes 0.25 to 0.75.
void StatusSetupH(const unsigned char* title1, const unsigned char* title2, std::int32_t start, std::int32_t end,
                  std::int32_t current, std::uint32_t count1, std::uint32_t count2, std::uint32_t done1,
                  std::uint32_t done2, std::uint32_t subStart, std::uint32_t subEnd, std::uint32_t colour1,
                  std::uint32_t colour2, std::uint32_t colour3, std::uint32_t colour4) {
  if (!Active()) return;
  SetTitlesAndNumbers(title1, title2, start, end, current);
  gStatus.scale1 = 1.0 / count1;
  gStatus.scale2 = 1.0 / count2;
  ValueColor(0, colour1);
  ValueColor(1, colour2);
  ValueColor(2, colour3);
  ValueColor(3, colour4);
  SetFloat(kSRSubStart, Clamp(subStart * gStatus.scale2));
  SetFloat(kSRSubEnd, Clamp(subEnd * gStatus.scale2));
  SetFloat(kSRLevel1, Clamp(done1 * gStatus.scale1));
  SetFloat(kSRLevel2, Clamp(done2 * gStatus.scale1));
  gStatus.lastCount = done1;
  gStatus.lastMark = done2;
  UpdateFreeMemoryInfo();
}

void StatusUpdate(std::uint32_t done, std::int32_t current) {
  if (!Active()) return;
  // The number is written even when the count has not grown; the bar waits for a higher count.
  SetNumber(kSRCurrentNumber, current, kSRProgressChanged, 32);
  if (done > gStatus.lastCount) {
    SetFloat(kSRLevel1, Clamp(done * gStatus.scale1));
    gStatus.lastCount = done;
  }
}

void StatusUpdateH(std::uint32_t done1, std::uint32_t done2, std::int32_t current) {
  if (!Active()) return;
  StatusUpdate(done1, current);
  if (done2 > gStatus.lastMark) {
    SetFloat(kSRLevel2, Clamp(done2 * gStatus.scale1 * (GetFloat(kSRSubEnd) - GetFloat(kSRSubStart))));
    gStatus.lastMark = done2;
  }
}

void StatusUpdateV(std::int32_t done) {
  if (!Active()) return;
  const double start = GetFloat(kSRSubStart), end = GetFloat(kSRSubEnd);
  // Maps the count into the sub-range: from 0.25 to 0.75, a done of 40 out of 100 gives 0.25 + 0.4
  // x 0.5 = 0.45.
  const double v = Clamp(start + done * gStatus.scale1 * (end - start));
  SetNumber(kSRCurrentNumber, done, kSRProgressChanged, 32);
  if (v > gStatus.lastMark) {
    SetFloat(kSRLevel2, v);
    gStatus.lastMark = std::floor(v);
  }
}

void StatusComplete() {
  if (!Active()) return;
  SetNumber(kSRCurrentNumber, HostRecordGet32(kSREndNumber), kSRProgressChanged, 32);
  SetFloat(kSRLevel1, 1);
  SetFloat(kSRLevel2, 1);
}

void StartAnimationStatus() {
  if (UEAborted()) return;
  SetNumber(kSRFirstFrame, gJob.firstFrame, kSRFrameChanged, 2);
  SetNumber(kSRCurrentFrame, gJob.firstFrame, kSRFrameChanged, 1);
  // The last frame is given at this point just for a single-frame job; SetupAnimationStatus puts
  // in the computed number for longer ones.
  SetNumber(kSRLastFrame, gJob.frameCount == 1 ? gJob.firstFrame : kUnknownLastFrame, kSRFrameChanged, 4);
}

void SetupAnimationStatus() {
  if (UEAborted()) return;
  // 20 field images are 10 frames; from frame 1 in steps of 2 the last is 1 + 9 x 2 = 19.
  const std::int32_t n = gJob.frameCount / FieldsDivisor();
  const std::int32_t step = n == 1 ? 1 : gJob.frameStep;
  SetNumber(kSRFirstFrame, gJob.firstFrame, kSRFrameChanged, 2);
  SetNumber(kSRLastFrame, FrameNumber(gJob.firstFrame, std::int64_t(n) - 1, step), kSRFrameChanged, 4);
  SetNumber(kSRCurrentFrame, gJob.firstFrame, kSRFrameChanged, 1);
  SetNumber(kSRFrameStep, step, kSRFrameChanged, 8);
}

void UpdateAnimationStatus() {
  if (UEAborted()) return;
  SetNumber(kSRCurrentFrame, FrameNumber(gJob.firstFrame, gJob.frameIndex / FieldsDivisor(), gJob.frameStep),
            kSRFrameChanged, 1);
}

void SetStatusFile(UFFileRec* file) {
  // Phase 1 puts the free space back to 1, so this has to run after it for the low-space test to
  // use the real figure.
  gStatus.freeSpace = UFGetFree(file);
  PString text;
  UFGetVolumeName(file, text);
  SetItem(190, text);
  UFGetName(file, text);
  SetItem(192, text);
}

void UpdateFreeMemoryInfo() {
  if (GetHostRecord()) SetItem(155, PStrKStr(static_cast<std::int64_t>(MaxFreeSize())));
}

void SetStatusRenderingGI(bool on) { gStatus.renderingGI = on; }

void SetStatusPhase(std::int32_t phase) {
  // Phase 1 runs even after an abort, so that no figures of the last job stay behind.
  if (phase != 1 && UEAborted()) return;
  switch (phase) {
    case 1: {
      // 1 free and 0 to write keep the low-space caution off until real figures arrive.
      gStatus.freeSpace = 1;
      gStatus.bytesToWrite = 0;
      gStatus.lastPhase5 = 0;
      gStatus.previousBytes = kNoPrevious;
      gStatus.previousTime = kNoPrevious;
      // An empty thumbnail makes the next phase 4 paint, even if the rectangle comes out as it did
      // in the last job.
      gStatus.thumb = Rect{};
      std::uint64_t budget = 0, charged = 0, requested = 0, count = 0;
      GetMemoryStats(&budget, &charged, &requested, &count);
      SetItem(154, PStrKStr(static_cast<std::int64_t>(budget)));
      break;
    }
    case 2:
      SetItemC(191, gRenderScene.options.deviceCode == 1 ? "Status: Rendering Z Buffer" : "Status: Rendering Map");
      break;
    case 4:
      PreviewPhase();
      break;
    case 5:
      ImagePhase();
      break;
    case 3:
      HeaderStatusInfo();
      break;
    case 6:
      FrameStatusInfo();
      break;
    default:
      break;
  }
}

void PaintPreviewFrame() {
  if (HostRecordGet32(kHRPreviewBase) == 0) return;
  std::int32_t area[4];
  for (int i = 0; i < 4; ++i) area[i] = HostRecordGet32(kHRPreviewRect + 4 * static_cast<std::uint32_t>(i));
  // The area and row bytes are the host's: taken in 64 bits, and a row whose
  // offset does not fit the 32-bit destination is not sent.
  const std::int64_t rowBytes = HostRecordGet32(kHRPreviewRowBytes);
  const std::int64_t width = std::int64_t(area[2]) - area[0];
  if (width <= 0 || rowBytes < 0 || static_cast<std::uint64_t>(width) * 4 > kMoveCapacity) return;
  const Rect& t = gStatus.thumb;
  // Widened by one pixel all round for a border: a thumbnail from 6 to 206 fills columns 5 to 206.
  const std::int64_t bl = std::int64_t(t.left) - 1, bt = std::int64_t(t.top) - 1;
  const std::int64_t br = std::int64_t(t.right) + 1, bb = std::int64_t(t.bottom) + 1;
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
  for (std::int64_t y = area[1]; y < area[3]; ++y) {
    const std::int64_t destination = (y - area[1]) * rowBytes;
    // The offset does not shrink from row to row, so no later row could fit either.
    if (destination > 0xFFFFFFFFll) break;
    for (std::int64_t i = 0; i < width; ++i) {
      const std::int64_t x = area[0] + i;
      const bool inside = y >= bt && y < bb && x >= bl && x < br;
      Atlas::StoreLE32(row.data() + 4 * i, inside ? 0xFF000000u : 0x00FFFFFFu);
    }
    Move(static_cast<std::uint32_t>(destination), row.data(), static_cast<std::uint32_t>(row.size()));
  }
  LRect whole;
  SetLRect(&whole, area[0], area[1], area[2], area[3]);
  SetChangedArea(whole);
}

void SendPreviewRows(const unsigned char* const* rows, std::int32_t top, std::int32_t bottom) {
  if (HostRecordGet32(kHRPreviewBase) == 0) return;
  const Rect& th = gStatus.thumb;
  const std::int64_t H = gRenderScene.options.height, W = gRenderScene.options.width;
  const std::int64_t h = th.height, w = th.width;
  if (H <= 0 || W <= 0 || h <= 0 || w <= 0 || static_cast<std::uint64_t>(w) * 4 > kMoveCapacity) return;
  const std::int32_t areaLeft = HostRecordGet32(kHRPreviewRect), areaTop = HostRecordGet32(kHRPreviewRect + 4);
  const std::int32_t rowBytes = HostRecordGet32(kHRPreviewRowBytes);
  // Rounded up, so that a thumbnail row falls to one band: with 400 rows shown as 100, image rows
  // 0 to 63 give rows 0 to 15, and row 16 takes image row 64 from the next band.
  const std::int64_t t0 = (top * h + H - 1) / H, t1 = (bottom * h + H - 1) / H;
  std::vector<unsigned char> out(static_cast<std::size_t>(w) * 4);
  std::int64_t t = t0;
  for (; t < t1; ++t) {
    if (UEAborted()) break;
    const std::int64_t source = t * H / h;
    if (source < top || source >= bottom) continue;
    const unsigned char* row = rows[source - top];
    for (std::int64_t x = 0; x < w; ++x) {
      const unsigned char* p = row + 4 * (x * W / w);
      unsigned char* q = out.data() + 4 * x;
      q[0] = p[3];
      q[1] = p[2];
      q[2] = p[1];
      q[3] = p[0];
    }
    HostProgressCheckpoint();
    // Relative to the area's corner: a thumbnail at (6, 31) in an area at (0, 0) with 848 bytes a
    // row starts at 24 + 31 x 848 = 26312.
    const std::int64_t destination =
        (std::int64_t(th.left) - areaLeft) * 4 + (th.top + t - areaTop) * static_cast<std::int64_t>(rowBytes);
    if (destination < 0 || destination > 0xFFFFFFFFll) continue;
    Move(static_cast<std::uint32_t>(destination), out.data(), static_cast<std::uint32_t>(out.size()));
  }
  // The changed area grows by the rows sent.
  LRect changed, sent;
  // Starts from what the record holds, so that bands marked earlier stay inside the changed area.
  SetLRect(&changed, HostRecordGet32(kHRPreviewDirty), HostRecordGet32(kHRPreviewDirty + 4),
           HostRecordGet32(kHRPreviewDirty + 8), HostRecordGet32(kHRPreviewDirty + 12));
  SetLRect(&sent, th.left, static_cast<std::int32_t>(th.top + t0), th.right, static_cast<std::int32_t>(th.top + t1));
  UnionLRect(&changed, &sent, &changed);
  SetChangedArea(changed);
}

void StatusCheckpoint(std::uint32_t done, std::int32_t current) {
  // The bars are written when the tick is set, which is then cleared; with the tick at 0 a call
  // costs little more than the checkpoint.
  if (HostRecordGet32(kHRStatusTick) != 0) {
    StatusUpdate(done, current);
    HostRecordSet32(kHRStatusTick, 0);
  }
  HostProgressCheckpoint();
}
