/*
 * Draws lines, rectangles, ellipses and text in window pixels through the display engine. The
 * constructor switches the engine's state through a set of guards, which the pen holds until it is
 * destroyed. Line, rectangle and ellipse calls send their own colour before their vertices, all at
 * depth 0. MoveTo, LineTo and DrawString share one pen position; the shapes neither read nor move
 * it.
 */
#include "animator/display/drawing/window_space_pen.h"

#include <cmath>

#include "animator/display/drawing/engine_guards.h"
#include "animator/views/TriD/trid_engine.h"
#include "base/fw_string.h"

namespace {

constexpr int kWindowPixels = 1, kAlphaBlend = 2, kFlatShading = 0, kNoCulling = 0;
constexpr int kLines = 2, kQuads = 4;
constexpr int kEllipseSegments = 180;

void SetColour(Engine3D::TriD_Engine* e, const Engine3D::Fcolor& c) { e->SetColor4(c.r, c.g, c.b, c.a); }

}  // namespace

// Declared in the order the state is taken; the guards put it back in the
// reverse order: fog, texturing, culling, blending, space, shading, colour.
struct WindowSpaceState {
  explicit WindowSpaceState(Engine3D::TriD_Engine* e)
      : colour(e),
        shading(e, kFlatShading),
        space(e, kWindowPixels),
        blend(e, kAlphaBlend),
        cull(e, kNoCulling),
        texturing(e, false),
        fog(e, false) {}
  // Members are built in this declaration order, whatever the initializer list says, so reordering
  // them changes the order in which state is taken and restored.
  ColorGuard colour;
  ShadingModeGuard shading;
  CoordinateSpaceGuard space;
  BlendModeGuard blend;
  CullModeGuard cull;
  TexturingGuard texturing;
  FogGuard fog;
};

// The engine is borrowed, not owned, and has to outlive the pen because the guards still use it on
// destruction.
WindowSpacePen::WindowSpacePen(Engine3D::TriD_Engine* engine)
    : engine_(engine), state_(std::make_unique<WindowSpaceState>(engine)) {}

// Defined here because deleting the state needs the complete WindowSpaceState, which the header
// only declares.
WindowSpacePen::~WindowSpacePen() = default;

void WindowSpacePen::MoveTo(std::int32_t x, std::int32_t y) {
  x_ = float(x);
  y_ = float(y);
}

void WindowSpacePen::LineTo(std::int32_t x, std::int32_t y) {
  SetColour(engine_, colour1_);
  engine_->BeginPrimitive(kLines);
  engine_->Vertex3(x_, y_, 0);
  engine_->Vertex3(float(x), float(y), 0);
  engine_->EndPrimitive();
  MoveTo(x, y);
}

void WindowSpacePen::Quad(const Engine3D::Fcolor& colour, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                          std::int32_t y1) {
  SetColour(engine_, colour);
  engine_->BeginPrimitive(kQuads);
  // The corners run around the edge; swapping the last two would cross the sides. With culling
  // off, either winding direction works.
  engine_->Vertex3(float(x0), float(y0), 0);
  engine_->Vertex3(float(x1), float(y0), 0);
  engine_->Vertex3(float(x1), float(y1), 0);
  engine_->Vertex3(float(x0), float(y1), 0);
  engine_->EndPrimitive();
}

void WindowSpacePen::FillRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  Quad(colour1_, x0, y0, x1, y1);
}

void WindowSpacePen::FillRect2(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  Quad(colour2_, x0, y0, x1, y1);
}

void WindowSpacePen::FrameRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  // The first corner is repeated at the end so that i + 1 closes the frame without a wrap-around.
  const float corners[5][2] = {
      {float(x0), float(y0)}, {float(x1), float(y0)}, {float(x1), float(y1)}, {float(x0), float(y1)},
      {float(x0), float(y0)}};
  SetColour(engine_, colour1_);
  engine_->BeginPrimitive(kLines);
  for (int i = 0; i < 4; ++i) {
    engine_->Vertex3(corners[i][0], corners[i][1], 0);
    engine_->Vertex3(corners[i + 1][0], corners[i + 1][1], 0);
  }
  engine_->EndPrimitive();
}

void WindowSpacePen::FrameEllipse(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  // Half sizes serve as radii: x from 10 to 30 gives radius 10 about 20. Swapped corners only make
  // the radii negative, which leaves the outline the same.
  const float a = float(x1 - x0) * 0.5f, b = float(y1 - y0) * 0.5f;
  const float cx = float(x0) + a, cy = float(y0) + b;
  SetColour(engine_, colour1_);
  engine_->BeginPrimitive(kLines);
  float px = a, py = 0;
  for (int k = 1; k <= kEllipseSegments; ++k) {
    // Two degrees per segment, converted to radians; the last step reaches 360 degrees and so
    // closes the curve, up to rounding.
    const float angle = float(2 * k) * 0.017453292f;
    const float nx = std::cos(angle) * a, ny = std::sin(angle) * b;
    engine_->Vertex3(cx + px, cy + py, 0);
    engine_->Vertex3(cx + nx, cy + ny, 0);
    px = nx;
    py = ny;
  }
  engine_->EndPrimitive();
}

void WindowSpacePen::DrawString(const FWString& text) {
  const int length = int(text.Length());
  engine_->DrawText(text.Data(), length, x_, y_, 0);
  // The fraction is dropped after adding: a pen at 10 and a width of 23.7 leave the pen at 33.
  x_ = std::trunc(x_ + engine_->GetTextWidth(text.Data(), length));
  y_ = std::trunc(y_);
}

std::int32_t WindowSpacePen::TextWidth(const FWString& text) {
  return std::int32_t(engine_->GetTextWidth(text.Data(), int(text.Length())));
}

// The engine gives the font's parts; its height is the line they make.
std::int32_t WindowSpacePen::FontHeight() {
  // The parts are summed before truncation: 10.6 + 3.6 + 1.2 gives 15, where truncating each would
  // give 14.
  return std::int32_t(engine_->GetFontAscent() + engine_->GetFontDescent() + engine_->GetFontLeading());
}

// The top byte is ignored and nothing is clamped, so an intensity above 1 can give parts above 1.
// 0x00FF8000 at intensity 0.5 gives 0.5, about 0.251, and 0.
std::array<float, 3> ScaledColorFromBytes(std::uint32_t colour, float intensity) {
  auto part = [&](int shift) { return float((colour >> shift) & 0xffu) * intensity / 255.0f; };
  return {part(16), part(8), part(0)};
}
