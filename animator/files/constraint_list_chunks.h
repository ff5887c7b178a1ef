#pragma once
// An element's constraints in the project file: FORM 'conl' with one FORM
// 'cons' per node in list order ('vtyp' the kind's two codes, 'priv' the
// engine's settings, one 'trgt' per target, 'chid' the node's folder).
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

// Nothing for an element without constraints.
void WriteConstraintList(Atlas::Strm_Stream& s, const Element* element);
// The nodes of a 'conl' body of `size` bytes become the element's list
// (nodes of kinds this program lacks are dropped); the targets stay (kind,
// index) pairs until ConstraintListsResolve.  A cut body raises
// Atlas::Strm_FormatErrorX (or FS_EndOfDataX) and leaves the element's list
// as it was.
void ReadConstraintList(Atlas::Strm_Stream& s, std::uint32_t size, Element* element);
// Turns every read target of every element into its element, once the whole
// project is read (null when the index names none).
void ConstraintListsResolve();
// Routes the 'conl' sub-FORM of element records to the reader.
void ConstraintListChunks_Register();
