#pragma once
// JPEG (JFIF) still images through libjpeg, read only, one scan line at a
// time with the library's default output.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animator/media/vid_engine_reader.h"
#include "base/files/fs_locator.h"
#include "base/movie/mov_jpeg.h"

namespace VideoImage {

// The engine's decoder of one file.
class JpegReader {
 public:
  enum State : std::int32_t { kNotOpened = 0, kDecoding = 1, kFailed = 2, kFinished = 3 };

  ~JpegReader();

  // Starts decoding the file; while a decode is under way it answers true
  // only when no line has been read yet.
  bool Open(const std::string& path);
  // The next line (the last one again after it); null unless decoding.
  const std::uint8_t* NextLine();
  void Close();

  State GetState() const { return state_; }
  std::int32_t Width() const { return decoder_.Width(); }
  std::int32_t Height() const { return decoder_.Height(); }
  std::int32_t Components() const { return decoder_.Components(); }
  bool IsCMYK() const { return decoder_.IsCMYK(); }
  // The next line as words into `out`, which holds Width() words.
  bool NextLineWords(std::uint32_t* out);
  void LineToWords(const std::uint8_t* line, std::int32_t width, std::uint32_t* out) const {
    decoder_.LineToWords(line, width, out);
  }
  // What the library said when it failed.
  const std::string& Message() const { return decoder_.Message(); }

 private:
  void CloseFile();

  State state_ = kNotOpened;
  std::FILE* file_ = nullptr;
  Atlas::Mov_JpegDecoder decoder_;
};

class Vid_Engine_InventoryJPG : public Vid_Engine_Inventory {
 public:
  std::uint32_t EngineCode() const override;
  Vid_Compressor* Compressor() override { return nullptr; }
  bool AcceptsFileType(std::uint32_t fileType) const override;
  bool ProbeFile(const Atlas::FS_Locator& file) override;
  Vid_Engine* CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) override;
};

class Vid_EngineJPG : public Vid_ReadOnlyEngine {
 public:
  explicit Vid_EngineJPG(const Atlas::FS_Locator& file);
  ~Vid_EngineJPG() override;

  float FrameTime() const override { return 30.0f; }
  std::int32_t Depth() const override;
  std::int32_t AlphaDepth() const override { return 0; }
  std::int32_t FrameCount() const override { return 1; }
  // Opens the reader when it is not open.
  void Bounds(FWRect& out) const override;
  bool IsDynamic() const override { return false; }
  std::uint32_t FileTypeCode() const override;
  std::int32_t FormatVersion() const override { return 1000; }
  void FormatDescription(FWString& out) const override { out = "Photo - JPEG"; }

  void Open(std::int32_t frame, std::int32_t width) override;
  void ReadRowsFloat(float*, std::int32_t, std::ptrdiff_t) override {}
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void Close() override;

 private:
  std::string path_;
  mutable JpegReader reader_;
  std::vector<std::uint32_t> words_;  // a line for callers whose rows are narrower
};

}  // namespace VideoImage
