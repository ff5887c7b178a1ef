/*
 * Works out a position shift and a new pivot offset from an element's stored link, applies the
 * shift, re-evaluates the element and then stores the pivot. LinkApplyDialog reads the link
 * itself, so a changed link offset has to be stored before the call. It records undo data but
 * opens no step, so the caller must hold one open around it. Elements with and without a parent
 * take different routes to the same two results, the shift d and the new pivot.
 */
#include "animator/dynamics/link_apply.h"

#include <cmath>
#include <numbers>

#include "animator/channels/channel.h"
#include "animator/channels/element_channels.h"
#include "animator/display/evaluation/element_evaluation.h"
#include "animator/dynamics/link_settings.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_services.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace {

constexpr std::int32_t kLinkField = 6;
constexpr std::int32_t kLinkDialogId = 403;
constexpr std::int32_t kPositionChannels[] = {1010, 1030, 1040, 1050};
constexpr std::int32_t kRotationChannels[] = {1100, 1240, 1250, 1260};
constexpr int kLinkRotationOrder = 5;
constexpr double kRadians = std::numbers::pi / 180;

Channel* ChannelOf(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

bool HasSecondPoint(const Element* e) {
  const int kind = Atlas::ObjectNodeKind(e);
  return kind == kKindCamera || kind == kKindLight;
}

}  // namespace

void LinkQueuePositionChannels(Element* element) {
  for (std::int32_t id : kPositionChannels)
    if (Channel* c = ChannelOf(element, id)) DirtyChannels_Add(c, 0);
}

void LinkApplyDialog(Element* element) {
  if (!element || !Element_IsFull(element)) return;
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  double p[3], r[3], s[3];
  Element_GetPosition(element, nullptr, p);
  Element_GetRotation(element, nullptr, r);
  Element_GetScale(element, nullptr, s);
  const double* L = link.loff;

  double d[3], pivot[3];
  Element* parent = Element_GetParent(element);
  // Without a parent the shift is the old pivot offset plus the link offset, turned and scaled.
  // Where poff is already -L the sum is zero, and a matrix without a translation keeps it zero, so
  // a repeated call shifts nothing.
  if (!parent) {
    Atlas::Matrix4 m;
    Atlas::MatrixSetIdentity(m);
    Atlas::MatrixRotateEuler(m, kLinkRotationOrder, link.lrot[0] * kRadians, link.lrot[1] * kRadians,
                             link.lrot[2] * kRadians);
    Atlas::MatrixScale(m, s[0], s[1], s[2]);
    const int order = LinkKindHasJoint(element) ? Element_GetRotationMode(element) : 0;
    Atlas::MatrixRotateEuler(m, order, r[0] * kRadians, r[1] * kRadians, r[2] * kRadians);
    for (int a = 0; a < 3; ++a) d[a] = link.poff[a] + L[a];
    Atlas::TransformPointInPlace(d[0], d[1], d[2], m);
    for (int a = 0; a < 3; ++a) pivot[a] = -L[a];
  } else {
    // With a parent, m takes the element's world matrix back into the parent's space. The shift is
    // the negated position, so p = (3, 0, 0) gives d = (-3, 0, 0).
    Atlas::Matrix4 world, parentWorld, parentInverse, m;
    Element_GetWorldMatrix(element, &world);
    Element_GetWorldMatrix(parent, &parentWorld);
    if (!Atlas::MatrixInvert(parentWorld, parentInverse)) return;  // a degenerate parent leaves the link as it is
    Atlas::MatrixMultiply(world, parentInverse, m);
    Atlas::MatrixTranslate(m, -L[0], -L[1], -L[2]);
    for (int a = 0; a < 3; ++a) pivot[a] = L[a];
    Atlas::TransformPointInPlace(pivot[0], pivot[1], pivot[2], m);
    for (int a = 0; a < 3; ++a) d[a] = -p[a];
  }

  // The early returns all lie above, so an element that is left alone gets no undo record. The
  // link still holds its stored values here; poff must not be replaced before it is recorded.
  if (UndoServices* undo = Undo::Get()) {
    // Every component curve whole (a negative id): the shift changes key
    // values, which the key arrays alone would not bring back.
    for (std::int32_t id : kPositionChannels)
      if (ChannelOf(element, id)) undo->Undo_RecordChannel(element, -id);
    for (std::int32_t id : kRotationChannels)
      if (ChannelOf(element, id)) undo->Undo_RecordChannel(element, -id);
    undo->Undo_RecordObject(element, kLinkField, sizeof link, &link);
  }
  // Cameras and lights pass the same shift for their second point, so that it moves along with the
  // position.
  Element_ApplyScaleFactors(element, d, HasSecondPoint(element) ? d : nullptr, nullptr, nullptr, nullptr, false);
  EvaluateElementsAtCurrentFrame(element);
  for (int a = 0; a < 3; ++a) link.poff[a] = pivot[a];
  Element_SetBaseFrame(element, link);
  LinkQueuePositionChannels(element);
  Element_PostChange(12, ChangeNumber(kLinkDialogId), 0x7ffff0ff);
  Element_PostChange(9, element, 0x7ffff000);
}
