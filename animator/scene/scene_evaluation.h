#pragma once
// Bringing the scene to a time: each element's channels evaluated, its local
// matrix rebuilt when something changed, its active flag (flag bit 29)
// recomputed; then geometry and constraints follow.  The render hand-off and
// the exporters call the full evaluation, the interactive views the filtered
// one.  Lists are element stacks in hierarchy order (parents first).
//
// The time record's flagA is the force flag (every element counts as
// changed), its flagB the evaluate-all flag of the filtered evaluation.
#include <cstdint>

#include "animator/scene/element_stack.h"

struct ChannelTiming;
struct Element;

void Element_EvaluateAtTime(Element* element, const ChannelTiming* time);
void Scene_EvaluateListAtTime(const ElementStack& list, const ChannelTiming* time);
// As the full evaluation, but step 2 skips hidden or animation-locked
// elements that nothing else needs (children, sequences, cameras ...) unless
// the time record asks for every element.
void Scene_EvaluateVisibleAtTime(const ElementStack& list, const ChannelTiming* time);
// Effectors of subtype 4 with option bit 0 refresh the channels of their
// folder 2000.
void Effector_RefreshListAtTime(const ElementStack& list, const ChannelTiming* time);

// Whether the element is drawn at the time by its shown bit and visibility
// channel 1000 (an element of a kind that has one but lacks it counts as
// visible).
bool Element_IsActiveAtTime(Element* element, const ChannelTiming* time);
// The shown bit of the full kinds; false for others.
bool Element_IsShownFull(const Element* element);
bool Element_UpdateActive(Element* element);
// Every element's active flag at the time, parents first, as the
// evaluation's last step sets it: a time change that evaluates channels
// only when they are read still gives the views' renderable marks.
void Scene_UpdateActiveAtTime(const ChannelTiming* time);
void Element_UpdateActiveBelow(Element* element);
void Element_UpdateActiveAll();
// Whether a group's frame sequence shows the element at the time's frame.
bool Group_VisibleAtFrame(Element* element, const ChannelTiming* time);
// Brings the groups of a model file to a time mode and time (change code 37).
void ModelFile_RefreshGroupsAtTime(Element* modelFile, int32_t timeMode, double time, double tolerance);
