/*
 * Runs one simulation from command to clean-up. BulletRunCommand creates it, Run prepares bodies
 * and world and starts a playback, and each frame shown comes back through BulletStepFrame to
 * Step, which advances Bullet and keys the poses. The running object is held in a file-wide
 * pointer that the constructor sets and the destructor clears. Step deletes the object at the end
 * frame, so callers must look at that pointer before they touch the object again. Scene time
 * counts frames from 1, while startFrame, endFrame and currentFrame count from 0.
 */
#include "animator/dynamics/simulation/bullet_simulation.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_windows.h"
#include "animator/channels/curves/project_time.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/bullet_alerts.h"
#include "animator/dynamics/simulation/collision_shapes.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/dynamics/simulation/simulation_extras.h"
#include "animator/dynamics/simulation/simulation_world.h"
#include "animator/files/project_state.h"
#include "animator/handoff/preview_settings.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/selection_set.h"
#include "animator/shell/change_messages.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_pass_settings.h"
#include "base/env_exception.h"
#include "framework/window.h"

namespace {

BulletSimulation* gRunning = nullptr;
// The elements of the running simulation, for the views' session-only drawing.
std::set<const Element*> gSessionElements;

BulletPlayback& Playback() {
  static BulletPlayback playback;
  return playback;
}

// The preview filter is global, so it is switched off on the normal path and before an exception
// is passed on to Run.
void PlayInView(TWWindowView* view, bool drawSessionOnly) {
  if (!view) return;
  const PreviewSettings& settings = GetPreviewSettings();
  SetPreviewFilter(drawSessionOnly);
  try {
    view->RunPreview(settings.displayMode, settings.drawOption, std::int16_t(settings.fileOption));
  } catch (...) {
    SetPreviewFilter(false);
    throw;
  }
  SetPreviewFilter(false);
}

// The four playback settings a run overrides.
struct SavedPlayback {
  std::int32_t first, last;
  std::int16_t mode;
  std::int32_t previewKind;
};

void BulletRestorePlayback(const SavedPlayback& saved) {
  gProjectTime.rangeFirst = saved.first;
  gProjectTime.rangeLast = saved.last;
  gProjectTime.rangeMode = saved.mode;
  GetPreviewSettings().destination = saved.previewKind;
}

}  // namespace

void BulletSessionElementsClear() { gSessionElements.clear(); }
void BulletSessionElementsAdd(const Element* element) { gSessionElements.insert(element); }

BulletSimulation::BulletSimulation() { gRunning = this; }

BulletSimulation::~BulletSimulation() {
  // The view is set only once preparation has succeeded, so a run that failed earlier leaves title
  // and controls alone.
  if (view) {
    view->SetTitle(savedTitle, true);
    view->EnablePreviewControls(true);
    view = nullptr;
  }
  // The force fields' ghosts and the vehicles leave the world first: the
  // world deletes every collision object still in it.
  BulletFreeExtras(*this);
  // Constraints, objects with their motion states, then the Bullet objects;
  // the contact callback is given back as it was before the run.
  world.reset();
  // Bullet's bodies do not own their shapes. They are deleted here, after the world and the
  // objects using them are gone.
  for (btCollisionShape* shape : ownedShapes) delete shape;
  ownedShapes.clear();
  if (gRunning == this) gRunning = nullptr;
  links.clear();
  FreeTables();
}

// The pointers stay owned by bodies. Keys of removed bodies are missing, so the numbering may have
// gaps.
std::map<std::int32_t, SimBody*> BulletSimulation::BodyTable() const {
  std::map<std::int32_t, SimBody*> table;
  for (const auto& [index, body] : bodies) table.emplace(index, body.get());
  return table;
}

// False means that preparation failed, and the scene is then put back to its current time. Once
// playback has begun the result is true, even if it was stopped early or threw.
bool BulletSimulation::Run(TWWindowView* playingView) {
  if (!Prepare() || !BuildWorld()) {
    BulletEvaluateSceneAt(0);
    return false;
  }
  view = playingView;
  // Kept on the stack and not in the object, because it must still be readable after Step has
  // deleted the simulation.
  const SavedPlayback saved{gProjectTime.rangeFirst, gProjectTime.rangeLast, gProjectTime.rangeMode,
                            GetPreviewSettings().destination};
  // From 0-based to 1-based: frames 0 through 99 become the range 1 through 100.
  gProjectTime.rangeFirst = startFrame + 1;
  gProjectTime.rangeLast = endFrame + 1;
  gProjectTime.rangeMode = 2;
  GetPreviewSettings().destination = 1;
  if (view) {
    savedTitle = view->GetTitle();
    FWDynamicString title(savedTitle);
    title += " [Bullet Simulate]";
    view->SetTitle(title, true);
  }
  // Read before the playback, as the session member may be gone with the object afterwards.
  const bool drawSessionOnly = session && session->drawSessionOnly != 0;
  // This object is deleted when the end frame's step completes the run;
  // nothing of it is touched after the playback unless it still runs.
  playing = true;
  try {
    if (const BulletPlayback& play = Playback())
      play(playingView, drawSessionOnly);
    else
      PlayInView(playingView, drawSessionOnly);
    // Still being the running one means that the playback stopped before the end frame. The
    // remaining frames are then filled and the channels refreshed here; a full run did its own
    // Finish in Step.
    if (gRunning == this) {
      playing = false;
      BakeRemainder();
      Finish();
    }
  } catch (...) {
  }
  gSessionElements.clear();
  BulletRestorePlayback(saved);
  return true;
}

bool BulletSimulation::Prepare() {
  session = BulletCurrentSession();
  if (!session) return false;
  if (session->wholeRange) {
    startFrame = 0;
    // The last 0-based frame: 100 frames give 99. A single frame gives 0 and is refused, as there
    // is nothing to step to.
    endFrame = gProjectTime.frameCount - 1;
    if (endFrame <= 0) return BulletAlert(kBulletShortAnimationMessage, nullptr);
  } else {
    if (!BulletSessionCheckRange(session)) return false;
    startFrame = session->startFrame;
    endFrame = session->endFrame;
  }
  // A damaged project can hold a rate of 0 or no number: no time step.
  if (!(gProjectTime.framesPerSecond > 0) || !std::isfinite(gProjectTime.framesPerSecond))
    return BulletAlert(kBulletFrameRateMessage, nullptr);
  // Bullet takes them in single precision, where a huge value is an infinity
  // that would key no-numbers into every body.
  for (double v : {session->gravity * session->worldScale, session->worldScale, session->massScale})
    if (!std::isfinite(float(v))) return BulletAlert(kBulletSessionScaleMessage, nullptr);
  // Seconds per step: 4 steps per frame at 30 frames per second give 1 / 120, about 0.0083.
  timeStep = 1.0 / (double(session->stepsPerFrame) * gProjectTime.framesPerSecond);
  currentFrame = startFrame;
  // The scene must stand at the start frame before the objects are read, since the bodies take
  // their poses from it.
  BulletEvaluateSceneAt(startFrame + 1);
  return ReadObjects(static_cast<SelectionSet*>(session->selectionSet));
}

// Takes the 1-based frame being shown. With startFrame 0, frame 1 only drives the vehicles and
// returns false, because the start pose is the initial state; frame 2 makes the first step and
// keys 0-based frame 1.
bool BulletSimulation::Step(std::int32_t frame) {
  BulletDriveVehicles(*this, frame);
  if (frame - 1 <= startFrame) return false;
  // Animated bodies take their pose for this frame before the world advances, so the others
  // collide with them where they are now.
  UpdateKinematicBodies();
  world->StepFrame(session->stepsPerFrame, session->subSteps, timeStep, [&] { ApplyForces(frame); });
  currentFrame = frame - 1;
  BulletWriteBack(links, currentFrame);
  if (currentFrame < endFrame) return true;
  Finish();
  // Nothing of the object may be touched after this line. Finish comes first because it needs the
  // links.
  delete this;
  return true;
}

void BulletSimulation::UpdateKinematicBodies() {
  btDiscreteDynamicsWorld& w = world->World();
  btCollisionObjectArray& all = w.getCollisionObjectArray();
  for (int i = 0; i < all.size(); ++i) {
    // Gives null for collision objects that are no rigid bodies, such as ghosts, which are passed
    // over.
    btRigidBody* rigid = btRigidBody::upcast(all[i]);
    if (!rigid || !(rigid->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT)) continue;
    btMotionState* state = rigid->getMotionState();
    auto* body = static_cast<SimBody*>(rigid->getUserPointer());
    if (!state || !body) continue;
    state->setWorldTransform(ElementToBtTransform(body->element));
    if (body->properties && body->properties->rebuildShape) {
      RigidBodyMesh record;
      RigidBodyMeshRecordInit(record, body->element);
      // After the mesh has changed, the cached collision data of the body's pairs belongs to the
      // old shape, so it is dropped and Bullet builds it anew.
      if (RigidBodyMeshPrepare(record) >= 0 && RigidBodyRefitMesh(record, *body))
        w.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(rigid->getBroadphaseHandle(),
                                                                         w.getDispatcher());
    }
  }
  UpdateSimulationAnchors(world->Joints());
}

void BulletSimulation::BakeRemainder() { BulletBakeRemainder(links, currentFrame, endFrame); }

// Called once per run that played: by Step at the end frame or by Run after an early stop. It
// refreshes only the display of the linked elements; the keys are already written.
void BulletSimulation::Finish() {
  // The keyed channels' layout rows and path-window curves, then each
  // element's own rows.
  LayoutServices* layout = Layout::Get();
  ChannelWindowServices* windows = ChannelWindows::Get();
  for (const auto& [element, link] : links) {
    std::vector<std::int32_t> ids;
    BulletTransformChannelIds(element, ids);
    for (std::int32_t id : ids)
      if (Channel* channel = Channel_FindById(Element_GetChannels(element), id)) {
        if (layout) layout->Layout_UpdateElement(channel, false);
        if (windows) windows->PathWindow_Select(channel);
      }
  }
  if (windows && windows->PathWindow_HasSelection()) Element_PostChange(4, nullptr, 0x7fffff00u);
  for (const auto& [element, link] : links) {
    if (layout)
      if (Channel* first = Element_GetChannels(element)) layout->Layout_UpdateElement(first, true);
    Element_PostChange(44, element, 0x5fffffffu);
  }
}

BulletSimulation* BulletRunningSimulation() { return gRunning; }

bool BulletRunCommand(TWWindowView* view) {
  if (!BulletCurrentSession()) return false;
  FWFlushAllPendingControls();
  App_ProcessChangeMessage();
  auto* simulation = new BulletSimulation;
  // Counted before the run, so the project is marked as changed even if the run fails or is
  // cancelled.
  ++Project_State().changeCount;
  bool result = false;
  try {
    result = simulation->Run(view);
  } catch (...) {
    result = false;
  }
  // The end frame's step deleted it when the run went to the end.
  delete gRunning;
  return result;
}

// Frames shown while the run is read or asked about (a dialog's event loop
// brings the scene to its time too) are no steps.
bool BulletStepFrame(std::int32_t frame) { return gRunning && gRunning->playing && gRunning->Step(frame); }

bool BulletSessionRunning() { return gRunning != nullptr; }

bool BulletSessionHasElement(const Element* element) { return gSessionElements.count(element) > 0; }

btDiscreteDynamicsWorld* BulletSimulationWorld() {
  return gRunning && gRunning->world ? &gRunning->world->World() : nullptr;
}

float BulletSimulationTime() {
  if (!gRunning || !gRunning->session) return 0;
  // Based on the last frame completed, since Step advances currentFrame only after the world has
  // stepped.
  return SimulationTimeOfFrame(gRunning->currentFrame, gRunning->timeStep, gRunning->session->stepsPerFrame);
}

float BulletSimulationScale() {
  return gRunning && gRunning->session ? float(gRunning->session->worldScale) : 1.0f;
}

bool SimOcclusionTest(const float point[3], const float direction[3], const btCollisionObject* object) {
  return gRunning && gRunning->world && gRunning->world->OcclusionTest(point, direction, object);
}

// Frames count from 1. Anything lower means no particular frame and returns the scene to its
// current time, which Run uses after a failed preparation.
void BulletEvaluateSceneAt(std::int32_t frame) {
  SceneEvaluationServices* scene = SceneEvaluation::Get();
  if (!scene) return;
  if (frame >= 1)
    scene->Scene_EvaluateAt(Time_FrameToTime(frame), 0, false);
  else
    scene->Scene_RestoreCurrentTime();
}

// An empty function brings back the playback in the view, because Run tests it before calling.
void BulletSetPlayback(BulletPlayback playback) { Playback() = std::move(playback); }

// The range includes its start and excludes its end: for 2 to 5, a key of 1 gives -1, 2 gives 0
// and 5 gives 1. A key that is not a number fails both comparisons and gives 0.
int RangeCompareFloat(float key, const float range[2]) { return key < range[0] ? -1 : key >= range[1] ? 1 : 0; }

int RangeCompareInt(std::int32_t key, const std::int32_t range[2]) {
  return key < range[0] ? -1 : key >= range[1] ? 1 : 0;
}
