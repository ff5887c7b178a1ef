#pragma once
// A group's map entries in its project FORM: FORM 'strg' with one FORM
// 'stri' per entry (named weights, or a wrapped texture map).
#include <cstdint>

#include "base/files/strm_stream.h"

struct GroupElement;

// Nothing for a group without entries.
void WriteGroupMapEntryList(Atlas::Strm_Stream& s, const GroupElement* group);
// The entries of a 'strg' body of `size` bytes become the group's, in place
// of those it had; an entry of another 'vers' than 1 is skipped.  Damage frees the entries read so far and passes on; the
// group keeps its own.
void ReadGroupMapEntryList(Atlas::Strm_Stream& s, std::uint32_t size, GroupElement* group, std::int32_t version);
