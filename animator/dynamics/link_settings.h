#pragma once
// The link dialog's settings of one element, by the dialog's item numbers:
// the link mode and its page, the link flag boxes, the rotation order, the
// joint type and the joint flag boxes, and the copy of one setting onto
// another element.  Each edit records its own undo before it stores and
// changes nothing when the value is already the element's.
#include <cstdint>

struct Element;
struct RigidBodyProperties;

// The page of the link group for a link mode: 1 for mode 2, else 0.
int LinkModePage(std::int32_t mode);
// Link mode 1-3; the flag word and mode recorded together.
bool LinkSetMode(Element* element, std::int32_t mode);

// Whether a flag box (27-31 of page 0, 33-36 of page 1) shows on for the
// flag word, and whether its lock bit dims it.  False for other items.
bool LinkFlagBoxOn(std::uint32_t flags, int item);
bool LinkFlagBoxLocked(std::uint32_t flags, int item);
// The word after a click leaves the box in the state on; a locked box
// leaves the word as it was.
std::uint32_t LinkFlagsWithBox(std::uint32_t flags, int item, bool on);
bool LinkSetFlagBox(Element* element, int item, bool on);

// The kinds that have a rotation order and a joint type of their own here:
// groups, effectors, smoke, IK handles and forces.
bool LinkKindHasJoint(const Element* element);
// Rotation order 1-6, for those kinds only.
bool LinkSetRotationOrder(Element* element, std::int32_t order);

// Joint type 0-9 or a lock mask (bit 15 set).
bool LinkSetJointType(Element* element, std::int32_t jointType);
// The joint type popup's entry (0 a mask type, 1-10 types 0-9; 0 for kinds
// without a joint) and the colour icon of item 6 (0 for those kinds).
int LinkJointTypeEntry(const Element* element);
int LinkJointTypeIcon(const Element* element);
// Joint flag boxes 47, 66, 71, 87: bits 7, 15, 16, 1.  -1 for other items.
int LinkJointFlagBit(int item);
bool LinkSetJointFlagBox(Element* element, int item, bool on);

// Copies the source's setting of a dialog item onto the target.  entry is
// the preset popup's current entry for items 10 and 11.  True when the
// target changed.
bool LinkCopySetting(Element* target, Element* source, int item, int entry);

// The physics fields' copy: kind (90), friction (91), density (92), the
// exclusion (93), margin (94), rebuild shape (95), start asleep (96),
// restitution (97), damping (98).  False when they are equal already or the
// item is none of these.
bool RigidBodyCopyField(RigidBodyProperties* target, const RigidBodyProperties* source, int item);
