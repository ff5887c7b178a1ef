// Reading the suite's own image format into a texture-cache entry: a 6-byte
// file header (version 5, frame count), then frames of a 32-byte header, a
// palette and pixel rows, plain or run-length packed.  Each face of a cubic
// set reads the next frame; the rows go through one 128-row band buffer
// straight into the 128-row pages.
#include <algorithm>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/MapImages.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/RunLength.h"
#include "renderer/services/files/UFile.h"

namespace {

// Fills a texture-cache entry from a frame file, either building the entry's pages from a first
// file or setting the alpha of pages that already exist from a second one. ReadImageMap drives it:
// it seeks to the entry's frame and then, for each face, reads and checks the header, loads the
// colour table, and decodes and stores the pixels band by band. The row readers share one
// ImageReadState and differ only in how they turn a stream value into a pixel; ReadRows supplies
// their common loop. The order matters because header, colour table and pixels are consumed from
// one file position, and the pages are sized from the first face's header. Errors are raised
// through the UError calls and noticed by polling UEAborted, so the loops test it before going on.
constexpr ModuleTag kTextureTag = Atlas::MakeFourCC("TRTN");
constexpr std::int64_t kBandRows = 128;
constexpr std::int64_t kFrameHeaderBytes = 32;
constexpr std::int64_t kFirstFramePos = 6;

// The state one read shares with the row readers.
struct ImageReadState {
  UFFileRec* in;
  std::int32_t bits;      // bits per pixel, the alpha bits included
  std::int32_t bitsLeft;  // unread bits of the current byte
  // Selects one index of `bits` bits; only NextIndex uses it, so it matters for 1, 2 and 4 bits
  // per pixel.
  std::uint32_t mask;
  std::uint8_t current;
  LRect rect;
  unsigned char palette[256][4];  // alpha, red, green, blue
  std::int32_t imageHeight;
  MapProgressFunction progress;
  void* argument;
};

unsigned char Largest(unsigned char r, unsigned char g, unsigned char b) { return std::max(r, std::max(g, b)); }

// Takes indices from the high end of each byte. With 2 bits per pixel the byte 0xB4 (10 11 01 00)
// gives 2, 3, 1, 0. The bit count must divide 8, or bitsLeft would step past zero and the refill
// test would miss it; the callers use it for 1, 2 and 4 bits.
std::uint32_t NextIndex(ImageReadState& s) {
  if (s.bitsLeft == 0) {
    s.current = static_cast<std::uint8_t>(RLRead8Bit(s.in));
    s.bitsLeft = 8;
  }
  s.bitsLeft -= s.bits;
  return (s.current >> s.bitsLeft) & s.mask;
}

// Must consume exactly what reading the row would, or the rows after it decode from the wrong
// place. Index rows are counted in whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
void SkipRow(ImageReadState& s) {
  const auto width = static_cast<std::uint32_t>(s.rect.width);
  switch (s.bits) {
    case 16: RLSkip16Bit(s.in, width); break;
    case 24: RLSkipRGB(s.in, width); break;
    case 32: RLSkipARGB(s.in, width); break;
    default: RLSkip8Bit(s.in, (width * static_cast<std::uint32_t>(s.bits) + 7) / 8); break;
  }
}

// Runs after each row, skipped or read. The progress callback is called only when the host
// record's tick is set, and the tick is then cleared, so the callback's rate follows the tick and
// not the row count. The checkpoint call is made for every row regardless.
void PollRow(ImageReadState& s, std::int32_t rowsRead) {
  if (HostRecordGet32(kHRStatusTick) != 0) {
    if (s.progress) s.progress(double(rowsRead) / double(s.imageHeight), s.argument, rowsRead);
    HostRecordSet32(kHRStatusTick, 0);
  }
  HostProgressCheckpoint();
}

// The row loop every reader shares: rows above the band are skipped, rows in
// it are read value by value, and only values inside the band are stored.
template <class Store>
void ReadRows(ImageReadState& s, const LRect& band, unsigned char* buffer, std::int64_t rowBytes, std::int32_t* row,
              std::int32_t pixelBytes, Store store) {
  // `row` belongs to the caller and lives across bands: each call resumes where the last one
  // stopped and leaves it at the band's bottom, unless the job was aborted.
  for (; *row < s.rect.bottom && *row < band.bottom && !UEAborted(); ++*row) {
    s.bitsLeft = 0;  // every row starts on a new byte
    if (*row < band.top) {
      SkipRow(s);
    } else {
      unsigned char* out = buffer + std::int64_t(*row - band.top) * rowBytes;
      for (std::int32_t x = s.rect.left; x < s.rect.right; ++x) {
        const std::int64_t column = std::int64_t(x) - band.left;
        // A column outside the band still goes to `store`, with a null pointer: the store function
        // has to take its value from the stream even when there is nowhere to put it.
        unsigned char* pixel = column >= 0 && x < band.right ? out + column * pixelBytes : nullptr;
        store(pixel);
      }
    }
    PollRow(s, *row + 1 - s.rect.top);
  }
}

void CopyColour(unsigned char* pixel, const unsigned char colour[4]) {
  if (pixel) std::memcpy(pixel, colour, 4);
}

void ReadARGBImage124(ImageReadState& s, const LRect& band, unsigned char* buffer, std::int64_t rowBytes,
                      std::int32_t* row) {
  // The index is read while the argument is evaluated, so the stream advances even when CopyColour
  // is given a null pixel.
  ReadRows(s, band, buffer, rowBytes, row, 4, [&](unsigned char* p) { CopyColour(p, s.palette[NextIndex(s)]); });
}

void ReadARGBImage8(ImageReadState& s, const LRect& band, unsigned char* buffer, std::int64_t rowBytes,
                    std::int32_t* row) {
  ReadRows(s, band, buffer, rowBytes, row, 4, [&](unsigned char* p) { CopyColour(p, s.palette[RLRead8Bit(s.in) & 0xFF]); });
}

void ReadARGBImage16(ImageReadState& s, const LRect& band, unsigned char* buffer, std::int64_t rowBytes,
                     std::int32_t* row) {
  ReadRows(s, band, buffer, rowBytes, row, 4, [&](unsigned char* p) {
    // Read before the null test, to keep the stream in step with the columns.
    const std::uint32_t v = RLRead16Bit(s.in);
    if (!p) return;
    // Spreads 5 bits over the full byte range: 0 stays 0, 16 becomes 128 + 4 = 132, and 31 becomes
    // 248 + 7 = 255. A plain shift would stop at 248.
    auto widen = [](std::uint32_t c) { return static_cast<unsigned char>(c * 8 + c / 4); };
    p[1] = widen((v >> 10) & 31);
    p[2] = widen((v >> 5) & 31);
    p[3] = widen(v & 31);
    // These pixels carry no alpha, so the brightest channel stands in for it: black gets alpha 0
    // and a pure primary 255. The 24-bit reader and the colour table follow the same rule.
    p[0] = Largest(p[1], p[2], p[3]);
  });
}

void ReadARGBImage24(ImageReadState& s, const LRect& band, unsigned char* buffer, std::int64_t rowBytes,
                     std::int32_t* row) {
  ReadRows(s, band, buffer, rowBytes, row, 4, [&](unsigned char* p) {
    const std::uint32_t v = RLReadRGB(s.in);
    if (!p) return;
    std::memcpy(p, &v, 4);
    // Replaces whatever the value's first byte held; only the 32-bit reader keeps the alpha from
    // the file.
    p[0] = Largest(p[1], p[2], p[3]);
  });
}

void ReadARGBImage32(ImageReadState& s, const LRect& band, unsigned char* buffer, std::int64_t rowBytes,
                     std::int32_t* row) {
  ReadRows(s, band, buffer, rowBytes, row, 4, [&](unsigned char* p) {
    const std::uint32_t v = RLReadARGB(s.in);
    if (p) std::memcpy(p, &v, 4);
  });
}

void ReadIndexImage124(ImageReadState& s, const LRect& band, unsigned char* buffer, std::int64_t rowBytes,
                       std::int32_t* row) {
  ReadRows(s, band, buffer, rowBytes, row, 1, [&](unsigned char* p) {
    const std::uint32_t index = NextIndex(s);
    if (p) *p = static_cast<unsigned char>(index);
  });
}

// Stores the bare index and leaves the colours to the face's float palette, so a pixel takes one
// byte instead of four.
void ReadIndexImage8(ImageReadState& s, const LRect& band, unsigned char* buffer, std::int64_t rowBytes,
                     std::int32_t* row) {
  ReadRows(s, band, buffer, rowBytes, row, 1, [&](unsigned char* p) {
    const std::uint32_t v = RLRead8Bit(s.in);
    if (p) *p = static_cast<unsigned char>(v);
  });
}

using RowReader = void (*)(ImageReadState&, const LRect&, unsigned char*, std::int64_t, std::int32_t*);

// `depth` is the size of the pixels to produce and `bits` that of the pixels in the file, alpha
// included. Depth 8 may only be asked for with at most 8 bits in the file, which ReadImageMap
// ensures before calling. The default case serves 1, 2 and 4 bits, as FrameHeaderGood lets no
// other count through.
RowReader ReaderFor(std::int32_t depth, std::int32_t bits) {
  if (depth == 8) return bits == 8 ? ReadIndexImage8 : ReadIndexImage124;
  switch (bits) {
    case 8: return ReadARGBImage8;
    case 16: return ReadARGBImage16;
    case 24: return ReadARGBImage24;
    case 32: return ReadARGBImage32;
    default: return ReadARGBImage124;
  }
}

struct FrameHeader {
  std::int32_t bits, paletteFlag, compression, alphaBits;
  LRect rect;
  std::uint32_t dataSize;
  std::uint32_t colours;
  std::uint32_t background;
};

// Leaves the file just after the header, at the colour table. The counts and the data size pass
// through unsigned types so that a value with its top bit set stays a large positive number and
// cannot turn negative in the size sums.
FrameHeader ReadHeader(UFFileRec* in) {
  ImageFrameRecord f{};
  ReadImageFrame(in, &f);
  FrameHeader h{};
  h.bits = f.byte12;
  h.paletteFlag = f.byte13;
  SRectToLRect(&f.rect14, &h.rect);
  h.compression = f.byte22;
  h.alphaBits = f.byte23;
  h.dataSize = static_cast<std::uint32_t>(f.value24);
  h.colours = static_cast<std::uint16_t>(f.value28);
  h.background = static_cast<std::uint16_t>(f.value30);
  return h;
}

// Whether the frame's pixel data, within what is left of the file, can hold
// its rows: plain rows byte for byte, packed ones at most 64 values a byte.
bool DataCanHold(const FrameHeader& h, std::int64_t left) {
  const std::int64_t data = h.dataSize;
  if (3 * std::int64_t(h.colours) + data > left) return false;
  const std::int64_t bits = h.bits + h.alphaBits;
  // Rows are padded to whole bytes: 100 pixels of 1 bit need 13 bytes, so 10 plain rows need 130.
  // The sums are done in 64 bits because the width and height come straight from the file.
  const std::int64_t rowBytes = (std::int64_t(h.rect.width) * bits + 7) / 8;
  if (h.compression == 0) return data >= rowBytes * h.rect.height;
  return data * 64 >= std::int64_t(h.rect.width) * h.rect.height;
}

// Computed from the header alone, so it holds however far the pixels were read. A frame at 6 with
// 256 colours and 1000 data bytes is followed by one at 6 + 32 + 768 + 1000 = 1806.
std::int64_t NextFramePos(std::int64_t headerPos, const FrameHeader& h) {
  return headerPos + kFrameHeaderBytes + 3 * std::int64_t(h.colours) + h.dataSize;
}

// The checks of a frame header; a report carries the file and ends the job.
bool FrameHeaderGood(const FrameHeader& h, UFFileRec* file) {
  auto refuse = [&](std::int32_t code, std::int32_t value) {
    UEInternalError(kTextureTag, code, value, file);
    return false;
  };
  if (h.compression > 1) return refuse(11, h.compression);
  switch (h.bits) {
    case 1:
    case 2:
    case 4:
    case 8:
      if (h.alphaBits != 0) return refuse(12, h.alphaBits);
      if (h.paletteFlag != 1) return refuse(13, h.paletteFlag);
      // The table must have an entry for every index the bits can express, so a pixel cannot
      // select a colour the file did not give.
      if (h.colours != (1u << h.bits)) return refuse(14, static_cast<std::int32_t>(h.colours));
      return true;
    case 16:
    case 24:
      // Alpha bits are accepted only as 8 on top of 24, which the readers then see as 32 bits per
      // pixel.
      if (h.alphaBits != 0 && !(h.alphaBits == 8 && h.bits == 24)) return refuse(15, h.alphaBits);
      if (h.paletteFlag != 0) return refuse(16, h.paletteFlag);
      return true;
    default:
      return refuse(17, h.bits);
  }
}

}  // namespace

// With `firstFile` the entry gets its rectangle, depth, slot, pages and palettes from this file;
// without it those must already exist, and only the alpha of the pages is set. Once the file is
// open, every way out passes the release of the state and the close at the end, which is why
// failures break out of the loop and do not return.
void ReadImageMap(CacheTexture* entry, UFFileRec* file, bool firstFile, MapProgressFunction progress,
                  void* argument) {
  if (!OpenInFile(file)) return;
  std::int16_t version = 0;
  std::int32_t frameCount = 0;
  ReadImageHeader(file, &version, &frameCount);
  if (!UEAborted() && version != 5) UEInternalError(kTextureTag, 9, version, file);
  if (!UEAborted() && frameCount == 0) UEInternalError(kTextureTag, 10, 0, file);
  const auto frames = static_cast<std::uint32_t>(frameCount);
  const std::uint32_t faces = entry->faceCount >= 1 && entry->faceCount <= kMaxMapFaces ? entry->faceCount : 1;
  // Each step of frameIndex moves on by a whole set of faces, wrapping at the file's end: 6 faces,
  // index 3 and 10 frames start at frame 18 % 10 = 8. The product is taken in 64 bits so it cannot
  // overflow, and a zero count, already reported above, must not reach the division.
  std::uint32_t frame = frames ? static_cast<std::uint32_t>((std::uint64_t(faces) * entry->frameIndex) % frames) : 0;
  for (std::uint32_t i = 0; i < frame && !UEAborted(); ++i) {
    // Frames vary in length, so the start is found by hopping from header to header. The position
    // is taken first because ReadHeader moves it.
    const std::int64_t pos = GetInFilePos(file);
    SetInFilePos(file, NextFramePos(pos, ReadHeader(file)));
  }
  auto* state = static_cast<ImageReadState*>(AllocateMemoryBlock(sizeof(ImageReadState)));
  if (!state && !UEAborted()) UEMemoryError(kTextureTag, 20, sizeof(ImageReadState), file);
  std::int32_t depth = static_cast<std::int32_t>(entry->depth);
  std::int64_t pagesPerFace = 0;
  for (std::uint32_t face = 0; face < faces && !UEAborted(); ++face) {
    const std::int64_t headerPos = GetInFilePos(file);
    const FrameHeader h = ReadHeader(file);
    if (UEAborted() || !FrameHeaderGood(h, file)) break;
    const LRect& r = h.rect;
    // An empty frame, or a later face larger than the first or of more bits
    // than the pages hold, would be written past its pages; a smaller face of
    // a cube set would leave its edges empty where the faces meet; a frame
    // whose pixels the file cannot hold gets no pages at all.
    const bool sized = firstFile ? r.width == entry->imageRect.width && r.height == entry->imageRect.height
                                 : r.width <= entry->imageRect.width && r.height <= entry->imageRect.height;
    // Face 0 skips the size test: in a first file it defines the rectangle, and in an alpha file a
    // larger one is cut further down.
    const bool fits = r.width > 0 && r.height > 0 && (face == 0 || (sized && !(depth == 8 && h.bits > 8))) &&
                      DataCanHold(h, GetInFileSize(file) - GetInFilePos(file));
    if (!fits) {
      UEInternalError(kTextureTag, 25, static_cast<std::int32_t>(face), file);
      break;
    }
    if (firstFile && face == 0) {
      entry->imageRect = r;
      // On entry noAlpha permits one-byte index pixels; without it even an index image is expanded
      // to four bytes. Afterwards it records what the file held: 24 bits without alpha keep it
      // set, 24 + 8 = 32 clear it.
      if (entry->noAlpha) {
        depth = h.bits <= 8 ? 8 : 32;
        entry->noAlpha = h.bits + h.alphaBits < 25;
      } else {
        depth = 32;
      }
      entry->depth = static_cast<std::uint32_t>(depth);
      entry->pageColumns = static_cast<std::uint32_t>(TileColumns(r.width, depth));
      pagesPerFace = std::int64_t(entry->pageColumns) * TileRows(r.height, depth);
    } else if (!firstFile && face == 0) {
      // An alpha image goes only into the 4-byte pixels of a loaded image.
      if (depth != 32 || !entry->pages[0]) break;
      pagesPerFace = std::int64_t(entry->pageColumns) * TileRows(entry->imageRect.height, depth);
    }
    ImageReadState& s = *state;
    s = ImageReadState{};
    s.in = file;
    s.bits = h.bits + h.alphaBits;
    // The shift is capped at 31 because shifting a 32-bit value by 32 is undefined, and s.bits is
    // 32 for images with alpha.
    s.mask = (1u << (s.bits < 31 ? s.bits : 31)) - 1;
    s.rect = r;
    s.imageHeight = r.height;
    s.progress = progress;
    s.argument = argument;
    // All the colours are read, though only 256 are kept, so that the file ends up at the first
    // pixel byte.
    for (std::uint32_t c = 0; c < h.colours; ++c) {
      unsigned char rgb[3] = {0, 0, 0};
      ReadBlock(file, rgb, 3);
      if (c < 256) {
        s.palette[c][0] = Largest(rgb[0], rgb[1], rgb[2]);
        std::memcpy(&s.palette[c][1], rgb, 3);
      }
    }
    if (UEAborted()) break;
    if (firstFile && face == 0) {
      for (float& c : entry->backColour) c = 0;
      // A background index outside the table leaves the colour at zero.
      if (h.background < h.colours && h.background < 256)
        for (int c = 0; c < 4; ++c) entry->backColour[c] = float(s.palette[h.background][c]) / 255.0f;
      // One slot holds all faces back to back: with 12 pages per face, 6 faces take 72 pages and
      // face 2 starts at page 24. It is requested once, at face 0, so the later faces rely on
      // having the same size.
      entry->slot = GetCacheSlot(static_cast<std::int32_t>(pagesPerFace * faces));
      if (!entry->slot) break;
    }
    if (firstFile) {
      entry->pages[face] = AllocatePageEntries(pagesPerFace);
      if (!entry->pages[face]) {
        UEMemoryError(kTextureTag, 18, pagesPerFace * static_cast<std::int64_t>(sizeof(CachePageEntry)), file);
        break;
      }
      InitializeSlotPages(entry->pages[face], entry->slot->offset + std::int64_t(face) * pagesPerFace * kCachePageSize,
                          pagesPerFace);
      // Each face keeps its own palette, since each frame brings its own colour table. Entries
      // past the frame's colours are zeroed.
      if (depth == 8) {
        auto* palette = static_cast<float*>(AllocatePermBlock(kMapPaletteBytes));
        if (!palette) {
          UEMemoryError(kTextureTag, 19, kMapPaletteBytes, file);
          break;
        }
        for (int c = 0; c < 256; ++c)
          for (int k = 0; k < 4; ++k)
            palette[4 * c + k] = std::uint32_t(c) < h.colours ? float(s.palette[c][k]) / 255.0f : 0.0f;
        entry->palettes[face] = palette;
      }
    }
    // For an alpha file these are the pages of the loaded image; a face that has none ends the
    // read without a report.
    CachePageEntry* pages = entry->pages[face];
    if (!pages) break;
    // An alpha file is always decoded to four-byte pixels, as SetCacheAlpha needs their alpha.
    const std::int64_t rowBytes = std::int64_t(r.width) * (firstFile ? Depth2PixelSizeBytes(depth) : 4);
    auto* rows = static_cast<unsigned char*>(AllocateMemoryBlock(static_cast<std::uint64_t>(kBandRows * rowBytes)));
    if (!rows) {
      UEMemoryError(kTextureTag, 20, kBandRows * rowBytes, file);
      break;
    }
    auto* stream = static_cast<BufferedInFile*>(file->stream);
    // Resets the run-length state for each frame, so that a packet left over from the previous
    // face cannot run into this one; plain data is marked by the special packet count.
    stream->packetCount = h.compression ? 0 : kRawPixelData;
    stream->heldValue = 0;
    const RowReader read = ReaderFor(firstFile ? depth : 32, h.bits + h.alphaBits);
    const std::int64_t tileRows = TileRows(entry->imageRect.height, depth);
    std::int32_t row = r.top;
    for (std::int64_t band = 0; row < r.bottom && !UEAborted(); ++band) {
      // A frame of 300 rows gives bands of 128, 128 and 44 rows. The band spans the frame's full
      // width, so no column is dropped here.
      const LRect bandRect{row, r.left, static_cast<std::int32_t>(std::min<std::int64_t>(row + kBandRows, r.bottom)),
                           r.right, r.width, 0};
      std::memset(rows, 0, static_cast<std::size_t>(kBandRows * rowBytes));
      // Moves `row` to the band's bottom, which is what advances the loop.
      read(s, bandRect, rows, rowBytes, &row);
      if (UEAborted()) break;
      const std::int64_t bandRows = bandRect.bottom - bandRect.top;
      // Pages lie row by row, one row of pages to a band: with 5 columns, band 2 starts at entry
      // 10.
      CachePageEntry* first = pages + band * entry->pageColumns;
      const auto columns = static_cast<std::int32_t>(entry->pageColumns);
      if (firstFile) {
        WriteCachePages(first, columns, rows, rowBytes, bandRows, depth);
      } else if (band < tileRows) {
        // An alpha image larger than the image is cut to the image's rectangle.
        const std::int64_t keep = std::min<std::int64_t>(rowBytes, std::int64_t(entry->imageRect.width) * 4);
        const std::int64_t count = std::min<std::int64_t>(bandRows, entry->imageRect.height - band * kBandRows);
        // Closes the rows up to the kept width, which then becomes their stride. For a 200 x 150
        // image and a 300 x 200 alpha image, rows shrink from 1200 to 800 bytes, and band 1 keeps
        // min(72, 150 - 128) = 22 rows.
        CompactRows(rows, rowBytes, keep, count);
        SetCacheAlpha(first, columns, rows, keep, count);
      }
    }
    ReleaseMemoryBlock(rows);
    // The next face reads the next frame; after the last one, the first again.
    if (++frame >= frames) {
      frame = 0;
      SetInFilePos(file, kFirstFramePos);
    } else {
      SetInFilePos(file, NextFramePos(headerPos, h));
    }
  }
  ReleaseMemoryBlock(state);
  CloseInFile(file);
}
