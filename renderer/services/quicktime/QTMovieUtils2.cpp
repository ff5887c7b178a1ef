// The QuickTime session, its progress procedure and the image and movie
// reading services, on the suite's movie library.
#include "renderer/services/quicktime/QTMovieUtils2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_buffer_world.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_frame.h"
#include "base/movie/mov_frame_at.h"
#include "base/movie/mov_jpeg.h"
#include "base/movie/mov_picture_reader.h"
#include "base/movie/mov_png.h"
#include "base/movie/mov_reader.h"
#include "base/movie/mov_session.h"
#include "base/movie/mov_stills.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/image_import/ImageImport.h"

namespace {

// High half of the library's version answer; 0 stands for a closed session. InitQuickTime stores
// only values of at least 0x0400, so an open session cannot read as closed.
std::int32_t gVersion = 0;

// Pictures are read whole; none larger than the map readers take.
Atlas::Mov_SizeLimits Limits() {
  Atlas::Mov_SizeLimits limits;
  limits.maxPixels = kMaxImportPixels;
  return limits;
}

enum class StillKind { kNone, kPng, kJpeg, kTiff, kBmp, kTga, kPict };

bool Named(UFFileRec* file, std::initializer_list<const char*> types) {
  const std::uint32_t type = UFGetType(file);
  for (const char* t : types)
    if (type == Atlas::LoadBE32(t)) return true;
  return false;
}

// The importer a file goes to: by its first bytes, and for PICT and TGA,
// which have no magic number, by the extension.
StillKind KindOf(UFFileRec* file, const std::vector<std::uint8_t>& head) {
  // The length is tested first, so a short or empty file fails the match without memcmp reading
  // past its end. The count is passed explicitly because the TIFF marks contain a zero byte.
  auto starts = [&](const char* magic, std::size_t n) {
    return head.size() >= n && std::memcmp(head.data(), magic, n) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return StillKind::kPng;
  if (starts("\xFF\xD8\xFF", 3)) return StillKind::kJpeg;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return StillKind::kTiff;
  if (starts("BM", 2) && head.size() >= 26) return StillKind::kBmp;
  // Reached only when no magic number matched, so a JPEG named .PIC still goes to the JPEG
  // importer.
  if (Named(file, {".PCT", ".PIC"})) return StillKind::kPict;
  if (Named(file, {".TGA"}) && Atlas::Mov_SaneTgaHeader(head.data(), head.size())) return StillKind::kTga;
  return StillKind::kNone;
}

}  // namespace

std::vector<std::uint8_t> QTWholeFile(const UFFileRec* file) {
  std::vector<std::uint8_t> bytes;
  std::FILE* f = file && file->path ? std::fopen(file->path, "rb") : nullptr;
  if (!f) return bytes;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    // A failed ftell gives -1 and an empty file gives 0; both leave the result empty, as does a
    // file over the cap, before any memory is taken for it.
    if (size > 0 && size <= kMaxImportPixels * 8 && std::fseek(f, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<std::size_t>(size));
      // A short read discards everything, so a caller gets the complete file or nothing.
      if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    }
  }
  std::fclose(f);
  return bytes;
}

namespace {

// The picture as an importer's description gives it: 32 only with alpha,
// and for 16-bit samples the deep format its 'cspc' names.
struct StillInfo {
  StillKind kind = StillKind::kNone;
  Atlas::Mov_Frame frame;
  bool alpha = false;
  std::uint32_t deepFormat = 0;
  std::vector<std::uint8_t> bytes;
};

// `opaque` is the alpha byte that carries no information: 0xFF for decoded PNGs, 0 for pictures
// read with clear alpha. One differing pixel is enough.
bool AnyAlpha(const Atlas::Mov_Frame& frame, std::uint32_t opaque) {
  for (std::uint32_t p : frame.pixels)
    if ((p >> 24) != opaque) return true;
  return false;
}

// The deep format of a 16-bit PNG by its colour type (IHDR's byte 25).
std::uint32_t PngDeepFormat(const std::vector<std::uint8_t>& bytes) {
  // 0 tells the callers there are no deep samples, and the size test keeps bytes[25] in range. PNG
  // allows no 16-bit palette, so the default case below means colour type 6, RGB with alpha.
  if (!Atlas::Mov_PngIsDeep(bytes.data(), bytes.size()) || bytes.size() < 26) return 0;
  switch (bytes[25]) {
    case 0: return Atlas::kMov_Grey16;
    case 4: return Atlas::kMov_GreyAlpha32;
    case 2: return Atlas::kMov_RGB48;
    default: return Atlas::kMov_ARGB64;
  }
}

// Decodes the file by its kind and settles whether its alpha matters. A library exception is
// swallowed here: the kind becomes kNone and the answer false, which LoadGraphicsFrame reports and
// GetGraphicsRect passes on silently. The raw bytes stay in `out` because deep drawing decodes
// them a second time.
bool DecodeStill(UFFileRec* file, StillInfo& out) {
  out.bytes = QTWholeFile(file);
  const std::vector<std::uint8_t>& bytes = out.bytes;
  out.kind = KindOf(file, bytes);
  try {
    Atlas::Mov_Still still;
    switch (out.kind) {
      case StillKind::kPng:
        Atlas::Mov_DecodePng(bytes.data(), bytes.size(), Limits(), out.frame);
        out.deepFormat = PngDeepFormat(bytes);
        // Judged by the pixels, not the colour type: a PNG whose alpha is 0xFF throughout counts
        // as having none, so LoadGraphicsFrame turns a wanted depth of 32 into 24.
        out.alpha = AnyAlpha(out.frame, 0xFF);
        return true;
      case StillKind::kJpeg:
        Atlas::Mov_DecodeJpeg(bytes.data(), bytes.size(), Limits(), out.frame);
        return true;
      case StillKind::kPict: {
        // Maps without an alpha plane draw opaque, as the other importers do.
        FWDecodedImage image;
        // subspan may not start past the end of the data, so the length test has to come first.
        if (bytes.size() <= 512 ||
            !FWReadPicture(std::span<const std::uint8_t>(bytes).subspan(512), image, FWPictureAlpha::kClear) ||
            !image.HasPixels())
          break;
        out.frame.width = image.Width();
        out.frame.height = image.Height();
        out.frame.pixels = std::move(image.pixels);
        // The scan must precede the fill below. If every alpha byte is 0 the pixels are made
        // opaque; if even one is not, all are kept as read.
        out.alpha = AnyAlpha(out.frame, 0);
        if (!out.alpha)
          for (std::uint32_t& p : out.frame.pixels) p |= 0xFF000000u;
        return true;
      }
      case StillKind::kTiff:
        Atlas::Mov_DecodeTiff(Atlas::FS_Locator(file->path), Limits(), still);
        break;
      case StillKind::kBmp:
        Atlas::Mov_DecodeBmp(bytes, Limits(), still);
        break;
      case StillKind::kTga:
        Atlas::Mov_DecodeTga(bytes, Limits(), still);
        break;
      case StillKind::kNone:
        break;
    }
    // TIFF, BMP and TGA arrive here, and so do a PICT that failed and a file of no known kind.
    // Alpha comes from the stated depth, without a scan of the pixels.
    if (still.frame.width > 0) {
      out.frame = std::move(still.frame);
      out.alpha = still.depth == 32;
      return true;
    }
  } catch (const Atlas::Env_ExceptionX&) {
  }
  out.kind = StillKind::kNone;
  return false;
}

void SetRect(QTRect* rect, std::int32_t width, std::int32_t height) {
  *rect = QTRect{0, 0, height, width, width, height};
}

}  // namespace

bool InitQuickTime() {
  // An aborted job gets false even while the session is open, so the services that begin with this
  // call stop before touching their file.
  if (UEAborted()) return false;
  if (gVersion != 0) return true;
  std::uint32_t answer = 0;
  if (!Atlas::Mov_AskVersion(&answer)) {
    UESystemError(0, 8, 0, nullptr);
  } else if ((answer >> 16) < 0x0400) {
    // The version sits in the high 16 bits: 0x05000000 gives 0x0500 and passes, 0x03FF0000 gives
    // 0x03FF and is refused. The report carries the whole answer.
    UESystemError(0, 7, static_cast<std::int32_t>(answer), nullptr);
  } else {
    gVersion = static_cast<std::int32_t>(answer >> 16);
    return true;
  }
  gVersion = 0;
  return false;
}

void FinishQuickTime() { gVersion = 0; }

std::int32_t QuickTimeVersion() { return gVersion; }

std::int16_t QTProgress(std::int16_t message, std::int32_t fraction, QTProgressContext* context) {
  if (message == kQTProgressUpdate && !UEAborted() && context && context->callback) {
    // `fraction` is 16.16 fixed point, 65536 being the whole. With start 10, scale 50 and fraction
    // 32768, 32768 × 50 / 65536 is 25 and the callback receives 35.
    const float part = static_cast<float>(fraction) * context->scale;
    context->callback(static_cast<double>(context->start) + static_cast<double>(part) * (1.0 / 65536.0),
                      context->context);
  }
  // Asked again after the callback, so an abort made during it is answered by this same call.
  return UEAborted() ? kQTCodecAbort : 0;
}

std::int16_t QTMovieProgress(const void*, std::int16_t message, std::int16_t, std::int32_t percentDone,
                             QTProgressContext* context) {
  return QTProgress(message, percentDone, context);
}

bool GetGraphicsRect(UFFileRec* file, QTRect* rect, std::int32_t* depth) {
  if (!InitQuickTime()) return false;
  StillInfo still;
  if (!DecodeStill(file, still)) return false;
  SetRect(rect, still.frame.width, still.frame.height);
  // 16-bit samples carry the colour space of their deep format.
  *depth = still.deepFormat ? static_cast<std::int32_t>(CodecQT2Depth(still.deepFormat)) : 32;
  return true;
}

void LoadGraphicsFrame(UFFileRec* file, const QTRect* rect, void* pixels, std::int32_t rowBytes,
                       std::int32_t* depth) {
  if (!InitQuickTime()) return;
  StillInfo still;
  if (!DecodeStill(file, still)) {
    UESystemError(0, 4, -2003, file);
    return;
  }
  // This has to come before the pixel format is derived from the depth. It is written back so that
  // the caller learns which layout its buffer received.
  if (*depth == 32 && (!still.alpha || still.kind == StillKind::kJpeg)) *depth = 24;
  const std::uint32_t format = Depth2CodecQT(static_cast<std::uint32_t>(*depth));
  const bool deepWanted = format == Atlas::kMov_Grey16 || format == Atlas::kMov_GreyAlpha32 ||
                          format == Atlas::kMov_RGB48 || format == Atlas::kMov_ARGB64;
  // Both sides must be deep. A 16-bit PNG wanted at an ordinary depth is drawn from the frame
  // DecodeStill made, and so is an ordinary picture wanted at a deep one.
  if (still.deepFormat && deepWanted) {
    // The deep formats from the samples as they are, 16 bits each.
    try {
      std::int32_t w = 0, h = 0;
      std::vector<std::uint8_t> words;
      Atlas::Mov_DecodePngDeep(still.bytes.data(), still.bytes.size(), Limits(), &w, &h, words);
      Atlas::Mov_DrawDeepFrame(words.data(), w, h, format, pixels, rowBytes, rect->width, rect->height);
    } catch (const Atlas::Env_ExceptionX&) {
      UESystemError(kQuickTimeTag, 22, -2048, file);
    }
    return;
  }
  Atlas::Mov_DrawFrame(still.frame, format, pixels, rowBytes, rect->width, rect->height);
}

namespace {

// Opens the movie; raises what the library raises.
struct OpenMovie {
  // The reader is built on the stream. Members are initialised in declaration order and destroyed
  // in reverse, so `stream` must stay declared before `movie`.
  explicit OpenMovie(const UFFileRec* file) : stream(Atlas::FS_Locator(file->path), Atlas::kStrmRead), movie(stream) {}
  Atlas::Strm_FileStream stream;
  Atlas::Mov_Reader movie;
};

std::uint32_t DepthOfDescription(const Atlas::Mov_SampleDescription& d) {
  // A supported colour space outranks the depth field. Without one, a depth of 16 gives 24 and a
  // depth of 32 gives 32.
  if (d.colourSpace != 0 && CodecQTSupported(d.colourSpace)) return CodecQT2Depth(d.colourSpace);
  return d.depth < 32 ? 24 : 32;
}

// The movie time of a request in seconds: 64-bit arithmetic, and a time that
// is not finite or does not fit counts as 0.  Requests past the end wrap.
std::uint64_t MovieTime(double seconds, std::uint32_t timeScale, std::uint64_t duration) {
  if (duration < 1) return 0;
  const double scaled = static_cast<double>(timeScale) * seconds + 0.5;
  // The upper bound lies below 2^63, so the cast that follows is defined for every value let
  // through.
  if (!std::isfinite(scaled) || scaled < 0.0 || scaled >= 9.0e18) return 0;
  // At 600 units per second, 2.5 seconds becomes 1500.5 and is cut to 1500; in a movie 1000 units
  // long that wraps to 500.
  return static_cast<std::uint64_t>(scaled) % duration;
}

}  // namespace

void GetQTRect(UFFileRec* file, QTRect* rect, std::int32_t* depth) {
  *rect = QTRect{};
  if (!InitQuickTime()) return;
  try {
    OpenMovie m(file);
    std::uint32_t width = 0, height = 0, bits = 0;
    std::int32_t code = 0;
    for (const Atlas::Mov_Track& t : m.movie.Tracks()) {
      if (t.mediaType != Atlas::kMov_Video) continue;
      for (const Atlas::Mov_SampleDescription& d : t.descriptions) {
        // Width and height grow separately, so the result may match no single track: 640 × 480 and
        // 320 × 600 give 640 × 600.
        width = std::max(width, static_cast<std::uint32_t>(d.width));
        height = std::max(height, static_cast<std::uint32_t>(d.height));
        if (static_cast<std::uint32_t>(d.depth) > bits) {
          bits = static_cast<std::uint32_t>(d.depth);
          code = d.depth < 32 ? 24 : 32;
        }
        if (d.colourSpace != 0 && CodecQTSupported(d.colourSpace)) code = static_cast<std::int32_t>(DepthOfDescription(d));
      }
    }
    *depth = code;
    SetRect(rect, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  } catch (const Atlas::Mov_FormatX&) {
    UESystemError(kQuickTimeTag, 12, -2048, file);
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kQuickTimeTag, 11, -43, file);
  }
}

void LoadQTFrame(UFFileRec* file, const QTRect* rect, void* pixels, std::int32_t rowBytes, double seconds,
                 std::int32_t depth) {
  if (!InitQuickTime()) return;
  try {
    OpenMovie m(file);
    const std::uint64_t time = MovieTime(seconds, m.movie.TimeScale(), m.movie.Duration());
    const std::uint32_t format = Depth2CodecQT(static_cast<std::uint32_t>(depth));
    Atlas::Mov_Frame frame;
    // Each video track in order, at the top left.
    for (const Atlas::Mov_Track& t : m.movie.Tracks()) {
      // The time scale test guards the division below; a movie whose scale is 0 draws nothing and
      // reports nothing.
      if (t.mediaType != Atlas::kMov_Video || t.ReachableSamples() == 0 || m.movie.TimeScale() == 0) continue;
      // Converts movie units to the track's own: 1200 at a movie scale of 600 is 60000 at a track
      // scale of 30000. Floating point keeps the product from overflowing 64 bits.
      const std::uint64_t media = static_cast<std::uint64_t>(
          static_cast<long double>(time) * t.timeScale / m.movie.TimeScale());
      // A later track is drawn over earlier ones. An exception here ends the loop, and what
      // earlier tracks drew stays in the buffer.
      Atlas::Mov_DecodeFrameAt(m.movie, t, media, Limits(), frame);
      Atlas::Mov_DrawFrame(frame, format, pixels, rowBytes, rect->width, rect->height);
    }
  } catch (const Atlas::Mov_FormatX&) {
    UESystemError(kQuickTimeTag, 40, -2048, file);
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kQuickTimeTag, 29, -43, file);
  }
}
