#pragma once
// A view that plays a movie file inside a window, with or without the
// controller bar below the picture (play or pause, a position strip, a step
// back and a step on).  Frames are decoded from idle time into an
// off-screen image of the picture's size and copied into the view.
#include <cstdint>
#include <memory>

#include "base/files/fs_locator.h"
#include "framework/idle.h"
#include "framework/quicktime_services.h"
#include "framework/view.h"

class ImageBuffer;

class FWQTView : public FWView, public FWIdleProcess {
 public:
  static constexpr int kBarHeight = 17;
  // The controller's actions the view answers.
  static constexpr int kActionPlay = 8;     // parameter: the rate, 0x10000 for 1.0, 0 to pause
  static constexpr int kActionGoToTime = 12;  // parameter: the movie time

  FWQTView();
  ~FWQTView() override;

  virtual void AttachToWindow(FWWindow* window, const FWRect& frame);
  // Opens the movie at the file, replacing any; false (no movie) when it
  // cannot be opened.
  bool OpenMovie(const Atlas::FS_Locator& file, bool withController);
  // Plays from the current time; false without a movie.
  bool Start();
  // Copies the current frame into the view.
  void ShowFrame();
  // What the controller bar does with its action; true when the action was
  // taken in full (the bar does nothing more).
  bool ControllerAction(int action, std::int64_t parameter);

  void SetFrame(const FWRect& frame) override;
  void Draw(FWDrawContext* context) override;
  bool DoMouseDown(FWEvent* event) override;
  void DoIdle() override;
  void GetClassName(FWString& name) const override;

  bool HasMovie() const { return movie_ != nullptr; }
  bool HasController() const { return controller_; }
  bool Playing() const { return playing_; }
  const FWRect& MovieRect() const { return movieRect_; }
  // Where the controller bar lies; empty without one.
  FWRect ControllerRect() const;
  ImageBuffer* FrameBuffer() const { return frameBuffer_.get(); }
  std::uint64_t CurrentTime() const { return time_; }
  std::uint32_t CurrentFrame() const;
  void SetFitToView(bool fit) { fitToView_ = fit; }

 private:
  void Layout();
  void CloseMovie();
  void Advance();
  void DrawController(FWDrawContext& context) const;
  void StepFrame(int direction);

  FWMovie movie_ = nullptr;
  bool controller_ = false;
  bool playing_ = false;
  std::unique_ptr<ImageBuffer> frameBuffer_;
  bool fitToView_ = true;
  FWRect movieRect_;
  std::uint64_t time_ = 0;       // the movie time shown
  std::int64_t rate_ = 0;        // 0x10000 for 1.0
  std::uint32_t lastTick_ = 0;   // when the time was last moved on
  bool decoded_ = false;         // the frame buffer holds the time's picture
};
