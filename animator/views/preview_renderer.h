#pragma once
// The object behind one preview of a 3-D window, interactive or into a file:
// it holds the change queue while the preview runs, optionally moves the
// window's drawing into an off-screen engine, installs the time overlay and
// walks the output frames.  Everything it changes it gives back when it
// ends, and also when its construction fails half way.
#include <cstdint>
#include <memory>

#include "animator/channels/curves/project_time.h"
#include "animator/views/front_layer_proc.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "base/value_stack.h"
#include "framework/draw/font_spec.h"

class ImageBuffer;
class TWWindowView;
class WShadeRec;
namespace Engine3D {
class TriD_Engine;
class TriD_OffscreenPort;
}  // namespace Engine3D

// What the renderer reads besides the hand-off's preview records: the
// view-options word of preview frames and the frame-rate display.
struct PreviewRendererSettings {
  std::int32_t viewOptions = -1;   // everything shown
  std::int16_t frameRateMode = 1;  // 1 the nominal rate, else the measured one
};
PreviewRendererSettings& GetPreviewRendererSettings();

class PreviewRenderer;

// The overlay of a preview: the window's previous overlay first, then the
// frame-rate counter.
class PreviewTimeCode : public FrontLayerProc {
 public:
  PreviewTimeCode(PreviewRenderer* renderer, FrontLayerProc* previous) : renderer_(renderer), previous_(previous) {}
  void Draw(FWDrawContext* pen, const FWRect& portRect) override;

 private:
  PreviewRenderer* renderer_;
  FrontLayerProc* previous_;
};

// The overlay of a camera window whose rotoscope holds a plate: the
// window's own marks redrawn for the preview's frame (the shade outside the
// image frame, render region, spot cone, the frame's outline, the tracked
// points), then the time labels and the rate box.
class PreviewMatchCode : public FrontLayerProc {
 public:
  explicit PreviewMatchCode(PreviewRenderer* renderer) : renderer_(renderer) {}
  void Draw(FWDrawContext* pen, const FWRect& portRect) override;

 private:
  PreviewRenderer* renderer_;
};

class PreviewRenderer {
 public:
  // offscreenKind 0 draws on screen, 1 into a z-buffer, 2 into an OpenGL
  // engine.  Throws FWException when the draw list or the off-screen
  // engine cannot be made.
  PreviewRenderer(TWWindowView* window, const FWRect& viewArea, const FWRect& imageFrame, std::int16_t shadeMode,
                  std::int16_t drawMode, std::int32_t offscreenKind);
  ~PreviewRenderer();
  PreviewRenderer(const PreviewRenderer&) = delete;
  PreviewRenderer& operator=(const PreviewRenderer&) = delete;

  ImageBuffer* GetOffscreenImage() const { return offscreenImage_.get(); }
  const Atlas::ValueStack& DrawList() const { return drawList_; }
  std::int16_t ShadeMode() const { return shadeMode_; }

  // The output frames, walked with wrapping at both ends.
  std::int32_t FirstFrame() const { return range_.first; }
  std::int32_t LastFrame() const { return range_.last; }
  std::int32_t FrameIndex() const { return timing_.frame; }
  const OutputFrame& Timing() const { return timing_; }
  void GoToFirst();
  void GoToLast();
  void SetFrame(std::int32_t frame);
  // n frames in the direction (> 0 forward), wrapping within the range.
  void Step(std::int32_t n, int direction);
  // True, once, after the frame index moved.
  bool FrameChanged();
  // The model plug-in groups of the draw list, last to first, at the
  // timing's frame: each takes the frame's time, loads its channels and,
  // when they load, is generated again (the scene itself is evaluated by
  // the time change before).
  void PrepareFrame();

  // Counts a frame drawn to the end.
  void CountFrame() { ++frameCount_; }
  // The counter's text at tick `now`: the nominal rate in mode 1, else the
  // frames drawn in the last second, renewed at most every 60 ticks.
  const FWDynamicString& RateText(std::uint32_t now);
  // The counter's box: at the view area's bottom left, string 1 of list
  // 25120 wide.
  FWRect RateBox(const FWFontSpec& font) const;
  // Where the time labels go: the camera window's image frame, else the
  // frame the preview was made for.
  FWRect LabelFrame() const;
  // The labels (on screen only) and the rate box, the last of both overlays.
  void DrawTimeAndRate(FWDrawContext* pen);

 private:
  struct QueueHold {
    QueueHold();
    ~QueueHold();
  };
  struct EngineSwap {
    ~EngineSwap();
    WShadeRec* record = nullptr;
    Engine3D::TriD_Engine* saved = nullptr;
  };
  struct OverlaySwap {
    ~OverlaySwap();
    WShadeRec* record = nullptr;
    FrontLayerProc* previous = nullptr;
  };
  struct RunningFlag {
    RunningFlag();
    ~RunningFlag();
  };

  // Declared in the order of construction: a failure unwinds what was done.
  QueueHold hold_;
  Atlas::ValueStack drawList_;
  TWWindowView* window_;
  FWRect viewArea_, imageFrame_;
  std::int16_t shadeMode_, drawMode_;
  std::unique_ptr<ImageBuffer> offscreenImage_;
  std::unique_ptr<Engine3D::TriD_OffscreenPort> offscreenPort_;
  std::unique_ptr<Engine3D::TriD_Engine> offscreenEngine_;
  EngineSwap engineSwap_;
  OutputRange range_;
  OutputFrame timing_;
  std::int32_t lastReported_ = 0;
  std::uint32_t rateTick_ = 0;
  std::int32_t frameCount_ = 0;
  FWDynamicString rateText_;
  std::unique_ptr<FrontLayerProc> overlay_;
  OverlaySwap overlaySwap_;
  RunningFlag running_;
};
