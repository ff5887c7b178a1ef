// Transform parts of full elements through their channels.
#include "animator/scene/transform_access.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/camera_light_services.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/constraint_drive_services.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/project_time_ops.h"
#include "base/math/matrix4.h"

namespace {

Channel* Find(const Element* element, std::int32_t id) {
  return Channel_FindById(Element_GetChannels(element), id);
}

void Evaluate(const Element* element, std::int32_t id, const ChannelTiming* time, std::int16_t type, void* out) {
  if (Channel* channel = Find(element, id)) Channel_Evaluate(channel, time, type, out);
}

void SetValue(const Element* element, std::int32_t id, std::int16_t type, const void* value, std::int32_t mode) {
  if (Channel* channel = Find(element, id)) Channel_SetValue(channel, type, value, mode);
}

std::uint32_t ModeOf(const Element* element, int part) {
  return TransformPart_Mode(Element_GetOptionBits(element), part);
}

// A missing channel leaves its share of the output as it was.
void ReadPart(Element* element, int part, const ChannelTiming* time, double out[3]) {
  const TransformPartChannels ids = TransformPart_Channels(part);
  const std::uint32_t mode = ModeOf(element, part);
  if (mode == 1) {
    Evaluate(element, ids.vector, time, ValueTypeThree, out);
  } else if (const std::int32_t* axes = TransformPart_AxisIds(ids, part, mode)) {
    for (int axis = 0; axis < 3; ++axis) Evaluate(element, axes[axis], time, ValueTypeDouble, &out[axis]);
  } else {
    std::fill(out, out + 3, ids.defaultValue);
  }
}

void WritePart(Element* element, int part, const double value[3], std::uint32_t axisMask, std::int32_t setMode) {
  const TransformPartChannels ids = TransformPart_Channels(part);
  const std::uint32_t mode = ModeOf(element, part);
  if (mode == 1) {
    SetValue(element, ids.vector, ValueTypeThree, value, setMode);
  } else if (const std::int32_t* axes = TransformPart_AxisIds(ids, part, mode)) {
    for (int axis = 0; axis < 3; ++axis)
      if (axisMask & (1u << axis)) SetValue(element, axes[axis], ValueTypeDouble, &value[axis], setMode);
  }
}

// The part's default first, so axes without a channel read as it too.
void ReadPartOrDefault(Element* element, int part, double out[3]) {
  if (!out) return;
  std::fill(out, out + 3, TransformPart_Channels(part).defaultValue);
  ReadPart(element, part, nullptr, out);
}

std::int32_t TestId(std::int32_t code, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t whole) {
  switch (code) {
    case 1: return x;
    case 2: return y;
    case 4: return z;
    case 7: return whole;
    default: return code;
  }
}

// The first constraint of the element whose engine drives the channel.
bool DrivenByConstraint(Element* element, std::int32_t id) {
  RiggingServices* rigging = Rigging::Get();
  ConstraintDriveServices* drives = ConstraintDrives::Get();
  if (!rigging || !drives) return false;
  for (Atlas::ObjectNode* node = Element_GetLinkedObject(element); node; node = Atlas::ObjectNodeNext(node))
    if (ConstraintEngine* engine = rigging->GetConstraintEngineOf(node); engine && drives->DrivesChannel(engine, id))
      return true;
  return false;
}

}  // namespace

bool ChannelIsConstrained(const Channel* channel) {
  return channel && DrivenByConstraint(channel->element, channel->id);
}

void Element_GetPosition(Element* element, const ChannelTiming* time, double out[3]) {
  ReadPart(element, TransformPosition, time, out);
}

void Element_GetRotation(Element* element, const ChannelTiming* time, double out[3]) {
  ReadPart(element, TransformRotation, time, out);
}

void Element_GetRotationRoll(Element* element, const ChannelTiming* time, double out[3], double* roll) {
  ReadPart(element, TransformRotation, time, out);
  if (!roll) return;
  *roll = 0.0;
  const std::uint32_t mode = ModeOf(element, TransformRotation);
  if (mode == 1 || mode == 2) Evaluate(element, kRollChannel, time, ValueTypeDouble, roll);
}

void Element_GetPivot(Element* element, const ChannelTiming* time, double out[3]) {
  ReadPart(element, TransformSecondPoint, time, out);
}

void Element_GetScale(Element* element, const ChannelTiming* time, double out[3]) {
  ReadPart(element, TransformScale, time, out);
}

void Element_SetPosition(Element* element, const double value[3], std::uint32_t axisMask, std::int32_t setMode) {
  WritePart(element, TransformPosition, value, axisMask, setMode);
}

void Element_SetRotation(Element* element, const double value[3], std::uint32_t axisMask, std::int32_t setMode) {
  WritePart(element, TransformRotation, value, axisMask, setMode);
}

void Element_SetPivot(Element* element, const double value[3], std::uint32_t axisMask, std::int32_t setMode) {
  WritePart(element, TransformSecondPoint, value, axisMask, setMode);
}

void Element_SetScale(Element* element, const double value[3], std::uint32_t axisMask, std::int32_t setMode) {
  WritePart(element, TransformScale, value, axisMask, setMode);
}

void Element_GetPositionAndSecondPoint(Element* element, double position[3], double rotation[3], double scale[3],
                                       double secondPoint[3]) {
  ReadPartOrDefault(element, TransformPosition, position);
  ReadPartOrDefault(element, TransformRotation, rotation);
  ReadPartOrDefault(element, TransformScale, scale);
  ReadPartOrDefault(element, TransformSecondPoint, secondPoint);
}

bool Element_GetChannelValue(Element* element, std::int32_t id, const ChannelTiming* time, std::int16_t valueType,
                             void* out) {
  if (element && Atlas::ObjectNodeKind(element) == kKindCamera && id == 2000) {
    if (CameraLightServices* cameras = CameraLights::Get()) {
      ImageOutputSpec spec;
      cameras->CameraGetImageOutputSpec(element, &spec);
      if (spec.layoutMode == 1) {
        Value_StoreTyped(valueType, out, 0.5);
        return true;
      }
    }
  }
  Evaluate(element, id, time, valueType, out);
  return true;
}

bool Element_TestPositionChannel(Element* element, std::int32_t axisCode) {
  return DrivenByConstraint(element, TestId(axisCode, 1030, 1040, 1050, 1010)) || Element_IsSkinDriven(element);
}

bool Element_TestScaleChannel(Element* element, std::int32_t axisCode) {
  return DrivenByConstraint(element, TestId(axisCode, 1200, 1210, 1220, 1230)) || Element_IsSkinDriven(element);
}

bool Element_TestRotationChannel(Element* element, std::int32_t axisCode) {
  if (DrivenByConstraint(element, TestId(axisCode, 1120, 1130, 1140, kRotationMode5Channel))) return true;
  RiggingServices* rigging = Rigging::Get();
  ConstraintDriveServices* drives = ConstraintDrives::Get();
  // An IK handle names the element it ends its chain at (key 1) and the
  // element it aims at (key 2); a chain end above the element drives it.
  for (Element* current = element; current; current = Element_GetParent(current)) {
    auto* handle = static_cast<Element*>(Atlas::ObjectNodeFindAttachment(current, kAttachIKHandle));
    if (handle && rigging && drives && !rigging->IKHandleIsActive(handle) && drives->IKHandleFollowOption(handle) != 0)
      return true;
    if (Atlas::ObjectNodeFindAttachment(current, 2)) return false;
  }
  return Element_IsSkinDriven(element);
}

bool Element_IsSkinDriven(const Element* element) { return Element_GetSkin(element) != nullptr; }

bool Element_TestIKGoalChannels(Element* element) {
  if (!element || Atlas::ObjectNodeKind(element) != kKindIKHandle) return false;
  RiggingServices* rigging = Rigging::Get();
  ConstraintDriveServices* drives = ConstraintDrives::Get();
  if (!rigging || !drives) return false;
  static constexpr std::int32_t kGoals[3] = {2010, 2020, 2030};
  for (Atlas::ObjectNode* node = Element_GetLinkedObject(element); node; node = Atlas::ObjectNodeNext(node)) {
    ConstraintEngine* engine = rigging->GetConstraintEngineOf(node);
    if (!engine || !drives->ConstraintChannelsMatch(kKindIKHandle, engine, kGoals)) continue;
    for (std::int32_t id : kGoals)
      if (drives->DrivesChannel(engine, id)) return true;
  }
  return false;
}

int Element_DragTransform(Element* element, const double position[3], const double rotation[3], const double* scale,
                          const double secondPoint[3]) {
  if (!element) return 0;
  ConstraintDriveServices* drives = ConstraintDrives::Get();
  switch (Atlas::ObjectNodeKind(element)) {
    case kKindGroup:
      Group_SetTransform(element, position, rotation, scale, secondPoint);
      return 0;
    case kKindEffector:
      Element_SetLocalMatrix(element, position, rotation, scale, secondPoint);
      return 0;
    case kKindSmoke:
    case kKindLightingStage:
    case kKindForce:
      return drives ? drives->ForceSetTransform(element, position, rotation, scale) : 0;
    case kKindIKHandle:
      return drives ? drives->IKHandleSnapToTarget(element, position, rotation, scale) : 0;
    default:
      return 0;
  }
}

int Element_CameraLightTransform(Element* element, const double position[3], const double rotation[3], double roll) {
  CameraLightServices* builders = CameraLights::Get();
  if (!element || !builders) return 0;
  switch (Atlas::ObjectNodeKind(element)) {
    case kKindCamera: return builders->CameraBuildMatrix(element, position, rotation, roll);
    case kKindLight: return builders->LightBuildMatrix(element, position, rotation, roll);
    default: return 0;
  }
}

void Group_SetTransform(Element* group, const double position[3], const double rotation[3], const double* scale,
                        const double secondPoint[3]) {
  if (!Element_IsFull(group)) return;
  if (Element_HasSkin(group)) {
    // A skinned group is placed by its bones.
    static constexpr double kUnit[3] = {1, 1, 1};
    TransformSetVectorAndMatrix3(&group->transform, kUnit, Atlas::Matrix4());
    return;
  }
  Element_SetLocalMatrix(group, position, rotation, scale, secondPoint);
}

void Group_UpdateTransform(Element* group) {
  double position[3], rotation[3], scale[3], second[3];
  Element_GetPositionAndSecondPoint(group, position, rotation, scale, second);
  Group_SetTransform(group, position, rotation, scale, second);
}
