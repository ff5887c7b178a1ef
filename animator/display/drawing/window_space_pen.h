#pragma once
// A pen for 2-D annotations over a 3-D picture (rubber bands, frames,
// ellipses, labels) in window pixels, drawn through the display engine.
// While the pen lives the engine draws in window space with blending and
// without culling, shading, texturing or fog; destroying the pen gives the
// engine back every piece of state it changed.
#include <array>
#include <cstdint>
#include <memory>

#include "animator/views/TriD/trid_math.h"

namespace Engine3D {
class TriD_Engine;
}
class FWString;

// The engine state the pen changed, put back when it is freed.
struct WindowSpaceState;

class WindowSpacePen {
 public:
  explicit WindowSpacePen(Engine3D::TriD_Engine* engine);
  ~WindowSpacePen();
  WindowSpacePen(const WindowSpacePen&) = delete;
  WindowSpacePen& operator=(const WindowSpacePen&) = delete;

  void SetColor1(float red, float green, float blue, float alpha) { colour1_.Set(red, green, blue, alpha); }
  void SetColor2(float red, float green, float blue, float alpha) { colour2_.Set(red, green, blue, alpha); }
  void SetColor1RGB(float red, float green, float blue) { colour1_.SetRGB(red, green, blue); }
  void SetColor2RGB(float red, float green, float blue) { colour2_.SetRGB(red, green, blue); }

  void MoveTo(std::int32_t x, std::int32_t y);
  // A line in colour 1 from the pen to the point, where the pen then is.
  void LineTo(std::int32_t x, std::int32_t y);
  void FillRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);   // colour 1
  void FillRect2(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);  // colour 2
  void FrameRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
  // The ellipse inscribed in the rectangle, 180 segments.
  void FrameEllipse(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
  // At the pen; the pen moves past the text, both coordinates then whole
  // pixels.
  void DrawString(const FWString& text);
  std::int32_t TextWidth(const FWString& text);
  std::int32_t FontHeight();

  float X() const { return x_; }
  float Y() const { return y_; }

 private:
  void Quad(const Engine3D::Fcolor& colour, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

  Engine3D::TriD_Engine* engine_;
  std::unique_ptr<WindowSpaceState> state_;
  float x_ = 0, y_ = 0;
  Engine3D::Fcolor colour1_{0, 0, 0, 1};
  Engine3D::Fcolor colour2_{1, 1, 1, 1};
};

// Red, green and blue of a colour word 0xAARRGGBB scaled by the intensity,
// each 0 to 1 at intensity 1.
std::array<float, 3> ScaledColorFromBytes(std::uint32_t colour, float intensity);
