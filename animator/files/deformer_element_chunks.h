#pragma once
// An element's deformer list in its project FORM (FORM 'dfrm', or the
// legacy 'dflt' chunk of older files) and in its undo records (the list's
// body), on the list chunks of deformer_list_chunks.h.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

// The element's FORM 'dfrm'; nothing without a list or regions.
void WriteElementDeformerList(Atlas::Strm_Stream& s, Element* element);
// A FORM 'dfrm' body: the list read replaces the element's.
void ReadElementDeformerList(Atlas::Strm_Stream& s, std::uint32_t size, Element* element);
// A 'dflt' chunk body: only a list that could be read replaces the
// element's; a group keeps its own otherwise, an effector is left without.
void ReadElementLegacyDeformerList(Atlas::Strm_Stream& s, std::uint32_t size, Element* element);

// Registers the FORM 'dfrm' of element FORMs and installs the undo records'
// deformer chunks (DeformerChunks).
void DeformerElementChunks_Register();
