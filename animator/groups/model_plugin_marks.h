#pragma once
// Change marks of model plug-in groups: what a change of the scene makes due
// in the state of the plug-in instance attached to a group (a reset, bit 3,
// or a new 'SETM', bit 2), by the kind of change and the plug-in's
// dependency (capability) bits.  The marks wait for the next regeneration.
#include <cstdint>

struct Element;
namespace Atlas {
struct ObjectNode;
}

// Kinds of change.
enum ModelPlugInChange : std::int16_t {
  kModelChangeOwnSettings = 1,     // the group's own settings
  kModelChangeHierarchy = 2,       // removed, shown or hidden, linked or unlinked
  kModelChangeTime = 3,            // frame or time mode
  kModelChangeTransform = 4,       // transforms and materials
  kModelChangeEdit = 5,            // key and texture edits, commands, undo
  kModelChangeElementAccess = 6,   // the element access path
};

// The state bit the change makes due (2 or 3) for a group with a plug-in
// instance; -1 for the change making nothing due and for anything else.
std::int32_t ModelPlugInChangeBit(const Element* element, std::int16_t kind);
// A group: sets that bit in its instance.  A plug-in instance (object kind
// 9): sets its bit 3, and for kind 1 clears its bit 0.
void MarkModelPlugInChange(Atlas::ObjectNode* object, std::int16_t kind);
// The element and each of its ancestors.
void MarkAncestorsChanged(Element* element, std::int16_t kind);
// The object itself, and for a group its ancestors as well.
void MarkPlugInChannelChanged(Atlas::ObjectNode* object, std::int16_t kind);
