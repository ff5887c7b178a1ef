#pragma once
// Advances every simulated object through one frame in adaptive substeps,
// each solved implicitly by a matrix-free nonlinear conjugate gradient over
// the objects' residuals, with the detector's contacts resolved inside every
// evaluation.  It knows the objects only as DynamicObjects.
#include <cstdint>
#include <memory>
#include <vector>

#include "plugins/cloth/collision/collision_detector.h"
#include "plugins/cloth/engine/engine_services.h"

class VeltrixObject;

class SubstepIntegrator {
 public:
  void SetOwner(VeltrixConnection* owner) { owner_ = owner; }
  // Registers the owner's objects in reverse order with a detector from
  // CreateCollisionDetector (or the one given) and sizes the work vectors.
  void Build();
  void Build(std::unique_ptr<VUtils::CollisionDetector> detector);
  // 0, or -1 (a solve failed past 8192 substeps), -2 (stop requested), -3
  // (an intersection remained below 1e-5 s).
  int StepFrame(float frameDuration);
  void Release();

  std::int32_t TotalStateSize() const { return totalSize_; }
  std::int32_t SubstepCount() const { return substeps_; }
  std::int32_t RefinementLevel() const { return level_; }
  bool IsBuilt() const { return detector_ != nullptr; }
  SimSettings& Settings() { return settings_; }

 private:
  int AdvanceInterval(float duration, float start, float span);
  int SolveSubstep(float tolerance, int iterationLimit, float damping, float scale);
  void SetTimeAll(float t);
  void ApplyStepToAll(const float* v, float s);
  void EvaluateResidual(float* out);
  void PrepareForces(float h);

  VeltrixConnection* owner_ = nullptr;
  std::vector<VeltrixObject*> objects_;
  std::unique_ptr<VUtils::CollisionDetector> detector_;
  SimSettings settings_{};
  std::vector<float> residual_, direction_;
  std::int32_t totalSize_ = 0;
  float h_ = 0, reciprocal_ = 0;
  std::int32_t substeps_ = 0;
  std::int32_t level_ = 0;
};
