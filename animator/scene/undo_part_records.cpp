#include "animator/scene/undo_part_records.h"

#include "animator/channels/channel.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/group_element.h"
#include "animator/scene/sound_element_record.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

namespace {

void WriteReference(Atlas::Strm_Stream& s, const Element* element) {
  Atlas::Strm_Write16Native(s, Atlas::ObjectNodeKind(element));
  Atlas::Strm_Write32Native(s, std::uint32_t(Element_IndexInKind(element)));
}

}  // namespace

void Undo_RecordDeformers(Element* element) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !element || !Element_IsFull(element)) return;
  UndoRecordWriter record(kUndoDeformers);
  if (!record.Active()) return;
  WriteReference(record.Stream(), element);
  transfers->TransferDeformerData(record.Stream(), element, 1);
  record.Finish();
}

void Undo_RecordSkin(Element* element) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  if (!transfers || !element) return;
  UndoRecordWriter record(kUndoSkin);
  if (!record.Active()) return;
  WriteReference(record.Stream(), element);
  if (Atlas::ObjectNodeKind(element) == kKindGroup) transfers->TransferSkin(record.Stream(), element, 1);
  if (Atlas::ObjectNodeKind(element) == kKindEffector) transfers->TransferSkinBindings(record.Stream(), element, 1);
  record.Finish();
}

void Undo_RecordChannelContents(Element* element, std::int32_t id) {
  UndoTransferServices* transfers = UndoTransfers::Get();
  Channel* channel = element ? Channel_FindById(Element_GetChannels(element), id) : nullptr;
  if (!transfers || !channel) return;
  UndoRecordWriter record(kUndoChannelContents);
  if (!record.Active()) return;
  WriteReference(record.Stream(), element);
  Atlas::Strm_Write32Native(record.Stream(), std::uint32_t(id));
  transfers->TransferChannel(record.Stream(), &channel, Element_GetChannels(element), 1);
  record.Finish();
}

void Group_GetByteSettings(const Element* group, std::uint8_t bytes[4]) {
  const GroupElement* g = Group_Record(group);
  if (!g) return;
  bytes[0] = g->displayParameterOn;
  bytes[1] = g->extraChannels;
  bytes[2] = g->dtxs;
  bytes[3] = g->drad;
}

void Group_SetByteSettings(Element* group, const std::uint8_t bytes[4]) {
  GroupElement* g = Group_Record(group);
  if (!g) return;
  g->displayParameterOn = bytes[0];
  g->extraChannels = bytes[1];
  g->dtxs = bytes[2];
  g->drad = bytes[3];
}

void Undo_RecordGroupBytes(Element* group) {
  if (!Group_Record(group)) return;
  const bool ownStep = !Undo_IsRecording();
  if (ownStep) Undo_BeginStep();
  {
    UndoRecordWriter record(kUndoField);
    if (record.Active()) {
      Atlas::Strm_Stream& s = record.Stream();
      WriteReference(s, group);
      Atlas::Strm_Write32Native(s, std::uint32_t(kFieldGroupBytes));
      Atlas::Strm_Write32Native(s, 4);
      std::uint8_t settings[4] = {};
      Group_GetByteSettings(group, settings);
      for (int source : kGroupBytesOrder) Atlas::Strm_Write8(s, settings[source]);
      record.Finish();
    }
  }
  if (ownStep) Undo_EndStep();
}

void Undo_RecordSetList(Element* element, std::int32_t field) {
  UndoServices* undo = Undo::Get();
  if (!undo || !element) return;
  ElementsServices* elements = Elements::Get();
  const std::int32_t n = elements ? elements->SetList_Count(element) : 0;
  undo->Undo_RecordObject(element, field, 8 * n + 8, nullptr);
}

// A cue's word, two times and name of up to 255 bytes.
constexpr std::int32_t kSoundCueBytes = 4 + 16 + 256;

void Undo_RecordSoundMainCue(Element* sound) {
  UndoServices* undo = Undo::Get();
  if (undo && sound && Atlas::ObjectNodeKind(sound) == kKindSound)
    undo->Undo_RecordObject(sound, 22, kSoundCueBytes, nullptr);
}

void Undo_RecordSoundCues(Element* sound) {
  UndoServices* undo = Undo::Get();
  if (!undo || !sound || Atlas::ObjectNodeKind(sound) != kKindSound) return;
  const auto n = std::int32_t(static_cast<SoundElement*>(sound)->cues.size());
  undo->Undo_RecordObject(sound, 23, kSoundCueBytes * n + 4, nullptr);
}

std::int32_t Undo_RotationOrderField(std::int32_t kind) {
  switch (kind) {
    case kKindGroup: return 22;
    case kKindEffector:
    case kKindSmoke: return 23;
    case kKindIKHandle: return 20;
    case kKindForce: return 21;
    default: return -1;
  }
}

void Undo_RecordRotationOrder(Element* element) {
  UndoServices* undo = Undo::Get();
  const std::int32_t field = element ? Undo_RotationOrderField(Atlas::ObjectNodeKind(element)) : -1;
  if (!undo || field < 0 || !Element_IsFull(element)) return;
  const std::int32_t order = element->rotationOrder;
  undo->Undo_RecordObject(element, field, sizeof order, &order);
}

void Undo_RecordLinkFlags(Element* element) {
  UndoServices* undo = Undo::Get();
  if (!undo || !Element_IsFull(element)) return;
  const std::uint32_t words[2] = {Element_GetHierarchyFlags(element),
                                  std::uint32_t(Atlas::ObjectNodeLinkMode(element))};
  undo->Undo_RecordObject(element, kFieldLinkFlags, std::int32_t(sizeof words), words);
}

void Undo_RecordBaseFrame(Element* element) {
  UndoServices* undo = Undo::Get();
  if (!undo || !element) return;
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  undo->Undo_RecordObject(element, kFieldLinkRecord, std::int32_t(sizeof link), &link);
}
