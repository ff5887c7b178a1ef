#include "animator/palettes/match_movie.h"

#include <algorithm>
#include <cmath>

MatchMoveModifier::MatchMoveModifier(std::int32_t mode, bool grey, const float* background) {
  view_.mode = mode;
  view_.grey = grey;
  view_.hasBackground = background != nullptr;
  if (background)
    for (int i = 0; i < 4; ++i) {
      const float v = std::isfinite(background[i]) ? std::clamp(background[i], 0.0f, 1.0f) : 0.0f;
      view_.background[i] = std::uint8_t(v * 255.0f);
    }
}

void MatchMoveModifier::ModifyFrame(ImageBuffer& frame) { TrackerApplyChannelView(frame, view_); }
