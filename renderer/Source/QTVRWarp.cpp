// The QuickTime VR scene: four rendered views warped onto a cylinder of
// 360 degrees, stored rotated (one stored row of the strip height a scene
// column), written as an image of the suite's own format.
#include "renderer/Source/QTVRWarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/byte_order.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"
#include "renderer/services/text/PString.h"

namespace {


// What PeekView learns of one view. The first view sizes the buffers and the others must match its
// width and height; only the first one's background reaches the output.
struct View {
  std::int32_t width = 0, height = 0;
  std::uint32_t background = 0;  // bytes alpha, red, green, blue in memory
};

// The next frame's header, the stream left where it was: its size and its
// background colour.  A header the frame reader cannot decode is refused.
bool PeekView(UFFileRec* in, View* view) {
  const std::int64_t start = GetInFilePos(in);
  ImageFrameRecord f{};
  ReadImageFrame(in, &f);
  if (UEAborted()) return false;
  // The colour and alpha depths are separate bytes and are added: the 24 and 8 that WriteOwnScene
  // stores make 32.
  const std::int32_t bits = f.byte12 + f.byte23;
  // Both values are taken as unsigned 16-bit numbers, so a large one fails the range test below
  // instead of turning negative.
  const std::int32_t colours = static_cast<std::uint16_t>(f.value28);
  const std::int32_t background = static_cast<std::uint16_t>(f.value30);
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    UEInternalError(kQTVRTag, kQTVRViewHeader, bits, in);
    return false;
  }
  if (colours < 1 || colours > 256 || background >= colours) {
    UEInternalError(kQTVRTag, kQTVRViewHeader, colours < 1 || colours > 256 ? colours : background, in);
    return false;
  }
  unsigned char rgb[3] = {0, 0, 0};
  // The colour table holds three bytes an entry. Reading on through the background's entry leaves
  // that colour in rgb; index 2 takes nine bytes.
  for (std::int32_t i = 0; i <= background && !UEAborted(); ++i)
    for (unsigned char& c : rgb) c = ReadByte(in);
  const unsigned char argb[4] = {255, rgb[0], rgb[1], rgb[2]};
  std::memcpy(&view->background, argb, 4);
  view->width = f.rect14.right - f.rect14.left;
  view->height = f.rect14.bottom - f.rect14.top;
  // LoadImageFrame reads this frame from its header again, so the stream has to go back first.
  SetInFilePos(in, start);
  return !UEAborted();
}

// The view's pixels into its quarter of the view buffer, each row from the
// quarter's right end leftwards.
bool ReadBuffer(UFFileRec* in, const View& view, std::int32_t index, bool flatten, unsigned char* frame,
                unsigned char* strip, std::uint64_t stripRowBytes) {
  LoadImageFrame(in, view.width, view.height, frame, flatten, nullptr);
  if (UEAborted()) return false;
  const std::int32_t W = view.width;
  for (std::int32_t y = 0; y < view.height; ++y) {
    const unsigned char* src = frame + std::uint64_t(y) * 4 * W;
    // A buffer row holds the four views side by side. With W = 640, view 1 starts at pixel 640 and
    // its source pixel 0 lands at 1279.
    unsigned char* row = strip + std::uint64_t(y) * stripRowBytes + std::uint64_t(4) * index * W;
    for (std::int32_t x = 0; x < W; ++x) std::memcpy(row + 4 * std::uint64_t(W - 1 - x), src + 4 * std::uint64_t(x), 4);
  }
  SetStatusPhase(index);
  StatusCheckpoint(static_cast<std::uint32_t>(index + 1), index);
  return !UEAborted();
}

}  // namespace

// A view 640 by 480 gives 339.4, rounded to 339 and then up to a strip height of 340; its 2560
// columns become 2592. A multiple of 96 divides into the movie's 24 tiles with a multiple of four
// rows in each.
QTVRSceneSize QTVRSceneSizeFor(std::int32_t width, std::int32_t height, bool capped) {
  QTVRSceneSize s;
  // The factor is the cosine of 45 degrees. WarpBuffer stretches rows by its inverse at a view's
  // side edges, so this height just fills the view there.
  const float product = static_cast<float>(height) * 0.70710677f;
  std::int64_t strip = static_cast<std::int64_t>(std::round(product));
  strip = (strip + 3) / 4 * 4;
  if (capped) strip = std::min<std::int64_t>(strip, 4092);
  s.stripHeight = strip;
  s.sceneWidth = (std::int64_t(4) * width + 95) / 96 * 96;
  s.viewBytes = std::uint64_t(16) * std::uint64_t(width) * std::uint64_t(height);
  s.sceneBytes = std::uint64_t(4) * std::uint64_t(s.stripHeight) * std::uint64_t(s.sceneWidth);
  // Packets of 128 pixels take one header byte each.
  s.fits = s.sceneBytes / 512 * 513 + 512 <= 0x7FFFFFFFu;
  return s;
}

// Each view supplies W scene columns, each written as one stored row of J pixels. A column lies
// between two edges, given by their source position x and stretch c, and each pixel averages
// sixteen samples taken between them.
void WarpBuffer(std::int32_t W, std::int32_t H, const unsigned char* views, std::uint64_t viewRowBytes,
                std::int32_t J, std::int32_t d, unsigned char* scene, std::uint64_t sceneRowBytes) {
  // A quarter turn divided by the view's width: each view spans -45 to 45 degrees.
  const float delta = 1.5707964f / static_cast<float>(W);
  const float hh = static_cast<float>(H) * 0.5f, hs = static_cast<float>(J) * 0.5f;
  const std::int64_t columns = std::int64_t(4) * W;
  for (std::int32_t v = 0; v < 4; ++v) {
    if (v > 0 && UEAborted()) return;
    float theta = -0.7853982f;
    float x0 = static_cast<float>(v * W);
    float c0 = 1.0f / std::cos(-0.7853982f);
    for (std::int32_t j = 0; j < W; ++j) {
      theta += delta;
      const float c1 = 1.0f / std::cos(theta);
      // The tangent runs from -1 to 1 over the view, so half of it plus 0.5 is the position across
      // it. At angle 0 in view 1 with W = 640 this gives 960, the middle of that quarter.
      const float x1 = static_cast<float>((double(std::tan(theta) * 0.5f) + v + 0.5) * W);
      const float dx = (x1 - x0) * 0.25f;
      unsigned char* out = scene + std::uint64_t(v * W + j) * sceneRowBytes;
      for (std::int32_t k = 0; k < J; ++k) {
        // The strip's middle maps to the view's middle whatever the stretch. For H = 480 and J =
        // 340, pixel 0 at a side edge comes to about -0.4, which is why the row is clamped below.
        const float ak = hh - c0 * hs + static_cast<float>(k) * c0;
        const float bk = hh - c1 * hs + static_cast<float>(k) * c1;
        std::uint32_t sum[3] = {0, 0, 0}, weight = 0;
        for (int l = 0; l < 4; ++l) {
          const float x = x0 + static_cast<float>(l) * dx;
          const float a = ak + static_cast<float>(l) * c0 * 0.25f;
          const float b = bk + static_cast<float>(l) * c1 * 0.25f;
          // Rounding can carry x just outside the buffer's columns. The remainder keeps a negative
          // sign in C++, so adding the width wraps -1 to the last column, across the seam of the
          // full turn.
          std::int64_t col = static_cast<std::int64_t>(std::floor(x)) % columns;
          if (col < 0) col += columns;
          for (int m = 0; m < 4; ++m) {
            const float y = a + static_cast<float>(m) * (b - a) * 0.25f;
            const std::int64_t row =
                std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(y)), 0, std::int64_t(H) - 1);
            const unsigned char* p = views + std::uint64_t(row) * viewRowBytes + 4 * std::uint64_t(col);
            // Alpha is mapped so that an opaque sample weighs 256. Sixteen of them sum to exactly
            // 4096, and the division then returns a uniform colour unchanged.
            const std::uint32_t w = p[0] == 255 ? 256u : p[0] == 0 ? 0u : p[0] + 1u;
            for (int c = 0; c < 3; ++c) sum[c] += w * p[1 + c];
            weight += w;
          }
        }
        unsigned char* px = out + 4 * std::uint64_t(k);
        if (weight == 4096) {
          px[0] = 255;
          for (int c = 0; c < 3; ++c) px[1 + c] = static_cast<unsigned char>(sum[c] / 4096);
        } else if (weight >= 16) {
          // Eight opaque samples of sixteen give 2048 and thus alpha 128. Colours are divided by
          // the weight, not the sample count, so transparent samples do not darken them. Below a
          // weight of 16 the alpha would be 0, and the pixel is cleared.
          px[0] = static_cast<unsigned char>(weight / 16);
          for (int c = 0; c < 3; ++c) px[1 + c] = static_cast<unsigned char>(sum[c] / weight);
        } else {
          std::memset(px, 0, 4);
        }
      }
      // This column's far edge is the next one's near edge, so neighbouring columns meet without a
      // gap.
      x0 = x1;
      c0 = c1;
      SetStatusPhase(3);
      StatusCheckpoint(static_cast<std::uint32_t>(v * W + j + 1), 3);
    }
  }
  // The columns the rounding to 96 adds stay transparent black.
  for (std::int64_t r = columns; r < d; ++r) std::memset(scene + std::uint64_t(r) * sceneRowBytes, 0, 4 * std::uint64_t(J));
  if (!UEAborted()) StatusComplete();
}

namespace {

// The scene as a one-frame own-format image: a created file, which replaces
// the destination only when every row was written.
void WriteOwnScene(UFFileRec* out, const unsigned char* scene, std::int32_t J, std::int32_t d,
                   std::uint32_t background) {
  if (!CreateOutFile(out, Atlas::MakeFourCC("TWAM"), Atlas::MakeFourCC("TWDI"))) return;
  WriteInt(out, 5);
  WriteLong(out, 1);
  WriteLong(out, 0);  // frame time 0.0
  // The same rectangle is written twice, with the depth bytes between. Its height is d, the
  // scene's columns, and its width J, because the scene is stored rotated.
  for (int pass = 0; pass < 2; ++pass) {
    WriteInt(out, 0);
    WriteInt(out, 0);
    WriteInt(out, d);
    WriteInt(out, J);
    if (pass == 0) {
      WriteByte(out, 24);
      WriteByte(out, 0);
    }
  }
  WriteByte(out, 1);  // packed
  WriteByte(out, 8);  // alpha bits
  // The packed length is unknown until the rows are encoded; a zero holds its place and InsertLong
  // fills it in at the end.
  const std::int64_t lengthAt = GetOutFilePos(out);
  WriteLong(out, 0);
  WriteInt(out, 1);  // one colour
  WriteInt(out, 0);  // the background's index
  unsigned char bg[4];
  std::memcpy(bg, &background, 4);
  // The alpha in bg[0] is left out, since a table entry has three bytes, as PeekView reads them.
  for (int c = 1; c < 4; ++c) WriteByte(out, bg[c]);
  const std::int64_t pixelsAt = GetOutFilePos(out);
  for (std::int32_t r = 0; r < d && !UEAborted(); ++r) {
    const unsigned char* row = scene + std::uint64_t(r) * 4 * std::uint64_t(J);
    for (std::int32_t k = 0; k < J; ++k) {
      std::uint32_t pixel;
      std::memcpy(&pixel, row + 4 * std::uint64_t(k), 4);
      RLEncodeARGB(out, pixel, 1);
    }
    SetStatusPhase(3);
    StatusCheckpoint(static_cast<std::uint32_t>(r + 1), 3);
  }
  // The closing call comes before the length is measured, so whatever it writes is counted.
  RLEncodeARGB(out, 0, 0);
  if (UEAborted()) {
    DeleteOutFile(out);
    return;
  }
  InsertLong(out, static_cast<std::int32_t>(GetOutFilePos(out) - pixelsAt), lengthAt);
  StatusComplete();
  CloseOutFile(out);
}

}  // namespace

// A movie takes precedence over a picture; with neither set, QTVRWarp writes the suite's own
// format.
QTVROutput QTVRJobOutput() {
  QTVROutput o;
  o.movie = gJob.header.quickTimeMovie;
  o.pict = !o.movie && gJob.header.pictFiles;
  o.compressorGiven = gJob.header.compressorGiven;
  std::memcpy(o.compressor, gJob.header.compressor, sizeof o.compressor);
  return o;
}

// The block takes 48 bytes in little-endian order: the kind, the compressor flag and ten
// compressor words. GetQTVROutput must keep the same layout.
void PutQTVROutput(unsigned char* at, const QTVROutput& output) {
  Atlas::StoreLE32(at, output.movie ? 1u : output.pict ? 2u : 0u);
  Atlas::StoreLE32(at + 4, output.compressorGiven ? 1u : 0u);
  for (int i = 0; i < 10; ++i) Atlas::StoreLE32(at + 8 + 4 * i, output.compressor[i]);
}

bool GetQTVROutput(const unsigned char* at, QTVROutput* output) {
  const std::uint32_t kind = Atlas::LoadLE32(at);
  // An unknown kind is refused before the output is touched.
  if (kind > 2) return false;
  *output = QTVROutput{};
  output->movie = kind == 1;
  output->pict = kind == 2;
  output->compressorGiven = Atlas::LoadLE32(at + 4) != 0;
  for (int i = 0; i < 10; ++i) output->compressor[i] = Atlas::LoadLE32(at + 8 + 4 * i);
  return true;
}

void QTVRWarp(UFFileRec* source, UFFileRec* destination) { QTVRWarp(source, destination, QTVRJobOutput()); }

// A failure is expected to raise the abort, which every later stage tests, so control falls
// through to the releases at the end instead of returning early. Only the first four frames are
// read.
void QTVRWarp(UFFileRec* source, UFFileRec* destination, const QTVROutput& output) {
  if (!InitQuickTime() || !OpenInFile(source)) return;
  std::int16_t version = 0;
  std::int32_t frames = 0;
  ReadImageHeader(source, &version, &frames);
  if (!UEAborted() && version != 5) UEInternalError(kQTVRTag, 46, 0, source);
  if (!UEAborted() && frames < 4) UEInternalError(kQTVRTag, 46, frames, source);
  const bool movie = output.movie;
  const bool pict = !movie && output.pict;
  const bool ownFormat = !movie && !pict;
  QTCompressorSettings settings{};
  if (output.compressorGiven) {
    std::memcpy(settings.value, output.compressor, sizeof settings.value);
  } else {
    settings.value[0] = Atlas::MakeFourCC("rle ");
    settings.value[1] = 24;
    settings.value[2] = 1024;
  }
  // Below depth 32 the views are laid over their backgrounds.
  const bool flatten = !ownFormat && static_cast<std::int32_t>(settings.value[1]) < 32;
  StatusSetup(PS("Warping Frames"), PS("Frame"), 0, 3, 0, 4, 0);
  unsigned char* strip = nullptr;
  unsigned char* frame = nullptr;
  unsigned char* scene = nullptr;
  View first;
  QTVRSceneSize size;
  for (std::int32_t v = 0; v < 4 && !UEAborted(); ++v) {
    View view;
    if (!PeekView(source, &view)) break;
    if (v == 0) {
      first = view;
      if (view.width < 1 || view.height < 1) {
        UEInternalError(kQTVRTag, view.width < 1 ? 49 : 50, view.width < 1 ? view.width : view.height, source);
        break;
      }
      size = QTVRSceneSizeFor(view.width, view.height, !ownFormat);
      // This test also bounds both scene sides, which are narrowed to 32 bits later.
      if (!size.fits) {
        UEMemoryError(kQTVRTag, 48, static_cast<std::int64_t>(size.sceneBytes), source);
        break;
      }
      strip = static_cast<unsigned char*>(AllocateMemoryBlock(size.viewBytes));
      if (!strip) {
        UEMemoryError(kQTVRTag, 47, static_cast<std::int64_t>(size.viewBytes), source);
        break;
      }
      // One view's worth of pixels, reused for each view in turn.
      frame = static_cast<unsigned char*>(AllocateMemoryBlock(size.viewBytes / 4));
      if (!frame) {
        UEMemoryError(kQTVRTag, 47, static_cast<std::int64_t>(size.viewBytes / 4), source);
        break;
      }
    } else if (view.width != first.width) {
      UEInternalError(kQTVRTag, 49, view.width, source);
      break;
    } else if (view.height != first.height) {
      UEInternalError(kQTVRTag, 50, view.height, source);
      break;
    }
    if (!ReadBuffer(source, view, v, flatten, frame, strip, std::uint64_t(16) * first.width)) break;
  }
  ReleaseMemoryBlock(frame);
  if (!UEAborted()) {
    scene = static_cast<unsigned char*>(AllocateMemoryBlock(size.sceneBytes));
    if (!scene) UEMemoryError(kQTVRTag, 48, static_cast<std::int64_t>(size.sceneBytes), source);
  }
  if (!UEAborted()) {
    const std::int32_t J = static_cast<std::int32_t>(size.stripHeight), d = static_cast<std::int32_t>(size.sceneWidth);
    WarpBuffer(first.width, first.height, strip, std::uint64_t(16) * first.width, J, d, scene,
               std::uint64_t(4) * J);
    // The view buffer goes before the writers run, so they do not hold it alongside the scene.
    // Clearing the pointer keeps the release at the end from freeing it twice.
    ReleaseMemoryBlock(strip);
    strip = nullptr;
    // WarpBuffer may stop partway on an abort, so each writer tests for it again before using the
    // scene.
    if (!UEAborted() && ownFormat) WriteOwnScene(destination, scene, J, d, first.background);
    if (!UEAborted() && movie) WarpQTVRFrame(destination, J, d, scene, settings);
    if (!UEAborted() && pict) WarpPictFrame(destination, J, d, scene, settings);
  }
  ReleaseMemoryBlock(strip);
  ReleaseMemoryBlock(scene);
  CloseInFile(source);
}
