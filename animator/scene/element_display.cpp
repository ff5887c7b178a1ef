/*
 * Reads and changes how a full element is shown: its joint or bone form, orientation, box, display
 * colours and local matrix. For an element that is not full, the functions on the kind data give a
 * neutral result or leave the outputs alone, and the writers change nothing.
 * Element_RefreshLocalMatrix is the path from channels to transform: it reads the current values
 * and hands them to Element_SetLocalMatrix, which stores the matrix. The next display hue is
 * shared state, so the colours handed out depend on the order of calls.
 */
#include "animator/scene/element_display.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/views_services.h"
#include "base/color.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/math/vector3.h"

using namespace Atlas;

namespace {

// Degrees to radians as the element angles have always been converted.
constexpr double kDegreesToRadians = 0.017453292;

double& NextHue() {
  static double hue = 0.0;
  return hue;
}

Channel* FindChannel(const Element* element, int32_t id) {
  if (!Element_HasChannelList(element) || !element->channels) return nullptr;
  return Channel_FindById(element->channels, id);
}

// Leaves *out untouched when the element lacks the channel, so the caller sets the default first.
void ReadScalar(const Element* element, int32_t id, double* out) {
  if (Channel* channel = FindChannel(element, id)) Channel_GetCurrentValue(channel, ValueTypeDouble, out);
}

}  // namespace

int16_t Element_GetSubtype(const Element* element) { return Element_IsFull(element) ? element->kindData.subtype : 0; }

void Element_ConvertSubtype(Element* element, int16_t subtype) {
  if (!Element_IsFull(element)) return;
  KindDisplayData& data = element->kindData;
  uint32_t hierarchy = Element_GetHierarchyFlags(element);
  const bool directionMode = (data.optionWord >> kDirectionModeBit) & 1u;
  if (subtype == 3) {
    // Only a bone outside direction mode gets a new vector, along z with the length of channel
    // 2010: a length of 5 gives (0, 0, 5). In direction mode the stored vector is already valid
    // and stays.
    if (data.subtype == 4 && !directionMode) {
      double length = 0.0;
      ReadScalar(element, 2010, &length);
      data.directionVector[0] = 0.0;
      data.directionVector[1] = 0.0;
      data.directionVector[2] = length;
    }
    hierarchy &= ~(1u << kHierBone);
  } else if (subtype == 4) {
    if (data.subtype == 3) {
      const double* v = data.directionVector;
      // The joint's vector becomes the bone's length: (3, 4, 0) gives 5, which also goes into
      // channel 2010 where the element has one.
      data.storedLength = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      if (Channel* length = FindChannel(element, 2010)) {
        Channel_StoreValue(length, KeyAll, ValueTypeDouble, &data.storedLength);
        Channel_SetTiming(length, 0, 0, 0.0);
      }
    }
    data.optionWord |= 1u << kDirectionModeBit;
    hierarchy |= 1u << kHierBone;
  } else {
    hierarchy &= ~(1u << kHierBone);
  }
  Element_SetHierarchyFlags(element, hierarchy);
  // Stored last, because the branches above test the old subtype to decide what to convert.
  data.subtype = subtype;
}

void Element_GetOrientationMatrix(const Element* element, Matrix4* out) {
  if (!out) return;
  MatrixSetIdentity(*out);
  if (!Element_IsFull(element)) return;
  const KindDisplayData& data = element->kindData;
  if ((data.optionWord >> kDirectionModeBit) & 1u) {
    Vector3 d(data.directionVector[0], data.directionVector[1], data.directionVector[2]);
    // A zero vector has no direction and keeps the identity. The negated test also stops a vector
    // holding NaN.
    if (!(Vector3Dot(d, d) > 0.0)) return;
    Vector3Normalize(d);
    if (d.z == 1.0) return;
    Vector3 axis;
    Vector3Cross(d, Vector3(0.0, 0.0, 1.0), axis);
    if (Vector3Dot(axis, axis) < 1e-12) {
      // Opposite to z the axis vanishes: any half turn about an axis normal
      // to z turns z onto the direction; take the one about x.
      MatrixRotateX(*out, M_PI);
      return;
    }
    // Rounding can leave d.z a hair beyond 1, where acos would give NaN; the clamp prevents that.
    MatrixFromAxisAngle(*out, axis.x, axis.y, axis.z, std::acos(std::clamp(d.z, -1.0, 1.0)));
    return;
  }
  MatrixRotateEuler(*out, kRotateZXY, data.orientationAngles[0] * kDegreesToRadians,
                    data.orientationAngles[1] * kDegreesToRadians, data.orientationAngles[2] * kDegreesToRadians);
}

void Group_UpdateBoundingBox(Element* element) {
  if (!Element_IsFull(element)) return;
  GroupsServices* groups = Groups::Get();
  if (!groups) return;
  const KindDisplayData& data = element->kindData;
  // The record holds a corner and a size, the region takes two opposite corners: corner 1 with
  // size 4 runs from 1 to 5.
  groups->RegionSetBox(&element->kindData.boxRegion, data.boxCorner[0], data.boxCorner[1], data.boxCorner[2],
                       data.boxCorner[0] + data.boxSize[0], data.boxCorner[1] + data.boxSize[1],
                       data.boxCorner[2] + data.boxSize[2]);
}

void Element_GetVertexListInfo(const Element* element, int32_t* value, VertexList** list) {
  const bool full = Element_IsFull(element);
  if (value) *value = full ? element->kindData.vertexListValue : 0;
  if (list) *list = full ? element->kindData.vertexList : nullptr;
}

bool Element_HasSetList(const Element* element) {
  ElementsServices* elements = Elements::Get();
  return element && elements && elements->SetList_Count(element) > 0;
}

// Unlike Element_GetVertexListInfo, this leaves both outputs untouched for an element that is not
// full, so callers preset them.
void Element_GetDisplayColorIndex(const Element* element, int32_t* index, int32_t* color) {
  if (!Element_IsFull(element)) return;
  if (index) *index = element->kindData.displayColorIndex[0];
  if (color) *color = element->kindData.displayColorIndex[1];
}

void Element_SetDisplayColorIndex(Element* element, const int32_t* index, const int32_t* color) {
  if (!Element_IsFull(element)) return;
  if (index) element->kindData.displayColorIndex[0] = *index;
  if (color) element->kindData.displayColorIndex[1] = *color;
}

void Element_AssignNextHue(ColorARGB& color) {
  HueToColor(color, NextHue());
  ViewsServices* views = Views::Get();
  ScaleColor(color, views ? views->DisplayBrightness() : 1.0);
  // Advanced after use, so the calls run through 0, 60, 120, 180, 240 and 300; the next sum, 360,
  // wraps and the seventh colour repeats the first hue.
  NextHue() += 60.0;
  if (NextHue() >= 360.0) NextHue() = 0.0;
}

void Element_ResetDisplayHue() { NextHue() = 0.0; }

bool Element_TestVisibleBit(const Element* element) { return Element_IsVisible(element); }

void Element_GetCurrentTransform(Element* element, double position[3], double rotation[3], double scale[3],
                                 double secondPoint[3]) {
  Element_GetPositionAndSecondPoint(element, position, rotation, scale, secondPoint);
}

void Element_SetLocalMatrix(Element* element, const double position[3], const double rotation[3],
                            const double* scale, const double pivot[3]) {
  if (!Element_IsFull(element)) return;
  Matrix4 m;
  // The pivot moves to the origin, the rotation turns about it, then the pivot and the position
  // are added back. With pivot (1, 0, 0) and position (5, 0, 0) the pivot point lands on (6, 0, 0)
  // whatever the rotation.
  MatrixTranslate(m, -pivot[0], -pivot[1], -pivot[2]);
  MatrixRotateEuler(m, element->rotationOrder, rotation[0] * kDegreesToRadians, rotation[1] * kDegreesToRadians,
                    rotation[2] * kDegreesToRadians);
  MatrixTranslate(m, pivot[0], pivot[1], pivot[2]);
  MatrixTranslate(m, position[0], position[1], position[2]);
  if (scale)
    TransformSetVectorAndMatrix3(&element->transform, scale, m);
  else
    TransformSetMatrix3(&element->transform, m);
}

void Element_RefreshLocalMatrix(Element* element) {
  if (!Element_IsFull(element)) return;
  double position[3] = {0, 0, 0};
  double rotation[3] = {0, 0, 0};
  double scale[3] = {1, 1, 1};
  double second[3];
  Element_GetCurrentTransform(element, position, rotation, scale, second);
  Element_SetLocalMatrix(element, position, rotation, scale, second);
}
