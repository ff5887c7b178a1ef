/*
 * Writes the outcome of a finished drag to the element's channels and finds the element that a
 * drag may move. Drag_Commit chooses result slots and an axis mask by drag kind, and the slots
 * have to match those the kind's handler filled. WritePart then uses the element's mode to choose
 * between one vector channel and separate axis channels, and the Setter decides between a plain
 * write and one on the path. Channels that the element lacks are skipped when writing.
 */
#include "animator/display/drag/element_drag_commit.h"

#include "animator/display/drag/drag_handlers.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/hierarchy_link.h"

namespace {

// Bit 0 stands for x, bit 1 for y and bit 2 for z.
constexpr std::uint32_t kAllAxes = 7;

enum class Setter { Set, Path };

Channel* Find(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

void Write(Channel* c, Setter setter, std::int16_t type, const void* value) {
  if (!c) return;
  if (setter == Setter::Path)
    Channel_SetValueOnPath(c, type, value);
  else
    Channel_SetValue(c, type, value, 0);
}

void SetScalar(Element* e, std::int32_t id, double value) { Write(Find(e, id), Setter::Set, ValueTypeDouble, &value); }

// One transform part from a vector by the element's mode: mode 1 the vector
// channel whole, mode 2 (and rotation mode 3 when `angles`) the named axes.
// False when the mode keeps no such channels.
bool WritePart(Element* e, int part, std::uint32_t axes, const double value[3], Setter setter, bool angles = false) {
  const std::uint32_t mode = TransformPart_Mode(Element_GetOptionBits(e), part);
  const TransformPartChannels ids = TransformPart_Channels(part);
  // Mode 1 ignores the axis mask and writes all three components, so callers have to pass a
  // complete vector even when one axis was dragged.
  if (mode == 1 && !angles) {
    Write(Find(e, ids.vector), setter, ValueTypeThree, value);
    return true;
  }
  // Angles go to mode 3 and axis vectors to mode 2. An element in mode 3 without the angles
  // argument gets nothing written, which keeps an aim point out of its angle channels.
  if (angles ? mode != 3 : mode != 2) return false;
  const std::int32_t* axisIds = TransformPart_AxisIds(ids, part, mode);
  for (int i = 0; i < 3; ++i)
    if (axes & (1u << i)) Write(Find(e, axisIds[i]), setter, ValueTypeDouble, &value[i]);
  return true;
}

Setter PathOr(Element* e, int option) { return Element_HasDisplayOption(e, option) ? Setter::Path : Setter::Set; }

// The position group; a mode without such channels writes nothing.
void Position(Element* e, std::uint32_t axes, const double v[3]) {
  WritePart(e, TransformPosition, axes, v, PathOr(e, 1));
}

// Does not pass the angles argument, so it writes nothing for an element in rotation mode 3.
bool Aim(Element* e, std::uint32_t axes, const double v[3]) {
  return WritePart(e, TransformRotation, axes, v, PathOr(e, 2));
}

double ConeAngle(double value) {
  if (value >= 180) return 179.99;
  if (value <= 0) return 0.0001;
  return value;
}

void CommitScale(Element* e, std::int16_t kind, const DragResult& r) {
  // The scale follows its mode like the other parts; 1230 keeps an element
  // in mode 1.
  const std::uint32_t mode = TransformPart_Mode(Element_GetOptionBits(e), TransformScale);
  if (kind == 32) {
    WritePart(e, TransformScale, kAllAxes, r.first, Setter::Set);
    return;
  }
  const int axis = kind - 33;
  if (mode == 1) {
    // The vector channel is written whole, so the two axes that were not dragged are read back
    // first. With (2, 3, 4) in the channel, kind 34 and a result of 4.5, (2, 4.5, 4) is written.
    double v[3] = {1, 1, 1};
    Channel_GetCurrentValue(Find(e, 1230), ValueTypeThree, v);
    v[axis] = r.first[0];
    WritePart(e, TransformScale, kAllAxes, v, Setter::Set);
  } else if (mode == 2) {
    // The zeros are not written, because the mask names the dragged axis alone.
    double v[3] = {0, 0, 0};
    v[axis] = r.first[0];
    WritePart(e, TransformScale, 1u << axis, v, Setter::Set);
  }
}

}  // namespace

// False means a null element; kinds that write nothing still return true.
bool Drag_Commit(Element* e, const DependencyList& /*list*/, std::int16_t kind, const DragResult& r) {
  if (!e) return false;
  const int objectKind = Atlas::ObjectNodeKind(e);
  const std::uint32_t rotationMode = TransformPart_Mode(Element_GetOptionBits(e), TransformRotation);
  switch (kind) {
    case 1: case 5: case 6: case 7:
      // The kind's offset becomes the mask: kind 5 gives 1, kind 6 gives 2 and kind 7 gives 4. The
      // cases below derive theirs in the same way from their own first kind.
      Position(e, kind == 1 ? kAllAxes : 1u << (kind - 5), r.first);
      break;
    case 3: case 11: case 12: case 13:
      Position(e, kind == 3 ? kAllAxes : 1u << (kind - 11), r.first);
      break;
    case 2: case 8: case 9: case 10: {
      const std::uint32_t axes = kind == 2 ? kAllAxes : 1u << (kind - 8);
      Position(e, axes, r.first);
      Aim(e, axes, r.second);
      break;
    }
    case 4: case 14: case 15: case 16:
      Aim(e, kind == 4 ? kAllAxes : 1u << (kind - 14), r.second);
      break;
    case 17: case 18: case 41:
      Aim(e, kAllAxes, r.second);
      break;
    case 19: case 22: case 23:
      SetScalar(e, kRollChannel, r.firstScalar);
      break;
    case 20: case 21: case 40:
      Position(e, kAllAxes, r.first);
      break;
    case 24: case 25: case 26:
      SetScalar(e, TransformPart_Channels(TransformRotation).angles[kind - 24], r.first[0]);
      break;
    case 27: case 28: case 29: case 30: case 31:
      // Uses the plain setter whatever the element's path display option says, unlike Aim. In mode
      // 3 the slot holds angles and the roll is not written.
      if (rotationMode == 1 || rotationMode == 2) {
        WritePart(e, TransformRotation, kAllAxes, r.second, Setter::Set);
        SetScalar(e, kRollChannel, r.firstScalar);
      } else if (rotationMode == 3) {
        WritePart(e, TransformRotation, kAllAxes, r.second, Setter::Set, true);
      }
      break;
    case 32: case 33: case 34: case 35:
      CommitScale(e, kind, r);
      break;
    case 42:
      Position(e, kAllAxes, r.first);
      Aim(e, kAllAxes, r.second);
      break;
    case 43:
      // For a camera the result is the new value itself, for a light a factor on both cone
      // channels. A factor of 1.5 takes 40 and 60 to 60 and 90, and 150 to 225, which ConeAngle
      // brings down to 179.99.
      if (objectKind == kKindCamera) {
        SetScalar(e, 2000, r.secondScalar);
      } else if (objectKind == kKindLight) {
        for (std::int32_t id : {2000, 2010}) {
          double now = 0;
          Channel_GetCurrentValue(Find(e, id), ValueTypeDouble, &now);
          SetScalar(e, id, ConeAngle(now * r.secondScalar));
        }
      }
      break;
    case 44: case 46:
      // The camera kinds 44 to 47 call WritePart directly with the plain setter, so the path
      // display option has no effect on them.
      WritePart(e, TransformPosition, kAllAxes, r.first, Setter::Set);
      break;
    case 45:
      WritePart(e, TransformRotation, kAllAxes, r.second, Setter::Set);
      break;
    case 47:
      WritePart(e, TransformPosition, kAllAxes, r.first, Setter::Set);
      WritePart(e, TransformRotation, kAllAxes, r.second, Setter::Set);
      break;
    case 48:
      // Slots and ids run in opposite order here: first[0] goes to 2070 and first[1] to 2060.
      SetScalar(e, 2070, r.first[0]);
      SetScalar(e, 2060, r.first[1]);
      break;
    case 50: case 51: case 52: case 53: {
      if (!drag_kinds::IsSizedEffector(e)) break;
      // The rotation goes in unchanged, so the step holds the whole pose.
      if (rotationMode == 1 || rotationMode == 2) {
        double aim[3], roll = 0;
        // The roll is read from the element, since firstScalar holds the start size for these
        // kinds.
        Element_GetRotationRoll(e, nullptr, aim, &roll);
        WritePart(e, TransformRotation, kAllAxes, r.second, Setter::Set);
        SetScalar(e, kRollChannel, roll);
      } else if (rotationMode == 3) {
        WritePart(e, TransformRotation, kAllAxes, r.second, Setter::Set, true);
      }
      SetScalar(e, 2010, r.secondScalar);
      ElementsServices* elements = Elements::Get();
      // The handler left the children at the start size, so this single rescale takes them to the
      // end size, for example from 20 to 30.
      if (elements && r.firstScalar != r.secondScalar)
        elements->Effector_RescaleChildren(e, r.firstScalar, r.secondScalar);
      break;
    }
    case 72:
      if (objectKind == kKindIKHandle)
        for (int i = 0; i < 3; ++i) SetScalar(e, 2010 + 10 * i, r.second[i]);
      break;
    case 73:
      if (objectKind == kKindIKHandle) SetScalar(e, 2000, r.firstScalar);
      break;
    case 250: case 251: case 252: case 253:
      if (objectKind == kKindLight) {
        if (ElementsServices* elements = Elements::Get()) {
          // The width and height ids depend on the light's type, so they are looked up at the time
          // of the commit.
          const drag_kinds::LightAreaChannels ids = drag_kinds::LightAreaChannelsOf(elements->LightGetType(e));
          SetScalar(e, ids.width, r.first[0]);
          SetScalar(e, ids.height, r.first[1]);
        }
      }
      break;
    case 101: case 102: case 103: {
      const std::uint32_t axis = 1u << (kind - 101);
      const bool pathShown = Element_HasDisplayOption(e, 1);
      // In position mode 2 just the dragged axis is written; in mode 1 the whole vector goes in.
      WritePart(e, TransformPosition, axis, r.first, pathShown ? Setter::Path : Setter::Set);
      if (rotationMode == 1 || rotationMode == 2) {
        // The aim follows the position's path choice only where it is kept
        // in scalar channels.
        const Setter aim = pathShown && rotationMode == 2 ? Setter::Path : Setter::Set;
        WritePart(e, TransformRotation, axis, r.second, aim);
      }
      break;
    }
    default:
      break;
  }
  return true;
}

// Tests the element itself first and then its parents, so the nearest one whose joint allows the
// kind is moved. A child that refuses the kind under a parent that allows it yields the parent;
// null means that none does.
Element* Drag_FindMovableElement(std::int16_t kind, Element* element) {
  for (Element* e = element; e; e = Element_GetParent(e)) {
    JointConstraint joint;
    Element_GetPivotRecord(e, &joint);
    if (JointAllowsChannel(&joint, Element_GetHierarchyFlags(e), kind)) return e;
  }
  return nullptr;
}
