// Frames files of the own image format for the sequence effects.
#include "renderer/Source/FramesFile.h"

#include <cstring>

#include "base/color.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameSetup.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/files/UFile.h"

namespace {

// Turns the frames of an image sequence into rows of 32-bit pixels, either stored or blended into
// what the row already holds, and sets up the one frame that receives the result. ReadHeader comes
// first and fills the layout; the row readers take width, depth and colour table from it, and
// ReadNextFrameHeader moves to the position the last header left in it. Rows have to be read in
// file order, because a frame's pixels form one packet stream whose state lives in the stream
// object.
constexpr std::int64_t kFrameHeaderBytes = 32;

bool Refuse(UFFileRec* stream, std::int32_t code, std::int32_t value) {
  UEInternalError(kBlurTag, code, value, stream);
  return false;
}

// The checks of one frame header against the layout (0: take the file's);
// the colour block follows, read for 8 bits and skipped otherwise.
bool ReadFrameHeader(UFFileRec* stream, FramesLayout* layout) {
  // Taken before the read, since the bytes left and the next frame's position are both counted
  // from the frame's first byte.
  const std::int64_t start = GetInFilePos(stream);
  ImageFrameRecord f{};
  ReadImageFrame(stream, &f);
  if (UEAborted()) return false;
  const std::int32_t width = f.rect4.right - f.rect4.left;
  const std::int32_t height = f.rect4.bottom - f.rect4.top;
  const std::int32_t bits = f.byte12, kind = f.byte13, packing = f.byte22, alpha = f.byte23;
  // Widened without sign: a stored 40000 must not become -25536 and shrink the byte sums below.
  const std::int32_t colours = static_cast<std::uint16_t>(f.value28);
  const std::int32_t last = static_cast<std::uint16_t>(f.value30);
  if (layout->width == 0 && width < 0) return Refuse(stream, 4, width);
  if (layout->width != 0 && width != layout->width) return Refuse(stream, 5, width);
  if (layout->height == 0 && height < 0) return Refuse(stream, 6, height);
  if (layout->height != 0 && height != layout->height) return Refuse(stream, 7, height);
  if (f.value24 == 0) return Refuse(stream, 8, 0);
  // The pixel data must lie in the file and can hold at most 64 pixels a
  // byte (a packet of two bytes repeats 128 values): the image is allocated
  // from the header's size only once the file can hold it.
  const std::int64_t length = static_cast<std::uint32_t>(f.value24);
  // In a 10000-byte file, a frame at 16 with 256 colours leaves 10000 - 16 - 32 - 768 = 9184
  // bytes. A negative rest refuses every length.
  const std::int64_t left = GetInFileSize(stream) - start - kFrameHeaderBytes - 3 * std::int64_t(colours);
  if (length > left || std::int64_t(width) * height > 64 * length) return Refuse(stream, 25, f.value24);
  if (layout->depth != 0 && bits + alpha != layout->depth) return Refuse(stream, 9, bits + alpha);
  switch (bits) {
    case 8:
      if (kind != 1) return Refuse(stream, 10, kind);
      if (packing != 1) return Refuse(stream, 11, packing);
      if (alpha != 0) return Refuse(stream, 12, alpha);
      if (colours != 256) return Refuse(stream, 13, colours);
      ReadBlock(stream, layout->colours, sizeof layout->colours);
      break;
    case 16:
    case 24: {
      // The five checks report base to base + 4, which gives 14 to 18 for 16 bits and 19 to 23 for
      // 24 bits.
      const std::int32_t base = bits == 16 ? 14 : 19;
      if (kind != 0) return Refuse(stream, base, kind);
      if (packing != 1) return Refuse(stream, base + 1, packing);
      if (alpha != 0 && !(bits == 24 && alpha == 8)) return Refuse(stream, base + 2, alpha);
      if (colours != 1) return Refuse(stream, base + 3, colours);
      if (last != 0) return Refuse(stream, base + 4, last);
      SkipBytes(stream, 3);
      break;
    }
    default: return Refuse(stream, 24, bits);
  }
  if (UEAborted()) return false;
  layout->width = width;
  layout->height = height;
  layout->depth = bits + alpha;
  // A frame at 16 with one colour and 1000 data bytes puts the next one at 16 + 32 + 3 + 1000 =
  // 1051.
  layout->nextFrame = start + kFrameHeaderBytes + 3 * std::int64_t(colours) + static_cast<std::uint32_t>(f.value24);
  // Every frame's pixels are one packet stream of their own.
  auto* s = static_cast<BufferedInFile*>(stream->stream);
  // Without this reset, a packet the last frame left half used would feed its values into this
  // frame's first pixels.
  s->packetCount = 0;
  s->heldValue = 0;
  return true;
}

// The next value of the row as a pixel, by the table of depths: 8-bit values
// through the frame's colour table, 16-bit 5-5-5 widened, 24 bits opaque.
void NextPixel(UFFileRec* stream, const FramesLayout& layout, unsigned char out[4]) {
  switch (layout.depth) {
    case 8: {
      const unsigned char* c = layout.colours[RLRead8Bit(stream) & 0xFF];
      out[0] = 255;
      std::memcpy(out + 1, c, 3);
      return;
    }
    case 16: {
      const std::uint32_t v = RLRead16Bit(stream);
      out[0] = 255;
      out[1] = Atlas::Widen5((v >> 10) & 31);
      out[2] = Atlas::Widen5((v >> 5) & 31);
      out[3] = Atlas::Widen5(v & 31);
      return;
    }
    case 24: {
      const std::uint32_t w = RLReadRGB(stream);
      std::memcpy(out, &w, 4);
      out[0] = 255;
      return;
    }
    default: {
      const std::uint32_t w = RLReadARGB(stream);
      std::memcpy(out, &w, 4);
      return;
    }
  }
}

}  // namespace

bool ReadHeader(UFFileRec* stream, std::int32_t* frameCount, FramesLayout* layout) {
  std::int16_t version = 0;
  std::int32_t count = 0;
  ReadImageHeader(stream, &version, &count);
  if (UEAborted()) return false;
  if (version != 5) return Refuse(stream, 2, version);
  // A count above 2^31 reads as negative: no frames file holds that many.
  if (count <= 0) return Refuse(stream, 3, count);
  *frameCount = count;
  return ReadFrameHeader(stream, layout);
}

bool ReadNextFrameHeader(UFFileRec* stream, FramesLayout* layout) {
  // A jump rather than a read on, so the caller may leave rows of the current frame unread.
  SetInFilePos(stream, layout->nextFrame);
  return ReadFrameHeader(stream, layout);
}

void ReadFastScan(UFFileRec* stream, const FramesLayout& layout, unsigned char* row) {
  for (std::int32_t x = 0; x < layout.width && !UEAborted(); ++x) NextPixel(stream, layout, row + 4 * x);
}

void ReadBlurScan(UFFileRec* stream, const FramesLayout& layout, unsigned char* row, std::int32_t d,
                  std::int32_t c) {
  // Divides the blends below, so the weights must not both be 0. With neither negative, the alpha
  // products fit 32 bits up to a sum of 66051.
  const std::uint32_t e = static_cast<std::uint32_t>(c + d);
  const auto du = static_cast<std::uint32_t>(d), cu = static_cast<std::uint32_t>(c);
  for (std::int32_t x = 0; x < layout.width && !UEAborted(); ++x) {
    unsigned char p[4];
    NextPixel(stream, layout, p);
    unsigned char* old = row + 4 * x;
    if (layout.depth != 32) {
      // With d 1 and c 3, a new 200 over an old 100 gives (200 + 300) / 4 = 125.
      for (int k = 1; k < 4; ++k) old[k] = static_cast<unsigned char>((du * p[k] + cu * old[k]) / e);
      old[0] = 255;
    } else if (p[0] == 0) {
      // A transparent new pixel has no colour to mix in: the old colour stays and only its alpha
      // fades, from 200 to 150 at d 1 and c 3.
      old[0] = static_cast<unsigned char>(old[0] * cu / e);
    } else if (old[0] == 0) {
      // An old colour at alpha 0 counts for nothing, so the new one is taken whole and not mixed
      // with it.
      std::memcpy(old, p, 4);
      old[0] = static_cast<unsigned char>(du * p[0] / e);
    } else {
      // Colours count by weight times alpha. With both weights 1, 200 at alpha 255 over 100 at
      // alpha 85 gives (51000 + 8500) / 340 = 175, and the alpha becomes 170.
      const std::uint32_t h = du * p[0], m = old[0] * cu, o = h + m;
      for (int k = 1; k < 4; ++k) old[k] = static_cast<unsigned char>((h * p[k] + m * old[k]) / o);
      old[0] = static_cast<unsigned char>(o / e);
    }
  }
}

unsigned char** AllocateEffectImage(std::int32_t width, std::int32_t height, std::int32_t code) {
  const std::uint64_t rowBytes = 4 * static_cast<std::uint64_t>(width);
  const std::uint64_t pointers = sizeof(unsigned char*) * static_cast<std::uint64_t>(height);
  // One block holds the row pointers and then the pixels, so one release frees both; 50 rows of
  // 100 pixels take 400 + 20000 bytes with 8-byte pointers.
  const std::uint64_t size = pointers + rowBytes * static_cast<std::uint64_t>(height);
  auto* block = static_cast<unsigned char*>(AllocateMemoryBlock(size));
  if (!block) {
    UEMemoryError(kBlurTag, code, static_cast<std::int64_t>(size), nullptr);
    return nullptr;
  }
  std::memset(block, 0, size);
  auto** rows = reinterpret_cast<unsigned char**>(block);
  for (std::int32_t y = 0; y < height; ++y) rows[y] = block + pointers + rowBytes * static_cast<std::uint64_t>(y);
  return rows;
}

void ReleaseEffectImage(unsigned char** rows) {
  if (rows) ReleaseMemoryBlock(rows);
}

EffectOutput::EffectOutput(UFFileRec* destination, std::int32_t width, std::int32_t height, const char* movieTemp)
    : destination_(destination), file_(destination) {
  FrameOptions& o = gRenderScene.options;
  o.width = width;
  o.height = height;
  o.fieldsRendered = o.secondField = false;
  o.effectOutputFrame = false;
  HeaderOutputKinds(o);
  if (UEAborted()) return;
  if (!gJob.temporaryOutput && o.quickTimeMovie && gJob.header.compressorGiven) {
    UFGetNameFile(gJob.tempFolder, movieTemp, &movieFrame_);
    file_ = movieFrame_;
  }
  if (!file_) return;
  OpenOutput(file_);
  open_ = true;
  SetStatusPhase(4);
}

// May run twice, as the destructor calls it again: open_ and movieFrame_ are cleared so that the
// second call does nothing.
void EffectOutput::End() {
  if (open_) CloseOutput(file_);
  open_ = false;
  if (movieFrame_) {
    if (!UEAborted()) CompressFrame(movieFrame_, destination_);
    UFDelete(movieFrame_);
    UFReleaseFile(movieFrame_);
    movieFrame_ = nullptr;
  }
}

EffectOutput::~EffectOutput() { End(); }
