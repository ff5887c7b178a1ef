// PICT files through the QuickTime services: their frame, their pixels in a
// caller's buffer, and their compression into one compressed image.
#include <cerrno>
#include <span>

#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/fs_safe_save.h"
#include "base/movie/mov_buffer_world.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_compressed_picture.h"
#include "base/movie/mov_picture_reader.h"
#include "base/movie/mov_session.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"

namespace {

// Readers skip the file's first 512 bytes.
constexpr std::size_t kFileHeader = 512;

// A view into the vector, which must stay alive and unchanged while the view is used. A file of
// 600 bytes gives the last 88; one of 512 or fewer gives an empty view.
std::span<const std::uint8_t> PictureOf(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() <= kFileHeader) return {};
  return std::span<const std::uint8_t>(bytes).subspan(kFileHeader);
}

bool KnownCodec(std::uint32_t codec) {
  return codec == Atlas::kMov_Raw || codec == Atlas::kMov_Rle || codec == Atlas::kMov_Jpeg ||
         codec == Atlas::kMov_Png;
}

}  // namespace

void GetPICTRect(UFFileRec* file, QTRect* rect) {
  *rect = QTRect{};
  // An empty result counts as a file that could not be read, so an empty file is reported in the
  // same way.
  const std::vector<std::uint8_t> bytes = QTWholeFile(file);
  if (bytes.empty()) {
    UESystemError(kQuickTimeTag, 8, -43, file);
    return;
  }
  FWRect frame;
  // The client makes a block of this size: a frame the reader would not
  // draw is refused here, before a few bytes can ask for gigabytes.
  if (!FWPictureFrame(PictureOf(bytes), frame) || !FWDecodedImage::Fits(frame)) {
    UESystemError(kQuickTimeTag, 9, -39, file);
    return;
  }
  *rect = QTRect{0, 0, frame.Height(), frame.Width(), frame.Width(), frame.Height()};
}

// Decodes the whole picture at its own size, draws it into the caller's rectangle as 32-bit
// pixels, then scans the decoded copy to tell 24 from 32 bits. The pixels are in place before the
// scan starts, so a cancel during it affects just the depth.
void LoadPICTFrame(UFFileRec* file, const QTRect* rect, void* pixels, std::int32_t rowBytes, std::int32_t* depth,
                   QTProgressCallback progress, void* context) {
  const std::vector<std::uint8_t> bytes = QTWholeFile(file);
  if (bytes.empty()) {
    UESystemError(kQuickTimeTag, 24, -43, file);
    return;
  }
  FWRect frame;
  if (!FWPictureFrame(PictureOf(bytes), frame)) {
    UESystemError(kQuickTimeTag, 25, -39, file);
    return;
  }
  FWDecodedImage image;
  // Asks for the kClear alpha mode, which CompressPict does not. The depth scan below depends on
  // the alpha bytes this mode leaves, so the two belong together.
  if (!FWReadPicture(PictureOf(bytes), image, FWPictureAlpha::kClear) || !image.HasPixels()) {
    UESystemError(kQuickTimeTag, 27, -8969, file);
    return;
  }
  Atlas::Mov_Frame drawn;
  drawn.width = image.Width();
  drawn.height = image.Height();
  // The pixels are moved, not copied, and image must not be read for them after this.
  drawn.pixels = std::move(image.pixels);
  Atlas::Mov_DrawFrame(drawn, Depth2CodecQT(32), pixels, rowBytes, rect->width, rect->height);
  // A null depth means the caller does not want the scan.
  if (!depth || UEAborted()) return;
  // Any alpha byte that is not 0 makes the picture one with alpha.
  const std::int32_t rows = std::min(rect->height, drawn.height), columns = std::min(rect->width, drawn.width);
  *depth = 24;
  // Covers the part shared by picture and rectangle, so alpha outside the caller's area does not
  // count and no row is read past the decoded image.
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint32_t* row = drawn.Row(y);
    for (std::int32_t x = 0; x < columns; ++x)
      if (row[x] >> 24) {
        *depth = 32;
        return;
      }
    // Drawing is already complete, hence the constant 1.0. The call is there to let the caller
    // cancel between rows.
    if (progress) progress(1.0, context);
    if (UEAborted()) {
      *depth = 24;
      return;
    }
  }
}

// Replaces the file with a picture holding one compressed image. Decoding and encoding happen in
// memory, and the file is opened for writing only after both have succeeded and no cancel came.
void CompressPict(const QTCompressorSettings* settings, UFFileRec* file, QTProgressCallback progress,
                  void* context) {
  if (!InitQuickTime()) return;
  const std::vector<std::uint8_t> bytes = QTWholeFile(file);
  if (bytes.empty()) {
    UESystemError(kQuickTimeTag, 96, -43, file);
    return;
  }
  const std::uint32_t codec = settings->value[0];
  if (!KnownCodec(codec)) {
    UESystemError(0, 6, static_cast<std::int32_t>(codec), file);
    return;
  }
  FWRect frame;
  FWDecodedImage image;
  if (!FWPictureFrame(PictureOf(bytes), frame) || !FWReadPicture(PictureOf(bytes), image) || !image.HasPixels()) {
    UESystemError(kQuickTimeTag, 103, -8969, file);
    return;
  }
  QTProgressContext progressContext{progress, context, 0.0f, 1.0f};
  // An abort here leaves before the encoding starts and without touching the file.
  if (QTProgress(kQTProgressOpen, 0, &progressContext) == kQTCodecAbort) return;
  const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(
      codec, static_cast<std::int32_t>(settings->value[1]), image.Width(), image.Height());
  Atlas::Mov_Frame pixels;
  pixels.width = image.Width();
  pixels.height = image.Height();
  pixels.pixels = std::move(image.pixels);
  std::vector<std::uint8_t> data;
  try {
    data = Atlas::Mov_EncodeSample(d, pixels, Atlas::Mov_QualityPercent(static_cast<std::int32_t>(settings->value[2])));
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kQuickTimeTag, 103, -8960, file);
    return;
  }
  const bool cancelled = QTProgress(kQTProgressUpdate, 65536, &progressContext) == kQTCodecAbort;
  // Runs after a cancel as well, so the open message sent above gets its close.
  QTProgress(kQTProgressClose, 0, &progressContext);
  // A cancel keeps the picture as it was, without an error.
  if (cancelled || UEAborted()) return;
  // Takes the picture's own frame, while the description carries the decoded image's size.
  const std::vector<std::uint8_t> picture = Atlas::Mov_CompressedPicture(frame, d, data);
  try {
    Atlas::FS_SafeSave save(Atlas::FS_Locator(file->path), Atlas::kStrmWrite);
    // The original 512-byte header goes back unchanged in front of the new picture, because
    // PictureOf skips that much when the file is read again.
    save.Stream().Write(bytes.data(), kFileHeader);
    save.Stream().Write(picture.data(), static_cast<std::uint32_t>(picture.size()));
    // Until this call the new contents have not taken the old file's place, so an exception in the
    // writes above leaves the picture as it was.
    save.Commit();
  } catch (const Atlas::Env_ExceptionX&) {
    // A failure that left errno at 0 is reported as EIO, so the report does not carry a code that
    // means success.
    UESystemError(kQuickTimeTag, 96, errno ? errno : EIO, file);
  }
}
