#pragma once
// Linking elements under parents and unlinking them without moving them:
// the world pose at the current time goes into the element's link record
// and its transform channels are shifted to match.  The primitives change
// only the records; the commands record undo in one step, renumber the
// hierarchy, evaluate constraints and announce the change.
#include <cstdint>
#include <vector>

struct Element;

// String list 25102 item 55: the link would make a cycle (^0 the detail).
constexpr int16_t kAlertLinkCycle = 55;

// Primitives: no undo, no notification.
void Element_AttachToParent(Element* element, Element* parent, bool keepRotation);
void Element_DetachFromParent(Element* element, bool keepRotation);
void Element_SetParentAll(Element* parent, const std::vector<Element*>& elements);
void SaveParents(std::vector<Element*>& savedOut, const std::vector<Element*>& elements);
void Element_RestoreParents(const std::vector<Element*>& savedParents, const std::vector<Element*>& elements);

// With channel compensation (full elements only).
void Element_LinkTo(Element* element, Element* parent, bool recordUndo);
// pivotMode 1 resets the pivot before the channels are rewritten, 0 after;
// other values leave it.
void Element_Unlink(Element* element, int32_t pivotMode, bool recordUndo);
void Element_LinkAllTo(Element* parent, const std::vector<Element*>& elements);

// Commands.
// False when the link would make a cycle (alert 55, nothing changed) or
// nothing was done.
bool Element_LinkElementsTo(Element* target, const std::vector<Element*>& elements);
void Selection_UnlinkCommand(bool resetPivot);
// Unlinks one element with undo, renumbers and evaluates its constraints;
// no notification.  recordUndo false leaves undo out.
void Element_UnlinkOne(Element* element, bool recordUndo = true);
void Element_RelinkKeepingPose(Element* element, bool recordUndo);
void Element_ModifyKeepingPose(Element* element, void (*function)(Element*, void*), void* userData, bool notify);
// The full elements of the selection, in selection order.
std::vector<Element*> Selection_CollectFullElements();
// Posts the link notifications; the link command posts 45 last.
void Link_PostNotifications(bool hierarchyLast);
