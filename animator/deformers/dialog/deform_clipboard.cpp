// The deformer clipboard's payloads.
#include "animator/deformers/dialog/deform_clipboard.h"

#include <algorithm>
#include <functional>

#include "animator/channels/channel.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_copies.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/morph_sets.h"
#include "animator/deformers/region_editing.h"
#include "animator/files/channel_folder_forms.h"
#include "animator/files/chunk_body.h"
#include "animator/files/deformer_list_chunks.h"
#include "animator/scene/element_access.h"
#include "animator/scene/undo_services.h"
#include "base/files/strm_memory_stream.h"
#include "framework/program_clipboard.h"

namespace {

namespace R = DeformRequest;
constexpr Atlas::FourCC kRegionForm = Atlas::MakeFourCC("drgn"), kDeformerForm = Atlas::MakeFourCC("dfrm"),
                        kFolderForm = Atlas::MakeFourCC("Ich1");
constexpr std::int32_t kFirstChannelId = kDeformationFolderId, kChannelIdLimit = kMorphChannelBase;
constexpr std::int32_t kRecordCreated = 10;
constexpr const char* kCopySuffix = " copy";

// The items of one copy, written whole into memory before any is put.
bool PutWhole(Atlas::FourCC type, Element* owner, std::size_t count,
              const std::function<std::int32_t(Atlas::Strm_Stream&, std::size_t)>& writeItem) {
  if (!owner || count == 0) return false;
  Atlas::Strm_MemoryStream s;
  try {
    for (std::size_t i = 0; i < count; ++i)
      if (!WriteChannelFolderForm(s, owner, writeItem(s, i))) return false;
  } catch (...) {
    return false;
  }
  if (s.Size() == 0) return false;
  PutClipboardData(type, s.Data(), s.Size());
  return true;
}

// One paste's undo step: opened unless one is open, the deformer data
// recorded first; a failed paste leaves a step that cannot be undone.
class PasteStep {
 public:
  explicit PasteStep(DeformerContext* c) : context_(c) {
    UndoServices* undo = Undo::Get();
    opened_ = undo && !undo->Undo_IsRecording();
    if (opened_) DeformerNotifyChannelUpdate(c, R::kOpenUndo);
    DeformerNotifyChannelUpdate(c, R::kRecordUndo);
  }
  void Close(bool ok) {
    if (opened_) DeformerNotifyChannelUpdate(context_, R::kCloseUndo);
    if (!ok)
      if (UndoServices* undo = Undo::Get()) undo->Undo_MarkUnavailable();
  }

 private:
  DeformerContext* context_;
  bool opened_ = false;
};

struct Failed {};

// Walks the payload: each item FORM read by `readItem` (which answers the
// new item's folder id, 0 when it failed), then its 'Ich1' into that folder
// with the item's id fields; `done` after each whole item, false when the
// item is refused.  The first chunk that is not an item ends the walk.
// False when anything failed or the payload ends inside an item.
bool ReadItems(DeformerContext* c, const std::uint8_t* bytes, std::uint32_t length, Atlas::FourCC itemForm,
               const std::function<std::int32_t(Atlas::Strm_Stream&, std::uint32_t)>& readItem,
               const std::function<void(ChannelIdSlots&)>& slotsOf, const std::function<bool()>& done) {
  std::vector<std::uint8_t> copy(bytes, bytes + length);
  Atlas::Strm_MemoryStream s(copy.data(), std::uint32_t(copy.size()));
  std::int32_t folder = 0;
  bool ended = false;
  try {
    WalkChunks(s, std::uint32_t(copy.size()), [&](const ProjectChunk& chunk, Atlas::Strm_Stream& body) {
      if (ended) return;
      if (folder == 0) {
        if (!chunk.IsForm(itemForm)) {
          ended = true;
          return;
        }
        folder = readItem(body, chunk.size);
        if (folder == 0) throw Failed{};
        return;
      }
      if (!chunk.IsForm(kFolderForm)) throw Failed{};
      ChannelIdSlots slots;
      slotsOf(slots);
      if (!ReadChannelFolderForm(body, chunk.size, c->owner, folder, kFirstChannelId, kChannelIdLimit, slots))
        throw Failed{};
      if (!done()) throw Failed{};
      DeformerRecordRemoval(c, folder, kRecordCreated);
      folder = 0;
    });
  } catch (...) {
    return false;
  }
  return folder == 0;
}

// Whether the channel of that id lies in the folder of that id.
bool InFolder(Element* owner, std::int32_t id, std::int32_t folder) {
  const Channel* channel = Channel_FindById(Element_GetChannels(owner), id);
  return channel && channel->parent && channel->parent->id == folder;
}

// Whether a pasted deformer's folder lies in its region's and each channel
// it names in its own folder: a damaged payload could have a field name a
// channel of another record, or a channel leave its folder.
bool OwnsItsChannels(Element* owner, DeformerNode* n, std::int32_t regionFolder) {
  if (!InFolder(owner, n->record.settings.id, regionFolder)) return false;
  ChannelIdSlots slots;
  CollectInstanceChannelSlots(n, slots);
  return std::all_of(slots.begin(), slots.end(),
                     [&](const std::int32_t* id) { return InFolder(owner, *id, n->record.settings.id); });
}

bool OwnsItsChannels(Element* owner, DeformRegion* r) {
  const std::int32_t folder = r->record.settings.id;
  for (std::int32_t id : r->channels)
    if (id != 0 && !InFolder(owner, id, folder)) return false;
  for (DeformerNode* n = r->firstDeformer; n; n = n->next)
    if (!OwnsItsChannels(owner, n, folder)) return false;
  return true;
}

}  // namespace

bool DeformClipboardCopyRegions(Element* owner, const std::vector<DeformRegion*>& regions) {
  return PutWhole(kDeformRegionsClipType, owner, regions.size(), [&](Atlas::Strm_Stream& s, std::size_t i) {
    WriteDeformRegionForm(s, *regions[i]);
    return regions[i]->record.settings.id;
  });
}

bool DeformClipboardCopyInstances(Element* owner, const std::vector<DeformerNode*>& instances) {
  return PutWhole(kDeformersClipType, owner, instances.size(), [&](Atlas::Strm_Stream& s, std::size_t i) {
    WriteDeformerForm(s, instances[i]->record);
    return instances[i]->record.settings.id;
  });
}

std::string DeformRegionCopyName(const std::string& name, const std::vector<std::string>& listed) {
  for (int n = 1;; ++n) {
    std::string candidate = name + kCopySuffix;
    if (n >= 2) candidate += " " + std::to_string(n);
    if (candidate.size() > kRegionNameMax) return name;
    if (std::find(listed.begin(), listed.end(), candidate) == listed.end()) return candidate;
  }
}

namespace {

// How one kind of item is pasted: made after the last one added, read
// from its FORM, then adopted (named, registered again: its new folder's
// id, 0 when refused); the fields holding its channel ids; whether, its
// channels read, it names only channels of its own.
template <class Item>
struct ItemPaste {
  std::function<Item*(Item* last)> make;
  std::function<void(Atlas::Strm_Stream& body, std::uint32_t size, Item* item)> read;
  std::function<std::int32_t(Item* item, Item* last)> adopt;
  std::function<void(Item* item, ChannelIdSlots& slots)> slots;
  std::function<bool(Item* item)> sound;
};

// The payload's items after `after`; `last` receives the last one added
// whole.  An item that failed keeps no id of the copied one, so that the
// clean-up never takes a folder it did not make.
template <class Item>
bool PasteItems(DeformerContext* c, const std::uint8_t* bytes, std::uint32_t length, Atlas::FourCC form,
                Item* after, const ItemPaste<Item>& paste, Item** pasted, Item** last) {
  *last = after;
  Item* reading = nullptr;
  const bool ok = ReadItems(
      c, bytes, length, form,
      [&](Atlas::Strm_Stream& body, std::uint32_t size) -> std::int32_t {
        reading = paste.make(*last);
        if (!reading) return 0;
        try {
          paste.read(body, size, reading);
        } catch (...) {
          reading->record.settings.id = 0;
          throw;
        }
        const std::int32_t id = paste.adopt(reading, *last);
        if (id == 0) reading->record.settings.id = 0;
        return id;
      },
      [&](ChannelIdSlots& slots) { paste.slots(reading, slots); },
      [&] {
        if (!paste.sound(reading)) return false;
        if (pasted && !*pasted) *pasted = reading;
        *last = reading;
        return true;
      });
  if (!ok && pasted) *pasted = nullptr;
  return ok;
}

}  // namespace

bool DeformClipboardPasteRegions(DeformerContext* c, const std::uint8_t* bytes, std::uint32_t length,
                                 DeformRegion* after, const std::vector<std::string>& listed, DeformRegion** pasted) {
  if (pasted) *pasted = nullptr;
  if (!c || !c->owner || (!bytes && length)) return false;
  PasteStep step(c);
  const ItemPaste<DeformRegion> paste{
      [&](DeformRegion* last) { return DeformRegionInsert(c, last); },
      [&](Atlas::Strm_Stream& body, std::uint32_t size, DeformRegion* r) { ReadDeformRegionForm(body, size, c, r); },
      [&](DeformRegion* r, DeformRegion* last) {
        r->record.name = DeformRegionCopyName(r->record.name, listed);
        return DeformRegionReregister(c, r, last);
      },
      [](DeformRegion* r, ChannelIdSlots& slots) { CollectRegionChannelSlots(r, slots); },
      [&](DeformRegion* r) { return OwnsItsChannels(c->owner, r); }};
  // The items go in before `stop`: a failure takes back those alone.
  DeformRegion* const stop = after ? after->next : c->firstRegion;
  DeformRegion* last = nullptr;
  const bool ok = PasteItems(c, bytes, length, kRegionForm, after, paste, pasted, &last);
  DeformRegion* first = after ? after->next : c->firstRegion;
  if (ok) {
    // The copied matrices carry the source's origin.
    for (DeformRegion* r = last != after ? first : nullptr; r; r = r == last ? nullptr : r->next) {
      DeformRegionUpdateMatrices(r->record, &c->origin);
      DeformRegionRebuildLattice(r);
    }
    if (last != after) DeformersChanged(c);
  } else if (first && first != stop) {
    // Only what this paste added: a null first would free the whole list.
    DeleteRegionFolders(c->owner, first, stop);
    DeformRegionsFreeRange(c, first, stop);
  }
  step.Close(ok);
  return ok;
}

bool DeformClipboardPasteInstances(DeformerContext* c, DeformRegion* region, DeformerNode* after,
                                   const std::uint8_t* bytes, std::uint32_t length, DeformerNode** pasted) {
  if (pasted) *pasted = nullptr;
  if (!c || !c->owner || !region || (!bytes && length)) return false;
  PasteStep step(c);
  const ItemPaste<DeformerNode> paste{
      [&](DeformerNode* last) { return DeformerNodeNewForLoad(c, region, last); },
      [&](Atlas::Strm_Stream& body, std::uint32_t size, DeformerNode* n) { ReadDeformerForm(body, size, c, region, n); },
      [&](DeformerNode* n, DeformerNode* last) { return DeformerReregister(c, region, n, last); },
      [](DeformerNode* n, ChannelIdSlots& slots) { CollectInstanceChannelSlots(n, slots); },
      [&](DeformerNode* n) { return OwnsItsChannels(c->owner, n, region->record.settings.id); }};
  DeformerNode* const stop = after ? after->next : region->firstDeformer;
  DeformerNode* last = nullptr;
  const bool ok = PasteItems(c, bytes, length, kDeformerForm, after, paste, pasted, &last);
  DeformerNode* first = after ? after->next : region->firstDeformer;
  if (ok) {
    if (last != after) DeformersChanged(c);
  } else if (first && first != stop) {
    DeleteInstanceFolders(c->owner, first, stop);
    DeformerNodesFreeRange(c, region, first, stop);
  }
  step.Close(ok);
  return ok;
}
