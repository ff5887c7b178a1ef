#pragma once
// Radiance pictures (RGBE), read only: a text header, a resolution line, and
// flat, old-style run-length or new-style run-length scan lines.  A whole
// picture can go into a Vid_CacheHDR, which keeps the raw four-byte pixels.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/media/vid_cache_float.h"
#include "animator/media/vid_engine_reader.h"
#include "base/files/fs_locator.h"

namespace Atlas {
class Strm_FileStream;
class Strm_Stream;
}  // namespace Atlas

namespace VideoImage {

// The channel value of mantissa m and exponent e: (m + 0.5) x T[e], T[0] = 0.
float Vid_RGBEChannel(std::uint8_t m, std::uint8_t e);

class Vid_Engine_InventoryHDR : public Vid_Engine_Inventory {
 public:
  std::uint32_t EngineCode() const override;
  Vid_Compressor* Compressor() override { return nullptr; }
  bool AcceptsFileType(std::uint32_t fileType) const override;
  bool ProbeFile(const Atlas::FS_Locator& file) override;
  Vid_Engine* CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) override;
};

class Vid_CacheHDR : public Vid_CacheFloat {
 public:
  // Pixel memory for the size; false (and none) when it cannot be had.
  bool Allocate(std::int32_t width, std::int32_t height);
  void Empty() override;
  std::uint8_t* Row(std::int32_t y) { return pixels_.data() + std::size_t(y) * std::size_t(bounds_.Width()) * 4; }

 protected:
  void PixelsFloat(std::int32_t x, std::int32_t y, std::int32_t count, float* out) const override;
  bool HasPixels() const override { return !pixels_.empty(); }

 private:
  std::vector<std::uint8_t> pixels_;
};

class Vid_EngineHDR : public Vid_ReadOnlyEngine {
 public:
  enum Format : std::int32_t { kUnknown = 0, kRGB = 1, kXYZ = 2 };

  // Reads the header and the resolution line; raises Vid_ParsingX for a
  // picture that cannot be read.
  explicit Vid_EngineHDR(const Atlas::FS_Locator& file);
  ~Vid_EngineHDR() override;

  float FrameTime() const override { return 1.0f; }
  std::int32_t Depth() const override { return 24; }
  std::int32_t AlphaDepth() const override { return 0; }
  std::int32_t FrameCount() const override { return 1; }
  void Bounds(FWRect& out) const override { out = FWRect(0, 0, width_, height_); }
  void DescribeDepth(DepthDescription& out) const override;
  bool IsDynamic() const override { return true; }
  std::uint32_t FileTypeCode() const override;
  std::int32_t FormatVersion() const override { return 1000; }
  void FormatDescription(FWString& out) const override;

  void Open(std::int32_t frame, std::int32_t width) override;
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void Close() override;
  Vid_Cache* CacheImage(Vid_Cache* reuse, std::int32_t frame) override;

  std::int32_t PictureFormat() const { return format_; }
  bool NewStyle() const { return newStyle_; }

 private:
  void ReadHeader();
  void ReadResolution();
  // One scan line of the width, as raw pixels, from the stream's position.
  void DecodeLine(std::uint8_t* out);
  void DecodeFlat(std::uint8_t* out);
  void DecodeNewStyle(std::uint8_t* out);
  // Characters of the header, with one pushed back and the line-end
  // convention fixed by the first line end.
  int Get();
  void Unget(int c) { pushed_ = c; }
  // True after consuming a line end that starts with c.
  bool LineEnd(int c);

  std::unique_ptr<Atlas::Strm_FileStream> stream_;
  std::int32_t format_ = kUnknown;
  bool newStyle_ = false;
  std::int32_t width_ = 0, height_ = 0;
  std::uint32_t pixels_ = 0;  // position of the first scan line
  std::vector<std::uint8_t> line_;
  std::uint8_t previous_[4] = {0, 0, 0, 0};  // the pixel old-style runs repeat
  int pushed_ = -1;
  int lineEnd_ = 0, lineEndSecond_ = 0;  // 0: not yet fixed
  std::int32_t rowsDone_ = 0;
  std::int32_t rowWidth_ = 0;
};

}  // namespace VideoImage
