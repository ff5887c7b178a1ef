#pragma once
// Binding an IK handle to a chain of selected elements: the elements the
// New IK Handle command collects, the checks a chain must pass (each
// refusal one note alert) and, for a handle already in the scene, the
// rebind as one undo step.
#include <vector>

struct Element;

// The full elements of the selection, in selection order.
std::vector<Element*>& IKHandleCandidates();
void IKHandleCandidatesRebuild();
void IKHandleCandidatesClear();

// True when bound or the list is empty; false, the handle's ends as they
// were, after the alert that says why not.
bool IKHandleSetChainFromSelection(Element* handle, const std::vector<Element*>& list);

// Installs the binding as the program's chain service.
void IKHandleBinding_Install();
