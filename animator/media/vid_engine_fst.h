#pragma once
// The suite's own fast-load movie format ('TWDF'), read only: a header, a
// colour table and frame records, each a complete picture or the changes
// against the frame before, in 8-bit indexed, 16-bit or 24-bit colour.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/media/vid_compressor.h"
#include "animator/media/vid_engine_reader.h"
#include "base/files/fs_locator.h"

namespace Atlas {
class Strm_FileStream;
}

namespace VideoImage {

class Vid_CompressorFST : public Vid_Compressor {
 public:
  static Vid_CompressorFST& Instance();
  void Init() override {}
  bool RequestSettings(bool) override { return true; }
  // Neither setting is read by the engine.
  std::int32_t setting1 = 1;
  std::int32_t setting2 = 1;
};

class Vid_Engine_InventoryFST : public Vid_Engine_Inventory {
 public:
  std::uint32_t EngineCode() const override;
  Vid_Compressor* Compressor() override { return &Vid_CompressorFST::Instance(); }
  bool AcceptsFileType(std::uint32_t fileType) const override;
  bool ProbeFile(const Atlas::FS_Locator& file) override;
  Vid_Engine* CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) override;
};

class Vid_EngineFST : public Vid_ReadOnlyEngine {
 public:
  explicit Vid_EngineFST(const Atlas::FS_Locator& file);
  ~Vid_EngineFST() override;

  float FrameTime() const override { return 30.0f; }
  std::int32_t Depth() const override;
  std::int32_t AlphaDepth() const override { return 0; }
  std::int32_t FrameCount() const override;
  void Bounds(FWRect& out) const override;
  bool IsDynamic() const override { return false; }
  std::uint32_t FileTypeCode() const override;
  std::int32_t FormatVersion() const override { return 1000; }
  void FormatDescription(FWString& out) const override;
  void GetBackgroundColor(float bgra[4]) const override;
  void GetBackgroundColor(std::uint8_t bgra[4]) const override;

  void Open(std::int32_t frame, std::int32_t width) override;
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void Close() override {}

 private:
  bool IsChangeKind() const { return kind_ == 2 || kind_ == 3 || kind_ == 5; }
  // Decodes the coded picture at the stream's position into the frame buffer.
  void DecodePicture();
  void Decode16(bool changes);
  void Decode8(bool changes);
  void Decode24(bool changes);
  std::uint32_t BackgroundWord() const;

  std::unique_ptr<Atlas::Strm_FileStream> stream_;
  std::int32_t frameCount_ = 0;
  std::uint8_t colourBits_ = 0;
  std::uint8_t kind_ = 0;
  std::int32_t width_ = 0, height_ = 0;
  std::int32_t colourCount_ = 0;
  std::int32_t backgroundIndex_ = -1;  // none in the old header
  std::array<std::uint32_t, 256> colours_{};
  std::uint32_t firstRecord_ = 0;
  std::int32_t frameHeld_ = 0;  // 0: none yet
  std::uint32_t afterHeld_ = 0;  // the record after the frame held
  std::vector<std::uint32_t> frame_;  // 0xAARRGGBB, made on the first Open
  std::int32_t rowWidth_ = 0;
  std::int32_t row_ = 0;
};

}  // namespace VideoImage
