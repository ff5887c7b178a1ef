#pragma once
// The picture descriptor FORM 'picd' of lights and cameras: which node of
// the element's own lists it shows as its picture, as 'mode' (how it is
// shown), 'type' (the node's kind code, sign-extended) and 'indx' (the
// node's 1-based place in its list).
#include <cstdint>

namespace Atlas {
class Strm_Stream;
struct ObjectNode;
}  // namespace Atlas

struct PictureDescriptor {
  std::int32_t mode = 0;
  std::int32_t kind = 0;
  std::int32_t index = 0;
};

void WritePictureDescriptor(Atlas::Strm_Stream& s, const PictureDescriptor& descriptor);
// The values of a body of `size` bytes; without a record to take them the
// body is skipped whole.  Other chunks are skipped; a value chunk of fewer
// than 4 bytes raises Atlas::FS_EndOfDataX.
void ReadPictureDescriptor(Atlas::Strm_Stream& s, std::uint32_t size, PictureDescriptor* into);
// The index-th node of a list; none for an index outside 1 .. count (the
// list walk would answer the first node for 0 or less).
Atlas::ObjectNode* PictureDescriptorNode(Atlas::ObjectNode* list, std::int32_t index);
