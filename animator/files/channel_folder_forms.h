#pragma once
// A deformer's or region's channel folder copied with it: FORM 'Ich1', one
// FORM 'Ich2' per channel of the folder's run (the folder itself is not
// written), each channel as the channel transfer writes it.  Read back into
// another folder, the channels take fresh ids in the element's deformation
// folder, and the records' id fields that named them follow.
#include <cstdint>
#include <vector>

namespace Atlas {
class Strm_Stream;
}
struct Element;

// Ids for the channels of one pasted folder: the next free multiples of 10
// above `start` among those the element's deformation folder uses.
struct ChannelIdAllocator {
  std::vector<std::int32_t> used;  // |id| rounded down to a multiple of 10, ascending
  std::size_t position = 0;
  std::int32_t last = 0;
  std::int32_t step = 10;
};
// False when the element has no deformation folder or it is empty.
bool ChannelIdAllocatorStart(Element* element, std::int32_t start, ChannelIdAllocator* allocator);
std::int32_t ChannelIdAllocatorNext(ChannelIdAllocator* allocator);

// The fields of pasted records that hold channel ids.
using ChannelIdSlots = std::vector<std::int32_t*>;
// Every slot holding `from` that was not remapped yet takes `to`; `done`
// (as long as the slots) marks those remapped, so that an id handed out
// never moves again when a later channel's old id equals it.
void RemapChannelIdSlots(const ChannelIdSlots& slots, std::vector<bool>& done, std::int32_t from, std::int32_t to);

// False when the element has no folder of that id or its run is cut short.
bool WriteChannelFolderForm(Atlas::Strm_Stream& s, Element* element, std::int32_t folderId);
// The body of an 'Ich1' (`size` bytes) into the element's folder of that id,
// after its run: the channels are read whole first, then renumbered from
// `firstId` (below `idLimit`), the slots following, and only then linked in.
// False, with nothing linked and the slots as they were, when a channel
// cannot be read, an 'Ich2' holds none or a channel's id has no size, or
// the ids run out.
bool ReadChannelFolderForm(Atlas::Strm_Stream& s, std::uint32_t size, Element* element, std::int32_t folderId,
                           std::int32_t firstId, std::int32_t idLimit, const ChannelIdSlots& slots);
