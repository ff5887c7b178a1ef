#pragma once
// The Animation menu (132): the selection flagged, keys at the current time
// for the selection, the keys at the current time deleted, and every key of
// the selection deleted, each in one undo step, while a 3-D view or the
// layout window is in front; the position's form converted; key marks
// cleared; the time markers' dialog; the path window shown, fronted or
// hidden (item 27, checked while shown).  Its curve-mode submenu (150) and the Dynamics submenu (262).
#include <cstdint>

class FWUserOp;

constexpr std::int16_t kMenuAnimation = 132;
constexpr std::int16_t kMenuCurveMode = 150;

// Flag bit 2 of every selected element, in one undo step.
void FlagSelection();
// Selected elements whose position form is `from` (1: channel 1010, 2: the
// channels 1030, 1040 and 1050) take the other form.
void ConvertSelectionForm(std::uint32_t from);
// The key marks of every animated element's channels (only the selected
// elements' with `selectedOnly`), in one undo step.
void ClearKeyMarks(bool selectedOnly);
// The position channels of the selected elements of form 1 or 2 take the
// curve kind of submenu item `item` ('TABL' 1010 for scalar channels, 1011
// for three-component ones), in one undo step.
void SetSelectionCurveMode(std::int16_t item);

// Every editable channel of each selected element takes a key at the time
// of the time-editing mode, holding its current value; elements whose
// animation is locked are left alone.
void AddKeysToSelection();
// The keys at the current time of the selected elements' channels.
void DeleteCurrentKeysOfSelection();
// Every key of the selected elements' channels; the values stay.
void DeleteAllKeysOfSelection();

// The curve fits over the frames and tolerance the user gives (from the
// layout window's frames and 1), each in one undo step: the channels behind
// the selected rows of the layout's third pane, or every channel of the
// selected elements.
void FitSelectedKeys();
void FitSelectionCurves();

void AnimationMenu_Update(FWUserOp* item);
void AnimationMenu_Command(std::int16_t menu, std::int16_t item);
void AnimationMenu_Install();
