#pragma once
// Elements on the clipboard: Edit > Copy with a 3-D view in front puts the
// selected elements, each with everything below it, on the clipboard as
// their element records (the undo records' transfers); Paste adds copies
// of them to the scene, selected, in one undo step.  The bytes pass through
// the scratch file both ways and are offered on the system clipboard under
// a target of their own, so that a paste reads what the clipboard holds now:
// once another program took it, the program's old elements are not pasted.
// What comes from the clipboard is outside input: every count and record
// is checked against the bytes there, and damaged data pastes nothing.
#include <cstdint>
#include <vector>

#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;

inline constexpr Atlas::FourCC kElementsClipType = Atlas::MakeFourCC("TWEL");
// The system clipboard target of the same bytes.
inline constexpr const char* kElementsClipTarget = "application/x-orvane-elements";
// The most bytes a copy puts on the clipboard or a paste takes from it.
inline constexpr std::uint32_t kElementsClipMaxBytes = std::uint32_t(256) << 20;

// The payload: a head (its type, version 2, the element count, the process
// and the project identity it was copied from), then per element its kind,
// the places among the payload's elements of its parent and of the model
// file it follows (-1 for none), its id (0 for a model file copied as
// itself) and its record in a sized block; a group's display mesh follows.
// The model files come first.  Read into another scene than its own, the
// records' references to other elements find none; in its own scene, a
// model file still there is not made again, its copied groups join it.
void ElementPayload_Write(Atlas::Strm_Stream& stream, const std::vector<Element*>& tops);
// Elements made from the payload, linked to their parents among them and
// not yet in the scene, in payload order.  Damaged or foreign data raises
// FS_EndOfDataX or Strm_FormatErrorX, a key or sample of no finite number
// KeyIOException, after deleting what it made.
std::vector<Element*> ElementPayload_Read(Atlas::Strm_Stream& stream);

// A project is open and the selection holds an element Duplicate copies.
bool ElementClipboard_CanCopy();
// False, after an alert that says why, when nothing was put on the clipboard.
// Groups bring the model files they follow; a model file all its groups.
bool ElementClipboard_Copy();
// Copy, then deletes what the copy carried (a model file carried for some
// of its groups only once none is left) and nothing else.
bool ElementClipboard_Cut();
// This program put elements on the clipboard (what it holds now is read by
// the paste).
bool ElementClipboard_CanPaste();
// The elements added; none, after an alert, when the clipboard holds no
// elements or damaged ones, and then the scene and the undo steps are as
// they were.
std::vector<Element*> ElementClipboard_Paste();
