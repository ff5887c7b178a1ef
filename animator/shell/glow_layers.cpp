/*
 * Keeps the project's glow layers in one linked list and ties each layer to optional animation
 * channels on an element. A layer holds its radius and intensity itself; when it has a channel,
 * readers take the value from there and setters write both places. Undo saves the list as a whole,
 * with elements written as ids, and rebuilds it on reading, while the channels are recorded
 * separately. A merge swaps the list head out and later joins or restores it. Elements are only
 * pointed to, so one that goes away must be taken out of the layers first.
 */
#include "animator/shell/glow_layers.h"

#include <algorithm>
#include <utility>
#include <memory>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/custom_channels.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/scene/undo_services.h"
#include "base/files/strm_stream.h"
#include "base/string_lists.h"

namespace {

constexpr int kChannelNames = 26000;
constexpr int kRadiusName = 224;
constexpr int kIntensityName = 50;

// The head of the project's list, which owns its layers: they are freed by walking on from here.
GlowLayer* gHead = nullptr;

// An id of 0 means the layer has no such channel, and a layer without an element has none either.
// Both give null, as does an id the element no longer has.
Channel* ChannelOf(const Element* element, std::int32_t id) {
  return element && id ? Channel_FindById(Element_GetChannels(element), id) : nullptr;
}

// The stored value is the answer when no channel is found, and also what value starts with before
// the channel is evaluated.
double ValueAt(const GlowLayer* layer, std::int32_t channelId, double stored, double time) {
  if (!layer) return 0;
  Channel* channel = ChannelOf(layer->element, channelId);
  if (!channel) return stored;
  ChannelTiming request;
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, time, 0);
  double value = stored;
  Channel_Evaluate(channel, &request, ValueTypeDouble, &value);
  return value;
}

// The stored value is updated even when a channel exists, so it is there to fall back on, and to
// start new channels from, once the channel is gone.
void SetValue(GlowLayer* layer, double* stored, std::int32_t channelId, double value, bool recordUndo) {
  if (!layer) return;
  *stored = value;
  // Mode 4 records the curves it changes.
  if (Channel* channel = ChannelOf(layer->element, channelId))
    Channel_SetValue(channel, ValueTypeDouble, &value, recordUndo ? 4 : 0);
}

FWStr<255> ListText(int item) {
  FWStr<255> text;
  GetIndStringToFWString(text, kChannelNames, item);
  return text;
}

std::string CText(const FWString& s) { return std::string(s.Data(), s.Length()); }

std::uint32_t ElementId(const Element* element) { return element ? std::uint32_t(Atlas::ObjectNodeID(element)) : 0; }

Element* ElementOf(std::uint32_t id) { return id ? Element_FindByIdFast(std::int32_t(id)) : nullptr; }

// Field order and widths have to match ReadLayer exactly, as the record carries no tags or sizes.
// A name of 3 characters takes 4 + 3 bytes, and a member takes 8: its element's id, then its
// flags.
void WriteLayer(Atlas::Strm_Stream& s, const GlowLayer& layer) {
  Atlas::Strm_Write32Native(s, std::uint32_t(layer.id));
  Atlas::Strm_Write32Native(s, layer.flags);
  Atlas::Strm_Write32Native(s, std::uint32_t(layer.name.Length()));
  for (std::uint32_t i = 0; i < layer.name.Length(); ++i) Atlas::Strm_Write8(s, std::uint8_t(layer.name.Data()[i]));
  Atlas::Strm_WriteDouble(s, layer.radius);
  Atlas::Strm_WriteDouble(s, layer.intensity);
  Atlas::Strm_Write32Native(s, ElementId(layer.element));
  for (std::int32_t v : {layer.reserved, layer.folderChannel, layer.radiusChannel, layer.intensityChannel})
    Atlas::Strm_Write32Native(s, std::uint32_t(v));
  Atlas::Strm_Write32Native(s, std::uint32_t(layer.members.size()));
  for (const GlowMember& m : layer.members) {
    Atlas::Strm_Write32Native(s, ElementId(m.element));
    Atlas::Strm_Write32Native(s, m.flags);
  }
}

// The elements are found by id, so those an earlier record of the same
// undo brought back are found too.
std::unique_ptr<GlowLayer> ReadLayer(Atlas::Strm_Stream& s) {
  auto layer = std::make_unique<GlowLayer>();
  // Sets up the node as a layer first; the recorded id then replaces the one it has, so the
  // restored layer answers to the same id as before.
  Atlas::ObjectNodeInit(layer.get(), kGlowLayerKind, 0);
  layer->id = std::int32_t(Atlas::Strm_Read32Native(s));
  layer->flags = Atlas::Strm_Read32Native(s);
  const std::uint32_t length = Atlas::Strm_Read32Native(s);
  std::string name;
  for (std::uint32_t i = 0; i < length; ++i) name.push_back(char(Atlas::Strm_Read8(s)));
  layer->name.Set(name.data(), std::uint32_t(name.size()));
  layer->radius = Atlas::Strm_ReadDouble(s);
  layer->intensity = Atlas::Strm_ReadDouble(s);
  // Null when the id is 0 or no such element is found; the layer is still read in full.
  layer->element = ElementOf(Atlas::Strm_Read32Native(s));
  for (std::int32_t* v : {&layer->reserved, &layer->folderChannel, &layer->radiusChannel, &layer->intensityChannel})
    *v = std::int32_t(Atlas::Strm_Read32Native(s));
  const std::uint32_t members = Atlas::Strm_Read32Native(s);
  for (std::uint32_t i = 0; i < members; ++i) {
    Element* element = ElementOf(Atlas::Strm_Read32Native(s));
    const std::uint32_t flags = Atlas::Strm_Read32Native(s);
    // The flags are read before this test so that a member whose element is gone is dropped
    // without putting the rest of the record out of step.
    if (element) layer->members.push_back({flags, element});
  }
  return layer;
}

// The project's list as one undo record: read back whole, or not at all.
class GlowLayerListUndo : public UndoSerializable {
 public:
  // One method serves both directions. Reading replaces the current list, so pointers to its
  // former layers are no longer valid afterwards.
  void Serialize(Atlas::Strm_Stream& s, bool writing) override {
    if (writing) {
      Atlas::Strm_Write32Native(s, std::uint32_t(Atlas::ObjectNodeCount(gHead)));
      for (GlowLayer* l = gHead; l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l))) WriteLayer(s, *l);
      return;
    }
    const std::uint32_t count = Atlas::Strm_Read32Native(s);
    std::vector<std::unique_ptr<GlowLayer>> read;
    // The whole record is read before the current list is touched. If reading throws, the unique
    // pointers free the new layers and the list stays as it was.
    for (std::uint32_t i = 0; i < count; ++i) read.push_back(ReadLayer(s));
    // The channels are the channel records' to restore: only the layers go.
    for (GlowLayer* l = gHead; l;) {
      // Taken before the delete, which would destroy the link.
      auto* next = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l));
      delete l;
      l = next;
    }
    gHead = nullptr;
    for (auto& layer : read) GlowLayers_Append(layer.release());
  }
};

// The same object is handed over for recording and at installation.
GlowLayerListUndo& ListUndo() {
  static GlowLayerListUndo record;
  return record;
}

}  // namespace

GlowLayer* GlowLayers_Head() { return gHead; }
void GlowLayers_SetHead(GlowLayer* head) { gHead = head; }

// Takes over the layer. In an empty list it becomes the head; otherwise the walk to the last node
// makes each append cost the length of the list.
void GlowLayers_Append(GlowLayer* layer) {
  if (!gHead) gHead = layer;
  else Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(gHead), layer);
}

GlowLayer* GlowLayer_New(const FWString* name, double radius, double intensity) {
  auto* layer = new GlowLayer;
  Atlas::ObjectNodeInit(layer, kGlowLayerKind, 0);
  if (name) layer->name = *name;
  layer->radius = radius;
  layer->intensity = intensity;
  return layer;
}

GlowLayer* GlowLayer_FindById(GlowLayer* list, std::int32_t id) {
  return static_cast<GlowLayer*>(Atlas::ObjectNodeFindID(list, id));
}

// Without a layer, out keeps what it held.
void GlowLayer_GetName(const GlowLayer* layer, FWString& out) {
  if (layer) out = layer->name;
}

// Changes the layer's name alone; GlowLayer_Rename also updates the folder channel.
void GlowLayer_SetName(GlowLayer* layer, const FWString& name) {
  if (layer) layer->name = name;
}

std::uint32_t GlowLayer_GetFlags(const GlowLayer* layer) { return layer ? layer->flags : 0; }

void GlowLayer_SetFlags(GlowLayer* layer, std::uint32_t flags) {
  if (layer) layer->flags = flags;
}

std::int32_t GlowLayer_MemberCount(const GlowLayer* layer) {
  return layer ? std::int32_t(layer->members.size()) : 0;
}

bool GlowLayer_AddMember(GlowLayer* layer, Element* element) {
  if (!layer || !element) return false;
  for (const GlowMember& m : layer->members)
    if (m.element == element) return false;
  layer->members.push_back({0, element});
  return true;
}

bool GlowLayer_RemoveMember(GlowLayer* layer, const Element* element) {
  if (!layer) return false;
  auto found = std::find_if(layer->members.begin(), layer->members.end(),
                            [&](const GlowMember& m) { return m.element == element; });
  if (found == layer->members.end()) return false;
  // Erasing keeps the order of the remaining members.
  layer->members.erase(found);
  return true;
}

double GlowLayer_RadiusAt(const GlowLayer* layer, double time) {
  return layer ? ValueAt(layer, layer->radiusChannel, layer->radius, time) : 0;
}

double GlowLayer_IntensityAt(const GlowLayer* layer, double time) {
  return layer ? ValueAt(layer, layer->intensityChannel, layer->intensity, time) : 0;
}

void GlowLayer_SetRadius(GlowLayer* layer, double value, bool recordUndo) {
  if (layer) SetValue(layer, &layer->radius, layer->radiusChannel, value, recordUndo);
}

void GlowLayer_SetIntensity(GlowLayer* layer, double value, bool recordUndo) {
  if (layer) SetValue(layer, &layer->intensity, layer->intensityChannel, value, recordUndo);
}

void GlowLayer_Rename(GlowLayer* layer, const FWString& name) {
  if (!layer) return;
  layer->name = name;
  // The folder's name is an editable entry of the channel-name table.
  if (Channel* folder = ChannelOf(layer->element, layer->folderChannel))
    if (folder->nameIndex < 0) ChannelNameTable().Set(folder->nameIndex, name);
}

void GlowLayer_SetElement(GlowLayer* layer, Element* element) {
  if (!layer) return;
  // Has to run before the element is replaced, because the deletion finds the channels through
  // layer->element. Nothing is recorded for undo, and the new element gets no channels until
  // GlowLayer_CreateChannels is called.
  if (layer->element && layer->folderChannel) GlowLayer_DeleteChannels(layer, false);
  layer->element = element;
}

// Builds a folder channel named after the layer, with the radius and intensity below it. Existing
// channels are deleted first, so a second call replaces the set and doesn't add another.
void GlowLayer_CreateChannels(GlowLayer* layer, bool recordUndo) {
  if (!layer || !layer->element) return;
  if (layer->folderChannel) GlowLayer_DeleteChannels(layer, recordUndo);
  // Every begin needs its CustomChannels_End, which is why the handler below calls it too before
  // passing an exception on.
  CustomChannels_BeginAtEnd(layer->element, 102, 1, kCustomChannelFolder, 223, kCustomChannelFolder);
  try {
    const std::int32_t folder =
        Channel_AddCustom(CustomLabel, nullptr, CText(layer->name).c_str(), 0, true, false, nullptr, 0, 0);
    if (folder) {
      // The stored values become the starting values of the new channels, so creating them keeps
      // the current radius and intensity.
      const double radius = layer->radius, intensity = layer->intensity;
      const std::int32_t r = Channel_AddCustom(CustomUnsignedReal, nullptr, CText(ListText(kRadiusName)).c_str(), 0,
                                               false, true, &radius, 0, folder);
      const std::int32_t i = Channel_AddCustom(CustomUnsignedReal, nullptr,
                                               CText(ListText(kIntensityName)).c_str(), 0, false, true, &intensity, 0,
                                               folder);
      // The ids are stored together once both channels have been added. If no folder was made they
      // stay 0 and the layer goes on using its stored values.
      layer->folderChannel = folder;
      layer->radiusChannel = r;
      layer->intensityChannel = i;
    }
    CustomChannels_EndFolder();
  } catch (...) {
    CustomChannels_End();
    throw;
  }
  CustomChannels_End();
}

// Removes the layer's folder with everything below it, then the element's custom folder if that
// left it empty. The stored radius and intensity remain, so the layer falls back to them.
void GlowLayer_DeleteChannels(GlowLayer* layer, bool recordUndo) {
  if (!layer || !layer->element || !layer->folderChannel) return;
  Element* element = layer->element;
  // Null when nothing is to be recorded, or when there are no undo services; the deletion goes
  // ahead either way.
  UndoServices* undo = recordUndo ? Undo::Get() : nullptr;
  Channel* head = Element_GetChannels(element);
  if (Channel* folder = Channel_FindById(head, layer->folderChannel)) {
    // Recorded while the channels still exist, as they can't be copied after the next line.
    if (undo) undo->Undo_RecordChannelTree(folder, 1, 11);
    head = Channel_DeleteChildren(head, folder, true);
    // The deletion may return a different head, so the element is given the new one before
    // anything else walks its channels.
    Element_SetChannels(element, head);
    Channel_ResetRefCounts(head);
  }
  // The element's custom folder goes with its last sub-channel.
  Channel* custom = Channel_FindById(head, kCustomChannelFolder);
  // A folder's first child directly follows it in the list. If the next channel is missing or has
  // another parent, the folder is empty: with another layer's folder still inside, that folder is
  // next and the custom one stays.
  if (custom && !(Channel_Next(custom) && Channel_Next(custom)->parent == custom)) {
    if (undo) undo->Undo_RecordWholeChannel(element, kCustomChannelFolder);
    // Unlinked and the element's head updated before the delete, so the element never points to a
    // freed channel.
    head = static_cast<Channel*>(Atlas::ObjectNodeUnlink(head, custom));
    Element_SetChannels(element, head);
    Channel_Delete(custom);
  }
  Channel_ResetRefCounts(head);
  // Zero ids stop later lookups, and a second call returns at the top without doing anything.
  layer->folderChannel = layer->radiusChannel = layer->intensityChannel = 0;
}

// The caller must set *extracted to null or to an existing list, which is then added to. From A,
// B, C with B and C marked, it returns A and *extracted holds B, C. The marks stay set. The
// project's head is not changed here, so a caller passing that list has to store the result.
GlowLayer* GlowLayers_ExtractMarked(GlowLayer* list, GlowLayer** extracted) {
  GlowLayer* head = list;
  for (GlowLayer* layer = list; layer;) {
    // Read before the unlinking, which takes the layer out of the chain being walked.
    auto* next = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(layer));
    if (layer->flags & kGlowLayerMarked) {
      head = static_cast<GlowLayer*>(Atlas::ObjectNodeUnlink(head, layer));
      if (!*extracted) *extracted = layer;
      else Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(*extracted), layer);
    }
    layer = next;
  }
  return head;
}

void GlowLayers_FreeAll() { GlowLayers_FreeAfter(nullptr); }

void GlowLayers_FreeAfter(GlowLayer* last) {
  GlowLayer* layer = static_cast<GlowLayer*>(last ? Atlas::ObjectNodeNext(last) : gHead);
  // The chain is cut before any layer is freed, so the project's list doesn't reach a layer that
  // is going. The first layer to free was fetched above, before the cut.
  if (last) last->next = nullptr;
  else gHead = nullptr;
  while (layer) {
    auto* next = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(layer));
    // Needs the layer's element and channel ids, so it comes before the delete.
    GlowLayer_DeleteChannels(layer, false);
    delete layer;
    layer = next;
  }
}

namespace {

// Holds the open project's list between setting it aside and joining or restoring, and is null
// once either has taken it back.
GlowLayer* gKeptForMerge = nullptr;

// Frees the layers alone and leaves their elements and channels untouched.
void FreeLayers(GlowLayer* head) {
  for (GlowLayer* layer = head; layer;) {
    auto* next = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(layer));
    delete layer;
    layer = next;
  }
}

}  // namespace

void GlowLayers_SetAsideForMerge() {
  // Each call has to be followed by a join or a restore before the next, since a second call would
  // overwrite the kept head.
  gKeptForMerge = gHead;
  gHead = nullptr;
}

void GlowLayers_JoinAfterMerge() {
  GlowLayer* merged = gHead;
  // The kept list goes back first so that the merged layers come after it. If it was empty, the
  // merged list becomes the project's list.
  gHead = std::exchange(gKeptForMerge, nullptr);
  if (merged) GlowLayers_Append(merged);
}

void GlowLayers_RestoreAfterFailedMerge() {
  // Uses the plain free because the merged elements are already gone: GlowLayers_FreeAll would
  // follow their pointers to delete channels.
  FreeLayers(gHead);
  gHead = std::exchange(gKeptForMerge, nullptr);
}

void GlowLayers_RecordForUndo() { Undo_WriteGlowLayers(ListUndo()); }

// Must run while the element is still alive if undo is wanted, because the record asks it for its
// id. An element that no layer holds causes no record.
void GlowLayers_ForgetElement(const Element* element, bool recordUndo) {
  const auto holds = [element](GlowLayer* l) {
    return l->element == element ||
           std::any_of(l->members.begin(), l->members.end(), [element](const GlowMember& m) { return m.element == element; });
  };
  bool held = false;
  for (GlowLayer* l = gHead; l && !held; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l))) held = holds(l);
  if (!held) return;
  // The record names the carrier and members by id: the undo that brings
  // the element back finds it again.
  if (recordUndo) GlowLayers_RecordForUndo();
  // Comes after the recording, which would otherwise save a list that has already lost the
  // element.
  GlowLayers_ElementDeleted(element);
}

// Compares the pointer without following it. A layer that loses its carrier stays in the list with
// its members and uses its stored radius and intensity from then on.
void GlowLayers_ElementDeleted(const Element* element) {
  for (GlowLayer* l = gHead; l; l = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(l))) {
    std::erase_if(l->members, [element](const GlowMember& m) { return m.element == element; });
    if (l->element != element) continue;
    l->element = nullptr;
    l->folderChannel = l->radiusChannel = l->intensityChannel = 0;
  }
}

void GlowLayers_InstallUndo() { Undo_SetGlowLayers(&ListUndo()); }
