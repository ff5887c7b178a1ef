// The frame advance: substep rules and the secant conjugate-gradient solve.
#include "plugins/cloth/engine/substep_integrator.h"

#include <algorithm>
#include <cmath>

#include "plugins/cloth/engine/veltrix_object.h"

namespace {

// Past this many substeps a failed solve ends the frame.
constexpr std::int32_t kMaxSubsteps = 8192;

// A detector without a contact list counts as zero contacts.
std::int32_t ContactCount(VUtils::CollisionDetector& detector) {
  Sequence<CollisionContact>* contacts = detector.Contacts();
  if (!contacts) return 0;
  std::int32_t n = 0;
  contacts->StartIteration();
  while (contacts->Next()) ++n;
  return n;
}

}  // namespace

void SubstepIntegrator::Build() { Build(std::unique_ptr<VUtils::CollisionDetector>(CreateCollisionDetector())); }

// SetOwner must have been called first. The order of objects_ fixes the layout of the work
// vectors: each object takes StateSize() consecutive floats. If the owner lists objects of 30 and
// 12 floats, the second gets places 0 to 11 and the first 12 to 41. State sizes must therefore not
// change until the next Build.
void SubstepIntegrator::Build(std::unique_ptr<VUtils::CollisionDetector> detector) {
  detector_ = std::move(detector);
  objects_.clear();
  totalSize_ = 0;
  for (std::int32_t i = owner_->ObjectCount() - 1; i >= 0; --i) {
    VeltrixObject* object = owner_->ObjectAt(i);
    totalSize_ += object->StateSize();
    detector_->AddMesh(object->AsCollisionMesh());
    objects_.push_back(object);
  }
  owner_->GetSettings(&settings_);
  residual_.assign(std::size_t(totalSize_), 0.0f);
  direction_.assign(std::size_t(totalSize_), 0.0f);
  substeps_ = settings_.substeps > 0 ? settings_.substeps : 1;
  level_ = 0;
}

// Dropping the detector makes IsBuilt() false, which is how SimStepFrame knows that it must not
// step until Build has run again.
void SubstepIntegrator::Release() {
  if (detector_) {
    detector_->Clear();
    detector_.reset();
  }
  objects_.clear();
  objects_.shrink_to_fit();
  residual_ = {};
  direction_ = {};
  totalSize_ = 0;
}

int SubstepIntegrator::StepFrame(float frameDuration) { return AdvanceInterval(frameDuration, 0.0f, 1.0f); }

void SubstepIntegrator::SetTimeAll(float t) {
  for (VeltrixObject* o : objects_) o->SetTime(t);
}

// Moves v on by each object's state size, in the same order as EvaluateResidual fills its output,
// so every object gets its own part of the vector.
void SubstepIntegrator::ApplyStepToAll(const float* v, float s) {
  for (VeltrixObject* o : objects_) {
    o->ApplyStep(v, s);
    v += o->StateSize();
  }
}

// The separate loops are deliberate stages: all forces are cleared before any are added, and
// contacts are resolved only when every object has prepared its residual for step h.
void SubstepIntegrator::PrepareForces(float h) {
  for (VeltrixObject* o : objects_) o->ClearForces();
  for (VeltrixObject* o : objects_) {
    o->AddInternalForces();
    o->AddGravity(&settings_.gravity);
  }
  for (VeltrixObject* o : objects_) o->PrepareResidual(h);
  detector_->ResolveContacts();
}

void SubstepIntegrator::EvaluateResidual(float* out) {
  PrepareForces(h_);
  for (VeltrixObject* o : objects_) {
    o->ComputeResidual(out, h_);
    out += o->StateSize();
  }
}

// Returns the number of iterations used, or -1 when the numbers diverge. AdvanceInterval judges
// the step size by this count. The residual serves as the descent direction, and each evaluation
// includes the contacts.
int SubstepIntegrator::SolveSubstep(float tolerance, int iterationLimit, float damping, float scale) {
  float* g = residual_.data();
  float* d = direction_.data();
  const std::size_t n = residual_.size();
  EvaluateResidual(g);
  // The first residual is applied as a full step to get a starting guess; the loop then measures
  // the residual again from there.
  ApplyStepToAll(g, scale);
  double previous = 0;
  for (int it = 0;; ++it) {
    EvaluateResidual(g);
    double s = 0;
    float largest = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const float sq = g[j] * g[j];
      s += sq;
      largest = std::max(largest, sq);
    }
    // A residual whose squares overflow has diverged as surely as a NaN one.
    if (!std::isfinite(s)) return -1;
    // Convergence is judged by the largest single component, not the sum, so one badly placed
    // vertex cannot hide among many settled ones. Both sides are squared, which saves a root.
    if (largest < tolerance * tolerance) return it;
    if (it == 0) {
      std::copy(g, g + n, d);
      previous = s;
    } else if (s <= previous) {
      // Keeps part of the old direction in proportion to the drop: s = 2 after previous = 4 with
      // damping 0.9 gives beta 0.45. If the residual grew instead, the branch below restarts along
      // the residual and leaves previous at the smaller, older sum.
      const double beta = std::max(0.0, s / previous * damping);
      previous = s;
      for (std::size_t j = 0; j < n; ++j) d[j] = float(beta * d[j] + g[j]);
    } else {
      std::copy(g, g + n, d);
    }
    double a = 0;
    for (std::size_t j = 0; j < n; ++j) a += double(g[j]) * d[j];
    // Secant line search: take the whole step along d, then see how the residual's projection on d
    // went from a to b. The line through both is zero at alpha = -a / (b - a); a = 4 and b = 1
    // give 4/3.
    ApplyStepToAll(d, scale);
    EvaluateResidual(g);
    double b = 0;
    for (std::size_t j = 0; j < n; ++j) b += double(g[j]) * d[j];
    // An almost unchanged projection gives no usable slope, and dividing by it would blow up, so
    // the solve ends here with the trial step in place.
    if (std::fabs(b - a) < 1e-6) return it;
    const float alpha = float(-a / (b - a));
    if (std::isnan(alpha)) return -1;
    if (alpha <= 1e-6f) return it;
    // One whole step has already been applied, so only the difference is added: for alpha = 4/3 a
    // further 1/3 of d.
    ApplyStepToAll(d, (alpha - 1) * scale);
    if (it + 1 > iterationLimit) return it + 1;
  }
}

// substeps_ and level_ persist between frames, so a frame starts with the split the last one ended
// with. i counts finished substeps at the current split; whenever substeps_ changes, i is rescaled
// with it so that i / substeps_ still names the same moment.
int SubstepIntegrator::AdvanceInterval(float duration, float start, float span) {
  enum class Action { Accept, Retry, Refine, Coarsen };
  h_ = duration / float(substeps_);
  reciprocal_ = 1 / h_;
  std::int32_t i = 0, cooldown = 0;
  bool fresh = false;
  int result = 0;
  while (i < substeps_) {
    if (owner_->IsStopRequested()) {
      result = -2;
      break;
    }
    SetTimeAll(start + span * float(i) / float(substeps_));
    // After an intersection check the detector has already been updated for the accepted state, so
    // the update is skipped. Retry clears the flag, since the update then belonged to a rejected
    // state.
    if (!fresh) detector_->Update(i == 0);
    detector_->CollectContacts(settings_.collisionDistance, 15, 15);
    owner_->ShowCollisionCount(ContactCount(*detector_));
    int r = SolveSubstep(settings_.tolerance, 201, 0.9f, 1.0f);
    // A failed solve is never committed: it is retried at a finer step
    // whatever the level, until the frame is split past the limit.
    if (r < 0 && substeps_ > kMaxSubsteps) {
      result = -1;
      break;
    }
    Action action = Action::Accept;
    if (settings_.collisionCheck != 0) {
      detector_->Update(0);
      fresh = true;
      if (detector_->CheckIntersections(1) != 0) {
        // Halving the step has not removed the intersection and the step is now below 1e-5 s, so
        // the frame is given up.
        if (h_ < 1e-5f) return -3;
        action = Action::Retry;
        r = -1;
      }
    }
    // However high the level limit is set, a frame is split no finer than
    // the substep limit: N doubles from there no more (and cannot overflow).
    const bool levelAllows = level_ <= settings_.maxRefinement && substeps_ <= kMaxSubsteps;
    // The iteration count picks the next step size. A failure is always retried; 32 or more is
    // retried if the level allows; 17 to 31 is accepted but refined; below 8 may coarsen.
    // Coarsening also needs an even number of finished substeps, so that it halves exactly, and
    // some of the frame still to go: with 8 substeps, i = 3 qualifies (4 of 8 becomes 2 of 4) but
    // i = 7 does not.
    if (r < 0 || (r >= 32 && levelAllows))
      action = Action::Retry;
    else if (r > 16 && levelAllows)
      action = Action::Refine;
    else if (r < 8 && substeps_ > settings_.substeps && (i + 1) / 2 < substeps_ / 2 && (i + 1) % 2 == 0)
      action = Action::Coarsen;
    if (action != Action::Retry) detector_->SubstepDone();
    switch (action) {
      case Action::Accept:
        ++i;
        break;
      case Action::Retry:
        substeps_ *= 2;
        h_ /= 2;
        reciprocal_ *= 2;
        // The rejected substep is not counted: 3 of 8 becomes 6 of 16, the same moment in the
        // frame.
        i *= 2;
        ++level_;
        fresh = false;
        cooldown = 32;
        break;
      case Action::Refine:
        // This substep was accepted, so it is counted before doubling: i = 3 of 8 becomes 8 of 16.
        i = 2 * (i + 1);
        substeps_ *= 2;
        h_ /= 2;
        reciprocal_ *= 2;
        ++level_;
        cooldown = 16;
        break;
      case Action::Coarsen:
        ++i;
        // The cooldown falls only when coarsening would otherwise be due, so after a retry 32 such
        // chances pass before the step grows again. This keeps the step from swinging between two
        // sizes.
        if (cooldown == 0) {
          cooldown = 4;
          substeps_ /= 2;
          h_ *= 2;
          reciprocal_ *= 0.5f;
          i /= 2;
          --level_;
        } else {
          --cooldown;
        }
        break;
    }
    owner_->SetSubstepRange(0, substeps_);
    owner_->SetSubstep(i);
    // Objects end a substep only when it is accepted, in step with the detector's SubstepDone
    // above.
    if (action != Action::Retry) {
      owner_->ShowIterationCount(r);
      for (VeltrixObject* o : objects_) o->EndSubstep();
    }
  }
  return result;
}
