#pragma once
// The IBL light set: the one selection set that holds the lights the
// image-based-lighting presets brought into the scene.  It is kept here, by
// the selection sets, so that their removal and undo keep it sound.
#include <cstdint>

struct SelectionSet;
namespace Atlas {
struct ObjectNode;
}

// Null when there is none.
SelectionSet* IBLLightSet();
void SetIBLLightSet(SelectionSet* set);
// The set at 1-based position n of the selection-set list becomes the IBL
// light set; none for n of 0 or less or beyond the end.
SelectionSet* SetIBLLightSetByPosition(std::int32_t n);
// The user's choice of the set at position n (0: none): recorded for undo
// and made only when it is another set; false when nothing changed.
bool ChooseIBLLightSetByPosition(std::int32_t n);
// 1-based position of the IBL light set in its list, 0 for none.
std::int32_t IBLLightSetPosition();
// When the object is the IBL light set it is cleared, recorded for undo
// when asked.
void ForgetIBLLightSet(const Atlas::ObjectNode* object, bool recordUndo);
