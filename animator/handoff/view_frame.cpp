/*
 * Fills the ViewFrame numbers from a render pass. Both prepare functions set the whole frame,
 * while AddLensOffset adds to the shifts already there, so it runs after them and once per frame.
 */
#include "animator/handoff/view_frame.h"

#include <algorithm>
#include <cmath>

#include "animator/handoff/frame_values.h"
#include "animator/handoff/render_pass.h"
#include "animator/shell/render_preferences.h"

namespace {

float ViewFactorPreference() {
  RenderPreferenceServices* prefs = RenderPreferenceSource::Get();
  return prefs ? prefs->GetRenderPreferences().viewFactor : 1.0f;
}

}  // namespace

std::int32_t PrepareViewFrame(const RenderPass& pass, ViewFrame* out) {
  const ImageOutputSpec& spec = pass.spec;
  std::int32_t w = spec.layoutMode == 1 ? spec.width / 4 : spec.width;
  std::int32_t h = spec.height;
  // Taken before the height is stretched or overridden: a 6400 by 1000 spec in layout mode 1 gives
  // film size 1000, width 1600 and height 1414.
  out->filmSize = std::min(w, h);
  if (spec.layoutMode == 1) {
    h = std::int32_t(std::trunc(h * std::sqrt(2.0)));
  } else if (pass.sizeOverride) {
    w = pass.overrideWidth;
    h = pass.overrideHeight;
  }
  out->width = w;
  out->height = h;
  // An aspect of 0 counts as square pixels, which avoids a division by zero.
  out->horizontalScale = spec.layoutMode == 1 || spec.pixelAspect == 0 ? 1.0 : 1.0 / spec.pixelAspect;
  out->verticalScale = 1;
  out->shiftX = spec.shiftX;
  out->shiftY = spec.shiftY;
  out->viewFactor1 = ViewFactorPreference();
  out->viewFactor2 = spec.viewFactor;
  return spec.layoutMode - 1;
}

void PrepareSquareViewFrame(const RenderPass& pass, std::int32_t side, ViewFrame* out) {
  *out = ViewFrame{};
  out->filmSize = side;
  out->width = out->height = side;
  out->viewFactor1 = out->viewFactor2 = pass.spec.viewFactor;
}

void AddLensOffset(const Element* camera, double time, ViewFrame* view) {
  view->shiftX += view->width * ChannelDouble(camera, 2070, time);
  view->shiftY += view->height * ChannelDouble(camera, 2060, time);
}
