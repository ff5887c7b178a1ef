#pragma once
// After a project was opened or merged: every model file is read again and
// each group that comes from it learns where its object FORM and its
// geometry chunks lie in the file now.
#include <cstdint>
#include <vector>

namespace Atlas {
class Strm_Stream;
}
struct Element;

// The full elements that follow the model file, ordered by the index of
// their object FORM; instances of one object keep their list order.
std::vector<Element*> ModelFile_Elements(const Element* modelFile);

// Refreshes the geometry sources of one group from its FORM 'GRUP' body of
// `size` bytes at the stream's position (the stream ends after the body);
// a mesh whose chunks changed id or size loses the parts it held.
void RereadGroupSources(Atlas::Strm_Stream& s, std::uint32_t size, Element* group);

// Walks a FORM '3DFL' body: the elements of the model file, ordered by the
// index of their object FORM (third link value), meet the 'CAMR', 'LITE',
// 'GRUP', 'SMOK' and 'FORC' FORMs in turn; each group met gets its sources
// refreshed (once per FORM, copied to the other groups of that index) and
// every group or effector the FORM's position as its fourth link value.
// Answers the number of groups refreshed.
std::int32_t RelinkModelFileForm(Atlas::Strm_Stream& s, std::uint32_t size, Element* modelFile);

// True when the element's file was read through; false after a cancel, or
// after the note alert (string list 25102 item 44) for a read error.
bool RelinkModelFile(Element* modelFile);

// Every model file with a file reference; a failed one ends the pass with
// User_KeyCancelX.
void RelinkModelFiles();
