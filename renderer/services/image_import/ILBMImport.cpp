// IFF ILBM pictures: 1 to 8 planes through the colour map, or 24 planes of
// red, green and blue with the masking byte's count of alpha planes after
// them; rows raw or ByteRun1.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/fourcc.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/image_import/ImageImport.h"

namespace {

using Atlas::MakeFourCC;

struct IFFHeader {
  std::int16_t width = 0, height = 0, x = 0, y = 0;
  std::uint8_t planes = 0, masking = 0, compression = 0, pad = 0;
  std::int16_t transparent = 0;
  std::uint8_t xAspect = 0, yAspect = 0;
  std::int16_t pageWidth = 0, pageHeight = 0;
};

constexpr int kColourEntries = 256;

std::uint32_t Pixel(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const unsigned char bytes[4] = {a, r, g, b};
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

// Chunks of odd size are followed by a pad byte (EA IFF 85).
void SkipPad(UFFileRec* file, std::uint32_t size, std::int64_t* left) {
  if (size & 1) {
    SkipBytes(file, 1);
    --*left;
  }
}

// True when the stream stands just after the id of a usable BODY.
bool ReadIFFHeader(UFFileRec* file, IFFHeader* h, std::uint32_t* colours) {
  for (int i = 0; i < kColourEntries; ++i) colours[i] = Pixel(255, 0, 0, 0);
  if (ReadUnsignedLong(file) != MakeFourCC("FORM")) return false;
  std::uint32_t size = 0, type = 0;
  ReadFORM(file, &size, &type);
  if (UEAborted() || type != MakeFourCC("ILBM")) return false;
  std::int64_t left = std::int64_t(size) - 4;
  while (left > 7 && !UEAborted()) {
    const std::uint32_t id = ReadUnsignedLong(file);
    if (id == MakeFourCC("BMHD")) {
      const std::uint32_t s = ReadUnsignedLong(file);
      const std::int64_t start = GetInFilePos(file);
      h->width = h->height = 0;
      if (s >= 20) {
        h->width = ReadInt(file);
        h->height = ReadInt(file);
        h->x = ReadInt(file);
        h->y = ReadInt(file);
        h->planes = ReadByte(file);
        h->masking = ReadByte(file);
        h->compression = ReadByte(file);
        h->pad = ReadByte(file);
        h->transparent = ReadInt(file);
        h->xAspect = ReadByte(file);
        h->yAspect = ReadByte(file);
        h->pageWidth = ReadInt(file);
        h->pageHeight = ReadInt(file);
      }
      SetInFilePos(file, start + s);
      left -= std::int64_t(s) + 8;
      SkipPad(file, s, &left);
    } else if (id == MakeFourCC("CMAP")) {
      const std::uint32_t s = ReadUnsignedLong(file);
      const std::int64_t start = GetInFilePos(file);
      // Entries past the table's 256 are stepped over with the chunk.
      const std::uint32_t entries = s / 3 < kColourEntries ? s / 3 : kColourEntries;
      for (std::uint32_t i = 0; i < entries; ++i) {
        std::uint8_t rgb[3];
        ReadSmallBlockForward(file, rgb, 3);
        colours[i] = Pixel(255, rgb[0], rgb[1], rgb[2]);
      }
      SetInFilePos(file, start + s);
      left -= std::int64_t(s) + 8;
      SkipPad(file, s, &left);
    } else if (id == MakeFourCC("BODY")) {
      if (h->width < 1 || h->height < 1 || h->compression > 1) return false;
      if (!ImportSizeAllowed(h->width, h->height)) return false;
      // The masking byte counts alpha planes of 8 bits at most.
      if (h->planes == 24) return h->masking <= 8;
      return h->planes >= 1 && h->planes <= 8;
    } else {
      const std::uint32_t s = SkipIFFBlock(file) - 4;
      left -= std::int64_t(s) + 8;
      SkipPad(file, s, &left);
    }
  }
  return false;
}

// A colour-mapped picture with masking 1 (a mask) has one more plane a row,
// after its colour planes.
int MaskPlanes(const IFFHeader& h) { return h.planes <= 8 && h.masking == 1 ? 1 : 0; }

std::int32_t DepthOf(const IFFHeader& h) { return h.planes == 24 && h.masking == 8 ? 32 : 24; }

// Reads one plane row of `rowBytes` bytes and ors bit `bit` of every set
// pixel bit into `values`.
void ReadPlane(UFFileRec* file, std::uint32_t* values, std::int32_t width, std::int32_t rowBytes, int bit,
               std::vector<std::uint8_t>& plane) {
  for (std::int32_t i = 0; i < rowBytes; ++i) plane[i] = static_cast<std::uint8_t>(RLReadPackByteIFF(file));
  for (std::int32_t x = 0; x < width; ++x)
    if (plane[x >> 3] & (0x80 >> (x & 7))) values[x] |= std::uint32_t(1) << bit;
}

}  // namespace

bool GetIFFInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames) {
  if (!OpenInFile(file)) return false;
  IFFHeader h;
  std::uint32_t colours[kColourEntries];
  bool ok = ReadIFFHeader(file, &h, colours);
  if (ok) {
    // The BODY's size word, then the least its plane rows take: every byte
    // raw, or ByteRun1 runs of 128 bytes in 2.
    const std::int64_t planes = h.planes + (h.planes == 24 ? h.masking : 0) + MaskPlanes(h);
    const std::int64_t raw = std::int64_t(h.height) * planes * (((h.width + 15) / 16) * 2);
    ok = ImportDataHeld(file, 4 + (h.compression == 1 ? (raw + 127) / 128 * 2 : raw));
  }
  CloseInFile(file);
  if (!ok || UEAborted()) return false;
  SetLRect(rect, h.x, h.y, h.x + h.width, h.y + h.height);
  *depth = DepthOf(h);
  *frames = 1;
  return true;
}

bool LoadIFFFrame(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames, void* pixels,
                  std::int32_t rowBytes) {
  if (!OpenInFile(file)) return false;
  IFFHeader h;
  std::uint32_t colours[kColourEntries];
  // The file is read again: one that changed since Info would not fit the
  // caller's rows.
  if (!ReadIFFHeader(file, &h, colours) || UEAborted() || h.width != rect->width || h.height != rect->height) {
    CloseInFile(file);
    return false;
  }
  SetLRect(rect, 0, 0, h.width, h.height);
  *depth = DepthOf(h);
  *frames = 1;
  auto* out = static_cast<unsigned char*>(pixels);
  std::memset(out, 0, std::size_t(std::int64_t(rowBytes) * h.height));
  const std::uint32_t bodySize = ReadUnsignedLong(file);
  const std::int64_t bodyEnd = GetInFilePos(file) + bodySize;
  auto* stream = static_cast<BufferedInFile*>(file->stream);
  stream->packetCount = h.compression == 1 ? 0 : kRawPixelData;
  const std::int32_t width = h.width;
  const std::int32_t planeBytes = ((width + 15) / 16) * 2;
  const int alphaPlanes = h.planes == 24 ? h.masking : 0;
  const int planes = h.planes + alphaPlanes + MaskPlanes(h);
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(planeBytes));
  std::vector<std::uint32_t> values(static_cast<std::size_t>(width));
  std::vector<std::uint32_t> alpha(alphaPlanes ? static_cast<std::size_t>(width) : 0);
  for (std::int32_t y = 0; y < h.height && !UEAborted(); ++y) {
    std::fill(values.begin(), values.end(), 0);
    std::fill(alpha.begin(), alpha.end(), 0);
    for (int p = 0; p < planes && !UEAborted(); ++p) {
      if (p < h.planes) {
        ReadPlane(file, values.data(), width, planeBytes, p, plane);
      } else if (p >= h.planes + alphaPlanes) {
        // The mask plane of a colour-mapped picture: read and dropped.
        ReadPlane(file, alpha.data(), 0, planeBytes, 0, plane);
      } else {
        ReadPlane(file, alpha.data(), width, planeBytes, p - h.planes, plane);
      }
    }
    unsigned char* row = out + std::int64_t(y) * rowBytes;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t v = values[x];
      if (h.planes <= 8) {
        std::memcpy(row + 4 * x, &colours[v], 4);
      } else {
        std::uint8_t a = 255;
        if (alphaPlanes == 8) {
          a = static_cast<std::uint8_t>(alpha[x]);
        } else if (alphaPlanes > 0) {
          a = static_cast<std::uint8_t>(alpha[x] * 255 / ((1u << alphaPlanes) - 1));
        }
        const std::uint32_t p = Pixel(a, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        std::memcpy(row + 4 * x, &p, 4);
      }
    }
    if (rowBytes == 0) break;
  }
  SetInFilePos(file, bodyEnd);
  CloseInFile(file);
  return !UEAborted();
}
