#pragma once
// The Animation menu (132): keys at the current time for the selection, the
// keys at the current time deleted, and every key of the selection deleted,
// each in one undo step, while a 3-D view or the layout window is in front;
// and the path window shown, fronted or hidden (item 27, checked while
// shown).
#include <cstdint>

class FWUserOp;

constexpr std::int16_t kMenuAnimation = 132;

// Every editable channel of each selected element takes a key at the time
// of the time-editing mode, holding its current value; elements whose
// animation is locked are left alone.
void AddKeysToSelection();
// The keys at the current time of the selected elements' channels.
void DeleteCurrentKeysOfSelection();
// Every key of the selected elements' channels; the values stay.
void DeleteAllKeysOfSelection();

void AnimationMenu_Update(FWUserOp* item);
void AnimationMenu_Command(std::int16_t menu, std::int16_t item);
void AnimationMenu_Install();
