#pragma once
// A group's link to a material element, set and followed from the group's
// side: the material becomes the group's linked material and its attachment,
// and a mode-2 link copies the surface one way or the other through the
// materials slot.
struct Element;

// The caller records undo field 27 first when the change is to be undone.
void Group_SetInstanceSource(Element* group, Element* material);
// With mode 2 only: nothing (false) without a linked material or when the
// group's link mode is not 2.  The copy carries the channels' curves.
bool Group_PushToLinkedMaterial(Element* group, int mode);
bool Group_PullFromLinkedMaterial(Element* group, int mode);
