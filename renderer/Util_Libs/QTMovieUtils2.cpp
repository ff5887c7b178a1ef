// The QuickTime session, its progress procedure and the image and movie
// reading services, on the suite's movie library.
#include "renderer/Util_Libs/QTMovieUtils2.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_buffer_world.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_frame.h"
#include "base/movie/mov_frame_at.h"
#include "base/movie/mov_jpeg.h"
#include "base/movie/mov_png.h"
#include "base/movie/mov_reader.h"
#include "base/movie/mov_session.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Util_Libs/ImageImport.h"
#include "renderer/Util_Libs/UFile.h"

namespace {

// The upper half of the version answer InitQuickTime accepted; 0 means no session, and makes the
// next call ask again.
std::int32_t gVersion = 0;

// Pictures are read whole; none larger than the map readers take.
Atlas::Mov_SizeLimits Limits() {
  Atlas::Mov_SizeLimits limits;
  limits.maxPixels = kMaxImportPixels;
  return limits;
}

enum class StillKind { kNone, kPng, kJpeg };

// Tells PNG and JPEG apart by their first bytes.
StillKind KindOf(const std::vector<std::uint8_t>& head) {
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (head.size() >= 8 && std::memcmp(head.data(), kPng, 8) == 0) return StillKind::kPng;
  if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return StillKind::kJpeg;
  return StillKind::kNone;
}

}  // namespace

// Gives an empty vector for every failure: no path, a file that does not open, one that is empty
// or too large, or a short read. Callers cannot tell these apart.
std::vector<std::uint8_t> QTWholeFile(const UFFileRec* file) {
  std::vector<std::uint8_t> bytes;
  std::FILE* f = file && file->path ? std::fopen(file->path, "rb") : nullptr;
  if (!f) return bytes;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    // The limit is 2^28 * 8 = 2^31 bytes; the test for more than 0 also catches the -1 of a failed
    // ftell.
    if (size > 0 && size <= kMaxImportPixels * 8 && std::fseek(f, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<std::size_t>(size));
      if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    }
  }
  std::fclose(f);
  return bytes;
}

namespace {

// The picture's depth as an importer's description gives it: 32 only with
// alpha, and whether it is a JPEG.
struct StillInfo {
  StillKind kind = StillKind::kNone;
  Atlas::Mov_Frame frame;
  // Set for a PNG with at least one pixel that is not opaque; an alpha channel of 255 throughout
  // does not count.
  bool alpha = false;
  bool deep = false;  // 16-bit samples: the description's 'cspc' is 'b64a'
  std::vector<std::uint8_t> bytes;
};

// Library exceptions end here and become false, with the kind reset to kNone. The file's bytes
// stay in the result because LoadGraphicsFrame decodes them a second time for 16-bit samples.
bool DecodeStill(const UFFileRec* file, StillInfo& out) {
  out.bytes = QTWholeFile(file);
  const std::vector<std::uint8_t>& bytes = out.bytes;
  out.kind = KindOf(bytes);
  try {
    if (out.kind == StillKind::kPng) {
      Atlas::Mov_DecodePng(bytes.data(), bytes.size(), Limits(), out.frame);
      out.deep = Atlas::Mov_PngIsDeep(bytes.data(), bytes.size());
      for (std::uint32_t p : out.frame.pixels)
        if ((p >> 24) != 0xFF) {
          out.alpha = true;
          break;
        }
      return true;
    }
    if (out.kind == StillKind::kJpeg) {
      Atlas::Mov_DecodeJpeg(bytes.data(), bytes.size(), Limits(), out.frame);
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

// An abort is tested before the stored version, so even an open session gives false once the job
// is aborted.
bool InitQuickTime() {
  if (UEAborted()) return false;
  if (gVersion != 0) return true;
  std::uint32_t answer = 0;
  if (!Atlas::Mov_AskVersion(&answer)) {
    UESystemError(0, 8, 0, nullptr);
  } else if ((answer >> 16) < 0x0400) {
    // Only the upper 16 bits are compared: 0x04008000 gives 0x0400 and passes, 0x03FF8000 gives
    // 0x03FF and is refused. The error carries the whole answer.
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

// The fraction is 16.16 fixed point, mapped into the caller's span: with start 0.5 and scale 0.25,
// a fraction of 32768 reports 0.5 + 8192 / 65536 = 0.625.
std::int16_t QTProgress(std::int16_t message, std::int32_t fraction, QTProgressContext* context) {
  if (message == kQTProgressUpdate && !UEAborted() && context && context->callback) {
    const float part = static_cast<float>(fraction) * context->scale;
    context->callback(static_cast<double>(context->start) + static_cast<double>(part) * (1.0 / 65536.0),
                      context->context);
  }
  // Asked again after the callback, so an abort raised during it stops the codec at once.
  return UEAborted() ? kQTCodecAbort : 0;
}

// Decodes the whole picture just to learn its size and depth. On failure it reports no error of
// its own for an unreadable picture and leaves the rectangle and depth unwritten.
bool GetGraphicsRect(UFFileRec* file, QTRect* rect, std::int32_t* depth) {
  if (!InitQuickTime()) return false;
  StillInfo still;
  if (!DecodeStill(file, still)) return false;
  SetRect(rect, still.frame.width, still.frame.height);
  // 16-bit samples carry the 'b64a' colour space; others the plain format.
  *depth = still.deep ? static_cast<std::int32_t>(CodecQT2Depth(Atlas::kMov_ARGB64)) : 32;
  return true;
}

// The depth goes both ways: the caller's request comes in, and 24 goes back when 32 was asked of a
// picture without alpha. Failure to decode shows only through UESystemError.
void LoadGraphicsFrame(UFFileRec* file, const QTRect* rect, void* pixels, std::int32_t rowBytes,
                       std::int32_t* depth) {
  if (!InitQuickTime()) return;
  StillInfo still;
  if (!DecodeStill(file, still)) {
    UESystemError(0, 4, -2003, file);
    return;
  }
  if (*depth == 32 && (!still.alpha || still.kind == StillKind::kJpeg)) *depth = 24;
  // Both the picture and the requested depth must be 16 bits a sample; otherwise the 8-bit frame
  // already decoded is drawn below.
  if (still.deep && Depth2CodecQT(static_cast<std::uint32_t>(*depth)) == Atlas::kMov_ARGB64) {
    // The samples as they are, 16 bits each.
    try {
      std::int32_t w = 0, h = 0;
      std::vector<std::uint8_t> words;
      Atlas::Mov_DecodePngDeep(still.bytes.data(), still.bytes.size(), Limits(), &w, &h, words);
      const std::int32_t rows = std::min(h, rect->height);
      // Four samples of 2 bytes make 8 bytes a pixel. Copying is clipped to the smaller size,
      // while the source keeps its own stride: a picture 100 wide in a rectangle 60 wide copies
      // 480 bytes from rows 800 apart.
      const std::size_t bytes = std::size_t(std::min(w, rect->width)) * 8;
      for (std::int32_t y = 0; y < rows; ++y)
        std::memcpy(static_cast<std::uint8_t*>(pixels) + std::int64_t(y) * rowBytes, &words[std::size_t(y) * w * 8],
                    bytes);
    } catch (const Atlas::Env_ExceptionX&) {
      UESystemError(kQuickTimeTag, 22, -2048, file);
    }
    return;
  }
  Atlas::Mov_DrawFrame(still.frame, Depth2CodecQT(static_cast<std::uint32_t>(*depth)), pixels, rowBytes,
                       rect->width, rect->height);
}

namespace {

// Opens the movie; raises what the library raises.
struct OpenMovie {
  // The stream is declared before the reader that is built on it, so it is constructed first and
  // destroyed last.
  explicit OpenMovie(const UFFileRec* file) : stream(Atlas::FS_Locator(file->path), Atlas::kStrmRead), movie(stream) {}
  Atlas::Strm_FileStream stream;
  Atlas::Mov_Reader movie;
};

std::uint32_t DepthOfDescription(const Atlas::Mov_SampleDescription& d) {
  if (d.colourSpace != 0 && CodecQTSupported(d.colourSpace)) return CodecQT2Depth(d.colourSpace);
  return d.depth < 32 ? 24 : 32;
}

// The movie time of a request in seconds: 64-bit arithmetic, and a time that
// is not finite or does not fit counts as 0.  Requests past the end wrap.
std::uint64_t MovieTime(double seconds, std::uint32_t timeScale, std::uint64_t duration) {
  // Also keeps the remainder below from dividing by zero.
  if (duration < 1) return 0;
  const double scaled = static_cast<double>(timeScale) * seconds + 0.5;
  if (!std::isfinite(scaled) || scaled < 0.0 || scaled >= 9.0e18) return 0;
  // Adding 0.5 rounds to the nearest unit. At 600 units a second and a duration of 1200, 2.5
  // seconds gives 1500 and wraps to 300; a request for exactly the duration wraps to 0.
  return static_cast<std::uint64_t>(scaled) % duration;
}

}  // namespace

// The rectangle is cleared before anything can fail, but the depth is written only once the movie
// has been read. A movie without video tracks gives depth 0 and an empty rectangle.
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
        // Width and height are maximised separately: descriptions of 640x480 and 320x600 give
        // 640x600.
        width = std::max(width, static_cast<std::uint32_t>(d.width));
        height = std::max(height, static_cast<std::uint32_t>(d.height));
        if (static_cast<std::uint32_t>(d.depth) > bits) {
          bits = static_cast<std::uint32_t>(d.depth);
          code = d.depth < 32 ? 24 : 32;
        }
        // Comes after the bit depth test, so within one description a supported colour space
        // decides the depth.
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
      // A track without reachable samples has no frame to decode, and a time scale of 0 would be
      // divided by below.
      if (t.mediaType != Atlas::kMov_Video || t.ReachableSamples() == 0 || m.movie.TimeScale() == 0) continue;
      // Converts movie units to the track's own: time 300 at 600 a second becomes 15000 at 30000.
      // Floating point keeps the product from overflowing 64-bit integers.
      const std::uint64_t media = static_cast<std::uint64_t>(
          static_cast<long double>(time) * t.timeScale / m.movie.TimeScale());
      Atlas::Mov_DecodeFrameAt(m.movie, t, media, Limits(), frame);
      // All tracks draw into the same pixels, so a later one lands over an earlier one.
      Atlas::Mov_DrawFrame(frame, format, pixels, rowBytes, rect->width, rect->height);
    }
  } catch (const Atlas::Mov_FormatX&) {
    UESystemError(kQuickTimeTag, 40, -2048, file);
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kQuickTimeTag, 29, -43, file);
  }
}
