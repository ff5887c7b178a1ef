/*
 * Turns a change in the scene into a bit in the stateFlags of the plug-in instances it concerns.
 * ModelPlugInChangeBit decides from the kind of change and the plug-in's capabilityFlags, and the
 * marking functions apply the answer to one object or up the parent chain; no plug-in is called
 * here.
 */
#include "animator/groups/model_plugin_marks.h"

#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"

namespace {

constexpr std::uint32_t Bit(int n) { return 1u << n; }
constexpr std::int32_t kResetDue = 3;
constexpr std::int32_t kSetModelDue = 2;

bool Any(std::uint32_t flags, std::uint32_t bits) { return (flags & bits) != 0; }

}  // namespace

std::int32_t ModelPlugInChangeBit(const Element* element, std::int16_t kind) {
  const GroupElement* g = Group_Record(element);
  if (!g || !g->plugIn) return -1;
  // With capability bit 0 alone, a time change gives 2, an edit gives 3 and a transform change
  // gives -1.
  const std::uint32_t depends = g->plugIn->capabilityFlags;
  switch (kind) {
    case kModelChangeOwnSettings: return kResetDue;
    case kModelChangeHierarchy: return Any(depends, Bit(2)) ? kResetDue : -1;
    case kModelChangeTime: return Any(depends, Bit(0)) ? kSetModelDue : -1;
    case kModelChangeTransform: return Any(depends, Bit(1) | Bit(2)) ? kResetDue : -1;
    case kModelChangeEdit: return Any(depends, Bit(0) | Bit(1) | Bit(2)) ? kResetDue : -1;
    case kModelChangeElementAccess: return Any(depends, Bit(2)) ? kResetDue : -1;
    default: return -1;
  }
}

void MarkModelPlugInChange(Atlas::ObjectNode* object, std::int16_t kind) {
  if (!object) return;
  if (Atlas::ObjectNodeKind(object) == kPlugInInstanceNodeKind) {
    // The node is the instance's first member.
    auto* instance = reinterpret_cast<PlugInInstance*>(object);
    // An instance passed directly gets its reset without a look at its capability bits.
    instance->stateFlags |= Bit(kResetDue);
    if (kind == kModelChangeOwnSettings) instance->stateFlags &= ~Bit(0);
    return;
  }
  auto* element = static_cast<Element*>(object);
  const std::int32_t bit = ModelPlugInChangeBit(element, kind);
  // A bit of 0 or more proves that the group record and its instance exist, so neither is checked
  // again.
  if (bit >= 0) Group_Record(element)->plugIn->stateFlags |= Bit(bit);
}

void MarkAncestorsChanged(Element* element, std::int16_t kind) {
  for (Element* e = element; e; e = Element_GetParent(e)) MarkModelPlugInChange(e, kind);
}

void MarkPlugInChannelChanged(Atlas::ObjectNode* object, std::int16_t kind) {
  MarkModelPlugInChange(object, kind);
  if (object && Atlas::ObjectNodeKind(object) == kKindGroup)
    MarkAncestorsChanged(Element_GetParent(static_cast<Element*>(object)), kind);
}
