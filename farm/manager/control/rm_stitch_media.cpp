/*
 * Lets the stitcher read and write pictures through the suite's media library by wrapping the
 * library's classes in the stitch interfaces. The media object makes one wrapper per file, and
 * each wrapper holds its engine object by value, so both live and die together. Calls pass
 * straight through except where conventions differ: frame numbers shift by one, bounds become a
 * width and a height, and colours change byte order. Reads run from BeginRead through ReadRows to
 * EndRead, and writes follow the same pattern.
 */
#include "farm/manager/control/rm_stitch_media.h"

#include "animator/media/vid_compressor_qtv.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_output.h"
#include "base/fw_rect.h"

namespace {

class EngineInput : public Rm_StitchInput {
 public:
  explicit EngineInput(const Atlas::FS_Locator& file) : input_(file) {}
  std::int32_t FrameCount() override { return input_.FrameCount(); }
  std::int32_t Width() override {
    FWRect r;
    input_.Bounds(r);
    return r.Width();
  }
  std::int32_t Height() override {
    FWRect r;
    input_.Bounds(r);
    return r.Height();
  }
  bool IsDynamic() override { return input_.IsDynamic(); }
  void SetOption(bool on) override { on ? input_.EnableOption() : input_.DisableOption(); }
  // The engine gives the colour as blue, green, red, alpha, so the bytes are swapped and alpha is
  // dropped: {10, 20, 30, 255} becomes {30, 20, 10}.
  void Background(std::uint8_t rgb[3]) override {
    std::uint8_t bgra[4] = {};
    input_.GetBackgroundColor(bgra);
    rgb[0] = bgra[2];
    rgb[1] = bgra[1];
    rgb[2] = bgra[0];
  }
  // The engines count frames from 1.
  void BeginRead(std::int32_t frame, std::int32_t width) override { input_.Open(frame + 1, width); }
  void ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowBytes) override {
    input_.ReadRows(rows, count, rowBytes);
  }
  void EndRead() override { input_.Close(); }

 private:
  VideoImage::Vid_Input input_;
};

class EngineOutput : public Rm_StitchOutput {
 public:
  explicit EngineOutput(const Atlas::FS_Locator& file) : output_(file) {}
  // The reverse of Background; the interface carries no alpha, so the colour goes out fully
  // opaque.
  void SetBackground(const std::uint8_t rgb[3]) override {
    const std::uint8_t bgra[4] = {rgb[2], rgb[1], rgb[0], 0xFF};
    output_.SetBackgroundColor(bgra);
  }
  void BeginWrite(std::int32_t width, std::int32_t height, std::int32_t depth, float frameTime) override {
    output_.BeginWrite(width, height, depth, frameTime);
  }
  void WriteRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowBytes) override {
    output_.WriteRows(rows, count, rowBytes);
  }
  void EndWrite() override { output_.EndWrite(); }

 private:
  // Held by value, so deleting the wrapper destroys the engine's writer; the stitcher counts on
  // this to finish the file before moving it.
  VideoImage::Vid_Output output_;
};

class EngineMedia : public Rm_StitchMedia {
 public:
  std::unique_ptr<Rm_StitchInput> OpenInput(const Atlas::FS_Locator& file) override {
    return std::make_unique<EngineInput>(file);
  }
  std::unique_ptr<Rm_StitchOutput> CreateOutput(const Atlas::FS_Locator& file) override {
    return std::make_unique<EngineOutput>(file);
  }
  // The record keeps the hand-off's order of the settings.
  void SetMovieSettings(const std::array<std::uint32_t, 10>& w) override {
    VideoImage::SetFromControlOrderWords(VideoImage::Vid_CompressorQTV::Instance(), w);
  }
};

}  // namespace

std::unique_ptr<Rm_StitchMedia> Rm_EngineMedia() { return std::make_unique<EngineMedia>(); }
