#pragma once
// OpenEXR images through the library's RGBA interface, read only, as words or
// as high-dynamic-range floats.  A whole image can go into a Vid_CacheEXR,
// which keeps the pixels as half floats.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/media/vid_cache_float.h"
#include "animator/media/vid_engine_reader.h"
#include "base/files/fs_locator.h"

struct ImfInputFile;
struct ImfRgba;

namespace VideoImage {

// The link to the library for one file.  Lines count from 0 at the top of
// the data window.
class Vid_ExrReader {
 public:
  // Without a file when the library cannot open it, or when its data window
  // is a size the program does not handle.
  explicit Vid_ExrReader(const std::string& path);
  ~Vid_ExrReader();
  Vid_ExrReader(const Vid_ExrReader&) = delete;
  Vid_ExrReader& operator=(const Vid_ExrReader&) = delete;

  bool HasFile() const { return file_ != nullptr; }
  bool HasAlpha() const { return hasAlpha_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t XMin() const { return xMin_; }
  std::int32_t YMin() const { return yMin_; }

  // Lines go into the caller's band of `capacity` lines; nothing is loaded.
  void StartBand(ImfRgba* band, std::int32_t capacity);
  // Line n, loading the band from it when it is not loaded; null outside the
  // image or without a band.  Raises Vid_ParsingX when the library fails to
  // read the lines.
  const ImfRgba* Line(std::int32_t n);
  std::int32_t NextLine() const { return next_; }
  void SetNextLine(std::int32_t n) { next_ = n; }

 private:
  ImfInputFile* file_ = nullptr;
  bool hasAlpha_ = false;
  std::int32_t xMin_ = 0, yMin_ = 0, width_ = 0, height_ = 0;
  ImfRgba* band_ = nullptr;
  std::int32_t capacity_ = 0;
  std::int32_t bandFirst_ = 0, bandEnd_ = 0;
  std::int32_t next_ = 0;
};

class Vid_Engine_InventoryEXR : public Vid_Engine_Inventory {
 public:
  std::uint32_t EngineCode() const override;
  Vid_Compressor* Compressor() override { return nullptr; }
  bool AcceptsFileType(std::uint32_t fileType) const override;
  bool ProbeFile(const Atlas::FS_Locator& file) override;
  Vid_Engine* CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) override;
};

class Vid_CacheEXR : public Vid_CacheFloat {
 public:
  Vid_CacheEXR() { clampRows_ = true; }
  // Pixel memory for the size; false (and none) when it cannot be had.
  bool Allocate(std::int32_t width, std::int32_t height);
  void Empty() override;
  ImfRgba* Pixels();

 protected:
  void PixelsFloat(std::int32_t x, std::int32_t y, std::int32_t count, float* out) const override;
  bool HasPixels() const override { return !halves_.empty(); }

 private:
  std::vector<std::uint16_t> halves_;  // red, green, blue, alpha a pixel
};

class Vid_EngineEXR : public Vid_ReadOnlyEngine {
 public:
  explicit Vid_EngineEXR(const Atlas::FS_Locator& file);
  ~Vid_EngineEXR() override;

  float FrameTime() const override { return 1.0f; }
  std::int32_t Depth() const override;
  std::int32_t AlphaDepth() const override;
  std::int32_t FrameCount() const override { return 1; }
  void Bounds(FWRect& out) const override;
  void DescribeDepth(DepthDescription& out) const override;
  bool IsDynamic() const override { return true; }
  std::uint32_t FileTypeCode() const override;
  std::int32_t FormatVersion() const override;
  void FormatDescription(FWString& out) const override;

  void Open(std::int32_t frame, std::int32_t width) override;
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void Close() override;
  bool IsValid() const override;
  Vid_Cache* CacheImage(Vid_Cache* reuse, std::int32_t frame) override;

  // Lines a band holds for an image of the width and height.
  static std::int32_t BandLines(std::int32_t width, std::int32_t height);

 private:
  bool HasFile() const { return reader_ && reader_->HasFile(); }
  const float* LineFloats();

  std::unique_ptr<Vid_ExrReader> reader_;
  std::vector<std::uint16_t> band_;
  std::vector<float> floats_;
  std::int32_t rowWidth_ = 0;
};

}  // namespace VideoImage
