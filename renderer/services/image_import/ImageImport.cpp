/*
 * Chooses a picture reader from the file name and holds the two checks the readers share. Both
 * import calls work out the kind afresh, so nothing is kept between them, and a name of neither
 * kind returns false without reporting an error. The Info readers check the size limit first and
 * then the data held.
 */
#include "renderer/services/image_import/ImageImport.h"

#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/text/PString.h"

namespace {

enum class GraphicsKind { kNone, kIFF, kTGA };

GraphicsKind KindOf(UFFileRec* file) {
  PString name;
  UFGetName(file, name);
  PStrUpperCase(name);
  if (PStrPos(PS(".IFF"), name) > 0) return GraphicsKind::kIFF;
  if (PStrPos(PS(".TGA"), name) > 0) return GraphicsKind::kTGA;
  return GraphicsKind::kNone;
}

}  // namespace

bool ImportSizeAllowed(std::int64_t width, std::int64_t height) {
  // Dividing avoids an overflowing product, and height is known to be positive by then. A height
  // of 16384 allows widths up to 16384.
  return width >= 1 && height >= 1 && width <= kMaxImportPixels / height;
}

bool ImportDataHeld(UFFileRec* file, std::int64_t bytes) {
  const std::int64_t size = GetInFileSize(file);
  if (size - GetInFilePos(file) >= bytes) return true;
  SetInFilePos(file, size);
  ReadByte(file);
  return false;
}

bool ImportGraphicsInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames) {
  switch (KindOf(file)) {
    case GraphicsKind::kIFF:
      return GetIFFInfo(file, rect, depth, frames);
    case GraphicsKind::kTGA:
      return GetTGAInfo(file, rect, depth, frames);
    case GraphicsKind::kNone:
      break;
  }
  return false;
}

bool ImportGraphicsFrame(UFFileRec* file, LRect* rect, std::int32_t depth, std::int32_t frames, void* pixels,
                         std::int32_t rowBytes, std::int32_t) {
  switch (KindOf(file)) {
    case GraphicsKind::kIFF:
      // Depth and frames are this call's own copies, so what the reader stores in them goes no
      // further.
      return LoadIFFFrame(file, rect, &depth, &frames, pixels, rowBytes);
    case GraphicsKind::kTGA:
      return LoadTGAFrame(file, rect, &depth, &frames, pixels, rowBytes);
    case GraphicsKind::kNone:
      break;
  }
  return false;
}
