// The link and limits callbacks of the model set: a plug-in reads an
// element's link and joint records and moves its link offset.
#include <cmath>
#include <cstring>

#include "animator/plugin_host/geometry_callbacks.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/link_dialog_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/link_file_records.h"

namespace {

void Copy3(const double* from, double* to) { std::memcpy(to, from, 3 * sizeof(double)); }

// Both conditions must hold: a full element of another kind has no link here, and neither has a
// group or effector that is not full.
bool CarriesLink(const Element* element) {
  const std::int32_t kind = Atlas::ObjectNodeKind(element);
  return Element_IsFull(element) && (kind == kKindGroup || kind == kKindEffector);
}

}  // namespace

// The file record is initialised first and overwritten only for an element that carries a link, so
// other elements still yield a complete record of initial values. The output is cleared before the
// copies, which leaves zero in whatever they do not fill.
void PlugInFillLinkRecord(Element* element, PlugInLinkRecord* out) {
  LinkFileRecord record;
  InitObjectTransformRecord(&record);
  if (CarriesLink(element)) {
    HierarchyLink link;
    JointConstraint joint;
    Element_GetBaseFrame(element, &link);
    Element_GetPivotRecord(element, &joint);
    HierarchyLinkToFileRecord(&link, &joint, element->flagWord, &record);
  }
  std::memset(out, 0, sizeof *out);
  out->jointType = record.jointType;
  Copy3(record.pmin, out->positionMinimum);
  Copy3(record.pmax, out->positionMaximum);
  Copy3(record.rmin, out->rotationMinimum);
  Copy3(record.rmax, out->rotationMaximum);
  Copy3(record.loff, out->linkOffset);
  Copy3(record.poff, out->pivotOffset);
  Copy3(record.prot, out->pivotRotation);
  Copy3(record.lrot, out->linkRotation);
  std::memcpy(out->restMatrix, record.matrix.m, sizeof out->restMatrix);
  out->flags = record.flags;
  Copy3(record.pres, out->pivotScale);
}

std::int16_t PlugInCallbackSLNK(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostSetLinkBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* element = PlugInObjectOf(instance, b->object);
  // The checks all come before the first write, so a refused block leaves the element as it was.
  if (b->one != 1 || !b->record || !element || !Element_IsFull(element)) return kPlugInBadRecordErr;
  for (double c : b->record->linkOffset)
    if (!std::isfinite(c)) return kPlugInBadRecordErr;
  // Without the link code the offset could be stored but not applied.
  LinkDialogServices* links = LinkDialogs::Get();
  if (!links) return kPlugInFeatureErr;
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  // The frame is read, changed and written back whole. Only the link offset is taken from the
  // plug-in's record; its other values are ignored.
  Copy3(b->record->linkOffset, link.loff);
  Element_SetBaseFrame(element, link);
  // The position channels are released from link control before the stored records are applied.
  links->LinkFreeTransformChannels(element);
  links->LinkApplyDialog(element);
  return kPlugInNoErr;
}

// Unlike 'SLNK', this needs no full element, only an id that names one. It reads the joint record
// and changes nothing in the scene.
std::int16_t PlugInCallbackGLMT(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostLimitsBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* element = PlugInObjectOf(instance, b->object);
  if (!element) return kPlugInBadRecordErr;
  JointConstraint joint;
  Element_GetPivotRecord(element, &joint);
  LinkGetPositionLimits(&joint, b->positionMinimum, b->positionMaximum);
  LinkGetRotationLimits(&joint, b->rotationMinimum, b->rotationMaximum);
  JointGetStiffness(&joint, b->stiffness);
  JointGetViscosity(&joint, b->viscosity);
  JointGetGravity(&joint, b->gravity);
  const std::uint32_t flags = RecordGetSecondWord(&joint);
  static constexpr int kJointBits[4] = {1, 7, 15, 16};
  b->flags = 0;
  // Four scattered joint bits are packed into bits 0 to 3, and other bits are dropped. Joint flags
  // 0x8002 have bits 1 and 15 set, which are entries 0 and 2, so the plug-in gets 5.
  for (int n = 0; n < 4; ++n)
    if ((flags >> kJointBits[n]) & 1u) b->flags |= 1u << n;
  return kPlugInNoErr;
}
