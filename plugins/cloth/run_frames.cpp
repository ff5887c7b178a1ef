// The simulated range against the current call's frame.
#include "plugins/cloth/run_frames.h"

#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/veltrix_tag.h"

bool IsAtLastFrame(const CVeltrixTag& tag) {
  return std::int64_t(tag.Bridge.timeInfo.renderFirst) + 1 == ModelTransformState::Get().frame;
}
