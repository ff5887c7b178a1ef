// EFX files: all the frames of a job in one little-endian file, a frame
// table behind the header and per frame a row table and the rows' channels.
//
// The frame table holds as many entries as the job that made the file had
// frames; a later job that brings more frames than that is refused, and
// the file keeps the frames it has.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "plugins/abi/effect_output.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EFXChannels.h"
#include "renderer/Source/EffectOutput.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/OutputServices.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/files/UFile.h"

namespace {

constexpr std::int64_t kHeaderBytes = 64;
constexpr std::int64_t kSmallestAppendable = 40;
constexpr std::int32_t kTableFull = 7;  // 'WRTI': the file's frame table has no room for the frame
constexpr std::int32_t kDamagedFile = 8;  // 'WRTI': the file ends before the frames it counts
constexpr float kRampTolerance = 0.000390625f;
constexpr std::int32_t kSlotOrder[kEfxSlots] = {1, 2, 3, 4, 6, 5, 7, 9, 8, 10, 12, 11};

bool gEfxOpen = false;
EfxSettings gSettings;
EfxChannels gChannels;

std::int32_t FrameWidth() { return gRenderScene.options.width; }
std::int32_t Columns() { return FrameWidth() & ~1; }
std::int32_t FrameHeight() { return gRenderScene.options.height; }
std::int64_t JobFrames() { return std::max<std::int64_t>(gJob.frameCount, 1); }

double FramesPerSecond() {
  const double d = gRenderScene.camera.duration;
  return std::isfinite(d) && d > 0 ? 1.0 / d : 30.0;
}

// The frame count and the table's capacity of an EFX file at the path, or
// false when there is none to append to.  `whole` tells whether the table
// and the last frame it counts lie inside the file.
bool ReadEfxFile(UFFileRec* file, std::uint32_t* frames, std::int64_t* capacity, std::int64_t* size, bool* whole) {
  if (!UFCheck(file, 0, 0)) return false;
  *size = UFGetSize(file);
  if (*size <= kSmallestAppendable) return false;
  UFOpenR(file);
  if (!file->isOpen) return false;
  unsigned char head[kHeaderBytes + 16] = {};
  const std::uint64_t got = UFRead(file, head, sizeof head);
  if (got < 8 || Atlas::LoadLE32(head) != 1 || Atlas::LoadLE32(head + 4) == 0) {
    UFClose(file);
    return false;
  }
  *frames = Atlas::LoadLE32(head + 4);
  // The first frame follows the table.
  const std::uint64_t first = got >= sizeof head ? Atlas::LoadLE64(head + kHeaderBytes) : 0;
  *capacity = first > std::uint64_t(kHeaderBytes) ? std::int64_t((first - kHeaderBytes) / 16) : 0;
  *whole = false;
  if (got == sizeof head && first <= std::uint64_t(*size) && std::int64_t(*frames) <= *capacity) {
    unsigned char last[16] = {};
    UFSetPos(file, 48 + 16 * std::int64_t(*frames));
    if (UFRead(file, last, sizeof last) == sizeof last) {
      const std::uint64_t at = Atlas::LoadLE64(last), length = Atlas::LoadLE64(last + 8);
      *whole = at >= first && at <= std::uint64_t(*size) && length <= std::uint64_t(*size) - at;
    }
  }
  UFClose(file);
  return true;
}

void WriteHeader(UFFileRec* out) {
  WriteLong2(out, 1);
  WriteLong2(out, 1);
  WriteLongLong2(out, kHeaderBytes);
  WriteLong2(out, 48);
  WriteLong2(out, Columns());
  WriteLong2(out, FrameHeight());
  WriteLong2(out, static_cast<std::int32_t>(gSettings.Flags()));
  WriteLongLong2(out, 0);
  WriteLongLong2(out, 0);
  WriteDouble2(out, FramesPerSecond());
  WriteDouble2(out, gRenderScene.camera.projection.aspect);
  WriteBlank(out, static_cast<std::uint64_t>(16 * JobFrames()));
}

void WriteEFXHeader(UFFileRec* out) {
  WriteLong2(out, static_cast<std::int32_t>(gSettings.Flags()));
  WriteLong2(out, kEfxSlots);
  for (std::int32_t slot = 1; slot <= kEfxSlots; ++slot) WriteLong2(out, gChannels.present[slot] ? slot : 0);
}

void WriteEFXAlpha(UFFileRec* out, const std::vector<std::uint8_t>& bytes, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) RLEncode8Bit(out, bytes[static_cast<std::size_t>(i)], 1);
  RLEncode8Bit(out, 0, 0);
}

void WriteEFXColor(UFFileRec* out, const std::vector<std::uint8_t>& t, std::int32_t n) {
  for (std::int32_t j = 0; 2 * j < n; ++j)
    RLEncodeARGB(out, EfxColourWord(&t[static_cast<std::size_t>(6 * j)], &t[static_cast<std::size_t>(6 * j + 3)]), 1);
  RLEncodeARGB(out, 0, 0);
}

void WriteTriples(UFFileRec* out, const std::vector<std::uint8_t>& t, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &t[static_cast<std::size_t>(3 * i)];
    RLEncodeRGB(out, std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | 255, 1);
  }
  RLEncodeRGB(out, 0, 0);
}

// The live receiver's row: the channel buffers of the row just filled.
void HandRow(std::int32_t row, std::int32_t width) {
  EffectRowRecord record{};
  record.size = sizeof record;
  record.row = row;
  record.width = width;
  record.flags = gSettings.Flags();
  for (std::int32_t slot = 1; slot <= kEfxSlots; ++slot) {
    if (!gChannels.present[slot]) continue;
    if (EfxChannels::IsValue(slot)) record.slots[slot] = gChannels.values[slot].data();
    else if (gChannels.IsTriple(slot, gSettings)) record.slots[slot] = gChannels.triples[slot].data();
    else record.slots[slot] = gChannels.bytes[slot].data();
  }
  ProcessEffectRow(&record);
}

// The receiver of the job's effect output learns of every field in the file.
void HandField(UFFileRec* file, std::int64_t start, std::int64_t end) {
  if (!gJob.effect.active || !EffectReceiverStarted()) return;
  const FrameOptions& o = gRenderScene.options;
  EffectFieldRecord record{};
  record.size = sizeof record;
  record.frame = gRenderScene.camera.frameNumber;
  record.field = !o.fieldsRendered ? 0 : o.secondField ? 2 : 1;
  record.width = Columns();
  record.height = FrameHeight();
  record.flags = gSettings.Flags();
  record.fileFrame = static_cast<std::int32_t>(gOutput.FramesInFile) - 1;
  record.offset = start;
  record.length = end - start;
  record.path = file->path;
  ProcessField(&record);
}

}  // namespace

// Ramp packets: the first value as a float, then packets of a count byte
// (k - 1) and a float step, each standing for k values that a reader adds
// up in single precision.
void WriteEFXPosition(UFFileRec* out, const double* x, std::int32_t n) {
  if (n <= 0) return;
  float v = static_cast<float>(x[0]);
  WriteReal2(out, v);
  std::int32_t b = 0;
  for (std::int32_t c = 1; c < n;) {
    const std::int32_t m = std::min(n - c, 256);
    std::int32_t k = 1;
    for (std::int32_t j = 2; j <= m; ++j) {
      const float s = static_cast<float>((x[b + j] - v) / j);
      float acc = v;
      bool fits = true;
      for (std::int32_t i = 1; i < j && fits; ++i) {
        acc += s;
        fits = std::fabs(x[b + i] - acc) <= kRampTolerance;
      }
      if (!fits) break;
      k = j;
    }
    const float s = static_cast<float>((x[b + k] - v) / k);
    WriteByte(out, static_cast<std::uint32_t>(k - 1));
    WriteReal2(out, s);
    for (std::int32_t i = 0; i < k; ++i) v += s;
    b += k;
    c += k;
  }
}

void OpenOutputEFX(UFFileRec* file) {
  gEfxOpen = false;
  gSettings = JobEfxSettings();
  gChannels.Prepare(gSettings, FrameWidth());
  if (UEAborted() || gSettings.live) return;
  gOutput.PreviousEnd = 0;
  gOutput.FramesInFile = 1;
  std::uint32_t frames = 0;
  std::int64_t capacity = 0, size = 0;
  bool whole = false;
  if (ReadEfxFile(file, &frames, &capacity, &size, &whole)) {
    // A file cut short: a frame behind it would be counted among frames
    // that are not there.  It stays as it is for whoever can mend it.
    if (!whole) {
      UEInternalError(kOutputTag, kDamagedFile, static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX)), file);
      return;
    }
    // Past the table the frame would overwrite the first frame's data.
    if (std::int64_t(frames) + 1 > capacity) {
      UEInternalError(kOutputTag, kTableFull, static_cast<std::int32_t>(capacity), file);
      return;
    }
    if (!AppendOutFile(file, size)) return;
    gOutput.PreviousEnd = size;
    gOutput.FramesInFile = frames + 1;
  } else {
    if (!CreateOutFile(file, Atlas::MakeFourCC("TWAM"), Atlas::MakeFourCC("VDFX"))) return;
    WriteHeader(file);
  }
  gEfxOpen = true;
  gOutput.FrameStart = GetOutFilePos(file);
  for (std::int32_t v : {Columns(), FrameHeight(), 0, 0, Columns(), FrameHeight()}) WriteLong2(file, v);
  WriteBlank(file, static_cast<std::uint64_t>(8 * std::max(FrameHeight(), 0)));
}

void WriteEFX(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  if (!gEfxOpen && !gSettings.live) return;
  const std::int32_t width = std::max(band->right - band->left, 0), n = Columns();
  const bool toFile = !gSettings.live;
  if (toFile && band->top == 0) WriteEFXHeader(file);
  const EfxLayerRows& layers = gEfxLayerRows;
  const std::int32_t border = layers.border ? 1 : 0;
  const std::uint32_t background = BackgroundPixel();
  {
    BandStatus status("Compiling EFX", *band, showProgress);
    for (std::int32_t r = band->top; r < band->bottom && !UEAborted(); ++r) {
      status.Row(r - band->top);
      if (UEAborted()) break;
      const std::int32_t t = r - band->top + border;
      EfxRowInputs in;
      in.pixels = rows[r - band->top];
      const auto* bg = reinterpret_cast<const unsigned char*>(&background);
      in.background[0] = bg[1], in.background[1] = bg[2], in.background[2] = bg[3];
      if (layers.value) in.value = layers.value[t] + border;
      for (int k = 0; k < 3; ++k) {
        if (layers.coverage[k]) in.coverage[k] = layers.coverage[k][t] + border;
        if (layers.first[k]) in.first[k] = layers.first[k][t] + border;
        if (layers.second[k]) in.second[k] = layers.second[k][t] + border;
      }
      FillEfxRow(gSettings, in, width, gChannels);
      if (!toFile) {
        HandRow(r, width);
        continue;
      }
      const std::int64_t rowStart = GetOutFilePos(file);
      for (std::int32_t slot : kSlotOrder) {
        if (!gChannels.present[slot]) continue;
        if (EfxChannels::IsValue(slot)) WriteEFXPosition(file, gChannels.values[slot].data(), n);
        else if (slot == 3 && !gSettings.layerColours) WriteEFXColor(file, gChannels.triples[slot], n);
        else if (gChannels.IsTriple(slot, gSettings)) WriteTriples(file, gChannels.triples[slot], n);
        else WriteEFXAlpha(file, gChannels.bytes[slot], n);
      }
      InsertLongLong2(file, rowStart - gOutput.FrameStart, gOutput.FrameStart + 24 + 8 * r);
    }
  }
  if (PreviewShown() && !UEAborted()) {
    for (std::int32_t r = band->top; r < band->bottom; ++r) {
      unsigned char* row = rows[r - band->top];
      if (!hasContent) FillMemoryBlock(row, static_cast<std::uint64_t>(width), static_cast<std::int32_t>(0xFF));
      else StripAlpha(row, background, width);
    }
    SendPreviewRows(rows, band->top, band->bottom);
  }
}

void CloseEFX(UFFileRec* file) {
  if (!gEfxOpen) return;
  gEfxOpen = false;
  if (!UEAborted()) {
    const std::int64_t end = GetOutFilePos(file);
    WriteBlank(file, static_cast<std::uint64_t>((4 - end % 4) % 4));
    // The frame's data is on disk before the header names it: a write that
    // fails cuts the file back, and a header already counting the frame
    // would then point past the end.
    FlushOutFile(file);
    const std::int64_t frame = gOutput.FramesInFile;
    InsertLongLong2(file, gOutput.FrameStart, 48 + 16 * frame);
    InsertLongLong2(file, end - gOutput.FrameStart, 56 + 16 * frame);
    InsertLong2(file, static_cast<std::int32_t>(gOutput.FramesInFile), 4);
    const std::int64_t fileEnd = GetOutFilePos(file);
    if (!UEAborted()) {
      CloseOutFile(file);
      if (UEAborted()) return;
      gOutput.jobBytes += fileEnd - gOutput.PreviousEnd;
      gOutput.PreviousEnd = fileEnd;
      HandField(file, gOutput.FrameStart, end);
      return;
    }
  }
  if (gOutput.FramesInFile > 1 && !gJob.temporaryOutput) CutBackOutFile(file);
  else DeleteOutFile(file);
}
