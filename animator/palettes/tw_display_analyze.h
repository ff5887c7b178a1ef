#pragma once
// The image viewer: one still, movie or numbered sequence in a display
// window, stepped through by frame, zoomed and panned, shown by channel,
// over a background, with a display gamma and, for float images, an
// exposure window; readouts and colour picks under the mouse.
#include <array>
#include <cstdint>
#include <memory>

#include "animator/palettes/image_conversions.h"
#include "animator/palettes/tw_display.h"
#include "base/files/fs_locator.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

class FWDrawContext;
class FWEvent;
class HDRangeImageScalar;
class ImageBuffer;
namespace VideoImage {
class Vid_Input;
}

class TWDisplayAnalyze : public TWDisplay {
 public:
  // Tools: 1 readout, 2 zoom, 3 hand, 4 colour pick, 5 exposure.
  enum Tool : std::int32_t { kReadout = 1, kZoom, kHand, kPick, kExposure };

  TWDisplayAnalyze(const VideoImage::Vid_FileLocator& source, std::unique_ptr<VideoImage::Vid_Input> input);
  ~TWDisplayAnalyze() override;

  bool HitImage(FWPoint local) override;
  bool GetHelpText(FWPoint local, FWString& text) override;
  std::int32_t CurrentTool() const override { return tool_; }

  bool DoMouseDown(FWEvent* event) override;
  bool DoKeyDown(FWEvent* event) override;
  bool DoControl(FWEventHandler* control) override;
  void Draw(FWEvent* event, FWDrawContext* context) override;
  // The shown picture on the clipboard (a PNG for other programs).
  bool CanCopy() override { return true; }
  bool DoCopy() override;

  // --- What the controls and keys do, also for the program's own callers.
  void ZoomBy(std::int32_t steps);
  // Pans to a point relative to where a drag started; an axis whose limit
  // is 0 stays.
  void PanTo(std::int32_t h, std::int32_t v);
  // Home/"[" (first), End/"]" (last), arrows (one step; up and right
  // forward).  False for a key it leaves to others.
  bool StepKey(std::uint16_t keyCode, std::uint8_t character);
  bool GoToFrame(std::int32_t frame);
  void SelectTool(std::int32_t tool);
  // The popups' choices, by item number.
  void ColourChoice(std::int32_t item);
  void AlphaChoice(std::int32_t item);
  // Item 2's value comes from the question.
  void GammaChoice(std::int32_t item, double enteredGamma = 0);
  void ExposureChoice(std::int32_t item);
  void SaveChoice(std::int32_t item);
  void ConvertChoice(std::int32_t item);
  // Puts the shown colour under the window-local point on the clipboard;
  // false off the image.
  bool PickColour(FWPoint local);
  // The window-local point on the image, in image pixels; false off it.
  bool WindowToImage(FWPoint local, std::int32_t& x, std::int32_t& y) const;
  // Sets the exposure centre from the pixels around the image point.
  void ExposeAt(std::int32_t x, std::int32_t y, bool keepWidth);
  // Shows the readout of the mouse now, as the idle pass does.
  void Readout(FWPoint local);

  // --- State, for the window's callers and tests.
  std::int32_t CurrentFrame() const { return frame_; }
  std::int32_t CachedFrame() const { return cachedFrame_; }
  std::int32_t FrameCount() const { return frameCount_; }
  std::int32_t ZoomLevel() const { return zoom_; }
  double Scale() const;
  FWPoint Pan() const { return FWPoint(std::int16_t(panV_), std::int16_t(panH_)); }
  FWPoint PanLimit() const { return FWPoint(std::int16_t(panLimitV_), std::int16_t(panLimitH_)); }
  const FWRect& SourceRect() const { return sourceRect_; }
  const FWRect& DestinationRect() const { return destinationRect_; }
  const FWRect& ImageArea() const { return imageArea_; }
  const ImageBuffer& DisplayBuffer() const { return *display_; }
  bool IsDynamic() const { return dynamic_; }
  bool IsMovie() const { return movie_; }
  bool IsHuge() const { return huge_; }
  std::int32_t ChannelMode() const { return channelMode_; }
  bool GammaOn() const { return gammaOn_; }
  float GammaExponent() const { return gammaExponent_; }
  float ExposureCentre() const { return exposureCentre_; }
  float ExposureWidth() const { return exposureWidth_; }
  float LuminanceMinimum() const { return minimum_; }
  float LuminanceMaximum() const { return maximum_; }
  std::int32_t ExposureMode() const { return exposureMode_; }
  const FWDynamicString& ReadoutText() const { return readout_; }
  std::int32_t ProbeKind() const { return probeKind_; }

 protected:
  void IdleShown() override;
  void Relayout() override;

 private:
  void Layout();
  void ComputeImageRects();
  void SetZoomTitle();
  // Reads frame n into the cache and copies it into the display buffer;
  // false when nothing was read (the display buffer keeps what it showed).
  bool LoadFrame(std::int32_t n);
  // Throws when frame n of a sequence has no file.
  void RequireFrameFile(std::int32_t n) const;
  void ReadFloatFrame(std::int32_t n);
  void ReadHugeFrame(std::int32_t n);
  void Render();
  void Redraw();
  void Rerender();
  ConversionLook Look() const;
  void AutoExposure();
  void ShowExposure();
  void ShowTools();
  void DrawStrips(FWDrawContext& context);
  void DrawImage(FWDrawContext& context);
  void RunPopup(std::int32_t button);
  void HandDrag(FWEvent* event);
  void ExposureDrag(FWEvent* event);

  std::unique_ptr<VideoImage::Vid_Input> input_;
  bool movie_ = false, dynamic_ = false, huge_ = false;
  std::int32_t frame_ = 1, frameCount_ = 1, cachedFrame_ = 0;
  std::int32_t tool_ = kReadout;
  std::int32_t channelMode_ = 1;
  bool composite_ = true, channelAsGrey_ = true;
  FWRect imageBounds_, bufferRect_;
  std::unique_ptr<ImageBuffer> display_, cache_;
  std::unique_ptr<HDRangeImageScalar> float_;
  std::int32_t exposureMode_ = 1;
  bool needsToneMap_ = true, needsFloatRead_ = true;
  bool gammaOn_ = false;
  float minimum_ = 0, maximum_ = 0, span_ = 0;
  float gammaExponent_ = 1.0f / 1.8f;
  std::int32_t extraDepth_ = 0;
  float exposureWidth_ = 0, exposureCentre_ = 0;
  std::int32_t probeKind_ = 1;
  std::array<float, 4> imageBackground_{0, 0, 0, 1}, chosenBackground_{0, 0, 0, 1};
  bool useChosen_ = false;
  std::int32_t zoom_ = 0;
  std::int32_t panH_ = 0, panV_ = 0, panLimitH_ = 0, panLimitV_ = 0;
  FWRect columnStrip_, readoutStrip_, imageArea_, jogRect_;
  FWRect sourceRect_, destinationRect_;
  FWPoint lastMouse_{-32768, -32768};
  FWDynamicString readout_;
};

// Opens the source (its kind found from its content when it has none) in a
// new analysis window; false, with no window, when it cannot be read.
bool ImageShowAnalysisWindow(const VideoImage::Vid_FileLocator& source);
// A single file.
bool ImageOpenForAnalysis(const Atlas::FS_Locator& file);

// The program's roads into the analysis windows: the file opening, the
// dialogs' previews and the display list of the snapshots.
void AnalysisDisplay_Install();
