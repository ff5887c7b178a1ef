#pragma once
// The movie engine: the last of the registry, reading QuickTime movies
// (through the suite's movie library) and the stills the movie platform
// reads, and writing every kind without an engine of its own: a PNG or TIFF
// file for those kinds, a movie for the rest.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/media/vid_engine.h"
#include "animator/media/vid_stills.h"
#include "base/files/fs_locator.h"
#include "base/movie/mov_frame.h"
#include "base/movie/mov_reader.h"

namespace Atlas {
class FS_SafeSave;
class Mov_Writer;
class Strm_FileStream;
}  // namespace Atlas

namespace VideoImage {

class Vid_Engine_InventoryQTV : public Vid_Engine_Inventory {
 public:
  std::uint32_t EngineCode() const override;
  Vid_Compressor* Compressor() override;
  bool AcceptsFileType(std::uint32_t fileType) const override;
  // A movie with a video track the library decodes, or a still it reads.
  bool ProbeFile(const Atlas::FS_Locator& file) override;
  Vid_Engine* CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) override;
};

class Vid_EngineQTV : public Vid_Engine {
 public:
  // Reading raises Vid_QuickTimeX for a file it cannot read (Vid_ParsingX
  // for a size the program refuses); writing raises Vid_QuickTimeX for a
  // still kind it does not write, before any file is made.
  Vid_EngineQTV(const Atlas::FS_Locator& file, std::int32_t mode);
  // Finishes a movie being written.
  ~Vid_EngineQTV() override;

  float FrameTime() const override;
  std::int32_t Depth() const override { return depth_; }
  std::int32_t AlphaDepth() const override { return depth_ == 32 ? 8 : 0; }
  std::int32_t FrameCount() const override { return frameCount_; }
  void Bounds(FWRect& out) const override;
  void DescribeDepth(DepthDescription& out) const override;
  bool IsDynamic() const override { return false; }
  std::uint32_t FileTypeCode() const override { return codecType_; }
  std::int32_t FormatVersion() const override { return codecVersion_; }
  void FormatDescription(FWString& out) const override;
  void SetBackgroundColor(const float[4]) override {}
  void SetBackgroundColor(const std::uint8_t[4]) override {}
  void GetBackgroundColor(float bgra[4]) const override;
  void GetBackgroundColor(std::uint8_t bgra[4]) const override;

  void Open(std::int32_t frame, std::int32_t width) override;
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void Close() override {}

  void SetPalette(std::int32_t, const float*) override {}
  void SetPalette(std::int32_t, const std::uint32_t*) override {}
  void SetPalette(std::int32_t, const std::uint8_t*) override {}
  void BeginWrite(std::int32_t width, std::int32_t height, std::int32_t depth, float frameTime) override;
  void WriteRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void EndWrite() override;
  void EnableOption() override {}
  void DisableOption() override {}

  // The frame the engine draws into and writes from.
  const Atlas::Mov_Frame& Frame() const { return frame_; }

 private:
  void OpenMovie();
  void OpenStill(std::uint32_t kind);
  // Decodes sample i of the video track into the frame.
  void ShowSample(std::uint32_t i);
  void StartMovie();
  void FinishMovie();

  std::int32_t mode_;
  Atlas::FS_Locator file_;
  std::uint32_t kind_;  // the locator's kind when writing
  // Reading.
  std::unique_ptr<Atlas::Strm_FileStream> stream_;
  std::unique_ptr<Atlas::Mov_Reader> movie_;
  const Atlas::Mov_Track* track_ = nullptr;
  std::int64_t shown_ = -1;  // the sample the frame holds
  std::vector<std::uint8_t> sample_;
  float frameTime_ = 1.0f;
  std::int32_t depth_ = 0;
  std::uint32_t colourSpace_ = 0;
  std::int32_t frameCount_ = 0;
  std::int32_t width_ = 0, height_ = 0;
  std::uint32_t codecType_ = 0;
  std::int32_t codecVersion_ = 0;
  std::string codecName_;
  Atlas::Mov_Frame frame_;
  std::int32_t row_ = 0;
  std::int32_t requestedWidth_ = 0;
  // Writing.
  std::int32_t writeDepth_ = 0;
  std::uint32_t palette_[256];
  std::int32_t framesWritten_ = 0;
  std::unique_ptr<Atlas::FS_SafeSave> save_;
  std::unique_ptr<Atlas::Mov_Writer> writer_;
  Atlas::Mov_SampleDescription description_;
  std::int32_t quality_ = 75;
  bool failed_ = false;
};

}  // namespace VideoImage
