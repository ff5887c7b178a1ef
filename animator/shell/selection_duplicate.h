#pragma once
// The Edit menu's Duplicate: a copy of each selected element with
// everything below it, placed under the same parent, selected with the
// originals, in one undo step.  Model files and worlds are not copied.  An
// IK handle is copied with its chain, once, while the rigging can re-point
// the copy's chain ends (ik_chain_end_services.h); else it is not copied.
#include <cstdint>
#include <vector>

struct Element;

// Whether Duplicate copies the element.
bool SelectionDuplicate_Copies(const Element* element);
// The kinds whose record alone makes a copy (what the clipboard carries).
bool SelectionDuplicate_CopiesKind(std::int32_t kind);
// The selected elements `copies` takes, in scene order, those below another
// one taken left out (they come with it).
std::vector<Element*> SelectionDuplicate_Tops(bool (*copies)(const Element*) = SelectionDuplicate_Copies);
// Makes the copies; the new elements in the order made (each branch top
// first, then what is below it, parents before children).  On a failure
// every copy made is taken out again and the error goes on.
std::vector<Element*> SelectionDuplicate_Run();
// The element and everything below it, parents before children.
std::vector<Element*> SelectionDuplicate_Branch(Element* top);
// Takes copies added to the scene out again (last first) and deletes them.
void SceneCopies_Discard(const std::vector<Element*>& made);
// The change messages of new elements added to the scene and selected.
void SceneCopies_Announce();
