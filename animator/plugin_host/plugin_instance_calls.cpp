#include "animator/plugin_host/plugin_instance_calls.h"

#include <algorithm>
#include <initializer_list>

#include "animator/channels/curves/project_time.h"
#include "animator/groups/group_plugin_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/group_element.h"

namespace {

// How a selector's answers are judged.
struct Judgement {
  bool unsupportedIsGood;
  std::initializer_list<std::int16_t> good;
  std::initializer_list<std::int16_t> silent;  // not reported, whether good or not
};

bool Contains(std::initializer_list<std::int16_t> codes, std::int16_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool Call(PlugInInstance* instance, std::uint32_t selector, std::uint32_t size, PlugInCallHeader* record,
          const Judgement& judgement) {
  if (!instance) return false;
  PlugInCallScope scope(instance);
  std::int16_t result = 0;
  switch (PlugInSendCall(instance, selector, size, record, &result)) {
    case PlugInCallOutcome::kNotSupported:
      return judgement.unsupportedIsGood;
    case PlugInCallOutcome::kNoEntry:
      return false;
    case PlugInCallOutcome::kCalled:
      break;
  }
  const bool good = Contains(judgement.good, result);
  if (!good && !Contains(judgement.silent, result))
    PlugInReportError(instance, result, PlugInSelectorContexts(selector).error);
  return good;
}

template <class Record>
bool Call(PlugInInstance* instance, std::uint32_t selector, Record& record, const Judgement& judgement) {
  return Call(instance, selector, sizeof record, &record.header, judgement);
}

const Judgement kZeroGood{true, {0}, {}};
const Judgement kChannelsGood{true, {0, 2, 8}, {}};
const Judgement kCancellable{true, {0}, {4}};

void Identity(double m[16]) {
  std::fill(m, m + 16, 0.0);
  m[0] = m[5] = m[10] = m[15] = 1.0;
}

}  // namespace

bool PlugInCallInit(PlugInInstance* instance) {
  PlugInPlainRecord record{};
  return Call(instance, kPlugIn_INIT, record, kZeroGood);
}

bool PlugInCallFinish(PlugInInstance* instance) {
  PlugInPlainRecord record{};
  return Call(instance, kPlugIn_FINI, record, kZeroGood);
}

bool PlugInCallInfo(PlugInInstance* instance, PlugInInfoRecord* record) {
  if (!record) return false;
  *record = PlugInInfoRecord{};
  record->id = Atlas::MakeFourCC("????");
  return Call(instance, kPlugIn_INFO, *record, kZeroGood);
}

bool PlugInCallInterface(PlugInInstance* instance) {
  if (!instance) return false;
  PlugInCallScope scope(instance);
  const bool holdQueue = !(PlugInInfoFlags(instance) & (1u << 30));
  if (holdQueue) ChangeQueue_SuspendPush();
  PlugInPlainRecord record{};
  bool good = false;
  try {
    good = Call(instance, kPlugIn_INTF, record, kCancellable);
  } catch (...) {
    if (holdQueue) ChangeQueue_SuspendPop();
    throw;
  }
  if (holdQueue) ChangeQueue_SuspendPop();
  return good;
}

bool PlugInCallInitChannels(PlugInInstance* instance) {
  PlugInChannelsRecord record{};
  record.firstFrame = 0;
  record.lastFrame = Time_FrameCount() - 1;
  record.startTime = gProjectTime.startTime;
  record.frameDuration = Time_FrameDuration();
  return Call(instance, kPlugIn_ICHN, record, kChannelsGood);
}

bool PlugInLoadChannels(PlugInInstance* instance) {
  PlugInLoadChannelsRecord record{};
  record.frameDuration = Time_FrameDuration();
  return Call(instance, kPlugIn_LCHN, record, kChannelsGood);
}

bool PlugInCallUpdateChannels(PlugInInstance* instance) {
  // 'UCHN' has the record of 'ICHN' with zeros but the frame duration.
  PlugInChannelsRecord record{};
  record.frameDuration = Time_FrameDuration();
  return Call(instance, kPlugIn_UCHN, record, kChannelsGood);
}

bool PlugInCallSetModel(PlugInInstance* instance, std::int32_t frame, double time, const double* const matrices[4]) {
  if (!instance) return false;
  const std::uint32_t stale = 1u << kPlugInTransformsStale;
  if (!(instance->stateFlags & stale)) return true;
  instance->stateFlags &= ~stale;
  PlugInSetModelRecord record{};
  record.frame = frame - 1;
  record.time = time;
  record.frameDuration = Time_FrameDuration();
  // Given matrices 1, 2, 3, 4 go to slots (0, 1), (3, 4), 2 and 5.
  static constexpr int kSlotOf[6] = {0, 0, 2, 1, 1, 3};
  for (int slot = 0; slot < 6; ++slot) {
    const double* given = matrices ? matrices[kSlotOf[slot]] : nullptr;
    if (given)
      std::copy(given, given + 16, record.matrix[slot]);
    else
      Identity(record.matrix[slot]);
  }
  return Call(instance, kPlugIn_SETM, record, kCancellable);
}

std::uint32_t PlugInGenerateFlags(const Element* group) {
  std::uint32_t flags = 0;
  if (Group_Option15(group)) flags |= kGenerateColours;
  if (Group_Option13(group)) flags |= kGenerateNormals;
  if (GroupPlugInServices* groups = GroupPlugIns::Get())
    if (groups->Group_TextureCoordinateSwitch(group)) flags |= kGenerateTexture;
  return flags;
}

bool PlugInCallGenerateModel(PlugInInstance* instance) {
  if (!instance) return false;
  PlugInGenerateModelRecord record{};
  Element* group = instance->element;
  if (group && group->kind == kKindGroup) {
    if (GroupEnumerator* enumeration = GroupEnumeration::Get()) record.groupCount = enumeration->Count(group);
    record.flags = PlugInGenerateFlags(group);
  }
  return Call(instance, kPlugIn_GENM, record, kCancellable);
}
