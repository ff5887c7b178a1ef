#include "animator/scene/undo_records.h"

#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_replay.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/strm_stream.h"
#include "base/fw_string.h"
#include "base/object_list.h"

namespace {

void WriteElementReference(Atlas::Strm_Stream& s, const Element* element) {
  Atlas::Strm_Write16Native(s, element ? Atlas::ObjectNodeKind(element) : 0);
  Atlas::Strm_Write32Native(s, std::uint32_t(element ? Element_IndexInKind(element) : 0));
}

Channel* FindChannel(Element* element, std::int32_t id) {
  return element ? Channel_FindById(Element_GetChannels(element), id < 0 ? -id : id) : nullptr;
}

void WriteElementLink(Atlas::Strm_Stream& s, UndoTransferServices& transfers, Element* element, std::int32_t id) {
  Atlas::ObjectNode* object = element;
  transfers.TransferElementLink(s, &object, &id, 1);
}

}  // namespace

std::uint16_t Undo_CurrentValueWidth(std::int16_t valueKind) {
  switch (valueKind) {
    case ChannelScalar: return 8;
    case ChannelThree: return 24;
    case ChannelColour: return 4;
    default: return 0;
  }
}

void UndoStore::Undo_RecordChannelCurrentValue(Element* element, std::int32_t id) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !element) return;
  UndoRecordWriter record(kUndoCurrentValue);
  if (!record.Active()) return;
  Atlas::Strm_Stream& s = record.Stream();
  WriteElementLink(s, *transfers, element, id);
  Channel* channel = FindChannel(element, id);
  std::uint16_t width = channel ? Undo_CurrentValueWidth(channel->valueKind) : 0;
  Atlas::Strm_Write16Native(s, width);
  if (width == 8) {
    double v = 0;
    Channel_GetScalar(channel, &v);
    s.Write(&v, 8);
  } else if (width == 24) {
    double v[3] = {};
    Channel_GetVector(channel, v);
    s.Write(v, 24);
  } else if (width == 4) {
    std::uint8_t v[4] = {};
    Channel_GetColor(channel, v);
    s.Write(v, 4);
  }
  record.Finish();
}

void UndoStore::Undo_RecordChannelFlags(Element* element, std::int32_t id) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !element) return;
  UndoRecordWriter record(kUndoChannelFlags);
  if (!record.Active()) return;
  WriteElementLink(record.Stream(), *transfers, element, id);
  Channel* channel = FindChannel(element, id);
  Atlas::Strm_Write32Native(record.Stream(), channel ? channel->flags : 0);
  record.Finish();
}

void UndoStore::Undo_RecordWholeChannel(Element* element, std::int32_t id) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  Channel* channel = FindChannel(element, id);
  if (!transfers || !channel) return;
  UndoRecordWriter record(kUndoWholeChannel);
  if (!record.Active()) return;
  Atlas::Strm_Stream& s = record.Stream();
  WriteElementReference(s, element);
  Atlas::Strm_Write16Native(s, std::uint16_t(channel->valueKind));
  Channel* before = Channel_Previous(channel);
  Atlas::Strm_Write32Native(s, std::uint32_t(before ? before->id : 0));
  transfers->TransferChannel(s, &channel, Element_GetChannels(element), 1);
  record.Finish();
}

bool UndoStore::Undo_IsRecording() { return ::Undo_IsRecording(); }
void UndoStore::Undo_BeginStep() { ::Undo_BeginStep(); }
void UndoStore::Undo_EndStep() { ::Undo_EndStep(); }
void UndoStore::Undo_MarkUnavailable() { ::Undo_MarkUnavailable(); }

void UndoStore::Undo_RecordCreation(Atlas::ObjectNode* object) {
  if (!object) return;
  UndoRecordWriter record(kUndoCreation);
  if (!record.Active()) return;
  std::uint16_t kind = Atlas::ObjectNodeKind(object);
  Atlas::Strm_Write16Native(record.Stream(), kind);
  // Elements are found again by their place within their kind.
  std::int32_t index = ElementKind_StorageClass(kind) != 0 ? Element_IndexInKind(static_cast<Element*>(object))
                                                           : Atlas::ObjectNodePosition(object);
  Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(index));
  record.Finish();
}

void UndoStore::Undo_RecordParentLink(Element* element) {
  if (!element) return;
  UndoRecordWriter record(kUndoParentLink);
  if (!record.Active()) return;
  WriteElementReference(record.Stream(), element);
  WriteElementReference(record.Stream(), Element_GetParent(element));
  Atlas::Strm_Write32Native(record.Stream(), Element_GetHierarchyFlags(element));
  record.Finish();
}

void Undo_RecordName(Element* element) {
  if (!element) return;
  UndoRecordWriter record(kUndoName);
  if (!record.Active()) return;
  WriteElementReference(record.Stream(), element);
  FWDynamicString name;
  Element_GetName(element, name);
  std::uint32_t length = name.Length() > 255 ? 255 : name.Length();
  Atlas::Strm_Write8(record.Stream(), std::uint8_t(length));
  record.Stream().Write(name.Data(), length);
  record.Finish();
}

void Undo_RecordChannelCreation(Element* element, std::int32_t id) {
  if (!element) return;
  UndoRecordWriter record(kUndoChannelCreation);
  if (!record.Active()) return;
  WriteElementReference(record.Stream(), element);
  Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(id));
  record.Finish();
}

void Undo_InstallStore() {
  static UndoStore store;
  Undo::Install(&store);
  Undo_SetStepReplayer(Undo_Replay);
}
