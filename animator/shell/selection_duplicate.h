#pragma once
// The Edit menu's Duplicate: a copy of each selected element with
// everything below it, placed under the same parent, selected with the
// originals, in one undo step.  Model files and worlds are not copied; nor
// are IK handles, whose chain ends the shell cannot re-point to copies.
#include <vector>

struct Element;

// Whether the element kind is one Duplicate copies.
bool SelectionDuplicate_Copies(const Element* element);
// The selected elements Duplicate copies, in scene order, those below
// another one copied left out (they come with it).
std::vector<Element*> SelectionDuplicate_Tops();
// Makes the copies; the new elements in the order made (each branch top
// first, then what is below it, parents before children).  On a failure
// every copy made is taken out again and the error goes on.
std::vector<Element*> SelectionDuplicate_Run();
