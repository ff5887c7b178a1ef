#pragma once
// Composed texts with several placeholders.
#include <initializer_list>

#include "base/fw_string.h"

// Puts value n in the place of the first "^n" of the text, for every n, in
// one pass: a value holding "^1" (a name the user chose, a name read from a
// file) stays text and is never taken for the place of a later value.
void FWSubstituteParams(FWString& text, std::initializer_list<const FWString*> values);
