// TGA pictures: colour-mapped, true-colour and grey, raw or run-length, at
// the pixel depths the format lists; rows top-down or bottom-up.
#include <cstring>

#include "base/color.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/image_import/ImageImport.h"

namespace {

// The fields stand in file order and take 18 bytes there. They are read one by one because the
// struct in memory may have padding. Sizes are signed, so a width above 32767 turns negative and
// ImportSizeAllowed refuses it.
struct TGAHeader {
  std::uint8_t idLength = 0, mapType = 0, imageType = 0;
  std::int16_t mapFirst = 0, mapLength = 0;
  std::uint8_t mapEntrySize = 0;
  std::int16_t xOrigin = 0, yOrigin = 0, width = 0, height = 0;
  std::uint8_t pixelDepth = 0, descriptor = 0;
};

constexpr int kColourEntries = 256;

void ReadTGAHeader(UFFileRec* file, TGAHeader* h) {
  h->idLength = ReadByte(file);
  h->mapType = ReadByte(file);
  h->imageType = ReadByte(file);
  h->mapFirst = ReadInt2(file);
  h->mapLength = ReadInt2(file);
  h->mapEntrySize = ReadByte(file);
  h->xOrigin = ReadInt2(file);
  h->yOrigin = ReadInt2(file);
  h->width = ReadInt2(file);
  h->height = ReadInt2(file);
  h->pixelDepth = ReadByte(file);
  h->descriptor = ReadByte(file);
}

// The image types this reader takes, each with its pixel depths.
bool TypeAndDepthUsable(const TGAHeader& h) {
  // Types 1, 2 and 3 are colour-mapped, true-colour and grey; 9, 10 and 11 are the same with
  // run-length packets. This is why later code tests for types below 9.
  switch (h.imageType) {
    case 1:
    case 3:
    case 9:
    case 11:
      return h.pixelDepth == 8;
    case 2:
    case 10:
      return h.pixelDepth == 8 || h.pixelDepth == 15 || h.pixelDepth == 16 || h.pixelDepth == 24 ||
             h.pixelDepth == 32;
    default:
      return false;
  }
}

std::uint32_t Pixel(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The bytes are laid down in memory order, so a pixel copied out with memcpy is alpha, red,
  // green, blue on any machine.
  const unsigned char bytes[4] = {a, r, g, b};
  std::uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

bool ReadTGAPalette(UFFileRec* file, const TGAHeader& h, std::uint32_t* colours) {
  // The table starts as a grey ramp, so a picture without a map shows byte 100 as grey 100.
  // Entries the map does not reach keep the ramp.
  for (int i = 0; i < kColourEntries; ++i) {
    const auto g = static_cast<std::uint8_t>(i);
    colours[i] = Pixel(255, g, g, g);
  }
  if (h.mapType == 0) return true;
  // The length limit keeps the writes below inside the table. A length of zero or less fails too,
  // since the first entry must be at least 0 and below it.
  if (h.mapType != 1 || h.mapLength > kColourEntries || h.mapFirst < 0 || h.mapFirst >= h.mapLength) return false;
  for (int i = 0; i < h.mapLength && !UEAborted(); ++i) {
    unsigned char b[4] = {0, 0, 0, 0};
    switch (h.mapEntrySize) {
      case 0:
        return true;
      case 8:
        b[0] = ReadByte(file);
        colours[i] = Pixel(255, b[0], b[0], b[0]);
        break;
      case 15:
      case 16: {
        const auto v = static_cast<std::uint16_t>(ReadInt2(file));
        // Each 5-bit part is scaled to 8 bits: 31 gives 255 and 16 gives 131. The top bit is
        // ignored.
        colours[i] = Pixel(255, static_cast<std::uint8_t>(((v >> 10) & 31) * 255 / 31),
                           static_cast<std::uint8_t>(((v >> 5) & 31) * 255 / 31),
                           static_cast<std::uint8_t>((v & 31) * 255 / 31));
        break;
      }
      case 24:
        ReadSmallBlockForward(file, b, 3);
        colours[i] = Pixel(255, b[2], b[1], b[0]);
        break;
      case 32:
        // The fourth byte must be read to stay in step with the file, but map colours are always
        // made opaque.
        ReadSmallBlockForward(file, b, 4);
        colours[i] = Pixel(255, b[2], b[1], b[0]);
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

bool GetTGAInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames) {
  if (!OpenInFile(file)) return false;
  TGAHeader h;
  ReadTGAHeader(file, &h);
  // The size check comes before the products below, which rely on positive and limited dimensions.
  bool ok = !UEAborted() && TypeAndDepthUsable(h) && ImportSizeAllowed(h.width, h.height);
  if (ok) {
    // The least the pixels take: every byte raw, or packets of 128 pixels.
    const std::int64_t pixelBytes = (h.pixelDepth + 7) / 8;
    const std::int64_t pixels = std::int64_t(h.width) * h.height;
    // Entry sizes round up to whole bytes, so a 15-bit entry takes 2.
    const std::int64_t mapBytes =
        h.mapType == 1 && h.mapLength > 0 ? std::int64_t(h.mapLength) * ((h.mapEntrySize + 7) / 8) : 0;
    // A packet is one header byte and at least one pixel value. For 300 packed pixels of 24 bits
    // that is 3 packets of 4 bytes, 12 in all.
    const std::int64_t data = h.imageType < 9 ? pixels * pixelBytes : (pixels + 127) / 128 * (1 + pixelBytes);
    ok = ImportDataHeld(file, h.idLength + mapBytes + data);
  }
  CloseInFile(file);
  if (!ok || UEAborted()) return false;
  SetLRect(rect, 0, 0, h.width, h.height);
  *depth = h.pixelDepth == 32 ? 32 : 24;
  *frames = 1;
  return true;
}

// The rectangle is input here and is not changed: it describes the caller's rows, and a picture
// larger than it is clipped.
bool LoadTGAFrame(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames, void* pixels,
                  std::int32_t rowBytes) {
  if (!OpenInFile(file)) return false;
  TGAHeader h;
  ReadTGAHeader(file, &h);
  *depth = h.pixelDepth == 32 ? 32 : 24;
  *frames = 1;
  // The id field lies between the header and the colour map, so it must be skipped before the
  // palette is read.
  SkipBytes(file, h.idLength);
  std::uint32_t colours[kColourEntries];
  // The palette read comes last because it moves the stream on; afterwards the stream stands at
  // the first pixel.
  bool ok = !UEAborted() && TypeAndDepthUsable(h) && ImportSizeAllowed(h.width, h.height) &&
            ReadTGAPalette(file, h, colours);
  if (ok) {
    auto* stream = static_cast<BufferedInFile*>(file->stream);
    if (h.imageType < 9) {
      // The packet state lives in the stream and is set before the first pixel, so the same RL
      // calls below serve both raw and packed rows.
      stream->packetCount = kRawPixelData;
    } else {
      stream->packetCount = 0;
      stream->heldValue = 0;
    }
    auto* out = static_cast<unsigned char*>(pixels);
    // A negative height would turn into a huge size in the memset.
    const std::int64_t rows = rect->height > 0 ? rect->height : 0;
    std::memset(out, 0, std::size_t(std::int64_t(rowBytes) * rows));
    const bool topDown = (h.descriptor & 0x20) != 0;
    for (std::int32_t fileRow = 0; fileRow < h.height && ok && !UEAborted(); ++fileRow) {
      // In a bottom-up picture of 4 rows, file row 0 lands in row 3.
      const std::int32_t y = topDown ? fileRow : h.height - 1 - fileRow;
      // Rows outside the rectangle get no target but are still decoded, since the rows after them
      // follow in the same stream.
      unsigned char* row = y < rect->height ? out + std::int64_t(y) * rowBytes : nullptr;
      for (std::int32_t x = 0; x < h.width; ++x) {
        std::uint32_t p = 0;
        unsigned char b[4];
        switch (h.pixelDepth) {
          case 8: {
            // The first entry counts only with a colour map; an index before
            // it has no colour.
            const std::int32_t index = static_cast<std::int32_t>(RLRead8Bit2(file)) - (h.mapType == 1 ? h.mapFirst : 0);
            if (index < 0 || index >= kColourEntries) {
              // The break leaves only the switch; the cleared flag then ends the pixel loop and
              // the row loop. With a first entry of 16, byte 20 gives index 4 and byte 10 gives
              // -6, which fails.
              ok = false;
              break;
            }
            p = colours[index];
            break;
          }
          case 15:
          case 16: {
            const std::uint32_t v = RLReadRev16Bit2(file);
            p = Pixel(255, Atlas::Widen5((v >> 10) & 31), Atlas::Widen5((v >> 5) & 31), Atlas::Widen5(v & 31));
            break;
          }
          case 24: {
            // Alpha 255 then the file's blue, green, red.
            const std::uint32_t v = RLReadRGB2(file);
            std::memcpy(b, &v, 4);
            p = Pixel(255, b[3], b[2], b[1]);
            break;
          }
          default: {
            // Blue, green, red, alpha as stored.
            const std::uint32_t v = RLReadARGB2(file);
            std::memcpy(b, &v, 4);
            p = Pixel(b[3], b[2], b[1], b[0]);
            break;
          }
        }
        if (!ok) break;
        // The pixel has been read by now even if it lies right of the rectangle, so clipping never
        // upsets the stream position.
        if (row && x < rect->width) std::memcpy(row + 4 * x, &p, 4);
      }
    }
  }
  CloseInFile(file);
  return ok && !UEAborted();
}
