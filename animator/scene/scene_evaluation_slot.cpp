#include "animator/scene/scene_evaluation_slot.h"

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/scene_time_services.h"

namespace {

constexpr std::int16_t kCurveAtFrameAndTime = 3;

// Every element at the time: channels, matrices and active flags, then the
// constraints, parents before children.
void EvaluateEveryElement(std::int16_t mode, double time) {
  ChannelTiming timing;
  ChannelTiming_Init(&timing, mode, 0, Time_TimeToFrame(time), time, Time_FrameDuration());
  timing.flagA = 1;  // every element counts as changed
  ElementStack list;
  if (ElementStack_FillAll(list)) Scene_EvaluateListAtTime(list, &timing);
  IntStack_Reset(list);
  Element_UpdateAll();
  Constraints_EvaluateAll();
}

class FrameEvaluation : public SceneEvaluationServices {
 public:
  void Scene_EvaluateAt(double time, double blurTime, bool withBlur) override {
    if (withBlur) {
      EvaluateEveryElement(kCurveAtFrameAndTime, blurTime);
      for (Element* e = Element_ListHead(); e; e = Element_Next(e))
        if (Element_IsFull(e)) TransformSaveCurrentMatrices(&e->transform);
    }
    EvaluateEveryElement(kCurveAtFrameAndTime, time);
  }

  void Scene_RestoreCurrentTime() override {
    const std::int32_t mode = gProjectTime.timeMode;
    Element_SetChannelTimingAll(mode);
    if (SceneTimeServices* scene = SceneTime::Get()) {
      scene->Element_PrepareChannelsAll();
      scene->Element_EvaluateAllPaths();
      scene->Group_UpdateAttachmentsAll(mode, true);
    }
    Element_RefreshDeformersAll(mode, true);
    EvaluateEveryElement(std::int16_t(mode), gProjectTime.currentTime);
  }
};

}  // namespace

SceneEvaluationServices& SceneFrameEvaluation() {
  static FrameEvaluation evaluation;
  return evaluation;
}
