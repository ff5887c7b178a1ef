/*
 * Each input is written to a scratch file, opened through the renderer's file layer and passed to
 * the chosen reader, whose info call gives the size of the buffer its frame call fills. The memory
 * budget and host record are set up once per process, the error state on every call. Calls for one
 * reader in one process share a scratch path, so they must run one after another.
 */
#include "map_fuzz_driver.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "renderer/Source/EXR/EXRImport.h"
#include "renderer/Source/HDRI/HDRImport.h"
#include "renderer/Source/JPEG/JPEGImport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/image_import/ImageImport.h"

namespace MapFuzz {

namespace {

// Pictures as large as the limit allows are legal and slow to read whole;
// the fuzz programs read those of up to this many pixels.
constexpr std::int64_t kMaxFramePixels = std::int64_t(1) << 22;

// Static and never resized, so the pointer given to SetHostRecord stays valid between calls.
std::vector<unsigned char>& HostRecord() {
  static std::vector<unsigned char> record(kHostRecordSize);
  return record;
}

// An unset or empty TMPDIR falls back to /tmp; the process id keeps parallel runs apart.
std::string Scratch(Reader reader) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/map-fuzz-" + std::to_string(::getpid()) + "." +
         Extension(reader);
}

// Widened before multiplying: 65500 x 65500 would overflow 32 bits. 2048 x 2048 just passes.
bool Small(const LRect& r) { return std::int64_t(r.width) * r.height <= kMaxFramePixels; }

bool Read(Reader reader, UFFileRec* file) {
  LRect rect{};
  std::int32_t depth = 0, frames = 0;
  switch (reader) {
    case kJPEG: {
      if (!ImportJPEGInfo(file, &rect, &depth, &frames)) return false;
      // A picture over the limit counts as read on its info alone.
      if (!Small(rect)) return true;
      // A grey row 13 pixels wide takes 13 bytes, any other depth 52.
      const std::int32_t bytes = depth == 8 ? 1 : 4;
      std::vector<unsigned char> pixels(std::size_t(rect.width) * rect.height * bytes);
      return ImportJPEGFrame(&rect, depth, pixels.data(), rect.width * bytes);
    }
    case kIFF:
    case kTGA: {
      if (!ImportGraphicsInfo(file, &rect, &depth, &frames)) return false;
      if (!Small(rect)) return true;
      std::vector<unsigned char> pixels(std::size_t(rect.width) * rect.height * 4);
      return ImportGraphicsFrame(file, &rect, depth, frames, pixels.data(), rect.width * 4, 0);
    }
    case kEXR: {
      if (!ImportEXRInfo(file, &rect, &depth)) return false;
      if (!Small(rect)) return true;
      // Depth 65 takes 8 bytes a pixel, otherwise 6: 32 or 24 bytes for 2 x 2.
      void* block = AllocateMemoryBlock(std::uint64_t(rect.width) * rect.height * (depth == 65 ? 8 : 6));
      const bool ok = block && ImportEXRFrame64(file, &rect, 0, &block) != 0;
      ReleaseMemoryBlock(block);
      return ok;
    }
    case kHDR: {
      HDRImageInfo info{};
      if (!ImportHDRInfo(file, &info, &rect, &depth)) return false;
      if (!Small(rect)) return true;
      std::vector<unsigned char> pixels(std::size_t(rect.width) * rect.height * 4);
      // The frame call finds its destination in info, so this must precede it.
      info.pixels = pixels.data();
      return ImportHDRFrame(file, &info);
    }
    case kReaderCount:
      break;
  }
  return false;
}

}  // namespace

const char* ReaderName(Reader reader) {
  // Indexed by Reader, so the order must follow the enum; kReaderCount itself is out of range.
  static const char* const names[kReaderCount] = {"JPEG", "IFF", "TGA", "EXR", "HDR"};
  return names[reader];
}

const char* Extension(Reader reader) {
  static const char* const extensions[kReaderCount] = {"jpg", "iff", "tga", "exr", "hdr"};
  return extensions[reader];
}

bool ReadAll(Reader reader, const std::uint8_t* data, std::size_t size) {
  static bool started = false;
  if (!started) {
    InitMemory(std::uint64_t(1) << 30);
    UFInitialize();
    SetHostRecord(HostRecord().data());
    started = true;
  }
  UEInitialize();
  const std::string path = Scratch(reader);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(data, 1, size, f);
  // Closing flushes the buffered bytes before the reader opens the path.
  std::fclose(f);
  UFFileRec* file = nullptr;
  UFGetExactPathFile(path.c_str(), &file);
  const bool read = file && Read(reader, file);
  UFReleaseFile(file);
  std::remove(path.c_str());
  PurgeMemoryBlocks(nullptr);
  return read;
}

}  // namespace MapFuzz
