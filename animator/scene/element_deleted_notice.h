#pragma once
// The one notice of an element being freed.  Records above the scene that
// keep an element's address for evaluation and the render hand-off (the
// radiosity lists, glow layers, constraint targets, IK handle ends, morph
// target owners, bone bindings, effector segments) each register a holder
// that clears what names the element, so no deletion path leaves them
// dangling.  The removal's recorded forgetting runs first where it applies;
// the holders catch what is left and record nothing.
struct Element;

using ElementDeletedHolder = void (*)(const Element* deleted);

// Adds a holder once (a second registration of the same one is ignored).
void ElementDeleted_AddHolder(ElementDeletedHolder holder);
// Every holder hears of the element, while its record is still whole.
void ElementDeleted_Tell(const Element* deleted);
