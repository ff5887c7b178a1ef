#pragma once
// Binding an IK handle to a chain of selected elements: the elements the
// New IK Handle command collects, the checks a chain must pass (each
// refusal one note alert) and, for a handle already in the scene, the
// rebind as one undo step; and the chain's pose put back to rest.
#include <vector>

struct Element;

// The full elements of the selection, in selection order.
std::vector<Element*>& IKHandleCandidates();
void IKHandleCandidatesRebuild();
void IKHandleCandidatesClear();

// True when bound or the list is empty; false, the handle's ends as they
// were, after the alert that says why not.
bool IKHandleSetChainFromSelection(Element* handle, const std::vector<Element*>& list);

// Puts every element from the end effector up to the chain root (not the
// root itself) back to position and rotation (0, 0, 0), one undo step; a
// handle that does not follow its end effector is then moved onto it.
void IKHandleResetPose(Element* handle);

// Installs the binding as the program's chain service.
void IKHandleBinding_Install();
