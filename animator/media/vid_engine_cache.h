#pragma once
// The engine a reader switches to when it is served from an image cache: it
// answers what the replaced engine answered and reads the cached frame,
// whatever frame is asked for.  It is never cached again.
#include <memory>

#include "animator/media/vid_engine.h"

namespace VideoImage {

class Vid_EngineCache : public Vid_Engine {
 public:
  // Captures the engine's answers; keeps a registered cache alive while it
  // reads from it.
  Vid_EngineCache(const Vid_Engine& engine, Vid_Cache& cache);

  float FrameTime() const override { return frameTime_; }
  std::int32_t Depth() const override { return depth_; }
  std::int32_t AlphaDepth() const override { return alphaDepth_; }
  std::int32_t FrameCount() const override { return frameCount_; }
  void Bounds(FWRect& out) const override;
  void DescribeDepth(DepthDescription& out) const override { out = depthDescription_; }
  bool IsDynamic() const override { return dynamic_; }
  std::uint32_t FileTypeCode() const override { return fileTypeCode_; }
  std::int32_t FormatVersion() const override { return formatVersion_; }
  void FormatDescription(FWString& out) const override { out = description_; }
  void SetBackgroundColor(const float bgra[4]) override;
  void SetBackgroundColor(const std::uint8_t bgra[4]) override;
  void GetBackgroundColor(float bgra[4]) const override;
  void GetBackgroundColor(std::uint8_t bgra[4]) const override;

  void Open(std::int32_t frame, std::int32_t width) override;
  void ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) override;
  void Close() override;

  void SetPalette(std::int32_t, const float*) override {}
  void SetPalette(std::int32_t, const std::uint32_t*) override {}
  void SetPalette(std::int32_t, const std::uint8_t*) override {}
  void BeginWrite(std::int32_t, std::int32_t, std::int32_t, float) override {}
  void WriteRows(const std::uint32_t*, std::int32_t, std::ptrdiff_t) override {}
  void EndWrite() override {}
  void EnableOption() override {}
  void DisableOption() override {}

  bool IsValid() const override { return false; }
  Vid_Cache* CacheImage(Vid_Cache*, std::int32_t) override { return nullptr; }
  Vid_Cache* GetCache() const override { return cache_; }

 private:
  Vid_Cache* cache_;
  std::shared_ptr<Vid_Cache> keepAlive_;
  float frameTime_;
  std::int32_t depth_;
  std::int32_t alphaDepth_;
  std::int32_t frameCount_;
  bool dynamic_;
  std::uint32_t fileTypeCode_;
  std::int32_t formatVersion_;
  FWDynamicString description_;
  DepthDescription depthDescription_;
  float backgroundFloats_[4] = {0, 0, 0, 0};
  std::uint8_t backgroundBytes_[4] = {0, 0, 0, 0};
};

}  // namespace VideoImage
