#pragma once
// Changes of one joint's or bone's geometry that leave its direct children
// where they belong relative to it: a new length carries them along the
// bone's axis, a new bone vector turns them with the bone.  The axis is the z
// axis of the offset rotation (Element_GetOrientationMatrix).
struct Element;

// Moves the child's link offset by the distance along the effector's axis
// and takes the current length into the length cache.  No undo.
bool EffectorCarryChild(Element* effector, Element* child, double distance);
// Every direct child; no undo, no re-evaluation.
bool EffectorCarryChildren(Element* effector, double distance);
// Carries every direct child by (new - old), each base frame recorded for
// undo; false, nothing posted, without children.
bool EffectorLengthChanged(Element* effector, double oldLength, double newLength);
// Stores the joint vector and turns the direct children from the old offset
// rotation onto the new one (the same one while bit 31 of the bone flags is
// clear).  No undo: the channel edit that led here was recorded.
bool EffectorSetBoneVector(Element* effector, const double vector[3]);
// A joint or bone becomes two links of half its length: a new effector
// after it, a copy of it, takes over its children where they were (world
// positions kept).  Answers the new link; null for other subtypes or when
// no effector can be made.
Element* EffectorSubdivide(Element* effector);
// A bone's current rotation goes into its offset: every rotation key and
// constant is offset by minus the rotation (zero now, the animation kept
// relative to it), the offset takes the rotation, and the children are
// carried by the new offset.  Nothing for other subtypes.
void BoneFoldRotation(Element* effector);
