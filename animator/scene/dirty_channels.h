#pragma once

#include <cstdint>

#include "animator/scene/rigging_services.h"

struct Channel;
struct Element;

// Channels whose consequences are still to be worked out. Each channel is
// pending once; adding a new one posts change code 49, whose idle handling
// flushes the set.
void DirtyChannels_Add(Channel* channel, int32_t value);
void DirtyChannels_AddObject(Channel* channel);
int32_t DirtyChannels_Count();
Channel* DirtyChannels_At(int32_t index);  // 0-based; null out of range
void DirtyChannels_Clear();
// Notifies each pending channel's kind, re-evaluates what depends on the
// channels that move other elements, then empties the set.
void DirtyChannels_Flush();
// Drops the pending channels of an element that leaves the scene.
void DirtyChannels_ForgetElement(Element* element);
// Drops a channel that is about to be freed.
void DirtyChannels_ForgetChannel(const Channel* channel);

// Transform channels: the position, second-point, rotation and scale ids
// (1150 and 1230 are not among them).
bool Channel_IsTransform(const Channel* channel);
// Whether a change of the channel can move other elements.
bool Channel_AffectsDependants(const Channel* channel);

// The dependants of an element (of everything for null) in evaluation order;
// false for an element without channels or when the collection fails.
bool Constraints_Collect(Element* element, DependencyList* out);
// Drops the entries before the first one whose element passes the test;
// true when one does (the list is left empty otherwise).
bool ElementListForEach(DependencyList& list, bool (*test)(const Element* element));
// Brings every dependant of the channel's owner up to date.
void Element_ReevaluateDependants(Channel* channel);
