#pragma once
// A tiny image format for the tests, and inventory doubles that fill the
// seven positions of the engine registry with it.
//
// File: four magic bytes, then width, height, frame count and depth as
// big-endian 32-bit words, then every frame's pixels (0xAARRGGBB, big-endian)
// row by row.  The engine trusts the header: it reports whatever size it
// holds and reads rows from the file on demand, never buffering a frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/media/vid_compressor.h"
#include "animator/media/vid_engine.h"
#include "base/files/fs_locator.h"

namespace TinyFormat {

using Frame = std::vector<std::uint32_t>;  // height x width pixels

// The bytes of a tiny file.
std::string Bytes(const char* magic, std::uint32_t width, std::uint32_t height, const std::vector<Frame>& frames,
                  std::uint32_t depth = 32);
void Write(const std::string& path, const char* magic, std::uint32_t width, std::uint32_t height,
           const std::vector<Frame>& frames, std::uint32_t depth = 32);
// One frame of a single colour.
Frame Filled(std::uint32_t width, std::uint32_t height, std::uint32_t pixel);

struct Header {
  std::uint32_t width = 0, height = 0, frames = 0, depth = 0;
};
// The header and the first frame of a tiny file.
Header ReadBack(const std::string& path, Frame* firstFrame = nullptr);

// What the doubles did, for the tests to look at.
struct Journal {
  std::int32_t enginesCreated = 0;
  std::int32_t enginesDestroyed = 0;
  std::uint32_t lastCreator = 0;  // engine code of the inventory that made the last engine
  std::int32_t lastMode = -1;
  std::int32_t lastOpenFrame = 0;
  std::int32_t beginWriteDepth = 0;
  std::int32_t rowsRead = 0;
};
Journal& TheJournal();

class CountingCompressor : public VideoImage::Vid_Compressor {
 public:
  void Init() override { rate = 0.0; }
  void SetFrameRate(double framesPerSecond) override {
    rate = framesPerSecond;
    ++calls;
  }
  double rate = 0.0;
  std::int32_t calls = 0;
};

struct InventorySpec {
  const char* code;
  std::vector<std::uint32_t> types;
  // Content the probe accepts; null for a double that accepts by file type
  // only (its probe never accepts).
  const char* magic;
  bool hasCompressor = false;
  // The probe throws on a file whose magic is "BOOM".
  bool throwsOnBoom = false;
};

class TinyInventory : public VideoImage::Vid_Engine_Inventory {
 public:
  explicit TinyInventory(InventorySpec spec);
  std::uint32_t EngineCode() const override;
  VideoImage::Vid_Compressor* Compressor() override { return compressor_.get(); }
  bool AcceptsFileType(std::uint32_t fileType) const override;
  bool ProbeFile(const Atlas::FS_Locator& file) override;
  VideoImage::Vid_Engine* CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) override;

  CountingCompressor* Counting() { return compressor_.get(); }

 private:
  InventorySpec spec_;
  std::unique_ptr<CountingCompressor> compressor_;
};

// The seven positions of the registry, in order: 'TWDI' (tiny reader, magic
// "TWDI", compressor), 'TWDF' (by type only, compressor), 'IFF ' (magic
// "FORM", throws on "BOOM"), 'HDR ' (by type only), 'EXR ' (magic
// "v/1\1"), 'JPEG' (magic "\xFF\xD8\xFF\xE0"), 'MooV' (magic "moov",
// compressor; its engine reads every tiny file whatever the magic).
void RegisterSevenInventories();
TinyInventory* InventoryAt(std::int32_t index);
// File types for the extensions the tests use.
void RegisterTestFileTypes();

inline constexpr const char* kTWDI = "TWDI";
inline constexpr const char* kEXR = "v/1\x01";
inline constexpr const char* kJPEG = "\xFF\xD8\xFF\xE0";
inline constexpr const char* kMOOV = "moov";
inline constexpr const char* kIFF = "FORM";
inline constexpr const char* kBOOM = "BOOM";

}  // namespace TinyFormat
