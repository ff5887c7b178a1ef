#pragma once
// The program's door to an element's editors: the dialog of its kind, or
// the quick editor the keys held at the double click choose.
#include <cstdint>

struct Element;

// The keys that choose an editor, folded from an event's modifier word:
// bit 0 Control, bit 1 Alt, bit 2 F1.  Shift and the other keys do not
// count.
std::uint32_t EditorSelector(std::uint32_t modifiers);
// Opens the editor of the element for the event's modifier word; true when
// one opened (false for null, a kind without an editor, or a dialog not
// installed).
bool Element_OpenEditor(Element* element, std::uint32_t modifiers);
// Hands the element's channel to the path window in one undo step with its
// refresh.  A channel with keys (a folder: on a scalar channel of its run)
// first asks the three-way question: the first answer hands it over with
// the replace flag, the second without.  False for no such channel, no
// path window or a cancel; else whether the window added any.
bool Channel_EditInPathWindow(Element* element, std::int32_t channelId);
