// Channel folders copied with their deformers and regions.
#include "animator/files/channel_folder_forms.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/deformers/deformer_records.h"
#include "animator/files/channel_transfer.h"
#include "animator/files/chunk_body.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/scene/element_access.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

namespace {

constexpr Atlas::FourCC kFolderForm = Atlas::MakeFourCC("Ich1"), kChannelForm = Atlas::MakeFourCC("Ich2");

// Wide enough for the size of the lowest id.
std::int32_t Decade(std::int32_t id) { return std::int32_t(std::llabs(std::int64_t(id)) / 10 * 10); }

}  // namespace

// Gathers the tens in use by the deformation folder's whole run and sorts them, because
// ChannelIdAllocatorNext walks them once from the bottom up. Duplicates do no harm there. The
// start value itself is not handed out: with a start of 2000 the first candidate is 2010.
bool ChannelIdAllocatorStart(Element* element, std::int32_t start, ChannelIdAllocator* a) {
  Channel* head = element ? Element_GetChannels(element) : nullptr;
  Channel_ResetRefCounts(head);
  Channel* root = Channel_FindById(head, kDeformationFolderId);
  if (!root || root->descendantCount <= 0) return false;
  a->used.clear();
  Channel* c = root;
  for (std::int32_t i = 0; i < root->descendantCount; ++i) {
    c = Channel_Next(c);
    if (!c) return false;
    // Whole tens are reserved, since a renumbered channel keeps its last digit: ids 1231 and -1234
    // both enter as 1230.
    a->used.push_back(Decade(c->id));
  }
  std::sort(a->used.begin(), a->used.end());
  a->position = 0;
  a->last = start;
  a->step = 10;
  return true;
}

// Candidates only rise, so the position never has to go back. With 2010, 2020 and 2040 in use and
// a last id of 2000, the first call steps over 2010 and 2020 and returns 2030; the next passes
// 2040 and returns 2050.
std::int32_t ChannelIdAllocatorNext(ChannelIdAllocator* a) {
  for (;;) {
    a->last += a->step;
    while (a->position < a->used.size() && a->used[a->position] < a->last) ++a->position;
    if (a->position == a->used.size() || a->used[a->position] > a->last) return a->last;
  }
}

// Slots holding 2011 and 2021, remapped from 2011 to 2021 and then from 2021 to 2031, end as 2021
// and 2031. Without the marks both would end as 2031.
void RemapChannelIdSlots(const ChannelIdSlots& slots, std::vector<bool>& done, std::int32_t from, std::int32_t to) {
  for (std::size_t i = 0; i < slots.size() && i < done.size(); ++i)
    if (!done[i] && *slots[i] == from) {
      *slots[i] = to;
      done[i] = true;
    }
}

bool WriteChannelFolderForm(Atlas::Strm_Stream& s, Element* element, std::int32_t folderId) {
  Channel* head = element ? Element_GetChannels(element) : nullptr;
  Channel_ResetRefCounts(head);
  Channel* folder = Channel_FindById(head, folderId);
  if (!folder) return false;
  FormScope form(s, kFolderForm);
  // The cursor starts at the folder and steps on before each write, which keeps the folder itself
  // out of the form.
  Channel* c = folder;
  for (std::int32_t i = 0; i < folder->descendantCount; ++i) {
    c = Channel_Next(c);
    if (!c) return false;
    FormScope one(s, kChannelForm);
    TransferChannel(s, &c, head, kTransferWrite);
    one.Complete();
  }
  form.Complete();
  return true;
}

bool ReadChannelFolderForm(Atlas::Strm_Stream& s, std::uint32_t size, Element* element, std::int32_t folderId,
                           std::int32_t firstId, std::int32_t idLimit, const ChannelIdSlots& slots) {
  Channel* head = element ? Element_GetChannels(element) : nullptr;
  Channel* folder = Channel_FindById(head, folderId);
  ChannelIdAllocator ids;
  if (!folder || !ChannelIdAllocatorStart(element, firstId, &ids)) return false;
  // The channels read so far, linked among themselves only: a sub-folder's
  // channels find their parent there by its old id.
  Channel* chain = nullptr;
  Channel* tail = nullptr;
  std::vector<Channel*> read;
  try {
    bool ended = false;
    // The first chunk that is not an 'Ich2' ends the list; an 'Ich2' after it is ignored.
    WalkChunks(s, size, [&](const ProjectChunk& chunk, Atlas::Strm_Stream& body) {
      if (ended || !chunk.IsForm(kChannelForm)) {
        ended = true;
        return;
      }
      if (chunk.size == 0) throw Atlas::FS_EndOfDataX();
      Channel* channel = nullptr;
      TransferChannel(body, &channel, chain, kTransferRead);
      if (!channel) throw Atlas::FS_EndOfDataX();
      channel->previous = channel->next = nullptr;
      // A parent outside the copied run, such as the folder it was copied from, is not found in
      // the chain, so the receiving folder takes its place.
      if (!channel->parent) channel->parent = folder;
      if (tail) {
        tail->next = channel;
        channel->previous = tail;
      } else {
        chain = channel;
      }
      tail = channel;
      read.push_back(channel);
      // Its size would not fit: no copy names it.
      if (channel->id == std::numeric_limits<std::int32_t>::min()) throw Atlas::FS_EndOfDataX();
    });
  } catch (...) {
    // A channel joins the chain before its id is checked, so freeing the chain also frees the one
    // that failed the check.
    ChannelList_Free(chain);
    return false;
  }
  // All ids are drawn before a slot or channel changes, so running out halfway leaves the slots
  // untouched.
  std::vector<std::int32_t> fresh;
  for (Channel* channel : read) {
    const std::int32_t e = ChannelIdAllocatorNext(&ids);
    if (e == 0 || e >= idLimit) {
      ChannelList_Free(chain);
      return false;
    }
    // The last digit survives and the sign does not: -1234 given the ten 2050 becomes 2054.
    fresh.push_back(e + std::abs(channel->id) % 10);
  }
  std::vector<bool> done(slots.size(), false);
  for (std::size_t i = 0; i < read.size(); ++i) {
    // Slots are matched by the size of the old id, so this has to run before the channel's id is
    // overwritten below.
    RemapChannelIdSlots(slots, done, std::abs(read[i]->id), fresh[i]);
    read[i]->id = fresh[i];
    read[i]->element = element;
    Channel_RebuildCurve(read[i]);
  }
  if (chain) {
    Channel_ResetRefCounts(head);
    head = ChannelList_Append(head, chain, Channel_RunEnd(folder));
    Element_SetChannels(element, head);
  }
  Channel_ResetRefCounts(head);
  return true;
}
