#pragma once
// The scene-wide passes a change of the current time runs that are built
// with their kinds (paths, attachments, master groups), the re-evaluation
// of one element at the current time, and the render hand-off's range.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class SceneTimeServices {
 public:
  virtual ~SceneTimeServices() = default;
  virtual void Element_PrepareChannelsAll() = 0;
  virtual void Element_EvaluateAllPaths() = 0;
  virtual void Group_UpdateAttachmentsAll(std::int32_t timeMode, bool flag) = 0;
  virtual void Group_UpdateFromMasterAll() = 0;
  // Element_EvaluateAtTime at the project's time mode and current time.
  virtual void Element_EvaluateAtCurrentTime(Element* element) = 0;
  virtual void Element_ReloadBones(Element* element, bool flag) = 0;
  virtual void Hierarchy_MarkStale() = 0;
  virtual std::int32_t Element_CountAnimated() = 0;
  virtual std::int32_t Element_CountKeyed() = 0;
  virtual void Render_UseFrameRange() = 0;
};

using SceneTime = ServiceSlot<SceneTimeServices>;
