#pragma once
// The elements a render takes, in the order the hand-off writes them.
#include <vector>

struct Element;

// Every element of the hierarchy (each root, then its descendants depth
// first), then every model-file element.  False, with the list as far as it
// got, when the walk raised.
bool ElementStack_FillModelFiles(std::vector<Element*>& out);
