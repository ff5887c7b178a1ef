#pragma once
// The value operations over the selected block of a value sheet (the
// layout window's third pane): fill, set, relative expressions, invert,
// scale, offset, noise, interpolation, repetition, jolt and spring.  Each
// writes frame values (sheets A and C), key values or key parameters (sheet
// B) into the channels behind the selected rows, recording each curve once
// for undo in the step the caller opened.  A row whose selected columns run
// past its own columns is left alone.
#include <cstdint>
#include <string>

#include "animator/dialogs/value_sheet_services.h"

struct LayoutPane;

// Mode 1 fills each row with its value at the current column (held inside
// the selected columns), mode 2 sets every cell to the value.
void ValueSheet_SetValues(LayoutPane* pane, std::int32_t mode, double value);
// The relative expression of the number fields ("+2", "*50%", "!; -1", ...)
// on every cell's value.
void ValueSheet_ApplyExpression(LayoutPane* pane, const std::string& text);
// Mode 1 inverts (255 - v on bytes, 1 - v on flags, else -v), 2 multiplies by
// the amount, 3 adds it.
void ValueSheet_Transform(LayoutPane* pane, std::int32_t mode, double amount);
// Mode 1 adds noise of the amount, mode 2 of the amount times the value; the
// same seed on the same selection and scene gives the same values.
void ValueSheet_Randomize(LayoutPane* pane, std::int32_t mode, double amount, std::int32_t seed);
// Mode 1 a straight, mode 2 a smooth blend between the first and the last
// selected column; those two keep their values.
void ValueSheet_Interpolate(LayoutPane* pane, std::int32_t mode);
// The selected columns over the rest of each row: 1 repeated, 2 mirrored,
// 3 continuing their motion; 4 to 6 the same on the curves whose selected
// values change.
void ValueSheet_Repeat(LayoutPane* pane, std::int32_t mode);
// Modes 1 jolt, 2 relative jolt, 3 spring, 4 relative spring; nothing for a
// single column.
void ValueSheet_Oscillate(LayoutPane* pane, std::int32_t mode, const ValueSheetOscillation& wave);

// The offset the oscillation adds at column x of c1..c2 (a fraction of the
// value in the relative modes).
double ValueSheet_OscillationAt(std::int32_t mode, const ValueSheetOscillation& wave, std::int32_t c1,
                                std::int32_t c2, std::int32_t x);

// Fills the ValueSheets slot.
void ValueSheet_InstallServices(bool install);
