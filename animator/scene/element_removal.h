#pragma once
// Taking an object out of the scene with every reference other objects hold
// to it, edits of an element's shown, locked and animation-lock bits with
// undo, and walks over every animated element.
#include <cstdint>

namespace Atlas {
struct ObjectNode;
}
struct Element;

// Removes an element or sub-object (display mesh 7, texture map 12,
// selection set 15, group map entry 24) from the scene and frees it;
// records undo for what it changes when asked (the caller opens the step).
// The only camera stays.  Answers the post of change code 42.
bool Element_RemoveFromScene(Atlas::ObjectNode* object, bool recordUndo);

// Bit edits with an undo record first; true when the state changed.
bool Element_SetLockedWithUndo(Element* element, bool locked);
bool Element_SetFlagBit2WithUndo(Element* element, bool animationEnabled);
bool Element_SetVisibleWithUndo(Element* element, bool visible);

// Link value 1 of a full element: the model file it follows.
Element* Element_GetLinkValue0(const Element* element);

// Walks over every animated element.
void Element_UpdateAll();
void Element_SetChannelTimingAll(int32_t mode);
double Time_SnapToKey(double time, double tolerance);
double Time_NearestKeyAll(double time);
// Whether some channel of an animated element has a selected key; and
// every key of every animated element deselected (true when one was).
bool Element_AnyChannelFlagged();
bool Element_ClearKeyMarksAll();
void Element_TimeRangeAll(double* first, double* last);
// The largest frame-key count of the animated elements' channels.
int32_t Element_MaxSampleCountAll();
// The scene's key count: the largest key count of the animated elements'
// channels (a channel without keys counts its constant as one).
int32_t Element_CountKeyed();
// In time modes 2 and 4 each channel's key nearest the mode's time (within
// the snap tolerance) becomes its current key; other modes do nothing.
void Element_MarkCurrentKeys(Element* element);
// Reloads the channels of the element's bone deformers, then (when asked)
// rebuilds its geometry; the second form for every animated element.
void Element_RefreshDeformers(Element* element, bool rebuild);
void Element_RefreshDeformersAll(int32_t ignored, bool rebuild);
// Groups with a plug-in instance take the current time and reload their
// channels (nothing in time mode 1); with mark their layout rows get state 3.
void Group_UpdatePlugInsAll(int32_t timeMode, bool mark);
// Groups only, channels 2010-2019: the group draws in the colour of its
// channel 2010 from now on (option bit 7, recorded first).
void Layout_GroupRowFlag(Element* element, int32_t channelId);
bool Constraints_CanCollect(int16_t* status, int32_t* value);
// Frees every display mesh no group holds, keeping the order of the rest.
void GroupModels_PurgeUnused();
// Records the creation of every element carrying flag bit 16: the ones
// that are not full first, then the full ones.
void Undo_RecordMarkedCreations();

// Undo field codes of the records removal and the bit edits write.
enum RemovalUndoField : int32_t {
  kFieldVisible = 2,
  kFieldLocked = 3,
  kFieldAnimationLock = 4,
  kFieldConstraintNode = 10,
  kFieldIKLinks = 22,
  kFieldLinkedMaterial = 27,
  kFieldLightRef1 = 40,
  kFieldLightRef2 = 41,
  kFieldLinkedLight = 54,
  kFieldGroupOptions = 2120,
};
