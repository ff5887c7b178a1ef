#pragma once
// A selection set through the field transfer layer (undo records), as one
// sized block: name, flag word, sort rule, then each member's flag word and
// element id.
namespace Atlas {
class Strm_Stream;
}
struct SelectionSet;

// Read, the members are rebuilt from the ids (members whose element is gone
// are left out); read or skipped with no set, the block is passed over.
void TransferSelectionSet(Atlas::Strm_Stream& s, SelectionSet* set, int mode);
