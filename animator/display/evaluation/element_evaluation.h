#pragma once
// Brings one element's channels to the time the project shows, leaving the
// channels a constraint drives to the constraint engine.
struct Element;

// Time mode 1 sets every channel's curves to the first key and evaluates
// the unconstrained ones there; the other modes evaluate the unconstrained
// channels at the current frame and time.  Null does nothing.
void EvaluateElementsAtCurrentFrame(Element* element);
