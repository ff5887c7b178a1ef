#pragma once
// The project's selection sets: FORM 'slsl' with one FORM 'slst' per set in
// list order.  Other chunks name a set by its place in the list, so the
// reader appends the sets in file order.  Entries are stored as the
// element's kind and 1-based index within its kind, resolved once the whole
// project is read (project_references.h).
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct SelectionSet;

// Nothing while there is no set.
void WriteSelectionSetList(Atlas::Strm_Stream& s);
void WriteSelectionSet(Atlas::Strm_Stream& s, const SelectionSet& set);
// Each set is appended whole or not at all: a damaged 'slst' (an entry count
// its body cannot hold, a cut chunk) raises Strm_FormatErrorX or
// FS_EndOfDataX and leaves the list as it was before that set.
void ReadSelectionSetList(Atlas::Strm_Stream& s, std::uint32_t size);
void ReadSelectionSet(Atlas::Strm_Stream& s, SelectionSet& set, std::uint32_t size);

// Registers the FORM with the project's reader and writer.
void SelectionSetChunks_Register();
