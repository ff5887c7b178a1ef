#pragma once
// The cached icon of an element's kind in the dialogs' element lists: a
// group with skin data has its own.
#include <cstdint>

struct Element;

// 0 for a kind without an icon.
std::int32_t ElementKindIconId(const Element* element);
