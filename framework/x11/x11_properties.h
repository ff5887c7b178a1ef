#pragma once
// Reading a window property that another client filled: a selection's
// answer (the clipboard, a drop), asked for its size before it is taken.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct _XDisplay;

// Appends the property's bytes to `bytes` and deletes it; `type` gets its
// type (None when there is none).  Answers how many bytes it appended;
// nothing when it could not be read or holds more than `limit` bytes (it is
// deleted unread then).  Items of format 32 come as the client's longs.
std::optional<std::size_t> FWX11TakeProperty(_XDisplay* display, unsigned long window, unsigned long property,
                                             std::size_t limit, unsigned long& type, std::vector<std::uint8_t>& bytes);
