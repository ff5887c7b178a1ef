#pragma once
// Older projects' hierarchy records may hold attachments (FORM 'atch': FORMs
// 'ivat' and chunks 'atky') and auto-rotation arcs (FORM 'auro': FORMs 'ivar'
// and chunks 'arky').  The system keeps neither any more: the readers walk
// the bodies to their end and drop what is there; nothing is ever written.
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

// Consume a body of `size` bytes; the element does not change.  A body
// whose inner chunks do not fit is skipped to its end; a stream that ends
// inside the body raises as any short read does.
void ReadLegacyAttachments(Atlas::Strm_Stream& s, std::uint32_t size, Element* element);
void ReadLegacyArcs(Atlas::Strm_Stream& s, std::uint32_t size, Element* element);
