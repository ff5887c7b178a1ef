#include "renderer/Source/JPEG/JPEGImport.h"

#include <algorithm>

#include "renderer/Source/JPEG/ReaderJPG.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/image_import/ImageImport.h"

bool ImportJPEGInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames) {
  char path[1024];
  if (!UFGetFullName(file, path)) return false;
  if (!read_JPEG_start(path)) {
    read_JPEG_end();
    return false;
  }
  std::int32_t width = 0, height = 0, components = 0;
  bool cmyk = false;
  read_JPEG_size(&width, &height, &components, &cmyk);
  // Grey, colour (decoded as 4-byte pixels) and CMYK only: components of no
  // colour space have no colours to give.
  const bool colours = components == 1 || cmyk || (components == 3 && theJPEGReader.SamplesPerPixel() == 4);
  if (!colours || !ImportSizeAllowed(width, height)) {
    read_JPEG_end();
    return false;
  }
  SetLRect(rect, 0, 0, width, height);
  *depth = components == 1 ? 8 : 24;
  *frames = 1;
  return true;
}

bool ImportJPEGFrame(LRect* rect, std::int32_t, void* pixels, std::int32_t rowBytes) {
  std::int32_t width = 0, height = 0, components = 0;
  bool cmyk = false;
  read_JPEG_size(&width, &height, &components, &cmyk);
  const std::int32_t samples = theJPEGReader.SamplesPerPixel();
  // Never more samples than a row of the open picture holds.
  const std::int32_t columns = std::min(rect->width, width);
  // Grey and colour rows as wide as the picture are decoded in place.
  const bool inPlace = !cmyk && columns == width && std::int64_t(rowBytes) >= std::int64_t(width) * samples;
  auto* out = static_cast<unsigned char*>(pixels);
  for (std::int32_t r = 0; r < rect->height; ++r) {
    unsigned char* row = out + std::int64_t(r) * rowBytes;
    if (inPlace) {
      if (!theJPEGReader.ReadLineInto(row)) {
        read_JPEG_end();
        return false;
      }
      continue;
    }
    const unsigned char* in = read_JPEG_line();
    if (!in) {
      read_JPEG_end();
      return false;
    }
    if (samples == 1) {
      std::copy(in, in + std::max(columns, 0), row);
    } else if (cmyk) {
      for (std::int32_t x = 0; x < columns; ++x, in += 4) {
        const unsigned k = in[3];
        row[4 * x] = 255;
        row[4 * x + 1] = static_cast<unsigned char>(in[0] * k / 255);
        row[4 * x + 2] = static_cast<unsigned char>(in[1] * k / 255);
        row[4 * x + 3] = static_cast<unsigned char>(in[2] * k / 255);
      }
    } else {
      std::copy(in, in + 4 * std::max(columns, 0), row);
    }
  }
  read_JPEG_end();
  // libjpeg may fail on the data after the last row.
  return theJPEGReader.GetStatus() != CReaderJPG::kFailed;
}
