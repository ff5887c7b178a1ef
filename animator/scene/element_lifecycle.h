#pragma once

#include <cstdint>

#include "animator/scene/element_kind_routines.h"

class FWString;
struct Element;

// String lists of the default names.
constexpr int16_t kKindNameList = 30009;
constexpr int16_t kSceneNameList = 30004;

// The default name of a new element of the kind: a text of the name list,
// for most kinds followed by the number the new element will have among its
// kind. False for kinds whose creator names the element itself (model file,
// world, material) and for codes that are no element kind.
bool Element_DefaultName(int32_t kind, FWString& out);
// Item `item` of a string list with a number in decimal in place of its
// "^0", or after it when it has none.
void Element_NumberedName(int16_t list, int16_t item, int32_t number, FWString& out);

// A new, unlinked element of the kind with its default name, or null for a
// kind outside the table; the plug-ins hear of the new element.
Element* Element_Create(int32_t kind);
// The same with the given name (model files ignore it).
Element* Element_CreateNamed(int32_t kind, const FWString& name);
// Copies the settings of source into target (both of source's kind).
void Element_Copy(const Element* source, Element* target);
// Recomputes the element's derived state through its kind's update.
void Element_Update(Element* element);
// Tells the plug-ins, forgets what is pending for the element and frees it
// through its kind. The caller has taken it out of the scene.
void Element_Delete(Element* element);
// Whether the element is shown for drawing, by kind.
bool Element_IsShown(const Element* element);

// Drops every queued change message and pending channel that refers to the
// element (its removal and deletion call it).
void Element_ForgetPending(Element* element);
