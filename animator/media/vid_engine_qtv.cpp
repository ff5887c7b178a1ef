/*
 * Reads and writes pictures through one in-memory frame. In read mode the constructor loads a
 * still completely or opens a movie; Open then picks the frame and rewinds the row counter, and
 * the row readers copy from there downwards, a movie sample being decoded only when it is not the
 * one already held. In write mode BeginWrite sizes the frame, WriteRows fills it and EndWrite
 * encodes it, so they must run in that order for each frame. A movie is finished and committed
 * only in the destructor, while PNG and TIFF files are written at once by EndWrite.
 */
#include "animator/media/vid_engine_qtv.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "animator/media/vid_compressor_qtv.h"
#include "animator/media/vid_engine_reader.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_write_png.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_writer.h"
#include "framework/draw/image_buffer.h"

namespace VideoImage {

namespace {

using Atlas::MakeFourCC;

// Kinds the engine reads but does not write: they raise before a file is made.
bool UnwrittenStill(std::uint32_t kind) {
  return kind == MakeFourCC("BMP ") || kind == MakeFourCC("JPEG") || kind == MakeFourCC("PICT") ||
         kind == MakeFourCC("SWFL") || kind == MakeFourCC("TPIC");
}

bool WrittenStill(std::uint32_t kind) { return kind == kVid_StillPNG || kind == kVid_StillTIFF; }

// The depth of a video sample description as the engine reports it; 0 for
// depths it ignores.
std::int32_t ReportedDepth(std::int32_t depth) {
  // Depths 34, 36 and 40 are the bit count plus 32, so 40 is reported as 8.
  switch (depth) {
    case 1: return 1;
    case 2: case 34: return 2;
    case 4: case 36: return 4;
    case 8: case 40: return 8;
    case 16: case 24: case 32: return depth;
    default: return 0;
  }
}

const char* StillName(std::uint32_t kind) {
  if (kind == kVid_StillPNG) return "PNG";
  if (kind == kVid_StillJPEG) return "Photo - JPEG";
  if (kind == kVid_StillTIFF) return "TIFF";
  if (kind == kVid_StillPICT) return "PICT";
  if (kind == kVid_StillBMP) return "BMP";
  return "TGA";
}

// A movie the library reads: a first video track whose samples it decodes.
const Atlas::Mov_Track* ReadableVideo(const Atlas::Mov_Reader& movie) {
  const Atlas::Mov_Track* track = movie.VideoTrack();
  // The test for an empty list must come before front(). Only the first description decides
  // whether the track counts as decodable.
  if (!track || track->descriptions.empty() || track->ReachableSamples() == 0) return nullptr;
  return Atlas::Mov_CanDecode(track->descriptions.front()) ? track : nullptr;
}

}  // namespace

std::uint32_t Vid_Engine_InventoryQTV::EngineCode() const { return MakeFourCC("MooV"); }

Vid_Compressor* Vid_Engine_InventoryQTV::Compressor() { return &Vid_CompressorQTV::Instance(); }

bool Vid_Engine_InventoryQTV::AcceptsFileType(std::uint32_t fileType) const {
  return UnwrittenStill(fileType) || fileType == kVid_StillPNG || fileType == MakeFourCC("MooV");
}

bool Vid_Engine_InventoryQTV::ProbeFile(const Atlas::FS_Locator& file) {
  try {
    // Stills are tried first, so a recognised still is never parsed as a movie. Any exception,
    // even from opening the file, simply means no.
    if (Vid_StillKindOf(file) != 0) return true;
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    const Atlas::Mov_Reader movie(stream);
    return ReadableVideo(movie) != nullptr;
  } catch (...) {
    return false;
  }
}

Vid_Engine* Vid_Engine_InventoryQTV::CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) {
  return new Vid_EngineQTV(file, mode);
}

Vid_EngineQTV::Vid_EngineQTV(const Atlas::FS_Locator& file, std::int32_t mode)
    : mode_(mode), file_(file), kind_(file.Kind()) {
  // A read engine is complete once this branch returns; the palette and the save object below
  // belong to writing alone.
  if (mode_ == kVid_Read) {
    const std::uint32_t still = Vid_StillKindOf(file);
    if (still) {
      OpenStill(still);
    } else {
      OpenMovie();
    }
    return;
  }
  if (UnwrittenStill(kind_)) throw Vid_QuickTimeX();
  // Palette writes start from the grey ramp of 8-bit images: index i is
  // grey 255 - i.
  for (std::uint32_t i = 0; i < 256; ++i) palette_[i] = 0xFF000000u | (255 - i) * 0x010101u;
  // PNG and TIFF never get a save object. EndWrite must therefore return for these kinds before it
  // reaches StartMovie, which dereferences save_.
  if (WrittenStill(kind_)) return;
  try {
    save_ = std::make_unique<Atlas::FS_SafeSave>(file, Atlas::kStrmWrite);
  } catch (...) {
    throw Vid_QuickTimeX();
  }
}

Vid_EngineQTV::~Vid_EngineQTV() {
  // Without a successful StartMovie there is no writer and nothing is committed. After a failed
  // frame the movie is abandoned as well. Exceptions must stop here, because one leaving a
  // destructor ends the program.
  if (writer_ && !failed_) {
    try {
      FinishMovie();
    } catch (...) {
      // Destruction cannot report it: the file keeps what it had before.
    }
  }
}

void Vid_EngineQTV::OpenStill(std::uint32_t kind) {
  Vid_Still still;
  Vid_ReadStill(file_, kind, still);
  // The pixels are moved rather than copied, so the sizes are taken from frame_ afterwards. movie_
  // stays null for a still, which is how Open knows there is nothing to decode.
  frame_ = std::move(still.frame);
  width_ = frame_.width;
  height_ = frame_.height;
  depth_ = still.depth;
  frameCount_ = 1;
  codecType_ = kind;
  codecName_ = StillName(kind);
}

void Vid_EngineQTV::OpenMovie() {
  try {
    // stream_ is declared before movie_, so the reader is destroyed before the stream it was built
    // on.
    stream_ = std::make_unique<Atlas::Strm_FileStream>(file_, Atlas::kStrmRead);
    movie_ = std::make_unique<Atlas::Mov_Reader>(*stream_);
  } catch (...) {
    throw Vid_QuickTimeX();
  }
  track_ = ReadableVideo(*movie_);
  if (!track_) throw Vid_QuickTimeX();
  bool codecTaken = false;
  for (const Atlas::Mov_Track& track : movie_->Tracks()) {
    if (track.mediaType == Atlas::kMov_Video && !track.descriptions.empty()) {
      const Atlas::Mov_SampleDescription& d = track.descriptions.front();
      // The unsigned sample count is cut to 0x7FFFFFFF before the cast, so it cannot turn
      // negative.
      frameCount_ = std::max<std::int32_t>(
          frameCount_, std::int32_t(std::min<std::uint32_t>(track.ReachableSamples(), 0x7FFFFFFF)));
      // The deepest track wins: tracks of 8 and 24 bits report 24. The colour space comes from the
      // drawn track alone.
      depth_ = std::max(depth_, ReportedDepth(d.depth));
      if (&track == track_) colourSpace_ = d.colourSpace;
      // The first track that qualifies names the codec, whether it is a video track or a flsh one.
      // When flsh comes first, the version stays 0 and the name stays empty, even if a video track
      // follows.
      if (!codecTaken) {
        codecType_ = d.codec;
        codecVersion_ = d.version;
        codecName_ = d.name;
        codecTaken = true;
      }
    } else if (track.mediaType == MakeFourCC("flsh") && !codecTaken) {
      codecType_ = MakeFourCC("flsh");
      codecTaken = true;
    }
  }
  // The engine draws the first video track: its size is the picture's.
  const Atlas::Mov_SampleDescription& drawn = track_->descriptions.front();
  width_ = drawn.width;
  height_ = drawn.height;
  // The size is checked before ShowSample allocates a frame from it. The call stands outside the
  // try block, so its exception reaches the caller with its own type.
  Vid_CheckImageSize(width_, height_);
  // A first duration of 100 at a time scale of 2400 gives about 0.0417 seconds. A time scale of 0
  // would divide by zero, so the default of 1.0 is kept then.
  if (track_->timeScale) frameTime_ = float(track_->FirstDuration()) / float(track_->timeScale);
}

float Vid_EngineQTV::FrameTime() const { return mode_ == kVid_Read ? frameTime_ : 1.0f; }

void Vid_EngineQTV::Bounds(FWRect& out) const {
  if (mode_ == kVid_Read) out = FWRect(0, 0, width_, height_);
}

void Vid_EngineQTV::DescribeDepth(DepthDescription& out) const {
  struct Deep {
    Atlas::FourCC space;
    const char *total, *colour, *alpha;
  };
  static const Deep kDeep[] = {{MakeFourCC("b16g"), "16 x 1", "16", "0"},
                               {MakeFourCC("b32a"), "16 x 2", "16", "16"},
                               {MakeFourCC("b48r"), "16 x 3", "16 x 3", "0"},
                               {MakeFourCC("b64a"), "16 x 4", "16 x 3", "16"}};
  // Stills leave colourSpace_ at 0, which matches no entry, so they take the base class
  // description.
  for (const Deep& d : kDeep) {
    if (colourSpace_ == d.space) {
      out.total = d.total;
      out.colour = d.colour;
      out.alpha = d.alpha;
      return;
    }
  }
  Vid_Engine::DescribeDepth(out);
}

void Vid_EngineQTV::FormatDescription(FWString& out) const { out = codecName_.c_str(); }

void Vid_EngineQTV::GetBackgroundColor(float bgra[4]) const { std::fill_n(bgra, 4, 0.0f); }
void Vid_EngineQTV::GetBackgroundColor(std::uint8_t bgra[4]) const { std::fill_n(bgra, 4, std::uint8_t(0)); }

void Vid_EngineQTV::ShowSample(std::uint32_t i) {
  if (std::int64_t(i) == shown_) return;
  try {
    if (frame_.pixels.empty()) frame_.Allocate(width_, height_);
    std::uint32_t from = i;
    const bool changes = Atlas::Mov_CodesChanges(movie_->DescriptionOf(*track_, i));
    // A sample that codes changes needs its predecessors in the frame. With sample 4 shown, asking
    // for 7 decodes 5, 6 and 7; asking for 2 starts again from 0. Other samples are decoded alone.
    if (changes) from = shown_ >= 0 && std::int64_t(i) > shown_ ? std::uint32_t(shown_ + 1) : 0;
    // From here the frame may be half drawn. If decoding throws, shown_ stays -1, so the next
    // request does not take the frame for a finished sample or build on it.
    shown_ = -1;
    for (std::uint32_t s = from; s <= i; ++s) {
      const Atlas::Mov_SampleDescription& d = movie_->DescriptionOf(*track_, s);
      // JPEG and PNG samples are exempt from the size comparison; for other codecs the description
      // must match the frame exactly.
      const bool sized = d.codec == Atlas::kMov_Jpeg || d.codec == Atlas::kMov_Png ||
                         (d.width == frame_.width && d.height == frame_.height);
      if (!sized) throw Vid_QuickTimeX();
      movie_->ReadSample(*track_, s, sample_);
      Atlas::Mov_DecodeSample(d, sample_.data(), sample_.size(), Vid_MovieLimits(), frame_);
    }
    shown_ = i;
  } catch (const Vid_ExceptionX&) {
    throw;
  } catch (...) {
    throw Vid_QuickTimeX();
  }
}

void Vid_EngineQTV::Open(std::int32_t frame, std::int32_t width) {
  requestedWidth_ = width;
  row_ = 0;
  if (mode_ != kVid_Read || !movie_) return;
  const std::int32_t last = std::max(frameCount_, 1);
  // Callers count frames from 1 and samples count from 0. Frame 0 or a negative one shows the
  // first sample.
  const std::int32_t n = std::clamp(frame, 1, last);
  ShowSample(std::uint32_t(n - 1));
}

void Vid_EngineQTV::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (mode_ != kVid_Read) return;
  const std::int32_t n = Vid_RowsLeft(count, row_, height_);
  const std::int32_t pixels = std::clamp(requestedWidth_, 0, width_);
  // Only 32-bit pictures pass their alpha on; for other depths the OR makes each pixel opaque.
  const std::uint32_t forced = depth_ == 32 ? 0 : 0xFF000000u;
  // row_ lives on between calls, so successive reads continue down the picture until Open resets
  // it. Rows past the bottom are left untouched.
  for (std::int32_t i = 0; i < n; ++i, ++row_, rows = Vid_NextRow(rows, rowStep)) {
    if (frame_.pixels.empty()) {
      std::fill_n(rows, pixels, 0u);
      continue;
    }
    const std::uint32_t* in = frame_.Row(row_);
    for (std::int32_t x = 0; x < pixels; ++x) rows[x] = in[x] | forced;
  }
}

void Vid_EngineQTV::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (mode_ != kVid_Read) return;
  const std::int32_t n = Vid_RowsLeft(count, row_, height_);
  const std::int32_t pixels = std::clamp(requestedWidth_, 0, width_);
  for (std::int32_t i = 0; i < n; ++i, rows = Vid_NextRow(rows, rowStep)) {
    // ReadRows puts the words at the start of the float row and advances row_ itself, so this loop
    // must not. Going row by row lets each one be widened in place before the next is read.
    ReadRows(reinterpret_cast<std::uint32_t*>(rows), 1, 0);
    Vid_WidenRowToFloats(rows, pixels, 0.0f);
  }
}

void Vid_EngineQTV::BeginWrite(std::int32_t width, std::int32_t height, std::int32_t depth, float /*frameTime*/) {
  if (mode_ != kVid_Write) return;
  if (WrittenStill(kind_) && framesWritten_ > 0) throw Vid_QuickTimeX();  // a still holds one frame
  Vid_CheckImageSize(width, height);
  // The buffer is reused while the size stays the same, so rows that are not written again keep
  // the previous frame's pixels.
  if (frame_.width != width || frame_.height != height || frame_.pixels.empty()) frame_.Allocate(width, height);
  writeDepth_ = depth;
  row_ = 0;
}

void Vid_EngineQTV::WriteRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (mode_ != kVid_Write || frame_.pixels.empty()) return;
  const std::int32_t n = Vid_RowsLeft(count, row_, frame_.height);
  for (std::int32_t i = 0; i < n; ++i, ++row_, rows = Vid_NextRow(rows, rowStep)) {
    std::uint32_t* out = frame_.Row(row_);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(rows);
    for (std::int32_t x = 0; x < frame_.width; ++x) {
      switch (writeDepth_) {
        case 24: out[x] = rows[x] | 0xFF000000u; break;
        case 32: out[x] = rows[x]; break;
        case 8: out[x] = palette_[bytes[x]]; break;
        default: break;
      }
    }
  }
}

void Vid_EngineQTV::StartMovie() {
  Atlas::FourCC codec = Atlas::kMov_Rle;
  std::int32_t depth = 24;
  std::uint32_t timeScale = 600, duration = 20;
  if (const Vid_CompressorQTV* settings = Vid_CompressorQTV::Existing()) {
    const Atlas::FourCC wanted = settings->codecType;
    // Codecs the library does not write are written as run-length frames.
    if (wanted == Atlas::kMov_Raw || wanted == Atlas::kMov_Rle || wanted == Atlas::kMov_Jpeg ||
        wanted == Atlas::kMov_Png)
      codec = wanted;
    depth = settings->depth;
    // frameRate is 16.16 fixed point. 24 frames a second is 1572864, which gives a time scale of
    // 2400; with a duration of 100 each frame lasts 1/24 second. The defaults of 600 and 20 give
    // 1/30.
    const auto scale = std::uint32_t(std::max(0.0, double(settings->frameRate) / 65536.0 * 100.0));
    timeScale = scale ? scale : 600;
    duration = 100;
    quality_ = settings->JpegQuality();
  }
  description_ = Atlas::Mov_DescriptionFor(codec, depth, frame_.width, frame_.height);
  writer_ = std::make_unique<Atlas::Mov_Writer>(save_->Stream(), description_, timeScale, duration);
}

void Vid_EngineQTV::FinishMovie() {
  // The writer must finish the movie before the commit. If Finish throws, Commit is not reached.
  writer_->Finish(Atlas::Mov_Writer::Now1904());
  save_->Commit();
}

void Vid_EngineQTV::EndWrite() {
  if (mode_ != kVid_Write || frame_.pixels.empty()) return;
  if (kind_ == kVid_StillPNG) {
    ImageBuffer image(FWRect(0, 0, frame_.width, frame_.height), 32);
    if (!image.HasPixels()) throw Vid_QuickTimeX();
    for (std::int32_t y = 0; y < frame_.height; ++y) std::copy_n(frame_.Row(y), frame_.width, image.Row32(y));
    // The writer gets a copy, so file_ stays as it was given.
    Atlas::FS_Locator target = file_;
    if (!WritePNG(image, target, nullptr)) throw Vid_QuickTimeX();
    ++framesWritten_;
    return;
  }
  if (kind_ == kVid_StillTIFF) {
    Vid_WriteTIFF(frame_, file_);
    ++framesWritten_;
    return;
  }
  // One failed frame makes every later EndWrite of this movie throw too.
  if (failed_) throw Vid_QuickTimeX();
  try {
    if (!writer_) StartMovie();
    // The first frame fixes the movie's size through StartMovie; a later frame of another size
    // fails the whole movie.
    if (description_.width != frame_.width || description_.height != frame_.height) throw Vid_QuickTimeX();
    writer_->AddSample(Atlas::Mov_EncodeSample(description_, frame_, quality_));
    ++framesWritten_;
  } catch (...) {
    // A movie missing a frame is never finished: the file keeps what it had.
    failed_ = true;
    throw Vid_QuickTimeX();
  }
}

}  // namespace VideoImage
