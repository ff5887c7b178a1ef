/*
 * Writes a block of bytes to a scratch file, marks it with one reader's kind and takes it through
 * that reader's probe, engine, rows and cache, discarding what is read. ReadAll picks the row of
 * kReaders, makes the file and hands the engine to ReadFrames. Expected exceptions are swallowed
 * at two levels: per frame in ReadFrames, so that one bad frame does not hide the next, and in
 * ReadAll for the probe, the engine's construction and the cache. The scratch file is removed
 * after either outcome.
 */
#include "animator/media/tests/fuzz_driver.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "animator/media/vid_cache.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"
#include "animator/media/vid_registry.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"

namespace MediaFuzz {

namespace {

struct ReaderInfo {
  const char* name;
  const char* extension;
  std::int32_t inventory;
  const char kind[5];
};

// Indexed by Reader, so the rows must keep the order of that enum. The last six share inventory 6
// and differ in extension and kind.
const ReaderInfo kReaders[kReaderCount] = {
    {"TWDI", "twd", 0, "TWDI"}, {"TWDF", "twf", 1, "TWDF"}, {"IFF", "iff", 2, "IFF "},
    {"HDR", "hdr", 3, "HDR "},  {"EXR", "exr", 4, "EXR "},  {"JPEG", "jpg", 5, "JPEG"},
    {"MOV", "mov", 6, "MooV"},  {"PNG", "png", 6, "PNGf"},  {"TIFF", "tif", 6, "TIFF"},
    {"BMP", "bmp", 6, "BMP "},  {"TGA", "tga", 6, "TPIC"},  {"PICT", "pict", 6, "PICT"},
};

// The process number keeps parallel runs apart. Calls in one process with the same extension get
// the same path, so they must not overlap.
std::string Scratch(const char* extension) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/media-fuzz-" + std::to_string(::getpid()) + "." + extension;
}

void ReadFrames(VideoImage::Vid_Engine& engine) {
  FWRect bounds;
  engine.Bounds(bounds);
  const std::int32_t width = bounds.Width(), height = bounds.Height();
  // Readers refuse such sizes before they ask an engine for rows.
  if (!VideoImage::Vid_ImageSizeAllowed(width, height)) return;
  // Pictures as large as the limits allow are legal and slow to read whole:
  // a few million pixels of each are enough to walk every code path.
  const std::int32_t rows = std::int32_t(std::min<std::int64_t>(height, std::max<std::int64_t>(1, (1 << 22) / width)));
  std::vector<std::uint32_t> words(static_cast<std::size_t>(width));
  std::vector<float> floats(std::size_t(width) * 4);
  const std::int32_t frames = std::min(std::max(engine.FrameCount(), 1), 3);
  // Runs from 0 to one past the clamped count, so an engine with 1 frame is asked for 0, 1 and 2.
  // A throw skips Close, and the next Open then meets an engine left open.
  for (std::int32_t n = 0; n <= frames + 1; ++n) {
    try {
      engine.Open(n, width);
      for (std::int32_t y = 0; y < rows; ++y) engine.ReadRows(words.data(), 1, std::ptrdiff_t(width) * 4);
      engine.Close();
      engine.Open(n, width);
      for (std::int32_t y = 0; y < rows; ++y) engine.ReadRowsFloat(floats.data(), 1, std::ptrdiff_t(width) * 16);
      engine.Close();
    } catch (const VideoImage::Vid_ExceptionX&) {
    } catch (const Atlas::Env_ExceptionX&) {
    }
  }
  std::unique_ptr<VideoImage::Vid_Cache> cache(engine.CacheImage(nullptr, 1));
  if (cache) {
    cache->Rewind();
    for (std::int32_t y = 0; y < cache->Bounds().Height(); ++y) cache->ReadRows(words.data(), 1, width * 4);
  }
}

}  // namespace

const char* ReaderName(Reader reader) { return kReaders[reader].name; }

void ReadAll(Reader reader, const std::uint8_t* data, std::size_t size) {
  if (VideoImage::Vid_InventoryCount() == 0) VideoImage::Vid_RegisterEngines();
  const ReaderInfo& info = kReaders[reader];
  const std::string path = Scratch(info.extension);
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Atlas::FS_Locator file(path.c_str());
  // Packs the four characters with the first in the top byte; the terminator in kind[4] is not
  // used.
  file.SetKind(Atlas::FourCC(std::uint8_t(info.kind[0])) << 24 | Atlas::FourCC(std::uint8_t(info.kind[1])) << 16 |
               Atlas::FourCC(std::uint8_t(info.kind[2])) << 8 | Atlas::FourCC(std::uint8_t(info.kind[3])));
  try {
    // The answer is ignored, so the engine also meets files the probe turns down; only a throw
    // here skips it.
    VideoImage::Vid_InventoryProbe(info.inventory, file);
    std::unique_ptr<VideoImage::Vid_Engine> engine(
        VideoImage::Vid_InventoryCreateEngine(info.inventory, file, VideoImage::kVid_Read));
    if (engine) ReadFrames(*engine);
  } catch (const VideoImage::Vid_ExceptionX&) {
  } catch (const Atlas::Env_ExceptionX&) {
  }
  std::remove(path.c_str());
}

}  // namespace MediaFuzz
