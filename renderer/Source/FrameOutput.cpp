// The frame output's dispatch: one writer per output frame, chosen by the
// frame's settings in a fixed order; and the pieces the writers share.
#include "renderer/Source/FrameOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/PNG/ImageFileOutput.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/ThirdPass.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/text/PString.h"

// Sends each frame's open, write and close calls to one of seven writers. The writer is not
// stored: FrameWriter works it out again from the scene settings on every call, so those settings
// must stay the same from OpenOutput to CloseOutput. OutputDepth then picks the writer's variant
// for the pixel size. The other functions answer questions about fields and preview or convert
// pixels and rows. gOutput is the state the writers share; it lasts across frames until
// ResetFrameOutput replaces it.
OutputState gOutput;

namespace {

enum class Writer { kZBuffer, kEFX, kQuickTime, kPict, kPng, kTga, kOwn };

// 256-colour frames are converted from a 24-bit own image afterwards.
bool ColourTableFrame() {
  const RenderScene& s = gRenderScene;
  return s.RenderKind != 0 && !s.DepthOutput && (s.options.imageKind == 0 || s.options.imageKind == 2);
}

// The first match wins, so the order is the rule for conflicting flags: with both pictOutput and
// pngOutput set the frame goes to kPict. RenderKind 1 comes before DepthOutput, which is why
// DepthImage excludes it.
Writer FrameWriter() {
  const RenderScene& s = gRenderScene;
  const FrameOptions& o = s.options;
  if (s.RenderKind == 1) return Writer::kZBuffer;
  // Depth images and 256-colour frames go only into the own format.
  if (s.DepthOutput || ColourTableFrame()) return Writer::kOwn;
  if (o.effectOutputFrame) return Writer::kEFX;
  // A movie frame whose job header has compressorGiven falls through to the flags below, and to
  // the own format when none of them is set.
  if (o.quickTimeMovie && !gJob.header.compressorGiven) return Writer::kQuickTime;
  if (o.pictOutput) return Writer::kPict;
  if (o.pngOutput) return Writer::kPng;
  if (o.tgaOutput) return Writer::kTga;
  return Writer::kOwn;
}

bool DepthImage() { return gRenderScene.DepthOutput && gRenderScene.RenderKind != 1; }

}  // namespace

// This also clears the job totals filesWritten and jobBytes, so a call between two frames of one
// job would lose them.
void ResetFrameOutput() { gOutput = OutputState{}; }

std::int64_t FrameWriterBytes() { return gOutput.jobBytes; }

// Only the z-buffer writer has its three stages tested; for the others ready stays true.
// ThirdPassReady is not asked once StageMissing has answered true.
bool FrameOutputReady() {
  bool ready = true;
  switch (FrameWriter()) {
    case Writer::kZBuffer: ready = StageReady(OpenOutputZBuffer, WriteZBuffer, CloseOutputZBuffer); break;
    default: break;
  }
  return !StageMissing(ready) && ThirdPassReady();
}

// Kind 0 is tested first, so such a frame is one-bit whatever bitsPerPixel says. A 256-colour
// frame gives 24 in the same way, and an odd value such as 12 ends as 32.
std::int32_t OutputDepth() {
  const RenderScene& s = gRenderScene;
  if (s.RenderKind == 0) return 1;
  if (ColourTableFrame()) return 24;
  const std::int32_t bits = s.options.bitsPerPixel;
  return bits == 1 || bits == 8 || bits == 16 || bits == 24 ? bits : 32;
}

std::uint32_t DitherSeed() { return gRenderScene.randomDither ? gFrameSeed : 0; }

// The bytes are copied in memory order, so a pixel stored from this word reads alpha, red, green,
// blue on any byte order; shifting them into place would not give that.
std::uint32_t BackgroundPixel() {
  const ARGB& c = gRenderScene.background.colour;
  const unsigned char bytes[4] = {255, c.red, c.green, c.blue};
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

std::int32_t BackgroundGrey() { return std::clamp(gRenderScene.background.grey, 0, 255); }

bool FirstFieldPass() {
  const FrameOptions& o = gRenderScene.options;
  return o.fieldsRendered && !o.secondField && !gJob.temporaryOutput;
}

bool SecondFieldPass() { return gRenderScene.options.secondField && !gJob.temporaryOutput; }

// With oddFieldFirst set, the first pass compares against false, so even rows belong to the other
// field; in the second pass the comparison turns true and odd rows do. Without fields, or for
// temporary output, no row does.
bool OtherFieldRow(std::int32_t row) {
  const FrameOptions& o = gRenderScene.options;
  if (!o.fieldsRendered || gJob.temporaryOutput) return false;
  return ((row & 1) != 0) == (o.secondField == o.oddFieldFirst);
}

bool PreviewShown() { return gJob.display && HostRecordGet32(kHRPreviewBase) != 0; }

void StampOutput(UFFileRec* file, std::uint32_t frames) {
  std::uint32_t kind = gRenderScene.RenderKind;
  std::int32_t colourClass = gRenderScene.options.imageKind;
  // Kind 5 with class 0 is stamped as 4 and 3; a kind outside 4 to 7 keeps both of its values.
  if (kind >= 4 && kind <= 7 && (colourClass == 0 || colourClass == 2)) {
    kind = 4;
    colourClass = 3;
  }
  StampCameraImage(file, frames, kind, colourClass);
}

std::int32_t GreyOf(const unsigned char* p, std::int32_t g) {
  const std::int32_t a = p[0];
  if (a == 0) return g;
  // The weights add up to 65536, so white gives exactly 255 after the shift.
  const std::int32_t L = (p[1] * 19595 + p[2] * 38470 + p[3] * 7471) >> 16;
  // The blend below divides by 256, not 255: without this shortcut opaque white over black would
  // come out as 254. A half-covered pixel with a = 128, L = 200 and g = 100 gives 38400 >> 8 =
  // 150.
  if (a == 255) return L;
  return (g * 256 + a * L - g * a) >> 8;
}

std::uint32_t GreyPixel(std::int32_t grey) {
  const auto L = static_cast<unsigned char>(grey);
  const unsigned char bytes[4] = {255, L, L, L};
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// Steps the generator once per pixel and uses its top three bits, 0 to 7, as an offset of -4 to 3
// shared by the three colours. A value of 102 becomes 12 with n = 0 (98 >> 3) and 13 with n = 7
// (105 >> 3). The caller has to pass the same state on from pixel to pixel, or the pattern
// repeats.
std::uint32_t Pixel16(const unsigned char* p, std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  const std::int32_t n = static_cast<std::int32_t>(state >> 29);
  auto five = [n](std::int32_t c) -> std::uint32_t {
    const std::int32_t v = c + n - 4;
    // The ends are clamped before the shift, since the offset can push a colour below 0 or above
    // 255.
    return v <= 0 ? 0 : v >= 248 ? 31 : static_cast<std::uint32_t>(v >> 3);
  };
  return five(p[1]) << 10 | five(p[2]) << 5 | five(p[3]);
}

// The caller's out must hold (count + 7) / 8 bytes. Ten pixels take two bytes: pixel 9 sets 0x40
// in the second, and the six unused bits are filled with 0x3F. A count of 0 writes nothing.
std::int32_t PackOneBitRow(const unsigned char* row, std::int32_t count, std::int32_t backgroundGrey,
                           unsigned char* out) {
  const std::int32_t bytes = (count + 7) / 8;
  std::memset(out, 0, static_cast<std::size_t>(bytes));
  for (std::int32_t j = 0; j < count; ++j) {
    const unsigned char* p = row + 4 * j;
    if (p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 0) out[j / 8] |= static_cast<unsigned char>(0x80 >> (j % 8));
  }
  const std::int32_t unused = bytes * 8 - count;
  if (unused > 0 && backgroundGrey != 255) out[bytes - 1] |= static_cast<unsigned char>((1 << unused) - 1);
  return bytes;
}

// Near depths become light and far ones dark, and equal neighbours reuse the last result. With a
// range of 10 to 20, depth 15 gives step 127 and grey 128.
void DepthRowToGrey(unsigned char* row, std::int32_t count, float depthMin, float depthMax) {
  float last = 0;
  std::uint32_t lastPixel = 0;
  // Zero is a possible depth, so last alone cannot tell whether lastPixel has been filled yet.
  bool cached = false;
  for (std::int32_t j = 0; j < count; ++j) {
    unsigned char* p = row + 4 * j;
    float depth;
    std::memcpy(&depth, p, 4);
    if (!cached || depth != last) {
      unsigned char q[4];
      // Testing both ends first also covers an empty range: when depthMin equals depthMax, an
      // ordinary depth meets one of these tests and the division below is not reached.
      if (depth >= depthMax) {
        q[0] = 255;
        q[1] = q[2] = q[3] = 0;
      } else if (depth <= depthMin) {
        std::memset(q, 255, 4);
      } else {
        const double v = std::floor(255.99 / (double(depthMax) - depthMin) * (double(depth) - depthMin));
        const auto step = static_cast<std::int64_t>(v) & 0xFF;
        q[0] = 255;
        q[1] = q[2] = q[3] = static_cast<unsigned char>(255 - step);
      }
      std::memcpy(&lastPixel, q, 4);
      last = depth;
      cached = true;
    }
    std::memcpy(p, &lastPixel, 4);
  }
}

BandStatus::BandStatus(const char* title, const LRect& band, bool show) : show_(show) {
  if (!show_) return;
  const RenderScene& s = gRenderScene;
  const auto facets = static_cast<std::int32_t>(s.counters.facetTotal);
  // An empty band still counts as one row, and negative edges are raised to 0 before they become
  // unsigned, where they would turn into huge values.
  const auto rows = static_cast<std::uint32_t>(std::max(band.bottom - band.top, 1));
  StatusSetupH(PS(title), PS("Facet"), 0, facets, facets, rows, static_cast<std::uint32_t>(std::max(s.options.height, 1)),
               0, 0, static_cast<std::uint32_t>(std::max(band.top, 0)), static_cast<std::uint32_t>(std::max(band.bottom, 0)),
               64, 128, 0, 255);
}

BandStatus::~BandStatus() {
  if (show_) StatusComplete();
}

// The tick is cleared after an update, so the status is sent once per request, while the
// checkpoint runs on every row. A hidden status skips both.
void BandStatus::Row(std::int32_t index) {
  if (!show_) return;
  if (HostRecordGet32(kHRStatusTick) != 0) {
    const auto done = static_cast<std::uint32_t>(index);
    StatusUpdateH(done, done, static_cast<std::int32_t>(gRenderScene.counters.facetTotal));
    HostRecordSet32(kHRStatusTick, 0);
  }
  HostProgressCheckpoint();
}

// PNG, TGA and the own format open without asking FrameOutputReady; the other writers stay
// unopened when a stage is missing.
void OpenOutput(UFFileRec* output) {
  if (UEAborted()) return;
  switch (FrameWriter()) {
    case Writer::kZBuffer:
      if (FrameOutputReady()) OpenOutputZBuffer(output);
      break;
    case Writer::kEFX:
      if (FrameOutputReady()) OpenOutputEFX(output);
      break;
    case Writer::kQuickTime:
      if (FrameOutputReady()) OpenOutputQT(output);
      break;
    case Writer::kPict:
      if (FrameOutputReady()) OpenOutputPict(output);
      break;
    case Writer::kPng: OpenOutputPng(output); break;
    case Writer::kTga: OpenOutputTGA(output); break;
    case Writer::kOwn: OpenOutputImage(output); break;
  }
}

void WriteImage(UFFileRec* output, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  if (UEAborted()) return;
  const std::int32_t depth = OutputDepth();
  switch (FrameWriter()) {
    case Writer::kZBuffer: WriteZBuffer(output, rows, band, hasContent, showProgress); break;
    case Writer::kEFX: WriteEFX(output, rows, band, hasContent, showProgress); break;
    case Writer::kQuickTime:
      if (depth == 1) WriteQT1(output, rows, band, showProgress);
      else if (depth == 8) WriteQT8(output, rows, band, hasContent, showProgress);
      else if (depth == 16) WriteQT16(output, rows, band, hasContent, showProgress);
      else if (depth == 24) WriteQT24(output, rows, band, hasContent, showProgress);
      else WriteQT32(output, rows, band, hasContent, showProgress);
      break;
    case Writer::kPict:
      if (depth == 1) WritePict1(output, rows, band, showProgress);
      else if (depth == 8) WritePict8(output, rows, band, hasContent, showProgress);
      else if (depth == 16) WritePict16(output, rows, band, hasContent, showProgress);
      else if (depth == 24) WritePict24(output, rows, band, hasContent, showProgress);
      else WritePict32(output, rows, band, hasContent, showProgress);
      break;
    case Writer::kPng: WritePng(rows, band, hasContent, showProgress); break;
    case Writer::kTga: WriteTGA(output, rows, band, hasContent, showProgress); break;
    case Writer::kOwn:
      // A depth image is recognised before the pixel size is looked at, so bitsPerPixel has no say
      // in its writer.
      if (DepthImage()) WriteImageZBuffer(output, rows, band, hasContent, showProgress);
      else if (depth == 1) WriteImage1(output, rows, band, showProgress);
      else if (depth == 8) WriteImage8(output, rows, band, hasContent, showProgress);
      else if (depth == 16) WriteImage16(output, rows, band, hasContent, showProgress);
      else if (depth == 24) WriteImage24(output, rows, band, hasContent, showProgress);
      else WriteImage32(output, rows, band, hasContent, showProgress);
      break;
  }
}

// ctx.ColorRows is indexed from the slab's start, so first moves the table to the band's first
// row. Only the EFX writer needs more than colours: its rows are handed over before the write and
// cleared afterwards even if the hand-over fails, so none remain for the next band.
void WriteSlabImage(UFFileRec* output, const ShadeContext& ctx, std::int32_t first, const LRect* band, bool hasContent,
                    bool showProgress) {
  if (UEAborted()) return;
  unsigned char** rows = ctx.ColorRows + first;
  if (FrameWriter() != Writer::kEFX) return WriteImage(output, rows, band, hasContent, showProgress);
  if (HandOverEfxRows(ctx, first, band->bottom - band->top)) WriteImage(output, rows, band, hasContent, showProgress);
  ClearEfxRows();
}

bool OutputWritesWhileShading() { return FrameWriter() == Writer::kPng && !PreviewShown(); }

// Unlike opening and writing, closing does not look at the abort flag, so it also runs for a frame
// that was cut short.
void CloseOutput(UFFileRec* output) {
  const Writer writer = FrameWriter();
  // The second field's pass is the one that reads the temporary file back, so the file can go once
  // that pass closes; after the first pass it must stay.
  if ((writer == Writer::kQuickTime || writer == Writer::kPict || writer == Writer::kOwn) && SecondFieldPass())
    DeleteInFile(gJob.fieldFile);
  switch (writer) {
    case Writer::kZBuffer:
      CloseOutputZBuffer(output);
      break;
    case Writer::kEFX: CloseEFX(output); break;
    case Writer::kQuickTime: CloseOutputQT(output); break;
    case Writer::kPict: CloseOutputPict(output); break;
    case Writer::kPng: CloseOutputPng(output); break;
    case Writer::kTga: CloseOutputTGA(output); break;
    case Writer::kOwn: CloseOutputImage(output); break;
  }
}
