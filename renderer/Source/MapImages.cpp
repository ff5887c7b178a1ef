/*
 * Loads a map's image and optional alpha file into a texture-cache entry, then scales the map's
 * projection to that image. AllocateMap goes through AllocateMapBuffer, which reads files only for
 * an entry without a cache slot and then takes the entry's layout into the buffer. ReadGraphicsMap
 * probes for a reader, decodes into a temporary block and writes that block to the cache pages.
 * The image has to be read before its alpha file, whose bytes are merged into pages the image has
 * set up. Later steps look at UEAborted() to learn whether a read failed.
 */
#include "renderer/Source/MapImages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/fourcc.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EXR/EXRImport.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"
#include "renderer/Source/HDRI/HDRImport.h"
#include "renderer/Source/JPEG/JPEGImport.h"
#include "renderer/Source/JPEG/ReaderJPG.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/SharedMemory.h"
#include "renderer/process/HostLink.h"
#include "renderer/process/QuickTimeHost.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/files/UFileInternal.h"
#include "renderer/services/image_import/ImageImport.h"

namespace {

using Atlas::MakeFourCC;

constexpr ModuleTag kTextureTag = MakeFourCC("TRTN");

enum class ImageKind { kNone, kEXR, kHDR, kJPEG, kGraphics, kMovie, kQTImage, kPICT };

bool HostDelivers(ImageKind kind) {
  return kind == ImageKind::kMovie || kind == ImageKind::kQTImage || kind == ImageKind::kPICT;
}

LRect FromQT(const QTRect& q) { return LRect{q.top, q.left, q.bottom, q.right, q.width, q.height}; }
QTRect ToQT(const LRect& r) { return QTRect{r.top, r.left, r.bottom, r.right, r.width, r.height}; }

struct Probe {
  ImageKind kind = ImageKind::kNone;
  LRect rect{};
  std::int32_t depth = 0;
  std::int64_t frames = 1;  // 0: unlimited (movies)
  HDRImageInfo hdr{};
};

// Asks the readers in turn and stops at the first that accepts the file, so the order decides when
// two could take it. The two high-dynamic-range readers are asked only if hdrFirst is set. If none
// accepts, the kind stays kNone and the caller falls back to ReadImageMap.
Probe ProbeImage(UFFileRec* file, bool hdrFirst, std::uint32_t type) {
  Probe p;
  std::int32_t frames = 1;
  QTRect q{};
  if (hdrFirst && ImportEXRInfo(file, &p.rect, &p.depth)) {
    p.kind = ImageKind::kEXR;
  } else if (hdrFirst && ImportHDRInfo(file, &p.hdr, &p.rect, &p.depth)) {
    p.kind = ImageKind::kHDR;
  } else if (ImportJPEGInfo(file, &p.rect, &p.depth, &frames)) {
    p.kind = ImageKind::kJPEG;
  } else if (ImportGraphicsInfo(file, &p.rect, &p.depth, &frames)) {
    p.kind = ImageKind::kGraphics;
  } else if ((type == MakeFourCC(".MOV") || type == MakeFourCC("MooV")) && QTMovieInfo(file, &q, &p.depth) != 0) {
    p.kind = ImageKind::kMovie;
    p.rect = FromQT(q);
    // Zero switches off the wrap of the frame number in ReadGraphicsMap, so a movie is asked for
    // the time of the frame itself.
    frames = 0;
  } else if (gJob.header.hostTextures && QTGraphicsInfo(file, &q, &p.depth)) {
    p.kind = ImageKind::kQTImage;
    p.rect = FromQT(q);
  } else if ((type == MakeFourCC(".PCT") || type == MakeFourCC(".PIC") || type == MakeFourCC("PICT")) &&
             QTPictInfo(file, &q) != 0) {
    p.kind = ImageKind::kPICT;
    p.rect = FromQT(q);
    p.depth = 32;
  }
  p.frames = frames;
  return p;
}

// Decodes one frame into *pixels, with rows rowBytes apart. The importers tell success by their
// result; for the three host calls UEAborted() stands in for it.
bool ReadPixels(Probe& p, UFFileRec* file, std::int32_t storeDepth, void** pixels, std::int64_t rowBytes,
                std::int64_t frame) {
  const auto rb = static_cast<std::int32_t>(rowBytes);
  QTRect q = ToQT(p.rect);
  switch (p.kind) {
    case ImageKind::kEXR:
      return ImportEXRFrame64(file, &p.rect, rb, pixels) != 0;
    case ImageKind::kHDR:
      p.hdr.pixels = *pixels;
      return ImportHDRFrame(file, &p.hdr);
    case ImageKind::kJPEG:
      if (p.depth == 8 && storeDepth == 32) {
        // A grey picture loaded at depth 32: grey into red, green and blue.
        const std::int64_t w = p.rect.width, h = p.rect.height;
        auto* grey = static_cast<unsigned char*>(AllocateMemoryBlock(static_cast<std::uint64_t>(w * h)));
        if (!grey) {
          UEMemoryError(0, 12, w * h, file);
          return false;
        }
        const bool ok = ImportJPEGFrame(&p.rect, 8, grey, static_cast<std::int32_t>(w));
        auto* out = static_cast<unsigned char*>(*pixels);
        for (std::int64_t y = 0; ok && y < h; ++y)
          for (std::int64_t x = 0; x < w; ++x) {
            // Byte 0, the alpha, keeps the zero from the caller's memset; p.depth stays 8, so the
            // caller still goes on to CalcBufferAlpha. With w = 10 and 40-byte rows, the pixel x =
            // 5, y = 2 goes from grey[25] to byte 2 * 40 + 20 = 100.
            unsigned char* px = out + y * rowBytes + 4 * x;
            px[1] = px[2] = px[3] = grey[y * w + x];
          }
        ReleaseMemoryBlock(grey);
        return ok;
      }
      return ImportJPEGFrame(&p.rect, p.depth, *pixels, rb);
    case ImageKind::kGraphics:
      return ImportGraphicsFrame(file, &p.rect, p.depth, static_cast<std::int32_t>(p.frames), *pixels, rb,
                                 static_cast<std::int32_t>(frame));
    case ImageKind::kMovie:
      QTLoadMovieFrame(file, &q, *pixels, rb, double(frame) * gJob.frameDuration, &p.depth, nullptr);
      return !UEAborted();
    case ImageKind::kQTImage:
      p.depth = 32;
      QTLoadGraphics(file, &q, *pixels, rb, &p.depth, nullptr);
      return !UEAborted();
    case ImageKind::kPICT:
      QTLoadPict(file, &q, *pixels, rb, &p.depth, nullptr);
      return !UEAborted();
    case ImageKind::kNone:
      break;
  }
  return false;
}

// The JPEG probe leaves its decode open for the frame.  A load that stops
// before the frame (a memory error, a refused size) must close it: the next
// probe of the same path would take the open decode, with the old file's
// header, for a file replaced since.
struct ProbedJPEG {
  bool open;
  ~ProbedJPEG() {
    if (open) read_JPEG_end();
  }
};

void Release(UFFileRec*& file) {
  UFReleaseFile(file);
  file = nullptr;
}

bool IsOwnFormat(std::uint32_t type) { return type == MakeFourCC(".IMG") || type == MakeFourCC("TWDI"); }

// Every reader opens the map's path to read it; a FIFO or a device would hold
// the load until a writer came.  Such a map fails as a file that cannot be
// opened.  A path that is not there is left to the readers' opens, which
// report it.
bool MapIsFileOrMissing(UFFileRec* file) {
  struct stat st;
  if (!file || !file->path || stat(file->path, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return true;
  UESystemError(kFileLayerTag, 9, EINVAL, file);
  return false;
}

void ReadMapFile(CacheTexture* entry, HDROptions* hdri, UFFileRec* file, bool first, MapProgressFunction progress,
                 void* argument) {
  if (!MapIsFileOrMissing(file)) return;
  const std::uint32_t type = UFGetType(file);
  if (IsOwnFormat(type)) {
    ReadImageMap(entry, file, first, progress, argument);
  } else {
    ReadGraphicsMap(entry, hdri, file, first, type, progress, argument);
  }
}

}  // namespace

void ReadGraphicsMap(CacheTexture* entry, HDROptions* hdri, UFFileRec* file, bool firstFile, std::uint32_t fileType,
                     MapProgressFunction progress, void* argument) {
  // High-dynamic-range pixels cannot take an alpha image byte-wise, so only
  // an image (never an alpha image) is offered to those readers.
  Probe p = ProbeImage(file, hdri && firstFile, fileType);
  // Declared before the first return, so each way out below closes the decode.
  const ProbedJPEG probed{p.kind == ImageKind::kJPEG};
  if (UEAborted()) return;
  if (p.kind == ImageKind::kNone) {
    ReadImageMap(entry, file, firstFile, progress, argument);
    return;
  }
  const std::int64_t width = p.rect.width, height = p.rect.height;
  if (width < 1 || height < 1 || p.rect.right - p.rect.left != width || p.rect.bottom - p.rect.top != height) {
    UEInternalError(kTextureTag, 23, static_cast<std::int32_t>(fileType), file);
    return;
  }
  // Read before faceCount is set to 1 below. With 6 faces, frameIndex 3 and a file of 10 frames
  // the frame is 18 % 10 = 8; a file of one frame gives 0.
  const std::int64_t faces = entry->faceCount ? entry->faceCount : 1;
  const std::int64_t frame = p.frames > 0 ? (faces * entry->frameIndex) % p.frames : faces * entry->frameIndex;
  // An image with an alpha file is loaded at depth 32 unless it is HDR.
  const bool alphaFollows = !entry->noAlpha;
  // The file's own depth is kept only for the image itself, and only if a pixel size is known for
  // it. An 8-bit grey JPEG is stored at depth 8 without an alpha file but at 32 with one, because
  // alpha is merged only into 4-byte pixels.
  const bool ownDepth = firstFile && p.kind != ImageKind::kGraphics && p.kind != ImageKind::kPICT &&
                        p.depth != 32 && Depth2PixelSizeBytes(p.depth) != 0 &&
                        !(alphaFollows && !BitDepthSupportHDRI(p.depth));
  const std::int32_t storeDepth = ownDepth ? p.depth : 32;
  const std::int64_t rowBytes = width * Depth2PixelSizeBytes(storeDepth);
  if (firstFile) {
    entry->imageRect = LRect{0, 0, static_cast<std::int32_t>(height), static_cast<std::int32_t>(width),
                             static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    entry->depth = static_cast<std::uint32_t>(storeDepth);
    entry->faceCount = 1;  // this path reads one face
    const std::int64_t columns = TileColumns(width, storeDepth);
    const std::int64_t pages = columns * TileRows(height, storeDepth);
    entry->pageColumns = static_cast<std::uint32_t>(columns);
    // GetCacheSlot is given a 32-bit count, so the limit is tested before the narrowing. An image
    // of 5 tile columns and 4 tile rows asks for 20 pages.
    if (pages > INT32_MAX) {
      UEInternalError(kTextureTag, 23, static_cast<std::int32_t>(fileType), file);
      return;
    }
    // AllocateMapBuffer takes an entry with a slot as already read, so once this is set it does
    // not read the files again. The slot also has to come before the page entries, which are set
    // up from its offset.
    entry->slot = GetCacheSlot(static_cast<std::int32_t>(pages));
    if (!entry->slot) return;
    entry->pages[0] = AllocatePageEntries(pages);
    if (!entry->pages[0]) {
      UEMemoryError(kTextureTag, 21, pages * static_cast<std::int64_t>(sizeof(CachePageEntry)), nullptr);
      return;
    }
    InitializeSlotPages(entry->pages[0], entry->slot->offset, pages);
  } else if (entry->depth != 32 || !entry->pages[0]) {
    return;  // alpha goes only into 4-byte pixels
  }
  const auto size = static_cast<std::uint64_t>(rowBytes * height);
  // Only a host across the link needs the pixels in the shared block.
  const bool shared = HostDelivers(p.kind) && GetBridgeCommandRecord() != nullptr;
  void* pixels = shared ? AllocateTempSharedMem(size) : AllocateMemoryBlock(size);
  if (!pixels) {
    UEMemoryError(0, 12, static_cast<std::int64_t>(size), file);
    return;
  }
  std::memset(pixels, 0, size);
  if (!ReadPixels(p, file, storeDepth, &pixels, rowBytes, frame) && !UEAborted())
    UEInternalError(kTextureTag, 23, static_cast<std::int32_t>(fileType), file);
  if (!UEAborted()) {
    // Taken after the read, because the host calls get the address of p.depth and may change it.
    const std::int32_t bits = p.depth;
    if (storeDepth == 32) {
      // With an alpha file the alpha comes from that file.
      if (firstFile && !alphaFollows) entry->noAlpha = bits <= 24;
      // Pixels of up to 24 bits bring no alpha, so it is made from the colour. This runs for an
      // alpha file too and gives SetCacheAlpha the bytes to merge.
      if (bits <= 24) {
        QTRect q = ToQT(p.rect);
        CalcBufferAlpha(pixels, static_cast<std::int32_t>(rowBytes), &q, nullptr, nullptr);
      }
    } else if (firstFile) {
      // On entry noAlpha told whether an alpha file follows; from here it tells whether the stored
      // pixels have alpha. That is why alphaFollows is taken before this point.
      entry->noAlpha = !DepthHasAlpha(storeDepth);
    }
    // Depth 8 pixels are looked up in a palette, here a grey ramp: index 51 gives 51 / 255 = 0.2
    // in all four floats. The fill writes 256 * 4 floats, which kMapPaletteBytes has to hold.
    if (firstFile && storeDepth == 8) {
      entry->palettes[0] = static_cast<float*>(AllocatePermBlock(kMapPaletteBytes));
      if (!entry->palettes[0]) {
        UEMemoryError(kTextureTag, 19, kMapPaletteBytes, file);
      } else {
        for (int j = 0; j < 256; ++j)
          for (int c = 0; c < 4; ++c) entry->palettes[0][4 * j + c] = float(j) / 255.0f;
      }
    }
  }
  if (!UEAborted()) {
    const auto columns = static_cast<std::int32_t>(entry->pageColumns);
    if (firstFile) {
      WriteCachePages(entry->pages[0], columns, static_cast<unsigned char*>(pixels), rowBytes, height, storeDepth);
    } else {
      // An alpha image larger than the image is cut to the image's rectangle.
      const std::int64_t keep = std::min<std::int64_t>(rowBytes, std::int64_t(entry->imageRect.width) * 4);
      const std::int64_t rows = std::min<std::int64_t>(height, entry->imageRect.height);
      CompactRows(static_cast<unsigned char*>(pixels), rowBytes, keep, rows);
      SetCacheAlpha(entry->pages[0], columns, static_cast<unsigned char*>(pixels), keep, rows);
    }
  }
  if (shared) {
    ReleaseTempSharedMem(pixels);
  } else {
    ReleaseMemoryBlock(pixels);
  }
}

// Row 0 is already in place. Each later row moves towards the start, so going upwards overwrites
// no row that is still to be moved. With rowBytes 800 and keep 600, row 1 moves from 800 to 600
// and overlaps itself, hence memmove.
void CompactRows(unsigned char* rows, std::int64_t rowBytes, std::int64_t keep, std::int64_t count) {
  if (keep >= rowBytes) return;
  for (std::int64_t r = 1; r < count; ++r)
    std::memmove(rows + r * keep, rows + r * rowBytes, static_cast<std::size_t>(keep));
}

// The result says that this call set out to load the entry, not that the load succeeded, so
// AllocateMap also looks at UEAborted(). Both file records are released whether or not they were
// read. The buffer shares the entry's pages and palettes by pointer.
bool AllocateMapBuffer(MapBuffer* buffer, MapProgressFunction progress, void* argument) {
  CacheTexture* e = buffer->entry;
  if (!e) return false;
  bool loaded = false;
  if (!e->slot) {
    loaded = true;
    if (buffer->file) ReadMapFile(e, buffer->hdri, buffer->file, true, progress, argument);
    // The alpha file of a high-dynamic-range image is ignored.
    if (buffer->alphaFile && !UEAborted() && !BitDepthSupportHDRI(static_cast<std::int32_t>(e->depth)))
      ReadMapFile(e, buffer->hdri, buffer->alphaFile, false, progress, argument);
  }
  Release(buffer->file);
  Release(buffer->alphaFile);
  buffer->imageRect = e->imageRect;
  std::memcpy(buffer->backColour, e->backColour, sizeof buffer->backColour);
  buffer->depth = e->depth;
  buffer->pageColumns = e->pageColumns;
  buffer->faceCount = e->faceCount;
  for (int f = 0; f < kMaxMapFaces; ++f) {
    buffer->pages[f] = e->pages[f];
    buffer->palettes[f] = e->palettes[f];
  }
  buffer->noAlpha |= e->noAlpha;
  LRect& use = buffer->useRect;
  const LRect& image = buffer->imageRect;
  // Each axis is cut on its own: an image of 512 by 256 with a use of 600 by 100 gives 512 by 100.
  // A use without area stands for the whole image.
  if (use.width > 0 && use.height > 0) {
    if (image.width < use.width) {
      use.left = image.left;
      use.right = image.right;
      use.width = image.width;
    }
    if (image.height < use.height) {
      use.top = image.top;
      use.bottom = image.bottom;
      use.height = image.height;
    }
  } else {
    use = image;
  }
  buffer->useWidth = float(use.width);
  buffer->useHeight = float(use.height);
  return loaded;
}

bool AllocateComposite(MapBuffer* composite, MapProgressFunction progress, void* argument) {
  return AllocateMapBuffer(composite, progress, argument);
}

// Not to be repeated on the same map: the offsets and scales are multiplied in place, also when
// the image was loaded earlier, so a second call would scale them twice.
bool AllocateMap(TextureMapRec* map, MapProgressFunction progress, void* argument) {
  if (map->flags & kMapDisabled) return false;
  if (!map->buffer.entry) {
    UEInternalError(kTextureTag, 23, -213, nullptr);
    return false;
  }
  const bool loaded = AllocateMapBuffer(&map->buffer, progress, argument);
  bool converted = true;
  if (!UEAborted()) converted = ConvertMap(map, loaded);
  MapBuffer& b = map->buffer;
  if (BitDepthSupportHDRI(static_cast<std::int32_t>(b.depth))) {
    b.invertColour = 0;
  } else {
    // Nothing else holds the options the map was given.
    ReleaseMemoryBlock(b.hdri);
    b.hdri = nullptr;
  }
  // Turns parts of the image into texels, with the size as ConvertMap left it. With useWidth 512,
  // an offsetU of 0.25 becomes 128 and a scaleU of 2 becomes 1024. The angle scales use the scaled
  // value, here about 3217 and 6434, so they have to come last.
  map->offsetU *= b.useWidth;
  map->scaleU *= b.useWidth;
  map->offsetV *= b.useHeight;
  map->scaleV *= b.useHeight;
  map->angleScaleU = float(std::numbers::pi * std::fabs(map->scaleU));
  map->angleScaleU2 = float(2 * std::numbers::pi * std::fabs(map->scaleU));
  return loaded && converted;
}
