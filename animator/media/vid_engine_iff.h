#pragma once
// IFF ILBM still images (EA IFF 85), read only: indexed images of up to 8
// bitplanes with a colour map, and 24-bit images with up to 8 alpha planes,
// raw or ByteRun1 compressed.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/media/vid_engine_reader.h"
#include "base/files/fs_locator.h"

namespace Atlas {
class Strm_FileStream;
}

namespace VideoImage {

class Vid_Engine_InventoryIFF : public Vid_Engine_Inventory {
 public:
  std::uint32_t EngineCode() const override;
  Vid_Compressor* Compressor() override { return nullptr; }
  bool AcceptsFileType(std::uint32_t fileType) const override;
  bool ProbeFile(const Atlas::FS_Locator& file) override;
  Vid_Engine* CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) override;
};

class Vid_EngineIFF : public Vid_ReadOnlyEngine {
 public:
  // Raises Vid_ParsingX for anything but an ILBM form with a header and a
  // body of a plane layout the engine reads.
  explicit Vid_EngineIFF(const Atlas::FS_Locator& file);
  ~Vid_EngineIFF() override;

  float FrameTime() const override { return 1.0f; }
  std::int32_t Depth() const override { return planes_; }
  std::int32_t AlphaDepth() const override { return planes_ == 24 ? masking_ : 0; }
  std::int32_t FrameCount() const override { return 1; }
  void Bounds(FWRect& out) const override { out = FWRect(0, 0, width_, height_); }
  bool IsDynamic() const override { return false; }
  std::uint32_t FileTypeCode() const override;
  std::int32_t FormatVersion() const override { return 1000; }
  void FormatDescription(FWString& out) const override { out = "Interchange File Format"; }

  void Open(std::int32_t frame, std::int32_t width) override;
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void Close() override {}

 private:
  std::uint8_t NextByte();
  void DecodeRow();

  std::unique_ptr<Atlas::Strm_FileStream> stream_;
  std::int32_t width_ = 0, height_ = 0;
  std::int32_t planes_ = 0;
  std::int32_t masking_ = 0;
  std::uint8_t compression_ = 0;
  std::int32_t planesPerRow_ = 0;
  std::uint32_t body_ = 0;
  std::vector<std::uint32_t> colourMap_;
  std::array<std::uint8_t, 256> alphaTable_{};
  std::vector<std::uint32_t> row_;
  std::vector<std::uint8_t> planeRow_;
  // ByteRun1 state: bytes left in the packet, and whether they repeat.
  std::int32_t pending_ = 0;
  bool repeating_ = false;
  std::uint8_t repeated_ = 0;
  std::int32_t rowsDone_ = 0;
  std::int32_t rowWidth_ = 0;
};

}  // namespace VideoImage
