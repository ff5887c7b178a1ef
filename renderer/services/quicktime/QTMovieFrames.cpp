// Rendered frames (files of the suite's own image format) added to a movie
// through the movie library, compressed with the job's settings.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/color.h"
#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_session.h"
#include "base/movie/mov_writer.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"

namespace {

// Appends the frames of one own-format image file to a movie, or starts the movie when it is new.
// ConvertImageToQuickTime checks codec, rate and file header, settles size and time scale, then
// takes each frame through LoadFrame (header, palette, pixels), packs it into a Mov_Frame, encodes
// it and hands it to the append object. Nothing is committed until the loop has ended without an
// abort. Errors travel through the shared state behind UEAborted, not through return values, so
// each step tests it before going on. The source is read strictly forward, except for one rewind
// after the first header is read for its size.
constexpr ModuleTag kFileTag = Atlas::MakeFourCC("ANIO");
constexpr std::int64_t kOwnFormatStart = 6;  // after the version and the frame count

bool KnownCodec(std::uint32_t codec) {
  return codec == Atlas::kMov_Raw || codec == Atlas::kMov_Rle || codec == Atlas::kMov_Jpeg ||
         codec == Atlas::kMov_Png;
}

// One frame's header in plain numbers. The colour count and background index are read as unsigned
// 16-bit values, so a stored -1 arrives as 65535 and fails the range checks instead of indexing
// backwards.
struct FrameHead {
  std::int32_t width, height, bits, alphaBits, colours, background, packed;
};

// Consumes the header from the stream. A caller that wants the same frame again must move the file
// position back first.
FrameHead ReadHead(UFFileRec* in) {
  ImageFrameRecord f{};
  ReadImageFrame(in, &f);
  return FrameHead{f.rect14.right - f.rect14.left, f.rect14.bottom - f.rect14.top, f.byte12, f.byte23,
                   static_cast<std::uint16_t>(f.value28), static_cast<std::uint16_t>(f.value30), f.byte22};
}

// The frame's header against the world it is drawn into; a failure is
// reported with the offending value.
bool HeadFits(const FrameHead& h, std::int32_t width, std::int32_t height, UFFileRec* in) {
  // Returns false so that each check below can report and leave in one statement.
  auto refuse = [&](std::int32_t code, std::int32_t value) {
    UEInternalError(kQuickTimeTag, code, value, in);
    return false;
  };
  if (h.height != height) return refuse(2, h.height);
  if (h.width != width) return refuse(3, h.width);
  if (h.bits != 1 && h.bits != 2 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24)
    return refuse(4, h.bits);
  // Alpha is accepted as 8 bits beside 24-bit colour and in no other pairing, so bits + alphaBits
  // is at most 32.
  if (h.alphaBits != 0 && !(h.alphaBits == 8 && h.bits == 24)) return refuse(5, h.alphaBits);
  // An indexed frame needs exactly one colour for each possible index: 4 bits need 16, 8 bits need
  // 256. Deeper frames may carry 0 to 256. Both rules keep the count within LoadFrame's 256-entry
  // table.
  if (h.bits <= 8 ? h.colours != (1 << h.bits) : h.colours > 256) return refuse(6, h.colours);
  // Keeps the background lookup inside the colours that were read. With no colours the index is
  // not used.
  if (h.colours > 0 && h.background >= h.colours) return refuse(7, h.background);
  return true;
}

// The frame's palette when it is one of 8-bit indexes (0xAARRGGBB), else empty.
using FramePalette = std::vector<std::uint32_t>;

// Declared ahead so that LoadImageFrame, which has external linkage, can call it. A null indexed
// means the caller does not want the palette.
void LoadFrame(UFFileRec* in, std::int32_t width, std::int32_t height, unsigned char* pixels, bool flatten,
               QTProgressContext* progress, FramePalette* indexed);

}  // namespace

// Reads the next frame of the open own-format stream into 4-byte pixels
// alpha, red, green, blue (rows width × 4 bytes apart).  With `flatten` a
// pixel that is not opaque is laid over the background colour.
void LoadImageFrame(UFFileRec* in, std::int32_t width, std::int32_t height, unsigned char* pixels, bool flatten,
                    QTProgressContext* progress) {
  LoadFrame(in, width, height, pixels, flatten, progress, nullptr);
}

namespace {

void LoadFrame(UFFileRec* in, std::int32_t width, std::int32_t height, unsigned char* pixels, bool flatten,
               QTProgressContext* progress, FramePalette* indexed) {
  const FrameHead h = ReadHead(in);
  // On a refused header the pixels stay untouched and the error state is set. The caller learns of
  // it from UEAborted, since nothing is returned.
  if (UEAborted() || !HeadFits(h, width, height, in)) return;
  unsigned char palette[256][4] = {};
  // The colours lie between header and pixel data as three bytes each, so they must be read even
  // for 16 and 24-bit frames, or the pixels would start at the wrong place.
  for (std::int32_t i = 0; i < h.colours && !UEAborted(); ++i) {
    palette[i][0] = 255;
    for (int c = 1; c < 4; ++c) palette[i][c] = ReadByte(in);
  }
  if (indexed) {
    // Cleared for each frame: the caller reuses one vector, and a palette left from an earlier
    // frame would wrongly mark this one as indexed.
    indexed->clear();
    if (h.bits == 8 && h.alphaBits == 0)
      for (const auto& e : palette)
        indexed->push_back(0xFF000000u | std::uint32_t(e[1]) << 16 | std::uint32_t(e[2]) << 8 | e[3]);
  }
  const unsigned char* background = palette[h.colours > 0 ? h.background : 0];
  auto* stream = static_cast<BufferedInFile*>(in->stream);
  // The run-length state lives in the stream and outlasts a frame. It is set before the first
  // pixel, so that no run is carried over: 0 packets for a packed frame, the raw marker for an
  // unpacked one.
  stream->packetCount = h.packed ? 0 : kRawPixelData;
  stream->heldValue = 0;
  const std::int32_t bits = h.bits + h.alphaBits;
  for (std::int32_t y = 0; y < height && !UEAborted(); ++y) {
    unsigned char* p = pixels + std::int64_t(y) * width * 4;
    // Resetting this for each row makes a row begin on a fresh byte. At 1 bit a row 10 pixels wide
    // takes two bytes, and the last 6 bits are dropped.
    std::int32_t left = 0;
    std::uint8_t byte = 0;
    for (std::int32_t x = 0; x < width; ++x, p += 4) {
      switch (bits) {
        case 1:
        case 2:
        case 4: {
          if (left == 0) {
            byte = static_cast<std::uint8_t>(RLRead8Bit(in));
            left = 8;
          }
          // The leftmost pixel sits in the highest bits. At 2 bits the byte 11100100 gives shifts
          // 6, 4, 2, 0 and so the indexes 3, 2, 1, 0.
          left -= bits;
          std::memcpy(p, palette[(byte >> left) & ((1 << bits) - 1)], 4);
          break;
        }
        case 8:
          std::memcpy(p, palette[RLRead8Bit(in) & 0xFF], 4);
          break;
        case 16: {
          // Five bits each for red, green and blue from bit 14 down; the top bit is ignored.
          // 0x7C00 gives red 31, green 0 and blue 0.
          const std::uint32_t v = RLRead16Bit(in);
          p[0] = 255;
          p[1] = Atlas::Widen5((v >> 10) & 31);
          p[2] = Atlas::Widen5((v >> 5) & 31);
          p[3] = Atlas::Widen5(v & 31);
          break;
        }
        case 24: {
          const std::uint32_t v = RLReadRGB(in);
          std::memcpy(p, &v, 4);
          // The first byte of the value read is not alpha data here, so it is overwritten with
          // opaque.
          p[0] = 255;
          break;
        }
        default: {
          const std::uint32_t v = RLReadARGB(in);
          std::memcpy(p, &v, 4);
          const std::int32_t a = p[0];
          if (flatten && a != 255) {
            if (a == 0) {
              std::memcpy(p, background, 4);
            } else {
              // The weights a and 256 - a add up to 256, so the shift divides exactly by their sum
              // and the result stays within a byte. Colour 200 at alpha 128 over 100 gives (25600
              // + 12800) >> 8 = 150.
              for (int c = 1; c < 4; ++c) p[c] = static_cast<unsigned char>((p[c] * a + background[c] * (256 - a)) >> 8);
              p[0] = 255;
            }
          }
          break;
        }
      }
    }
    if (progress && progress->callback)
      progress->callback(progress->start + double(y + 1) * progress->scale / height, progress->context);
  }
}

}  // namespace

// The caller gets no result; success or failure is read from UEAborted afterwards. The movie is
// changed by the single Commit near the end.
void ConvertImageToQuickTime(const QTCompressorSettings* settings, UFFileRec* source, UFFileRec* movie,
                             QTProgressCallback progress, void* context) {
  if (!InitQuickTime()) return;
  const std::uint32_t codec = settings->value[0];
  // Refused before anything is opened: no codec, or a rate without a time scale.
  if (!KnownCodec(codec)) {
    UESystemError(0, 5, static_cast<std::int32_t>(codec), source);
    return;
  }
  // The rate is 16.16 fixed point: 1638400 is 25.0 frames a second. A value with the top bit set
  // turns negative in the cast and is refused below.
  const double rate = static_cast<std::int32_t>(settings->value[4]) / 65536.0;
  // A new movie gets a hundred time units per frame, so fractional rates stay close: 25 gives 2500
  // and 29.97 gives 2997.
  const double newScale = std::floor(rate * 100.0 + 0.5);
  if (!(rate > 0.0) || !(newScale >= 1.0) || newScale > 0xFFFFFFFF) {
    UEInternalError(kQuickTimeTag, kQTBadTimeScale, static_cast<std::int32_t>(settings->value[4]), movie);
    return;
  }
  if (!OpenInFile(source)) return;
  std::int16_t version = 0;
  std::int32_t frames = 0;
  ReadImageHeader(source, &version, &frames);
  if (!UEAborted() && version != 5) UEInternalError(kQuickTimeTag, 44, version, source);
  // A count below 1 is damage: answering success would add nothing unseen.
  if (!UEAborted() && frames < 1) UEInternalError(kQuickTimeTag, kQTNoFrames, frames, source);
  // The source is open from here on, so each way out has to pass a CloseInFile.
  if (UEAborted()) {
    CloseInFile(source);
    return;
  }
  // Declared outside the try so that the release after the catch blocks can reach it.
  unsigned char* buffer = nullptr;
  try {
    Atlas::Mov_MovieAppend target{Atlas::FS_Locator(movie->path)};
    std::int32_t width = target.Table().width, height = target.Table().height;
    double scale = target.Table().timeScale;
    if (target.IsNew()) {
      const FrameHead first = ReadHead(source);
      // Goes back to the first frame, whose header was read just for the size. Without this the
      // loop would take palette or pixel bytes for a header.
      SetInFilePos(source, kOwnFormatStart);
      width = first.width;
      height = first.height;
      scale = newScale;
      if (!UEAborted() && width < 1) UEInternalError(kQuickTimeTag, 49, width, source);
      if (!UEAborted() && height < 1) UEInternalError(kQuickTimeTag, 50, height, source);
      if (!UEAborted()) target.StartNew(static_cast<std::uint32_t>(scale), width, height);
    } else {
      if (width < 1) UEInternalError(kQuickTimeTag, 55, width, movie);
      if (!UEAborted() && height < 1) UEInternalError(kQuickTimeTag, 56, height, movie);
    }
    // Time units per frame in the movie's own scale. A new movie at 25 gets 2500 / 25 = 100; an
    // existing one with scale 600 gets 24. Scale 10 at rate 25 rounds to 0 and is refused below.
    const double duration = std::floor(scale / rate + 0.5);
    if (!UEAborted() && !(duration >= 1.0 && duration <= 0xFFFFFFFF))
      UEInternalError(kQuickTimeTag, kQTBadTimeScale, static_cast<std::int32_t>(settings->value[4]), movie);
    // A refused size still reaches this line. The clamp to 0 keeps a negative number from turning
    // into a huge unsigned one.
    const std::uint64_t bytes = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0)) * 4;
    if (!UEAborted()) {
      buffer = static_cast<unsigned char*>(AllocateMemoryBlock(bytes));
      if (!buffer) UEMemoryError(kQuickTimeTag, 61, static_cast<std::int64_t>(bytes), source);
    }
    const std::int32_t depth = static_cast<std::int32_t>(settings->value[1]);
    const Atlas::Mov_SampleDescription direct = Atlas::Mov_DescriptionFor(codec, depth, width, height);
    // Frames of 8-bit indexes asked for at depth 8 keep their own palette.
    const bool keepIndexes = depth == 8 && (codec == Atlas::kMov_Raw || codec == Atlas::kMov_Rle);
    FramePalette palette;
    const std::int32_t quality = Atlas::Mov_QualityPercent(static_cast<std::int32_t>(settings->value[2]));
    // Each frame owns an equal share of the progress range; the count was checked to be at least 1
    // before this division.
    QTProgressContext ctx{progress, context, 0.0f, 1.0f / static_cast<float>(frames)};
    Atlas::Mov_Frame frame;
    for (std::int32_t i = 0; i < frames && !UEAborted(); ++i) {
      // Any depth but 32 has its transparency laid over the background. The same buffer is
      // refilled for each frame, whose size must match the movie's.
      LoadFrame(source, width, height, buffer, depth != 32, &ctx, keepIndexes ? &palette : nullptr);
      if (UEAborted()) break;
      // Chosen anew for each frame, since one frame may bring its own palette and the next may
      // not.
      const Atlas::Mov_SampleDescription description =
          palette.empty() ? direct : Atlas::Mov_IndexedDescription(codec, palette, width, height);
      frame.Allocate(width, height);
      for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
        const unsigned char* p = buffer + 4 * k;
        // Built by shifts, so the 0xAARRGGBB value is the same whatever the machine's byte order.
        frame.pixels[k] = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
      }
      QTProgress(kQTProgressOpen, 0, &ctx);
      std::vector<std::uint8_t> sample;
      // Caught here and not by the outer handler, so that an encoding failure is reported against
      // the source and not the movie.
      try {
        sample = Atlas::Mov_EncodeSample(description, frame, quality);
      } catch (const Atlas::Mov_FormatX&) {
        UESystemError(kQuickTimeTag, 72, -8960, source);
        break;
      }
      if (QTProgress(kQTProgressUpdate, 65536, &ctx) == kQTCodecAbort) break;
      QTProgress(kQTProgressClose, 65536, &ctx);
      target.AddSample(description, std::move(sample), static_cast<std::uint32_t>(duration));
      // Moves the start on by one share. With 4 frames the third starts at 0.5, and its middle row
      // reports 0.625.
      ctx.start += ctx.scale;
    }
    // A cancel or an error adds nothing: the movie keeps what it held.
    if (!UEAborted()) {
      if (!target.Fits()) {
        UEInternalError(kQuickTimeTag, kQTMovieTooLarge, frames, movie);
      } else {
        target.Commit(Atlas::Mov_Writer::Now1904());
      }
    }
  } catch (const Atlas::Mov_FormatX&) {
    UEInternalError(kQuickTimeTag, 47, 0, movie);
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kFileTag, 16, errno, movie);
  }
  ReleaseMemoryBlock(buffer);
  CloseInFile(source);
}
