#include "animator/scene/bone_chain_tool.h"

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/shell_services.h"
#include "animator/scene/views_services.h"
#include "base/color.h"
#include "base/fw_string.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/string_lists.h"

using namespace Atlas;

namespace {

constexpr std::int32_t kLengthChannel = 2010;
constexpr std::int32_t kEndVectorChannel = 2070;
constexpr std::int32_t kJointTypeChainLink = 4;
constexpr std::int16_t kSubtypeCross = 2;
constexpr std::int16_t kSubtypeJoint = 3;
constexpr std::int16_t kSubtypeBone = 4;
// Channel_SetValue: every key and frame entry, without undo or notification
// (the creation record stands for the whole click).
constexpr std::int32_t kSetEverywhereQuietly = 5;
// Channel_SetValue: follow the time mode, with undo and notification.
constexpr std::int32_t kSetByTimeMode = 0;

BoneChainState& State() {
  static BoneChainState state;
  return state;
}

JointChainState& Joints() {
  static JointChainState state;
  return state;
}

enum class ChainKind { kBones, kJoints };

// A failure the tool finds itself; like every other it ends in the alert.
struct ToolFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Everything a click calls on. A click needs them all, so a missing one is
// found before anything is made.
struct ToolServices {
  ViewsServices& views;
  LayoutServices& layout;
  UndoServices& undo;
  ElementsServices& elements;
  GroupsServices& groups;
};

ToolServices RequireServices() {
  ViewsServices* views = Views::Get();
  LayoutServices* layout = Layout::Get();
  UndoServices* undo = Undo::Get();
  ElementsServices* elements = Elements::Get();
  GroupsServices* groups = Groups::Get();
  if (!views || !layout || !undo || !elements || !groups)
    throw ToolFailure("a service the bone-chain tool needs is not installed");
  return {*views, *layout, *undo, *elements, *groups};
}

// The axis along which an orthographic view of the kind looks.
int DepthAxis(std::int32_t kind) {
  switch (kind) {
    case 1:
    case 4: return 1;
    case 2:
    case 5: return 0;
    default: return 2;
  }
}

BonePoint JointPoint(ViewsServices& views, TWWindowView* view, const FWPoint& click, const BonePoint& last) {
  BonePoint point{};
  const std::int32_t kind = views.View_ProjectionKind(view);
  if (kind >= 1 && kind <= 6) {
    views.ScreenToWorld(view, click, last.data(), point.data());
    const int depth = DepthAxis(kind);
    point[depth] = last[depth];
  } else if (kind == 7) {
    if (!views.View_ProjectToPlane(view, click, last.data(), point.data()))
      throw ToolFailure("the click does not meet the plane of the last joint");
  } else {
    views.ScreenToWorld(view, click, last.data(), point.data());
  }
  views.SnapToGrid(view, point.data());
  for (double c : point)
    if (!std::isfinite(c)) throw ToolFailure("the click gives no point in the scene");
  return point;
}

Element* LiveEffector(std::int32_t id) {
  if (id == 0) return nullptr;
  Element* element = Element_FindById(id);
  return element && ObjectNodeKind(element) == kKindEffector ? element : nullptr;
}

void SetChannel(Element* element, std::int32_t id, std::int16_t type, const void* value, std::int32_t mode) {
  if (Channel* channel = Channel_FindById(Element_GetChannels(element), id)) Channel_SetValue(channel, type, value, mode);
}

// The rotation that turns a joint's -z axis, along which its child hangs,
// onto the direction; its +y stays as near the world's +y as it can (+z for
// a direction along y).
Matrix4 RotationTowards(const Vector3& direction) {
  Vector3 unit = direction;
  Vector3Normalize(unit);
  const bool alongY = std::fabs(unit.y) > 0.9999;
  Matrix4 look;
  MatrixLookRotation(look, unit.x, unit.y, unit.z, 0.0, alongY ? 0.0 : 1.0, alongY ? 1.0 : 0.0);
  // The look rotation turns world directions into the joint's frame.
  Matrix4 rotation;
  MatrixTranspose(look, rotation);
  return rotation;
}

// The first joint of a chain turns by its own rotation channels; a later
// one already hangs from a turned parent, so its turn relative to the
// parent's placement goes into the rest matrix of its link.
void OrientTowards(Element* tip, const Vector3& direction) {
  const Matrix4 world = RotationTowards(direction);
  Element* parent = Element_GetParent(tip);
  if (!parent) {
    double angles[3] = {0, 0, 0};
    MatrixDecompose(world, Element_GetRotationMode(tip), angles[0], angles[1], angles[2]);
    const TransformPartChannels ids = TransformPart_Channels(TransformRotation);
    for (int axis = 0; axis < 3; ++axis)
      SetChannel(tip, ids.angles[axis], ValueTypeDouble, &angles[axis], kSetEverywhereQuietly);
    return;
  }
  Matrix4 placement;
  Element_GetCachedMatrix1(parent, &placement);
  Matrix4 parentRotation;
  MatrixOrthonormalize(placement, parentRotation);
  MatrixRotationPart(parentRotation, parentRotation);
  Matrix4 toParent;
  if (!MatrixInvert(parentRotation, toParent)) MatrixSetIdentity(toParent);
  HierarchyLink link;
  Element_GetBaseFrame(tip, &link);
  MatrixMultiply(world, toParent, link.restMatrix);
  Element_SetBaseFrame(tip, link);
}

// A copy of a channel's curves and values, taken aside. The channel layer's
// curve copy keeps keys and frame tables, which a value read back would not.
class ChannelCopy {
 public:
  explicit ChannelCopy(Channel* channel) : channel_(channel) {
    ChannelDeclaration declaration;
    declaration.valueKind = channel->valueKind;
    declaration.flags = ChannelCreateUnlockedBit;
    copy_ = Channel_Create(declaration);
    if (!copy_) throw ToolFailure("a channel of the joint cannot be copied");
    try {
      Channel_CopyCurve(channel, copy_);
    } catch (...) {
      Channel_Free(copy_);
      throw;
    }
  }
  ~ChannelCopy() { Channel_Free(copy_); }
  ChannelCopy(const ChannelCopy&) = delete;
  ChannelCopy& operator=(const ChannelCopy&) = delete;
  void PutBack() const { Channel_CopyCurve(copy_, channel_); }

 private:
  Channel* channel_;
  Channel* copy_ = nullptr;
};

// What a click changes of the chain's tip, kept so that a click that fails
// can put the tip back as it was.
class TipSnapshot {
 public:
  explicit TipSnapshot(Element* tip) : tip_(tip) {
    Element_CopyName(tip, name_);
    kindData_ = tip->kindData;
    hierarchy_ = Element_GetHierarchyFlags(tip);
    Element_GetBaseFrame(tip, &link_);
    const TransformPartChannels rotation = TransformPart_Channels(TransformRotation);
    for (std::int32_t id : {kLengthChannel, kEndVectorChannel, rotation.angles[0], rotation.angles[1], rotation.angles[2]})
      if (Channel* channel = Channel_FindById(Element_GetChannels(tip), id))
        channels_.push_back(std::make_unique<ChannelCopy>(channel));
  }

  void Restore() noexcept {
    Element_SetNameRaw(tip_, name_);
    tip_->kindData = kindData_;
    Element_SetHierarchyFlags(tip_, hierarchy_);
    Element_SetBaseFrame(tip_, link_);
    for (const auto& copy : channels_) {
      try {
        copy->PutBack();
      } catch (...) {
        // Out of memory: the channel keeps the tool's value.
      }
    }
    Element_SetChannelTiming(tip_, gProjectTime.timeMode);
  }

 private:
  Element* tip_;
  std::uint8_t name_[kElementNameMax + 1] = {};
  KindDisplayData kindData_;
  std::uint32_t hierarchy_ = 0;
  HierarchyLink link_;
  std::vector<std::unique_ptr<ChannelCopy>> channels_;
};

// One click's work. Until it is committed, destroying it takes back what
// it did: the new joint leaves the layout window and the scene and is
// freed, the tip is restored and an undo step it opened is closed.
class JointClick {
 public:
  JointClick(const ToolServices& services, ChainKind chain, Element* tip, const BonePoint& point)
      : s_(services), chain_(chain), tip_(tip), point_(point) {}
  ~JointClick() {
    if (!committed_) Rollback();
  }
  JointClick(const JointClick&) = delete;
  JointClick& operator=(const JointClick&) = delete;

  Element* Run() {
    BoneChainState& state = State();
    const bool bones = chain_ == ChainKind::kBones;
    if (bones) state.pointStack.reserve(state.pointStack.size() + 1);  // so the commit cannot fail
    if (tip_) tipSnapshot_.emplace(tip_);

    FWDynamicString name;
    if (bones) {
      GetIndStringToFWString(name, kKindNameList, kBoneToolNewJointItem);
      name += "End";
    } else {
      Element_NumberedName(kKindNameList, kBoneToolPlacedJointItem, Joints().count + 1, name);
    }
    joint_ = Element_CreateNamed(kKindEffector, name);
    if (!joint_) throw ToolFailure("no effector could be created");
    Element_AddToScene(joint_);
    inScene_ = true;
    Element_ConvertSubtype(joint_, kSubtypeCross);
    if (!bones) {
      for (int axis = 0; axis < 3; ++axis) {
        joint_->kindData.boxSize[axis] = 1.0;
        joint_->kindData.boxCorner[axis] = -0.5;
      }
      Group_UpdateBoundingBox(joint_);
    }

    if (tip_)
      HangFromTip(bones ? state.lastPoint : Joints().lastClick, bones);
    else
      Element_SetPosition(joint_, point_.data(), 7, kSetEverywhereQuietly);

    Element_SetChannelTiming(joint_, gProjectTime.timeMode);
    Constraints_EvaluateFor(joint_);
    s_.layout.Layout_AddElement(joint_);
    inLayout_ = true;
    RecordCreation();
    Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
    Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
    renumbered_ = true;
    Element_RenumberHierarchy();
    if (!bones) {
      committed_ = true;
      JointChainState& joints = Joints();
      joints.count += 1;
      joints.previousClick = joints.lastClick;
      joints.lastJointId = ObjectNodeID(joint_);
      joints.lastClick = point_;
      return joint_;
    }
    // Last of all, since a colour given cannot be taken back.
    if (tip_) {
      ColorARGB color;  // white, then the hue
      Element_AssignNextHue(color);
      s_.elements.Effector_SetBoneColor(tip_, color);
    }

    committed_ = true;
    state.count += 1;
    state.lastBoneId = ObjectNodeID(joint_);
    state.pointStack.push_back(state.lastPoint);
    state.lastPoint = point_;
    return joint_;
  }

 private:
  // The tip becomes a bone (or a joint) from the last point to the new one,
  // turned towards it, with the new element hanging at its end.
  void HangFromTip(const BonePoint& last, bool bones) {
    if (bones) {
      FWDynamicString name;
      Element_NumberedName(kKindNameList, kBoneToolPlacedJointItem, State().count, name);
      Element_SetName(tip_, name);
    }

    ObjectNodeSetParent(joint_, tip_);
    Element_SetHierarchyFlags(joint_, Element_GetHierarchyFlags(joint_) | 1u << kHierChainJoint);
    Element_ConvertSubtype(tip_, bones ? kSubtypeBone : kSubtypeJoint);

    const Vector3 direction(point_[0] - last[0], point_[1] - last[1], point_[2] - last[2]);
    const double length = std::sqrt(Vector3Dot(direction, direction));
    KindDisplayData& tip = tip_->kindData;
    if (bones) {
      SetChannel(tip_, kLengthChannel, ValueTypeDouble, &length, kSetEverywhereQuietly);
      tip.storedLength = length;
    } else {
      tip.directionVector[0] = tip.directionVector[1] = 0.0;
    }
    HierarchyLink link;
    Element_GetBaseFrame(joint_, &link);
    link.poff[0] = link.poff[1] = 0.0;
    link.poff[2] = -length;
    Element_SetBaseFrame(joint_, link);
    tip.directionVector[2] = -length;
    SetChannel(tip_, kEndVectorChannel, ValueTypeThree, tip.directionVector, kSetEverywhereQuietly);
    for (int axis = 0; axis < 3; ++axis) {
      tip.boxSize[axis] = 1.0;
      tip.boxCorner[axis] = -0.5;
    }
    Group_UpdateBoundingBox(tip_);
    // Two clicks on one point make a link of no length and no direction.
    if (length > 0.0) OrientTowards(tip_, direction);

    Element_SetChannelTiming(tip_, gProjectTime.timeMode);
    Constraints_EvaluateFor(tip_);
    JointConstraint joint;
    Element_GetPivotRecord(joint_, &joint);
    joint.jointType = kJointTypeChainLink;
    Element_SetPivotRecord(joint_, joint);
  }

  void RecordCreation() {
    if (!s_.undo.Undo_IsRecording()) {
      s_.undo.Undo_BeginStep();
      stepOpened_ = true;
    }
    s_.undo.Undo_RecordCreation(joint_);
    recorded_ = true;
    if (stepOpened_) {
      stepOpened_ = false;
      s_.undo.Undo_EndStep();
    }
  }

  // Each step is guarded on its own: what fails here is passed over so the
  // rest is still taken back.
  void Rollback() noexcept {
    auto attempt = [](auto&& step) {
      try {
        step();
      } catch (...) {
      }
    };
    if (stepOpened_) attempt([&] { s_.undo.Undo_EndStep(); });
    if (recorded_) attempt([&] { s_.undo.Undo_MarkUnavailable(); });
    if (inLayout_) attempt([&] { s_.layout.LayoutWindow_ForgetElement(joint_); });
    bool outOfScene = !inScene_;
    if (inScene_) attempt([&] {
        ElementList_Remove(joint_);
        outOfScene = true;
      });
    // A joint the scene may still list is left alive rather than freed.
    if (joint_ && outOfScene) {
      // The derived child lists may already hold the joint.
      ObjectNodeSetParent(joint_, nullptr);
      if (renumbered_) attempt([&] { Element_RenumberHierarchy(); });
      attempt([&] { Element_Delete(joint_); });
    }
    if (tipSnapshot_) {
      tipSnapshot_->Restore();
      attempt([&] { Constraints_EvaluateFor(tip_); });
    }
  }

  const ToolServices& s_;
  ChainKind chain_;
  Element* tip_;
  BonePoint point_;
  std::optional<TipSnapshot> tipSnapshot_;
  Element* joint_ = nullptr;
  bool inScene_ = false;
  bool inLayout_ = false;
  bool stepOpened_ = false;
  bool recorded_ = false;
  bool renumbered_ = false;
  bool committed_ = false;
};

void ShowToolAlert() {
  ShellServices* shell = Shell::Get();
  if (!shell) return;
  try {
    shell->ShowAlert(kBoneToolAlertList, kBoneToolAlertItem);
  } catch (...) {
    // Nothing is left to report it with.
  }
}

// A click of either chain tool; a failure shows the alert and leaves the
// scene and the chain as they were.
Element* ChainClick(TWWindowView* view, const FWPoint& click, ChainKind chain) {
  if (!view) return nullptr;
  try {
    const ToolServices services = RequireServices();
    const bool bones = chain == ChainKind::kBones;
    const std::int32_t tipId = bones ? State().lastBoneId : Joints().lastJointId;
    // A tip that went without a step back (the whole scene deleted) ends the
    // chain; a new one starts.
    Element* tip = LiveEffector(tipId);
    if (tipId != 0 && !tip) bones ? BoneChainReset() : JointChainReset();
    const BonePoint point = JointPoint(services.views, view, click, bones ? State().lastPoint : Joints().lastClick);
    JointClick joint(services, chain, tip, point);
    return joint.Run();
  } catch (...) {
    ShowToolAlert();
    return nullptr;
  }
}

}  // namespace

const BoneChainState& BoneChain_State() { return State(); }

Element* BoneChain_LastBone() { return LiveEffector(State().lastBoneId); }

void BoneChainReset() {
  BoneChainState& state = State();
  state.lastBoneId = 0;
  state.count = 0;
  state.lastPoint = {};
  state.pointStack.clear();
}

void BoneChainStepBack(Element* removed) {
  BoneChainState& state = State();
  if (!removed || state.lastBoneId == 0 || ObjectNodeID(removed) != state.lastBoneId) return;
  Element* parent = Element_GetParent(removed);
  state.lastBoneId = parent ? ObjectNodeID(parent) : 0;
  if (state.count > 0) state.count -= 1;
  if (!parent) return;
  if (!state.pointStack.empty()) {
    state.lastPoint = state.pointStack.back();
    state.pointStack.pop_back();
  }
  // Only a bone of the chain has a length to take back; a parent of another
  // kind ends the chain at the next click.
  if (ObjectNodeKind(parent) != kKindEffector) return;
  HierarchyLink link;
  Element_GetBaseFrame(parent, &link);
  MatrixSetIdentity(link.restMatrix);
  Element_SetBaseFrame(parent, link);
  const double zero = 0.0;
  SetChannel(parent, kLengthChannel, ValueTypeDouble, &zero, kSetByTimeMode);
  parent->kindData.storedLength = 0.0;
  Constraints_EvaluateFor(parent);
}

Element* Element_CreateEffectorInView(TWWindowView* view, const FWPoint& click) {
  return ChainClick(view, click, ChainKind::kBones);
}

const JointChainState& JointChain_State() { return Joints(); }

void JointChainReset() { Joints() = JointChainState{}; }

void JointChainStepBack(Element* removed) {
  JointChainState& state = Joints();
  if (!removed || state.lastJointId == 0 || ObjectNodeID(removed) != state.lastJointId) return;
  Element* parent = Element_GetParent(removed);
  state.lastJointId = parent ? ObjectNodeID(parent) : 0;
  state.lastClick = state.previousClick;
  if (state.count > 0) state.count -= 1;
  if (!parent || ObjectNodeKind(parent) != kKindEffector) return;
  double* vector = parent->kindData.directionVector;
  vector[0] = vector[1] = vector[2] = 0.0;
  Constraints_EvaluateFor(parent);
}

Element* JointChainClick(TWWindowView* view, const FWPoint& click) {
  return ChainClick(view, click, ChainKind::kJoints);
}
