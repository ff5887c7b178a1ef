/*
 * Saves a 32-bit picture as size, depth and raw pixel words, and loads it back. The reader gathers
 * size and depth as it meets them and builds the image only at the pixel chunk, once they agree
 * with its length. A picture that fails these checks gives null, not an exception.
 */
#include "animator/files/preview_image_form.h"

#include "animator/files/chunk_body.h"
#include "base/files/chunk_io.h"
#include "base/fw_rect.h"
#include "framework/draw/image_buffer.h"

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

void WriteImageBlock(Strm_Stream& s, const ImageBuffer* image) {
  if (!image || !image->HasPixels() || image->GetDepth() != 32) return;
  const std::uint32_t w = std::uint32_t(image->Width()), h = std::uint32_t(image->Height());
  FormScope form(s, MakeFourCC("PRVW"));
  ChunkWriteHeader(s, MakeFourCC("SIZE"), 8);
  Atlas::Strm_Write32(s, w);
  Atlas::Strm_Write32(s, h);
  ChunkWriteHeader(s, MakeFourCC("DEPT"), 4);
  Atlas::Strm_Write32(s, 32);
  ChunkWriteHeader(s, MakeFourCC("DATA"), w * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    // Rows are fetched one by one, so nothing is assumed about how they follow each other in
    // memory.
    const std::uint32_t* row = image->Row32(int(y));
    for (std::uint32_t x = 0; x < w; ++x) Atlas::Strm_Write32(s, row[x]);
  }
  form.Complete();
}

std::unique_ptr<ImageBuffer> ReadImageBlock(Strm_Stream& s, std::uint32_t size) {
  // The depth must come before the pixels it describes.
  std::uint32_t w = 0, h = 0, depth = 0;
  std::unique_ptr<ImageBuffer> image;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) return;
    if (c.id == MakeFourCC("SIZE")) {
      w = Atlas::Strm_Read32(b);
      h = Atlas::Strm_Read32(b);
    } else if (c.id == MakeFourCC("DEPT")) {
      depth = Atlas::Strm_Read32(b);
    } else if (c.id == MakeFourCC("DATA")) {
      // The sizes come from the file: they must agree with the bytes there
      // before any memory is taken for them.
      const bool sane = w >= 1 && h >= 1 && w <= std::uint32_t(kPreviewImageMaxSide) &&
                        h <= std::uint32_t(kPreviewImageMaxSide) && depth == 32;
      // The match must be exact: 100 x 50 needs 20000 bytes. Without an earlier 'SIZE' or 'DEPT'
      // the zeros fail here too.
      if (!sane || std::uint64_t(c.size) != std::uint64_t(w) * h * 4) return;
      auto made = std::make_unique<ImageBuffer>(FWRect(0, 0, int(w), int(h)), 32);
      if (!made->HasPixels()) return;
      for (std::uint32_t y = 0; y < h; ++y) {
        std::uint32_t* row = made->Row32(int(y));
        for (std::uint32_t x = 0; x < w; ++x) row[x] = Atlas::Strm_Read32(b);
      }
      // Handed over only once every pixel is read, so a stream error leaves no half-filled image.
      image = std::move(made);
    }
  });
  return image;
}
