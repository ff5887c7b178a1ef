#pragma once
// The two cursor idlers of the 3-D windows: the ruler markers, which follow
// the mouse in XOR along the rulers, and the locator, which shows the mouse
// position in the coordinate readouts.
#include <cstdint>

#include "animator/views/cursor_idlers.h"
#include "base/fourcc.h"

constexpr std::uint32_t kRulerIdlerCode = Atlas::MakeFourCC("RULE");
constexpr std::uint32_t kLocatorIdlerCode = Atlas::MakeFourCC("IWLC");

class RulerIdler : public TWWindowViewCursorIdler {
 public:
  RulerIdler() : TWWindowViewCursorIdler(kRulerIdlerCode) {}
  void MouseMoved(TWWindowView* window, FWPoint mouse) override;
  void DrawFeedback(TWWindowView* window) override { DrawMarks(window); }
  void Changed() override {}
  void Forget(TWWindowView* window) override {
    if (window == window_) window_ = nullptr;
  }
  // XOR marks at the point, in the idler's own window when it shows rulers.
  void DrawMarks(TWWindowView* window);
  // While elements are dragged: the marks move to a world point.
  void SetMarkPoint(const double point[3]);
  TWWindowView* Window() const { return window_; }
  const double* Point() const { return point_; }

 private:
  TWWindowView* window_ = nullptr;
  double point_[3] = {0, 0, 0};
};

class InWindowLocatorIdler : public TWWindowViewCursorIdler {
 public:
  InWindowLocatorIdler() : TWWindowViewCursorIdler(kLocatorIdlerCode) {}
  void MouseMoved(TWWindowView* window, FWPoint mouse) override;
  void DrawFeedback(TWWindowView*) override {}
  void Changed() override {}
};

// The program's one ruler idler and one locator, made and registered on
// first use.
void EnsureRulerIdler();
void EnsureLocatorIdler();
void RulerIdlerSetPoint(const double point[3]);
// The mouse, in global coordinates, as a point of the window's current view.
void MouseToWorld(TWWindowView* window, FWPoint mouse, double point[3]);
