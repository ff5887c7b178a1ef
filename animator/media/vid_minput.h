#pragma once
// The reader of a numbered image sequence: one file a frame, each read by a
// new engine of the sequence's format.  Reader frame n is the file of number
// first + n - 1 (first being the smallest number found), so frames count from
// 1 as with single files; a gap in the numbering repeats the frame before it.
// What describes the images is taken once from the file the source names.
#include <cstdint>
#include <memory>

#include "animator/media/vid_input.h"
#include "animator/media/vid_sequence.h"

namespace VideoImage {

class Vid_MInput : public Vid_Input {
 public:
  // Raises Vid_ExceptionX when no engine reads the source's file.
  Vid_MInput(const Vid_FileLocator& source, const Vid_FrameMap& frames);
  ~Vid_MInput() override;

  float FrameTime() const override { return frameTime_; }
  std::int32_t Depth() const override { return depth_; }
  std::int32_t AlphaDepth() const override { return alphaDepth_; }
  // The largest number minus the smallest, plus 1.
  std::int32_t FrameCount() const override;
  std::int32_t Width() const override { return bounds_.Width(); }
  std::int32_t Height() const override { return bounds_.Height(); }
  void Bounds(FWRect& out) const override { out = bounds_; }
  void DescribeDepth(DepthDescription& out) const override { out = DepthDescription(); }
  bool IsDynamic() const override { return dynamic_; }
  std::uint32_t FileTypeCode() const override { return fileTypeCode_; }
  std::int32_t FormatVersion() const override { return formatVersion_; }
  void FormatDescription(FWString& out) const override { out = description_; }
  void GetBackgroundColor(float bgra[4]) const override;
  void GetBackgroundColor(std::uint8_t bgra[4]) const override;

  void ReadFrameChannel(std::int32_t frame, Vid_ChannelImage& image) override;
  void ReadFrameFloat(std::int32_t frame, Vid_RBuffer& buffer) override;
  void ReadFrame(std::int32_t frame, ImageBuffer& image) override;
  void Open(std::int32_t frame, std::int32_t width) override;
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void Close() override;
  void EnableOption() override {}
  void DisableOption() override {}
  bool IsValid() const override { return false; }
  Vid_Cache* CacheImage(Vid_Cache* reuse, std::int32_t frame) override;
  Vid_Cache* GetCache() const override { return nullptr; }
  bool UseCache(Vid_FileLocator&, std::int32_t, std::uint32_t, bool, bool) override { return false; }

  // The engine of the frame last selected; null when its file has gone or
  // its format no longer reads it.
  Vid_Engine* Current() const { return current_.get(); }

 private:
  // Opens the file of reader frame n anew; the engine of the earlier frame
  // is closed first.
  void SelectFrame(std::int32_t frame);
  void CloseCurrent();

  float frameTime_ = 0.0f;
  std::int32_t depth_ = 0;
  std::int32_t alphaDepth_ = 0;
  bool dynamic_ = false;
  std::uint32_t fileTypeCode_ = 0;
  std::int32_t formatVersion_ = 0;
  FWRect bounds_;
  FWDynamicString description_;
  float background_[4] = {0, 0, 0, 0};
  Atlas::FS_Locator folder_;
  Vid_FrameMap frames_;
  std::int32_t inventoryIndex_;
  std::unique_ptr<Vid_Engine> current_;
};

}  // namespace VideoImage
