#pragma once
// Putting the whole scene to a time: channels evaluated, matrices rebuilt,
// constraints solved; with motion blur also the saved matrices of the blur
// time.  The render hand-off asks it before every frame it writes.
#include "base/service_slot.h"

class SceneEvaluationServices {
 public:
  virtual ~SceneEvaluationServices() = default;
  virtual void Scene_EvaluateAt(double time, double blurTime, bool withBlur) = 0;
  // Puts every element back to the project's current time (channel timing,
  // motion paths, group attachments, deformers, element updates,
  // constraints), as after a view preview.
  virtual void Scene_RestoreCurrentTime() = 0;
};

using SceneEvaluation = ServiceSlot<SceneEvaluationServices>;
