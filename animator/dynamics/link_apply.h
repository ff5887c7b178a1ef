#pragma once
// Re-deriving an element's pivot offset after its link offset or rotation
// changed, so that the element stays where it is: the position keys take
// the shift the new link point makes.
struct Element;

// Nothing for elements that are not full ones.  Records the position and
// rotation keys and the hierarchy link for undo (the caller's step).
void LinkApplyDialog(Element* element);
// Queues the element's position channels for re-evaluation.
void LinkQueuePositionChannels(Element* element);
