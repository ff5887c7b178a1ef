#include "animator/interchange/shockwave/shockwave_animation.h"

#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/interchange/shockwave/shockwave_element_conversion.h"
#include "animator/interchange/shockwave/shockwave_engine_exception.h"
#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/interchange/shockwave/shockwave_skin_bones.h"
#include "animator/rigging/constraint_engine.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/scene_evaluation_services.h"
#include "base/math/matrix.h"
#include "base/string_lists.h"

namespace {

constexpr int kLabels = 25109, kSampleLabel = 39;
constexpr int kUnits = 25108, kFrameUnit = 4;

U3D::ModelResource& ModelOf(ShockWaveSceneBuilder& builder, const Element* element) {
  U3D::Node& node = builder.Node(builder.NodeOf(element));
  auto* model = builder.Scene().As<U3D::ModelResource>(U3D::kModelPalette, node.resource);
  if (!model) throw ShockWaveEngineX(U3D::kCodeNotFound);
  return *model;
}

U3D::Key KeyOf(const Atlas::Matrix4& m, double time) {
  U3D::Key key;
  key.time = float(time);
  double x, y, z;
  Atlas::MatrixTranslationPart(m, x, y, z);
  key.displacement[0] = float(x), key.displacement[1] = float(y), key.displacement[2] = float(z);
  Atlas::MatrixGetScale(m, x, y, z);
  key.scale[0] = float(x), key.scale[1] = float(y), key.scale[2] = float(z);
  ShockWaveRotation(m, key.rotation);
  return key;
}

// The skin's bones when the element's model was compiled with them; a skin
// without bones, or a skinned group that went out as a plain node, is keyed
// like any other element.  The skin is prepared for the bones where they
// stand.
std::vector<ShockWaveSkinBone> BonesOf(ShockWaveSceneBuilder& builder, const Element* element) {
  if (!Element_HasSkin(element) || ModelOf(builder, element).bones.empty()) return {};
  return ShockWaveSkinBones(element);
}

// The scene back at the current time however the sampling ends.
struct RestoreCurrentTime {
  ~RestoreCurrentTime() {
    ConstraintTimeOverrideClear();
    if (SceneEvaluationServices* scene = SceneEvaluation::Get()) scene->Scene_RestoreCurrentTime();
    Element_PostChange36(nullptr);
  }
};

}  // namespace

void ShockWaveMakeMotion(ShockWaveSceneBuilder& builder, const Element* element) {
  builder.NodeOf(element);
  const std::vector<ShockWaveSkinBone> bones = BonesOf(builder, element);
  U3D::Scene& scene = builder.Scene();
  const std::string name = builder.naming.MotionName(element);
  std::uint32_t motion = 0;
  if (U3D::Failed(scene.Find(U3D::kMotionPalette, name, &motion))) {
    ShockWaveCheck(scene.Add(U3D::kMotionPalette, name, &motion));
    ShockWaveCheck(scene.SetResource(U3D::kMotionPalette, motion, std::make_unique<U3D::Motion>()));
    // The mixer under the motion's name plays it.
    std::uint32_t mixer = 0;
    if (U3D::Failed(scene.Find(U3D::kMixerPalette, name, &mixer))) ShockWaveCheck(scene.Add(U3D::kMixerPalette, name, &mixer));
    if (!scene.As<U3D::Mixer>(U3D::kMixerPalette, mixer)) {
      auto made = std::make_unique<U3D::Mixer>();
      made->motion = motion;
      ShockWaveCheck(scene.SetResource(U3D::kMixerPalette, mixer, std::move(made)));
    }
  }
  U3D::Motion& tracks = builder.MotionOf(element);
  // The keys go to the element's own tracks by place: in a shared motion
  // another element's track may have the same name.
  const auto first = std::uint32_t(tracks.Tracks().size());
  if (bones.empty()) {
    // Named as the node is in the file.
    tracks.AddTrack(builder.NodeFileName(builder.NodeOf(element)));
    ModelOf(builder, element).skeleton = true;
    builder.SetTracks(element, {first, 1});
    return;
  }
  // One track per bone, named as its bone; the compiled model brings its
  // skeleton.
  for (const std::string& bone : ShockWaveBoneNames(builder.naming, element, bones)) tracks.AddTrack(bone);
  builder.SetTracks(element, {first, std::uint32_t(bones.size())});
}

void ShockWaveElementKeys(ShockWaveSceneBuilder& builder, const Element* element, double time) {
  U3D::Motion& motion = builder.MotionOf(element);
  const ShockWaveSceneBuilder::TrackRange tracks = builder.TracksOf(element);
  const std::vector<ShockWaveSkinBone> bones = BonesOf(builder, element);
  // The bones the tracks were made for.
  if ((bones.empty() ? 1 : bones.size()) != tracks.count) throw ShockWaveEngineX(U3D::kCodeNotFound);
  for (std::uint32_t b = 0; b < bones.size(); ++b)
    ShockWaveCheck(motion.InsertKeys(tracks.first + b, {KeyOf(bones[b].current, time)}));
  if (bones.empty()) ShockWaveCheck(motion.InsertKeys(tracks.first, {KeyOf(ShockWaveLocalMatrix(element), time)}));
}

void ShockWaveSampleFrames(ShockWaveSceneBuilder& builder, const std::vector<Element*>& elements) {
  const OutputRange range = Time_OutputRange();
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (feedback) {
    FWDynamicString label, unit;
    GetIndStringToFWString(label, kLabels, kSampleLabel);
    GetIndStringToFWString(unit, kUnits, kFrameUnit);
    feedback->User_PushProgressPhase(label, unit, 0, std::abs(range.last - range.first) + 1, 0);
  }
  struct Pop {
    UserFeedbackServices* feedback;
    ~Pop() {
      if (feedback) feedback->User_PopProgressPhase();
    }
  } pop{feedback};
  RestoreCurrentTime restore;
  OutputFrame frame;
  Time_FirstOutputFrame(frame);
  for (std::int32_t n = 0; n < std::max(range.count, 1); ++n) {
    if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
    PollUserCancel();
    if (feedback) feedback->User_SetProgress(n + 1);
    // Constraints read the sampled frame's time, not the current one.
    ConstraintTimeOverrideSet(frame.time);
    // One evaluation per frame puts every element there.
    if (SceneEvaluationServices* scene = SceneEvaluation::Get()) scene->Scene_EvaluateAt(frame.time, 0, false);
    for (const Element* e : elements) ShockWaveElementKeys(builder, e, frame.time);
    Time_NextOutputFrame(frame);
  }
}

void ShockWaveSkeletonParameter(ShockWaveSceneBuilder& builder, const Element* element) {
  const std::string name = builder.naming.MotionName(element);
  std::uint32_t motion = 0;
  ShockWaveCheck(builder.Scene().Find(U3D::kMotionPalette, name, &motion));
  U3D::Node& node = builder.Node(builder.NodeOf(element));
  if (!ModelOf(builder, element).skeleton) throw ShockWaveEngineX(U3D::kCodeNotFound);
  node.motion = motion;
}
