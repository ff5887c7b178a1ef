#pragma once
// The view numbers of one render command: the image size, the film size,
// the scales, the shifts and the two view factors of its camera block.
#include <cstdint>

struct Element;
struct RenderPass;

struct ViewFrame {
  double filmSize = 0;
  std::int32_t width = 0, height = 0;  // the render size
  double horizontalScale = 1, verticalScale = 1;
  double shiftX = 0, shiftY = 0;
  float viewFactor1 = 1, viewFactor2 = 1;
};

// From the pass: in layout mode 1 (quarters) a quarter of the width and the
// height times sqrt 2; else the pass's explicit size when it has one.
// Answers the layout mode - 1.
std::int32_t PrepareViewFrame(const RenderPass& pass, ViewFrame* out);
// A square image of side e (six-view and cube-map faces).
void PrepareSquareViewFrame(const RenderPass& pass, std::int32_t side, ViewFrame* out);
// Adds the camera's lens offset (channels 2070 and 2060 at the time) to the
// shifts of a plain frame.
void AddLensOffset(const Element* camera, double time, ViewFrame* view);
