/*
 * Passes the tag's substep count to and from a host channel at the current frame, and bounds it
 * for the engine. The channel functions end by clearing the host error, so the run services, which
 * read lastError, do not take a refused channel for a failed object.
 */
#include "plugins/cloth/substeps_channel.h"

#include <cstring>

#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/veltrix_tag.h"

namespace {

constexpr std::uint32_t kUINT = Atlas::MakeFourCC("UINT");

void ForgetHostError() {
  if (PlugInCallContext* call = PlugInShell_Current()) call->lastError = call->savedError = 0;
}

}  // namespace

void RegisterSubStepsChannel(CVeltrixTag& tag) {
  HostAddChannelBlock block{};
  block.tag = 1;
  block.type = kUINT;
  const char name[] = "SubSteps";
  // A counted name: byte 0 holds 8, and the closing zero is not copied.
  block.name[0] = std::uint8_t(sizeof name - 1);
  std::memcpy(&block.name[1], name, sizeof name - 1);
  const std::int32_t initial = tag.SubSteps;
  block.defaultValue = &initial;
  block.newId = 0;
  tag.SubStepsChannelId = CallHost(kHost_ACHN, sizeof block, &block) ? block.newId : 0;
  ForgetHostError();
}

void LoadSubStepsChannel(CVeltrixTag& tag) {
  if (tag.SubStepsChannelId != 0) {
    HostChannelValueBlock block{};
    block.channel = tag.SubStepsChannelId;
    block.tag = 1;
    block.type = kUINT;
    block.frame = ModelTransformState::Get().frame;
    if (CallHost(kHost_GCHN, sizeof block, &block) && block.value) {
      std::int32_t value = 0;
      std::memcpy(&value, block.value, sizeof value);
      tag.SubSteps = value;
    }
  }
  tag.Store();
  ForgetHostError();
}

void StoreSubStepsChannel(CVeltrixTag& tag) {
  HostChannelValueBlock block{};
  block.channel = tag.SubStepsChannelId;
  block.tag = 1;
  block.type = kUINT;
  block.frame = ModelTransformState::Get().frame;
  const std::int32_t value = tag.SubSteps;
  block.value = &value;
  CallHost(kHost_SCHN, sizeof block, &block);
  ForgetHostError();
}

// Bounds the answer and leaves the tag's count as stored: 0 runs as 1, 9000 as 8192.
std::int32_t EngineSubSteps(const CVeltrixTag& tag) {
  return tag.SubSteps < 1 ? 1 : tag.SubSteps > kMaxSubSteps ? kMaxSubSteps : tag.SubSteps;
}
