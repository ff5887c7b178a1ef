// The time callbacks of the model and flare sets: one object or the whole
// scene brought to a time, and a plug-in's request for a notice pass.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/object_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/scene/plugin_host_services.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_time_services.h"

namespace {

// The animated cursor of one object's refresh: cursor 5000, not the busy
// cursor BusyCursorScope shows.
class RefreshCursor {
 public:
  RefreshCursor() : cursor_(BusyCursor::Get()) {
    if (cursor_) cursor_->User_PushCursorAnimated(5000, 60);
  }
  ~RefreshCursor() {
    if (cursor_) cursor_->User_PopCursor();
  }
  RefreshCursor(const RefreshCursor&) = delete;
  RefreshCursor& operator=(const RefreshCursor&) = delete;

 private:
  BusyCursorServices* cursor_;
};

void SyncGroup(Element* group, const HostObjectSyncBlock& b) {
  PlugInInstance* instance = Element_GetPlugInInstance(group);
  // A group asked for while it regenerates (its plug-in calling back from
  // 'GENM') is not started again inside itself.
  const std::uint32_t state = instance ? instance->stateFlags : 0;
  if ((state & 1u << kPlugInGeometryStale) && !(state & 1u << kPlugInRegenerating))
    GroupPlugIns::Require("plug-in group regeneration")
        .RegenerateModelPlugInGroup(group, b.frame, b.time, b.secondTime);
  if (Element_HasDeformations(group) || Element_HasSkin(group) || Element_HasAttachment(group)) {
    RefreshCursor cursor;
    Group_RebuildDerivedGeometry(group);
    Element_RefreshGeometry(group);
  }
}

void SyncEffector(Element* effector) {
  if (!Element_HasDeformerData(effector)) return;
  if (Element_FlagBit21(effector))
    if (SceneTimeServices* time = SceneTime::Get()) time->Element_ReloadBones(effector, false);
  Element_Update(effector);
}

// A frame number of the plug-in's count (with the preference's offset) as
// the program's, kept in range.
std::int32_t ProgramFrame(std::int32_t frame) {
  const std::int64_t f = std::int64_t(frame) - gProjectTime.frameNumberOffset;
  return std::int32_t(std::clamp<std::int64_t>(f, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int16_t PlugInCallbackOSYN(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostObjectSyncBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* element = PlugInObjectOf(instance, b->object);
  if (!element) return kPlugInBadRecordErr;
  switch (Atlas::ObjectNodeKind(element)) {
    case kKindGroup: SyncGroup(element, *b); return kPlugInNoErr;
    case kKindEffector: SyncEffector(element); return kPlugInNoErr;
    default: return kPlugInBadRecordErr;
  }
}

std::int16_t PlugInCallbackPIRQ(std::uint32_t, void* block) {
  PlugInInstance* instance;
  if (!PlugInOpenBlock<HostCallbackBlock>(block, &instance)) return kPlugInBadRecordErr;
  if (PluginHostServices* host = PluginHost::Get())
    host->PluginHost_NotifyElement(instance->element, nullptr, kEventPlugInRequest);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackSYNC(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostSyncBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  std::int16_t mode = 3;
  std::int32_t frame = ProgramFrame(b->frame);
  double time = 0;
  switch (b->mode) {
    case 0:
      if (instance->timeMode == 5) {
        mode = gProjectTime.timeMode;
        frame = gProjectTime.currentFrame;
        time = gProjectTime.currentTime;
        Time_ForMode(mode, &frame, &time);
      } else {
        time = instance->time;
        frame = std::isfinite(time) ? Time_TimeToFrame(time) : 0;
      }
      break;
    case 1: time = Time_FrameToTime(frame); break;
    case 2:
      time = b->time;
      frame = std::isfinite(time) ? Time_TimeToFrame(time) : 0;
      break;
    default: return kPlugInBadRecordErr;
  }
  if (!std::isfinite(time)) return kPlugInBadRecordErr;
  ChannelTiming timing;
  ChannelTiming_Init(&timing, mode, 0, frame, time, Time_FrameDuration());
  timing.flagA = 1;  // every element counts as changed
  ElementStack list;
  if (!ElementStack_FillAll(list)) return kPlugInMemoryErr;
  Scene_EvaluateListAtTime(list, &timing);
  Element_UpdateAll();
  Constraints_EvaluateAll();
  return kPlugInNoErr;
}
