#include "animator/scene/undo_records.h"

#include <cstring>

#include "animator/channels/channel.h"
#include "base/string_lists.h"
#include "animator/channels/channel_key_edits.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_replay.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/scene/undo_subobject_records.h"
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

void UndoStore::Undo_RecordLayerSets(UndoSerializable& layerSets) { Undo_WriteLayerSets(layerSets); }

bool UndoStore::Undo_IsRecording() { return ::Undo_IsRecording(); }
void UndoStore::Undo_BeginStep() { ::Undo_BeginStep(); }
void UndoStore::Undo_EndStep() { ::Undo_EndStep(); }
void UndoStore::Undo_EndStepUnchanged() { ::Undo_EndStepUnchanged(); }
void UndoStore::Undo_MarkUnavailable() { ::Undo_MarkUnavailable(); }

void UndoStore::Undo_RecordCreation(Atlas::ObjectNode* object) {
  if (!object) return;
  UndoRecordWriter record(kUndoCreation);
  if (!record.Active()) return;
  std::uint16_t kind = Atlas::ObjectNodeKind(object);
  if (Undo_IsSubObjectKind(kind) || kind == kUndoObjectRotoscopeLayer) {
    if (Undo_WriteSubObjectCreation(record.Stream(), object)) record.Finish();
    return;
  }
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

void Undo_RecordChannelName(Element* element, std::int32_t id) {
  Channel* channel = FindChannel(element, id);
  if (!channel) return;
  UndoRecordWriter record(kUndoChannelName);
  if (!record.Active()) return;
  WriteElementReference(record.Stream(), element);
  Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(id));
  FWDynamicString name;
  ChannelNameTable().Get(channel->nameIndex, name);
  const std::uint32_t length = name.Length() > 255 ? 255 : name.Length();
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

namespace {

// The value a selector names, of the key when one is named, else of the
// curve.
double KeyValue(const CurveBlock* curve, const CurveKey* key, std::int16_t selector) {
  if (selector == 9) return curve->type;
  // The extrapolation words before and after the keys (mode and cycle flag).
  if (selector == 10) return curve->before;
  if (selector == 11) return curve->after;
  if (!key) {
    if (selector == 1) return curve->constant;
    if (selector == 2) return curve->startTime;
    return 0;
  }
  switch (selector) {
    case 1: return key->value;
    case 2: return key->time;
    case 3: return curve->type == CurveTCB ? key->tension : 0;
    case 4: return curve->type == CurveTCB ? key->continuity : 0;
    case 5: return curve->type == CurveTCB ? key->bias : 0;
    case 6: return curve->type == CurveSpeed ? key->speed : 0;
    case 7: return curve->type == CurveSpeed ? key->acceleration : 0;
    case 8: return key->flags & 0xFFFF;
    case KeyUndoOutAngle: return key->outAngle;
    case KeyUndoInAngle: return key->inAngle;
    case KeyUndoTangentFlags: return key->tangentFlags;
    default: return 0;
  }
}

}  // namespace

std::vector<std::int32_t> Undo_ComponentIds(Element* element, std::int32_t id, bool withSpeed) {
  if (id > 0) return {id};
  std::int32_t head = (-id / 10) * 10;
  Channel* channel = element ? Channel_FindById(Element_GetChannels(element), head) : nullptr;
  if (!channel) return {};
  const bool keyed = withSpeed && Channel_MainKeyCount(channel) >= 2;
  switch (channel->valueKind) {
    case ChannelScalar:
      return keyed ? std::vector<std::int32_t>{head, head + 1} : std::vector<std::int32_t>{head};
    case ChannelThree:
      return keyed ? std::vector<std::int32_t>{head + 2, head + 3, head + 4, head + 1}
                   : std::vector<std::int32_t>{head + 2, head + 3, head + 4};
    case ChannelColour: return {head + 3, head + 4, head + 5, head + 2};
    default: return {};
  }
}

void Undo_WriteKeyChange(Element* element, std::int32_t curveId, std::int16_t valueSelector,
                         std::int32_t keyNumber) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !element) return;
  CurveBlock* curve = Channel_FindComponentCurve(Element_GetChannels(element), curveId);
  if (!curve) return;
  UndoRecordWriter record(kUndoKeyValue);
  if (!record.Active()) return;
  // A curve of fewer than two keys is its constant: no key is named.
  CurveKey* key = curve->count >= 2 ? Curve_KeyAt(curve, keyNumber > 0 ? keyNumber : 0) : nullptr;
  auto kind = std::int16_t(Atlas::ObjectNodeKind(element));
  transfers->TransferKeyRef(record.Stream(), &kind, &element, &curveId, &key, 1);
  Atlas::Strm_Write16Native(record.Stream(), std::uint16_t(valueSelector));
  double value = KeyValue(curve, key, valueSelector);
  record.Stream().Write(&value, 8);
  record.Finish();
}

void UndoStore::Undo_RecordKeyChange(Element* element, std::int32_t id, std::int16_t valueSelector,
                                     std::int32_t keyNumber) {
  if (!::Undo_IsRecording()) return;
  for (std::int32_t curveId : Undo_ComponentIds(element, id, true))
    Undo_WriteKeyChange(element, curveId, valueSelector, keyNumber);
}

void Undo_WriteChannelValue(Element* element, std::int32_t curveId) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !element) return;
  CurveBlock* curve = Channel_FindComponentCurve(Element_GetChannels(element), curveId);
  if (!curve) return;
  UndoRecordWriter record(kUndoWholeCurve);
  if (!record.Active()) return;
  Atlas::Strm_Stream& s = record.Stream();
  WriteElementLink(s, *transfers, element, curveId);
  Atlas::Strm_Write32Native(s, std::uint32_t(curve->count));
  if (curve->count < 2) {
    for (double v : {curve->constant, curve->startTime, curve->endTime}) s.Write(&v, 8);
  } else {
    transfers->TransferKeyList(s, curve, 1);
  }
  record.Finish();
}

void Undo_WriteChannelKeys(Element* element, std::int32_t curveId) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !element) return;
  CurveBlock* curve = Channel_FindComponentCurve(Element_GetChannels(element), curveId);
  if (!curve) return;
  UndoRecordWriter record(kUndoFrameTable);
  if (!record.Active()) return;
  WriteElementLink(record.Stream(), *transfers, element, curveId);
  transfers->TransferFrameTable(record.Stream(), curve, 1);
  record.Finish();
}

void UndoStore::Undo_RecordChannel(Element* element, std::int32_t id) {
  if (!::Undo_IsRecording()) return;
  for (std::int32_t curveId : Undo_ComponentIds(element, id, true)) Undo_WriteChannelValue(element, curveId);
}

void UndoStore::Undo_RecordChannelKeys(Element* element, std::int32_t id) {
  if (!::Undo_IsRecording()) return;
  for (std::int32_t curveId : Undo_ComponentIds(element, id, false)) Undo_WriteChannelKeys(element, curveId);
}

void UndoStore::Undo_RecordObject(Atlas::ObjectNode* object, std::int32_t field, std::int32_t size,
                                  const void* data) {
  if (!object || size < 0) return;
  const std::uint16_t kind = Atlas::ObjectNodeKind(object);
  UndoTransferServices* transfers = UndoTransfers::Get();
  const bool own = transfers && transfers->HasOwnFieldTransfer(kind, field);
  if (!own && size > 0 && !data) return;
  const bool element = ElementKind_StorageClass(kind) != 0;
  const bool subObject = kind == kUndoObjectTextureMap || kind == kUndoObjectConstraint || kind == kUndoObjectMapEntry;
  if (!element && !subObject) return;
  UndoRecordWriter record(kUndoField);
  if (!record.Active()) return;
  Atlas::Strm_Stream& s = record.Stream();
  Element* owner = nullptr;
  if (element) {
    WriteElementReference(s, static_cast<Element*>(object));
  } else {
    UndoSubObjectPlace place = Undo_FindSubObjectPlace(object);
    if (place.owner) {
      owner = place.owner;
      Atlas::Strm_Write16Native(s, kind);
      Atlas::Strm_Write32Native(s, std::uint32_t(place.position));
      WriteElementReference(s, owner);
    } else if (kind == kUndoObjectTextureMap && (place = Undo_FindMapEntryOfMap(object)).owner) {
      // The map of a group map entry: the entry's field that stands for its
      // map, holding the map's field.
      owner = place.owner;
      Atlas::Strm_Write16Native(s, kUndoObjectMapEntry);
      Atlas::Strm_Write32Native(s, std::uint32_t(place.position));
      WriteElementReference(s, owner);
      Atlas::Strm_Write32Native(s, std::uint32_t(kFieldEntryMap));
      Atlas::Strm_Write32Native(s, 4);
    } else {
      return;  // hangs nowhere: nothing to restore it into
    }
  }
  Atlas::Strm_Write32Native(s, std::uint32_t(field));
  if (own) {
    // The count only says that data follows; the data is the field's own form.
    Atlas::Strm_Write32Native(s, std::uint32_t(size > 0 ? size : 1));
    transfers->TransferField(s, kind, object, owner, field, data, 1);
  } else {
    Atlas::Strm_Write32Native(s, std::uint32_t(size));
    if (size > 0) s.Write(data, std::uint32_t(size));
  }
  record.Finish();
}

namespace {

bool AnyKeyMarked(Channel* channel) {
  CurveBlock* curves[5] = {};
  int n = Channel_AllCurves(channel, curves);
  for (int i = 0; i < n; ++i)
    for (CurveKey* k = curves[i]->firstKey; k; k = NextKey(k))
      if (k->flags & (1u << 15)) return true;
  return false;
}

bool CurveSelected(Channel* channel) {
  const CurveBlock* curve = Channel_GetMainCurve(channel);
  return curve && (curve->flags & CurveSelectedBit);
}

}  // namespace

void UndoStore::Undo_RecordChannelsByType(Element* element, std::int16_t valueSelector, std::int32_t keyNumber,
                                          std::int16_t filter, std::int16_t recordType) {
  if (!element || !::Undo_IsRecording()) return;
  for (Channel* c = Element_GetChannels(element); c; c = Channel_Next(c)) {
    // The channel filter's rule: v > 0 takes group v, v < 0 groups up to -v.
    if (filter > 0 && c->group != filter) continue;
    if (filter < 0 && c->group > -filter) continue;
    const std::int32_t g = -c->id;
    switch (recordType) {
      case 1:
      case 3: Undo_RecordChannel(element, g); break;
      case 5: Undo_RecordKeyChange(element, g, valueSelector, keyNumber); break;
      case 6: Undo_RecordChannelKeys(element, g); break;
      case 7:
        if (AnyKeyMarked(c)) Undo_RecordChannel(element, g);
        break;
      case 8:
        if (c->flags & ChannelMarkedBit) Undo_RecordChannel(element, g);
        break;
      case 9:
        if (CurveSelected(c)) Undo_RecordChannel(element, g);
        break;
      case 2: Undo_RecordKeyRemoved(element, g); break;
      case 4: Undo_RecordCurveValues(element, g); break;
      default: break;
    }
  }
}

namespace {

void WriteRemovedKey(UndoTransferServices& transfers, Element* element, std::int32_t curveId, CurveBlock* curve,
                     CurveKey* key, std::int32_t number) {
  UndoRecordWriter record(kUndoKeyRemoved);
  if (!record.Active()) return;
  WriteElementLink(record.Stream(), transfers, element, curveId);
  Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(key ? number : 0));
  if (key) transfers.TransferKey(record.Stream(), key, curve->type, 1);
  record.Finish();
}

}  // namespace

void Undo_WriteKeyRemoved(Element* element, std::int32_t curveId) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !element) return;
  CurveBlock* curve = Channel_FindComponentCurve(Element_GetChannels(element), curveId);
  if (!curve) return;
  if (curve->count == 2) {
    // Removing one of two keys leaves a constant: both keys go back.
    WriteRemovedKey(*transfers, element, curveId, curve, Curve_KeyAt(curve, 1), 1);
    WriteRemovedKey(*transfers, element, curveId, curve, Curve_KeyAt(curve, 2), 2);
    return;
  }
  CurveKey* current = curve->count >= 2 ? Curve_CurrentKey(curve) : nullptr;
  std::int32_t number = current ? Atlas::ObjectNodeIndexOf(curve->firstKey, current) : 0;
  WriteRemovedKey(*transfers, element, curveId, curve, current, number);
}

void Undo_RecordKeyRemoved(Element* element, std::int32_t id) {
  if (!::Undo_IsRecording()) return;
  for (std::int32_t curveId : Undo_ComponentIds(element, id, true)) Undo_WriteKeyRemoved(element, curveId);
}

void Undo_WriteCurveValues(Element* element, std::int32_t curveId) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !element) return;
  UndoRecordWriter record(kUndoCurveValues);
  if (!record.Active()) return;
  auto kind = std::int16_t(Atlas::ObjectNodeKind(element));
  transfers->TransferCurveValues(record.Stream(), &kind, &element, &curveId, 1);
  record.Finish();
}

void Undo_RecordCurveValues(Element* element, std::int32_t id) {
  if (!::Undo_IsRecording()) return;
  for (std::int32_t curveId : Undo_ComponentIds(element, id, true)) Undo_WriteCurveValues(element, curveId);
}

void UndoStore::Undo_RecordChannelTree(Channel* folder, std::int16_t withFolder, std::int16_t recordType) {
  if (!folder || !::Undo_IsRecording()) return;
  auto record = [&](Channel* c) {
    switch (recordType) {
      case 1:
      case 3: Undo_RecordChannel(c->element, -c->id); break;
      case 10: Undo_RecordChannelCreation(c->element, c->id); break;
      case 11: Undo_RecordWholeChannel(c->element, c->id); break;
      default: break;
    }
  };
  Channel* c = Channel_RunEnd(folder);
  for (std::int32_t n = 0; n < folder->descendantCount && c && c != folder; ++n, c = Channel_Previous(c)) record(c);
  if (withFolder == 1) record(folder);
}

namespace {

void RecordSettings(std::uint16_t kind, void (UndoTransferServices::*transfer)(Atlas::Strm_Stream&, int)) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers) return;
  UndoRecordWriter record(kind);
  if (!record.Active()) return;
  (transfers->*transfer)(record.Stream(), 1);
  record.Finish();
}

}  // namespace

void Undo_RecordTime() { RecordSettings(kUndoTimeSettings, &UndoTransferServices::TransferTimeSettings); }
void Undo_RecordElementOrder() { RecordSettings(kUndoElementOrder, &UndoTransferServices::TransferElementOrder); }

void UndoStore::Undo_RecordDeletion(Atlas::ObjectNode* object) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !object) return;
  const std::uint16_t kind = Atlas::ObjectNodeKind(object);
  const bool element = ElementKind_StorageClass(kind) != 0;
  UndoRecordWriter record(kUndoDeletion);
  if (!record.Active()) return;
  if (Undo_IsSubObjectKind(kind) || kind == kUndoObjectDisplayMesh || kind == kUndoObjectPlugIn) {
    if (Undo_WriteSubObjectDeletion(record.Stream(), object)) record.Finish();
    return;
  }
  if (kind != kUndoObjectSelectionSet && !element) return;
  Atlas::Strm_Stream& s = record.Stream();
  Atlas::Strm_Write16Native(s, kind);
  Atlas::Strm_Write32Native(s, std::uint32_t(object->previous ? object->previous->id : 0));
  Atlas::Strm_Write32Native(s, std::uint32_t(object->id));
  if (kind == kUndoObjectSelectionSet) {
    Atlas::Strm_Write16Native(s, 0);  // a set has no parent and no link
    Atlas::Strm_Write32Native(s, std::uint32_t(-1));
    Atlas::Strm_Write32Native(s, 0);
    transfers->TransferSelectionSet(s, static_cast<SelectionSet*>(object), 1);
    record.Finish();
    return;
  }
  auto* e = static_cast<Element*>(object);
  if (kind != kKindMaterial) {
    Element* parent = Element_GetParent(e);
    Atlas::Strm_Write16Native(s, parent ? Atlas::ObjectNodeKind(parent) : 0);
    Atlas::Strm_Write32Native(s, std::uint32_t(parent ? parent->id : -1));
    Element* link = Element_IsFull(e) ? e->modelFile : nullptr;
    Atlas::Strm_Write32Native(s, std::uint32_t(link ? link->id : 0));
  }
  // The element comes back without its removal mark; the mark stays on the
  // live element, which the removal is still walking.
  const std::uint32_t flagWord = e->flagWord;
  e->flagWord &= ~(1u << kFlagMarkedForRemoval);
  try {
    transfers->TransferElement(s, kind, e, 1);
  } catch (...) {
    e->flagWord = flagWord;
    throw;
  }
  e->flagWord = flagWord;
  record.Finish();
}

void UndoStore::Undo_RecordSubObjectData(Atlas::ObjectNode* object) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !object) return;
  UndoRecordWriter record(kUndoSubObjectData);
  if (!record.Active()) return;
  if (Atlas::ObjectNodeKind(object) != kUndoObjectSelectionSet) {
    if (Undo_WriteSubObjectData(record.Stream(), object)) record.Finish();
    return;
  }
  Atlas::Strm_Write16Native(record.Stream(), kUndoObjectSelectionSet);
  Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(Atlas::ObjectNodePosition(object)));
  transfers->TransferSelectionSet(record.Stream(), static_cast<SelectionSet*>(object), 1);
  record.Finish();
}
