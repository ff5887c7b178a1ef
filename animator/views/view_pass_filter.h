#pragma once
// Which elements a 3-D window's passes draw, from the window's view-options
// word (bit 0 cameras, 1 lights and lighting stages, 2 groups, 3 effectors,
// 4 smoke, 5 IK handles, 6 forces).
#include <cstdint>

struct Element;

// True for every kind the word does not govern.
bool ElementShownInView(const Element* element, std::int32_t options);
// A light the views show: not one on the camera nor an ambient one.
bool LightHasShape(const Element* light);
// Whether a pass takes the element by its kind: shown by the word, a group
// only with a model, a light only with a shape, an IK handle only while active, and in the camera
// window (kind 4) not the element looked through.
bool ElementKindTaken(const Element* element, std::int32_t windowKind, std::int32_t options);
// Whether the icon pass draws the element: visible, with a primitive and
// taken by its kind, except that a photon light looked through keeps its
// icon.
bool ElementIconDrawn(const Element* element, std::int32_t windowKind, std::int32_t options);
// The element is marked for rendering (the preview's elements).
bool ElementIsRenderable(const Element* element);
