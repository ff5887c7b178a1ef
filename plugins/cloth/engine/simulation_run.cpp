// The engine's outer loop: set-up, one step per frame, release.  Every
// outcome is left in the record's run state; the first error survives.
#include <exception>
#include <memory>

#include "plugins/cloth/engine/cloth_object.h"
#include "plugins/cloth/engine/deflector_object.h"
#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/engine/rigid_object.h"
#include "plugins/cloth/engine/substep_integrator.h"
#include "plugins/cloth/progress_services.h"
#include "plugins/cloth/substeps_channel.h"
#include "plugins/cloth/veltrix_tag.h"
#include "plugins/kit/library_services.h"

namespace {

// Writes only while the state is zero or positive, so the 1 left by set-up can become -4, but a -2
// already stored stays -2.
void KeepError(VeltrixToTW& record, std::int32_t state) {
  if (record.runState >= 0) record.runState = state;
}

constexpr std::int32_t kEngineException = -4;

// Runs a step of the run; an exception there becomes -4.
template <class Step>
bool Guarded(VeltrixToTW& record, Step step) {
  // Nothing thrown gets past this point. True only means that no exception came out: a step can
  // also return early after leaving an error in runState, so callers test runState as well.
  try {
    step();
    return true;
  } catch (...) {
    KeepError(record, kEngineException);
    return false;
  }
}

// Seconds per frame: a rate of 25 gives 0.04. A rate of zero or below gives 0 rather than a
// division by zero.
float FrameDuration(const VeltrixToTW& record) {
  const float fps = TruncatedFrameRate(record.timeInfo.framesPerSecond);
  return fps > 0 ? 1.0f / fps : 0.0f;
}

}  // namespace

// The caller owns the returned object. Each branch holds it in a unique_ptr until attaching is
// done, so an exception there frees it. An unknown role gives null, which set-up skips.
VeltrixObject* CreateSimObject(std::int32_t role, VeltrixToTW& record, PlugInObjectId id) {
  switch (role) {
    case kRoleDeflector: {
      auto object = std::make_unique<DeflectorObject>();
      object->Attach(&record, id);
      return object.release();
    }
    case kRoleCloth: {
      auto object = std::make_unique<ClothObject>();
      object->AttachCloth(&record, id);
      return object.release();
    }
    case kRoleRigid: {
      auto object = std::make_unique<RigidObject>();
      object->AttachRigid(&record, id);
      return object.release();
    }
    default:
      return nullptr;
  }
}

// Works in three passes: create every object, load every object, then build the integrator. The
// order matters because Build asks each object for its state size and collision mesh, which
// loading prepares. The state becomes 1 only when all three passes end without an error.
void SimSetUpObjects(VeltrixToTW& record, SimObjectFactory create) {
  // A run set up again before its release would simulate every object
  // twice, each copy intersecting the other.
  if (!record.objects.empty() || record.integrator) SimReleaseObjects(record);
  record.setUpTick = TickCount60();
  CVeltrixTag& tag = *record.owner;
  // Creation is guarded like loading: an allocation failure while the
  // objects are made must not leave set-up with the state unchanged.
  const bool created = Guarded(record, [&] {
    for (std::int32_t i = 0; i < tag.Meshes.Count(); ++i) {
      const CMeshTW& entry = tag.Meshes.At(i);
      if (!entry.Settings) continue;
      // The unique_ptr keeps ownership until push_back has succeeded; if the list cannot grow, the
      // object is freed instead of leaking. After release() the record's list is what holds it.
      std::unique_ptr<VeltrixObject> object(create(entry.Settings->Role, record, entry.mesh.groupBlock.group));
      if (!object) continue;
      record.objects.push_back(object.get());
      object.release();
    }
  });
  if (!created) return;
  if (!Guarded(record, [&] {
        for (VeltrixObject* o : record.objects) {
          // Load reports failure through runState, not by its return, so the pass stops at the
          // first object that left an error.
          if (record.runState < 0) break;
          o->Load();
        }
      }))
    return;
  if (record.runState < 0) return;
  if (!Guarded(record, [&] {
        if (!record.integrator) record.integrator = new SubstepIntegrator;
        record.integrator->SetOwner(&record);
        record.integrator->Build();
      }))
    return;
  if (record.runState >= 0) record.runState = 1;
}

bool SimStepFrame(VeltrixToTW& record, std::int32_t frame) {
  // Without a built detector StepFrame would go through a null pointer, so a step before set-up,
  // or after a release, ends as an engine error.
  if (!record.integrator || !record.integrator->IsBuilt()) {
    KeepError(record, kEngineException);
    return false;
  }
  CVeltrixTag& tag = *record.owner;
  const float duration = FrameDuration(record);
  // Read again for each frame. It sets the count below which the integrator will not coarsen; the
  // count it is currently using carries over from the previous frame.
  record.integrator->Settings().substeps = EngineSubSteps(tag);
  if (CProgressDialog* window = GetProgressWindow(tag)) window->SetFrame(frame);
  const std::uint32_t frameStart = TickCount60();
  bool ok = Guarded(record, [&] {
    for (VeltrixObject* o : record.objects) {
      o->ReadHostFrame();
      if (record.runState < 0) return;
    }
  });
  if (!ok || record.runState < 0) return false;
  int result = 0;
  if (!Guarded(record, [&] { result = record.integrator->StepFrame(duration); })) return false;
  // The integrator's -1, -2 or -3 becomes the run state unchanged. Returning here also skips the
  // write-back, so the host meshes do not receive a frame that was not finished.
  if (result != 0) {
    KeepError(record, result);
    return false;
  }
  ok = Guarded(record, [&] {
    for (VeltrixObject* o : record.objects) {
      o->WriteHostFrame();
      if (record.runState < 0) return;
    }
  });
  if (!ok || record.runState < 0) return false;
  // A stop noticed only now still ends the run with -2, though this frame's positions have already
  // been written to the host.
  if (record.IsStopRequested()) {
    KeepError(record, -2);
    return false;
  }
  if (CProgressDialog* window = GetProgressWindow(tag)) window->UpdateTimes(record.setUpTick, frameStart);
  return true;
}

// Each stage has its own try block, so an exception in the integrator's release does not keep the
// objects from releasing their topology. The failure is remembered and recorded at the end.
void SimReleaseObjects(VeltrixToTW& record) {
  bool failed = false;
  try {
    if (record.integrator) record.integrator->Release();
  } catch (...) {
    failed = true;
  }
  try {
    for (VeltrixObject* o : record.objects) o->ReleaseTopology();
  } catch (...) {
    failed = true;
  }
  // Comes after both stages above because they still reach the integrator and the objects through
  // the record.
  SimulationClearObjects(record);
  if (failed) KeepError(record, kEngineException);
}
