#pragma once
// Animated exports: one motion per element with one track named like its
// node and one key per output frame of the render range (the element's
// transform relative to its parent), played on the node by the animation
// modifier.  A skinned group with bones has one track per bone, keyed from
// the bone's current matrix in the skin, played through its compiled
// skeleton; one without bones is keyed like any other element.
#include <vector>

struct Element;
class ShockWaveSceneBuilder;

// Pass 1: the motion (shared when another element's motion has the name)
// with its mixer, the element's track, and the skeleton modifier on the
// element's model.
void ShockWaveMakeMotion(ShockWaveSceneBuilder& builder, const Element* element);
// Pass 2: the scene evaluated at every output frame, the elements' keys
// taken there; the scene is at the current time again afterwards, also
// when the pass stops.
void ShockWaveSampleFrames(ShockWaveSceneBuilder& builder, const std::vector<Element*>& elements);
void ShockWaveElementKeys(ShockWaveSceneBuilder& builder, const Element* element, double time);
// Pass 3: the node plays its motion; a model without a skeleton modifier is
// code 13.
void ShockWaveSkeletonParameter(ShockWaveSceneBuilder& builder, const Element* element);
