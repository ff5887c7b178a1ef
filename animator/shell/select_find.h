#pragma once
// Select > Find, Find Next and Find All: elements by name, with the find
// question's options kept between commands.  A find that matches nothing
// beeps.
#include <cstdint>

class FWUserOp;

// Asks the text, then selects the first element whose name matches.
void SelectFind();
// Selects the next match after the last element found.
void SelectFindNext();
// Asks the text, then selects every match.
void SelectFindAll();
// Find Next needs a project and a last match.
bool SelectFindNext_Enabled();
