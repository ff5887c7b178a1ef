#pragma once
// The suite's own still-image format ('TWDI'): a 6-byte file header (version,
// frame count) and frames of a 32-byte header, a colour block and run-length
// coded pixels, all big-endian except the float channels of dynamic frames.
// The only engine that also writes.  Frames are written through the
// safe-save path: each completed frame replaces the file at once, and a
// frame that fails leaves the file as the last completed frame left it.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/media/vid_compressor.h"
#include "animator/media/vid_engine.h"
#include "animator/media/vid_twdi_runs.h"
#include "base/files/fs_locator.h"

namespace Atlas {
class FS_SafeSave;
class Strm_FileStream;
class Strm_Stream;
}  // namespace Atlas

namespace VideoImage {

struct Vid_TWDIFrameHeader {
  enum Kind : std::uint8_t { kFullColour = 0, kIndexed = 1, kZDepth = 2, kDynamic = 3 };
  static constexpr std::uint32_t kBytes = 32;

  float time = 0.0f;
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;
  std::uint8_t colourBits = 0;
  std::uint8_t kind = 0;
  std::int16_t storedTop = 0, storedLeft = 0, storedBottom = 0, storedRight = 0;
  std::uint8_t compression = 0;
  std::uint8_t alphaBits = 0;
  std::int32_t dataSize = 0;
  std::int16_t colourCount = 0;
  std::int16_t backgroundIndex = 0;

  void Read(Atlas::Strm_Stream& stream);
  void Write(Atlas::Strm_Stream& stream) const;
  // Bytes from this header to the next one.
  std::int64_t FrameBytes() const;
};

class Vid_CompressorIMG : public Vid_Compressor {
 public:
  static Vid_CompressorIMG& Instance();
  Vid_CompressorIMG() { Vid_CompressorIMG::Init(); }
  void Init() override { setting = 1; }
  // The engine writes run-length frames whatever the setting says.
  std::int32_t setting;
};

class Vid_Engine_InventoryIMG : public Vid_Engine_Inventory {
 public:
  std::uint32_t EngineCode() const override;
  Vid_Compressor* Compressor() override { return &Vid_CompressorIMG::Instance(); }
  bool AcceptsFileType(std::uint32_t fileType) const override;
  bool ProbeFile(const Atlas::FS_Locator& file) override;
  Vid_Engine* CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) override;
};

class Vid_EngineIMG : public Vid_Engine {
 public:
  Vid_EngineIMG(const Atlas::FS_Locator& file, std::int32_t mode);
  ~Vid_EngineIMG() override;

  float FrameTime() const override;
  std::int32_t Depth() const override;
  std::int32_t AlphaDepth() const override;
  std::int32_t FrameCount() const override;
  void Bounds(FWRect& out) const override;
  bool IsDynamic() const override;
  std::uint32_t FileTypeCode() const override;
  std::int32_t FormatVersion() const override { return 1000; }
  void FormatDescription(FWString& out) const override;
  void SetBackgroundColor(const float bgra[4]) override;
  void SetBackgroundColor(const std::uint8_t bgra[4]) override;
  void GetBackgroundColor(float bgra[4]) const override;
  void GetBackgroundColor(std::uint8_t bgra[4]) const override;

  void Open(std::int32_t frame, std::int32_t width) override;
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void Close() override;

  void SetPalette(std::int32_t count, const float* colours) override;
  void SetPalette(std::int32_t count, const std::uint32_t* colours) override;
  void SetPalette(std::int32_t count, const std::uint8_t* colours) override;
  void BeginWrite(std::int32_t width, std::int32_t height, std::int32_t depth, float frameTime) override;
  void WriteRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void EndWrite() override;

  // The z-depth mode, one flag for the whole program.
  void EnableOption() override;
  void DisableOption() override;
  static bool ZDepthMode();

 private:
  bool Reading() const { return mode_ == kVid_Read; }
  // Reads the colour block of a frame whose header was just read and leaves
  // the stream at its pixels.
  void ReadColourBlock(const Vid_TWDIFrameHeader& header, std::uint32_t headerPosition);
  void TakeBackground(const Vid_TWDIFrameHeader& header);
  std::uint32_t FramePosition(std::int32_t frame);
  std::int32_t StoredWidth() const;
  std::int32_t StoredHeight() const;
  void ScanDepthRange();
  // The next stored row as words, or (for z-depth and dynamic frames) as
  // floats into the float row.
  void DecodeRow();
  void WordsFromFloats(std::uint32_t* out) const;
  Atlas::Strm_Stream& Out();
  void StartFile();
  template <class Step>
  void Guarded(Step step);
  void StartFrame(std::int32_t width, std::int32_t height, std::int32_t depth, float frameTime);
  void PutRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep);
  void FinishFrame();

  std::int32_t mode_;
  Atlas::FS_Locator file_;
  std::unique_ptr<Atlas::Strm_FileStream> stream_;
  std::unique_ptr<Atlas::FS_SafeSave> save_;

  std::int16_t version_ = 5;
  std::int32_t frameCount_ = 0;
  Vid_TWDIFrameHeader first_;
  Vid_TWDIFrameHeader current_;
  float timeStep_ = 0.0f;
  std::array<std::uint8_t, 4> background_ = {255, 0, 0, 0};  // alpha, red, green, blue
  std::array<std::uint32_t, 256> colours_{};
  float rangeFlag_ = 0.0f, rangeMin_ = 0.0f, rangeMax_ = 0.0f, rangeScale_ = 1.0f;
  std::vector<std::uint32_t> positions_;  // frame headers found so far
  bool opened_ = false;
  std::int32_t rowsDone_ = 0;
  std::uint32_t pixelPosition_ = 0;
  std::vector<std::uint8_t> units_;
  std::vector<std::uint32_t> words_;
  std::vector<float> floats_;  // four floats a pixel: alpha, red, green, blue
  std::vector<float> channels_[4];
  std::vector<std::uint8_t> scratch_;
  Vid_TWDIRunDecoder decoder_;

  // Writing.
  Vid_TWDIFrameHeader writing_;
  std::uint32_t writingPosition_ = 0;
  std::int32_t writeDepth_ = 0;
  bool rowsAre24_ = false;
  bool inFrame_ = false;
  Vid_TWDIRunEncoder encoder_;
};

}  // namespace VideoImage
