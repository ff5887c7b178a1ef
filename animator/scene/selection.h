#pragma once
// The selection: one global list of the selected elements in the order the
// user selected them, kept in step with each element's selected bit.  Every
// change tells the plug-in host and (while layout echo is on) the layout
// window, and posts the change codes that make views and dialogs follow.
#include <cstdint>

#include "base/object_list.h"

struct Element;
class SelectionServices;

// One selected element; the node header links the list.
struct SelectionNode : Atlas::ObjectNode {
  Element* element = nullptr;
};

// The dialog that change code 13 from the selection refreshes.
constexpr intptr_t kSelectionSetsDialogId = 412;

// Appends the element (no search); false when the node cannot be made.
bool Selection_Add(Element* element);
// False when the element is not listed.
bool Selection_Remove(Element* element);
void Selection_AddOrRemove(Element* element);
void Selection_Extend(Element* element, bool extend);
// A replace-mode click on an element, with the double-click test.
void Selection_Click(Element* element);
// The entry for a click on an element; extend is the Shift key.
void Selection_Toggle(Element* element, bool extend);
// A click on empty space.
void Selection_ClearUnlessExtending(bool extend);
void Selection_DeselectAll();
// Empties the list quietly: only change code 13 is posted.
void Selection_Clear();
// Frees the nodes without touching the elements' bits.
void Selection_FreeList();
int16_t Selection_Count();
SelectionNode* Selection_Head();
// Kind selectors: 0 any; a kind code; -1 neither model file nor world; -2
// scale mode 1-2; -3 rotation mode 1-5; -4 position mode 1-2; -5 with skin;
// -6 a full element.  Anything else is false.
bool Selection_ContainsKind(int32_t selector);
// The first listed element a view of the type may move, or null.
Element* Selection_FirstMovable(int32_t viewType);
// The selection in the layout window's row order: a new list the caller
// frees with SelectionNodeList_Free; null when empty or the window is closed.
SelectionNode* Selection_InLayoutOrder();
void SelectionNodeList_Free(SelectionNode* first);
// After undo rewrote the selected bits: the still-selected elements keep
// their order, the newly selected follow in scene order.
void Selection_RebuildFromFlags();
int32_t Selection_NotifyLayoutOf(Element* element);
void Selection_SetClickMode(int16_t mode);
int16_t Selection_GetClickMode();
void Selection_SetEventTime(int32_t ticks);
// Answers the double-click flag and clears it.
bool Selection_TakeDoubleClick();
void Selection_SetLayoutEcho(bool echo);

// The selection as the picking code reaches it (selection_services.h).
SelectionServices& Selection_Service();
// Teardown and tests: an empty list with the start-up settings.
void Selection_Reset();
