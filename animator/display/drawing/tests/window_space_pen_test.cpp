// The window-space pen: the engine state it switches for 2-D drawing and
// gives back, its shapes as engine primitives, its text advance, and the
// scaled colour of a colour word.
#include "animator/display/drawing/window_space_pen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "base/fw_string.h"
#include "recording_engine.h"

namespace {

using drawer_test::RecordingEngine;

struct EngineState {
  float r, g, b, a;
  int shading, cull, space, blend;
  bool texturing, fog;
  bool operator==(const EngineState&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const EngineState& s) {
    return out << "colour " << s.r << ' ' << s.g << ' ' << s.b << ' ' << s.a << " shading " << s.shading << " cull "
               << s.cull << " space " << s.space << " blend " << s.blend << " texturing " << s.texturing << " fog "
               << s.fog;
  }
};

EngineState StateOf(RecordingEngine& e) {
  const Engine3D::Fcolor c = e.GetColor();
  return {c.r, c.g, c.b, c.a, e.shadingMode, e.cullMode, e.coordinateSpace, e.blendMode, e.texturing, e.fog};
}

TEST(WindowSpacePenTest, DrawsInWindowSpaceAndGivesEveryChangedStateBack) {
  // Every state the pen touches starts away from what the pen sets,
  // texturing and fog on.
  RecordingEngine engine;
  engine.SetColor4(0.25f, 0.5f, 0.75f, 0.5f);
  engine.shadingMode = 3;
  engine.cullMode = 2;
  engine.coordinateSpace = 0;
  engine.blendMode = 0;
  engine.texturing = true;
  engine.fog = true;
  const EngineState before = StateOf(engine);
  {
    WindowSpacePen pen(&engine);
    const EngineState inPen = StateOf(engine);
    EXPECT_EQ(inPen.shading, 0);
    EXPECT_EQ(inPen.space, 1);
    EXPECT_EQ(inPen.blend, 2);
    EXPECT_EQ(inPen.cull, 0);
    EXPECT_FALSE(inPen.texturing);
    EXPECT_FALSE(inPen.fog);
    pen.SetColor1RGB(1, 0, 0);
    pen.FillRect(0, 0, 4, 4);
    pen.FrameEllipse(0, 0, 10, 10);
  }
  EXPECT_EQ(StateOf(engine), before);
}

TEST(WindowSpacePenTest, ShapesAreOnePrimitiveEachInTheirColour) {
  RecordingEngine engine;
  WindowSpacePen pen(&engine);
  pen.SetColor1(0.1f, 0.2f, 0.3f, 0.4f);
  pen.SetColor2RGB(0.9f, 0.8f, 0.7f);

  pen.MoveTo(10, 20);
  pen.LineTo(30, 20);
  EXPECT_EQ(pen.X(), 30);
  EXPECT_EQ(pen.Y(), 20);
  ASSERT_EQ(engine.vertices.size(), 2u);
  EXPECT_EQ(engine.vertices[0].x, 10);
  EXPECT_EQ(engine.vertices[1].x, 30);

  pen.FrameRect(0, 0, 5, 8);
  pen.FillRect2(1, 2, 3, 4);
  EXPECT_EQ(engine.primitives, (std::vector<int>{2, 2, 4}));
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"begin 2", "end", "begin 2", "end", "begin 4", "end"}));
  ASSERT_EQ(engine.vertices.size(), 2u + 8u + 4u);
  // The frame closes on its first corner; the fill's corners go round.
  EXPECT_EQ(engine.vertices[9].x, 0);
  EXPECT_EQ(engine.vertices[9].y, 0);
  EXPECT_EQ(engine.vertices[12].x, 3);
  EXPECT_EQ(engine.vertices[12].y, 4);
  // Colour 1 for the line and frame, colour 2 (alpha 1) for the second fill.
  ASSERT_EQ(engine.colours.size(), 3u);
  EXPECT_FLOAT_EQ(engine.colours[1].a, 0.4f);
  EXPECT_FLOAT_EQ(engine.colours[2].r, 0.9f);
  EXPECT_FLOAT_EQ(engine.colours[2].a, 1.0f);
  // A shape other than a line leaves the pen where it was.
  EXPECT_EQ(pen.X(), 30);
}

TEST(WindowSpacePenTest, TheEllipseIs180SegmentsRoundTheRectanglesCentre) {
  RecordingEngine engine;
  WindowSpacePen pen(&engine);
  pen.FrameEllipse(0, 0, 100, 50);
  ASSERT_EQ(engine.primitives, std::vector<int>{2});
  ASSERT_EQ(engine.vertices.size(), 360u);
  for (std::size_t i = 0; i < engine.vertices.size(); ++i) {
    const float dx = (engine.vertices[i].x - 50) / 50, dy = (engine.vertices[i].y - 25) / 25;
    EXPECT_NEAR(dx * dx + dy * dy, 1.0f, 1e-4f) << i;
  }
  // Each segment starts where the previous ended; the last ends at the
  // first's start (a, 0) from the centre.
  for (std::size_t i = 2; i < engine.vertices.size(); i += 2) {
    EXPECT_EQ(engine.vertices[i].x, engine.vertices[i - 1].x);
    EXPECT_EQ(engine.vertices[i].y, engine.vertices[i - 1].y);
  }
  EXPECT_FLOAT_EQ(engine.vertices[0].x, 100);
  EXPECT_FLOAT_EQ(engine.vertices[0].y, 25);
  EXPECT_NEAR(engine.vertices.back().x, 100, 1e-4);
  EXPECT_NEAR(engine.vertices.back().y, 25, 1e-4);
}

TEST(WindowSpacePenTest, TextDrawsAtThePenAndAdvancesItToWholePixels) {
  RecordingEngine engine;
  engine.textWidthPerCharacter = 12.5f;  // "abc" is 37.5 wide
  engine.ascent = 9.5f;
  engine.descent = 2.25f;
  engine.leading = 1.5f;
  WindowSpacePen pen(&engine);
  pen.MoveTo(10, 7);
  const FWStr<32> text("abc");
  pen.DrawString(text);
  ASSERT_EQ(engine.texts, std::vector<std::string>{"abc"});
  EXPECT_EQ(engine.calls.back(), "text 10.000000 7.000000");
  EXPECT_EQ(pen.X(), 47);  // 47.5 truncated
  EXPECT_EQ(pen.Y(), 7);
  EXPECT_EQ(pen.TextWidth(text), 37);
  EXPECT_EQ(pen.FontHeight(), 13);
}

TEST(ScaledColorFromBytesTest, TakesRedGreenAndBlueScaledByTheIntensity) {
  const std::array<float, 3> half = ScaledColorFromBytes(0x7fff8000u, 0.5f);
  EXPECT_FLOAT_EQ(half[0], 0.5f);
  EXPECT_FLOAT_EQ(half[1], 128 * 0.5f / 255);
  EXPECT_FLOAT_EQ(half[2], 0);
  const std::array<float, 3> full = ScaledColorFromBytes(0x00010203u, 1);
  EXPECT_FLOAT_EQ(full[0], 1.0f / 255);
  EXPECT_FLOAT_EQ(full[2], 3.0f / 255);
}

}  // namespace
