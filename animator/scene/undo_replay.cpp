#include "animator/scene/undo_replay.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <initializer_list>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/element_records.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

namespace {

constexpr int kFlagTouched = 70;
// Field codes common to every element.
constexpr std::int32_t kFieldLinkRecord = 6;
constexpr std::int32_t kFieldHierarchyFlags = 11;
constexpr int kScratchBit = 16;

class Replay {
 public:
  explicit Replay(Atlas::Strm_Stream& s) : s_(s) {}

  void Apply(std::uint16_t kind) {
    switch (kind) {
      case kUndoField: Field(); break;
      case kUndoName: Name(); break;
      case kUndoKeyValue: KeyValue(); break;
      case kUndoWholeCurve: WholeCurve(); break;
      case kUndoKeyRemoved: KeyRemoved(); break;
      case kUndoCurveValues: CurveValues(); break;
      case kUndoFrameTable: FrameTable(); break;
      case kUndoCreation: Creation(); break;
      case kUndoDeletion: Deletion(); break;
      case kUndoSubObjectData: SubObjectData(); break;
      case kUndoParentLink: ParentLink(); break;
      case kUndoChannelCreation: ChannelCreation(); break;
      case kUndoWholeChannel: WholeChannel(); break;
      case kUndoCurrentValue: CurrentValue(); break;
      case kUndoChannelFlags: ChannelFlags(); break;
      case kUndoTimeSettings:
        Transfers().TransferTimeSettings(s_, 0);
        Set({2, 3, 4, 5, 6, 9, 10, 12, 14, 22, 64, 71, 72, 73, 74, 75});
        break;
      case kUndoElementOrder: ElementOrder(); break;
      default: throw Atlas::Strm_FormatErrorX();  // its body cannot be passed over
    }
  }

  void Finish();

 private:
  void Set(std::initializer_list<int> flags) {
    for (int f : flags) flags_.set(std::size_t(f));
  }
  // The refresh flags of an element's kind.
  void SetKindFlags(const Element* e) {
    switch (Atlas::ObjectNodeKind(e)) {
      case kKindCamera: Set({2}); break;
      case kKindModelFile: Set({15}); break;
      case kKindLight: Set({3}); break;
      case kKindGroup: Set({4, 9}); break;
      case kKindEffector: Set({5}); break;
      case kKindSound: Set({8}); break;
      case kKindSmoke: Set({12}); break;
      case kKindWorld: Set({14, 22}); break;
      case kKindMaterial: Set({13}); break;
      case kKindIKHandle: Set({6}); break;
      case kKindLightingStage: Set({7}); break;
      case kKindForce: Set({25}); break;
      default: break;
    }
  }
  // The first change to an element in this replay.
  void Touch(Element* e) {
    if (!Element_FlagBit16(e)) return;
    Element_SetFlagBit16(e, false);
    Set({kFlagTouched});
  }

  Element* ReadElementReference() {
    auto kind = std::int16_t(Atlas::Strm_Read16Native(s_));
    auto index = std::int32_t(Atlas::Strm_Read32Native(s_));
    if (kind <= 0 || index <= 0) return nullptr;
    return Element_NthOfKind(kind, index);
  }
  static UndoTransferServices& Transfers() {
    UndoTransferServices* t = UndoTransfers::Get();
    // Written with the transfers, so without them the body cannot be read.
    if (!t) throw Atlas::Strm_FormatErrorX();
    return *t;
  }
  Element* ReadElementLink(std::int32_t* id) {
    Atlas::ObjectNode* object = nullptr;
    Transfers().TransferElementLink(s_, &object, id, 0);
    if (!object || ElementKind_StorageClass(Atlas::ObjectNodeKind(object)) == 0) return nullptr;
    return static_cast<Element*>(object);
  }
  static Channel* FindChannel(Element* e, std::int32_t id) {
    return e ? Channel_FindById(Element_GetChannels(e), id < 0 ? -id : id) : nullptr;
  }

  void Field();
  void Name();
  void KeyValue();
  void WholeCurve();
  void KeyRemoved();
  void CurveValues();
  void FrameTable();
  void Creation();
  void Deletion();
  void SubObjectData();
  void ParentLink();
  void ChannelCreation();
  void WholeChannel();
  void CurrentValue();
  void ChannelFlags();
  void ElementOrder();

  Atlas::Strm_Stream& s_;
  UndoReplayFlags flags_;
};

void Replay::Field() {
  Element* e = ReadElementReference();
  auto field = std::int32_t(Atlas::Strm_Read32Native(s_));
  std::uint32_t count = Atlas::Strm_Read32Native(s_);
  std::vector<std::uint8_t> bytes;
  if (count > 0) {
    // The record lies inside the step: a count past it is damage.
    if (count > s_.GetSize() - s_.GetPosition()) throw Atlas::Strm_FormatErrorX();
    bytes.resize(count);
    s_.Read(bytes.data(), count);
  }
  if (!e) return;
  const auto kind = Atlas::ObjectNodeKind(e);
  switch (field) {
    case kFieldVisible:
      if (count != 1) return;
      Touch(e);
      Element_SetVisible(e, bytes[0] != 0);
      SetKindFlags(e);
      Set(kind == kKindSound ? std::initializer_list<int>{73} : std::initializer_list<int>{71, 72, 73});
      return;
    case kFieldLocked:
      if (count != 1) return;
      Element_SetLocked(e, bytes[0] != 0);
      Set({73});
      return;
    case kFieldAnimationLock:
      if (count != 1) return;
      Element_SetFlagBit2(e, bytes[0] != 0);
      Set({73});
      return;
    case kFieldLinkRecord:
      if (count != sizeof(HierarchyLink) || !Element_IsFull(e)) return;
      {
        HierarchyLink link;
        std::memcpy(&link, bytes.data(), sizeof link);
        Element_SetBaseFrame(e, link);
      }
      Set(kind == kKindForce ? std::initializer_list<int>{0, 72, 74} : std::initializer_list<int>{0, 71, 72, 74});
      return;
    case kFieldHierarchyFlags:
      if (count != 4 || !Element_IsFull(e)) return;
      {
        std::uint32_t word;
        std::memcpy(&word, bytes.data(), 4);
        Element_SetHierarchyFlags(e, word);
      }
      Set({71, 72, 0});
      return;
    default: return;  // fields of the element kinds' own records are theirs to restore
  }
}

void Replay::Name() {
  Element* e = ReadElementReference();
  std::uint8_t counted[256];
  counted[0] = Atlas::Strm_Read8(s_);
  s_.Read(counted + 1, counted[0]);
  if (!e) return;
  Element_SetNameRaw(e, counted);
  Set({73, 76});
  switch (Atlas::ObjectNodeKind(e)) {
    case kKindCamera: Set({2, 0, 26}); break;
    case kKindLight:
    case kKindLightingStage: Set({3, 0}); break;
    case kKindGroup: Set({4, 1, 0}); break;
    case kKindEffector: Set({5, 0}); break;
    case kKindSound: Set({8}); break;
    case kKindSmoke: Set({12, 0}); break;
    case kKindWorld: Set({14}); break;
    case kKindMaterial: Set({13}); break;
    case kKindIKHandle: Set({6, 0}); break;
    case kKindForce: Set({25, 0}); break;
    default: break;
  }
}

void Replay::KeyValue() {
  std::int16_t kind = 0;
  Element* e = nullptr;
  std::int32_t curveId = 0;
  CurveKey* key = nullptr;
  Transfers().TransferKeyRef(s_, &kind, &e, &curveId, &key, 0);
  auto selector = std::int16_t(Atlas::Strm_Read16Native(s_));
  double value = Atlas::Strm_ReadDoubleNative(s_);
  CurveBlock* curve = e ? Channel_FindComponentCurve(Element_GetChannels(e), curveId) : nullptr;
  if (!curve) return;
  Touch(e);
  if (selector == 9) {
    curve->type = std::int16_t(value);
  } else if (!key && curve->count < 2) {
    if (selector == 1) curve->constant = value;
    if (selector == 2) curve->startTime = curve->endTime = value;
  } else {
    if (!key) key = Curve_CurrentKey(curve);
    if (!key) return;
    switch (selector) {
      case 1: key->value = value; break;
      case 2: key->time = value; break;
      case 3: key->tension = float(value); break;
      case 4: key->continuity = float(value); break;
      case 5: key->bias = float(value); break;
      case 6: key->speed = float(value); break;
      case 7: key->acceleration = float(value); break;
      case 8: key->flags = (key->flags & ~0xFFFFu) | (std::uint32_t(value) & 0xFFFFu); break;
      default: break;
    }
    Curve_RebuildSegments(curve);
  }
  SetKindFlags(e);
  Set({64, 71, 72, 73, 74, 75});
}

void Replay::WholeCurve() {
  std::int32_t curveId = 0;
  Element* e = ReadElementLink(&curveId);
  auto count = std::int32_t(Atlas::Strm_Read32Native(s_));
  CurveBlock* curve = e ? Channel_FindComponentCurve(Element_GetChannels(e), curveId) : nullptr;
  if (!curve && count >= 2) {
    // The keys' layout follows the curve's type, which went with the curve.
    throw Atlas::Strm_FormatErrorX();
  }
  if (!curve) {
    std::uint8_t scratch[24];
    s_.Read(scratch, 24);
    return;
  }
  Touch(e);
  Curve_FreeKeys(curve);
  if (count < 2) {
    curve->constant = Atlas::Strm_ReadDoubleNative(s_);
    curve->startTime = Atlas::Strm_ReadDoubleNative(s_);
    curve->endTime = Atlas::Strm_ReadDoubleNative(s_);
  } else {
    Transfers().TransferKeyList(s_, curve, 0);
  }
  Curve_RebuildSegments(curve);
  switch (Atlas::ObjectNodeKind(e)) {
    case kKindCamera:
    case kKindLight:
    case kKindGroup:
    case kKindEffector:
    case kKindSmoke:
    case kKindIKHandle:
    case kKindLightingStage:
    case kKindForce: SetKindFlags(e); break;
    default: break;
  }
  Set({64, 72, 73, 74, 75});
}

void Replay::KeyRemoved() {
  std::int32_t curveId = 0;
  Element* e = ReadElementLink(&curveId);
  auto number = std::int32_t(Atlas::Strm_Read32Native(s_));
  if (number < 1) return;
  CurveBlock* curve = e ? Channel_FindComponentCurve(Element_GetChannels(e), curveId) : nullptr;
  // The key's layout follows the curve's type, which went with the curve.
  if (!curve) throw Atlas::Strm_FormatErrorX();
  Touch(e);
  CurveKey* key = Key_Create(0, 0, curve->type);
  try {
    Transfers().TransferKey(s_, key, curve->type, 0);
  } catch (...) {
    delete key;
    throw;
  }
  // Appended; the curve rebuild after the last record (flag 75) puts it
  // back in time order.
  Curve_AppendKey(curve, key);
  SetKindFlags(e);
  Set({64, 71, 72, 73, 74, 75});
}

void Replay::CurveValues() {
  std::int16_t kind = 0;
  Element* e = nullptr;
  std::int32_t curveId = 0;
  Transfers().TransferCurveValues(s_, &kind, &e, &curveId, 0);
  if (!e) return;
  Touch(e);
  SetKindFlags(e);
  Set({64, 71, 72, 73, 75});
}

void Replay::FrameTable() {
  std::int32_t curveId = 0;
  Element* e = ReadElementLink(&curveId);
  CurveBlock* curve = e ? Channel_FindComponentCurve(Element_GetChannels(e), curveId) : nullptr;
  if (!curve) {
    CurveBlock scratch;
    Transfers().TransferFrameTable(s_, &scratch, 2);
    return;
  }
  curve->frameTable.reset();
  Transfers().TransferFrameTable(s_, curve, 0);
  Set({73});
}

void Replay::Creation() {
  std::uint16_t kind = Atlas::Strm_Read16Native(s_);
  auto index = std::int32_t(Atlas::Strm_Read32Native(s_));
  switch (kind) {
    case kKindCamera:
    case kKindLight:
    case kKindEffector:
    case kKindSmoke:
    case kKindIKHandle:
    case kKindLightingStage:
    case kKindForce:
    case kKindModelFile:
    case kKindGroup:
    case kKindMaterial: {
      Element* e = Element_NthOfKind(kind, index);
      if (!e) return;
      Element_RemoveFromScene(e, false);
      if (kind == kKindMaterial) {
        Set({74, 73});
      } else {
        Set({71, 72, 73, 74});
        if (kind == kKindModelFile || kind == kKindGroup) Set({78});
      }
      return;
    }
    case kUndoObjectSelectionSet:
      if (SelectionSet* set = SelectionSet_AtIndex(index)) {
        SelectionSet_RemoveFromList(set);
        SelectionSet_Free(set);
        Set({95, 17});
      }
      return;
    default:
      std::fputs("WARNING: unhandled undo\n", stdout);
      std::fflush(stdout);
      return;
  }
}

void Replay::Deletion() {
  std::uint16_t kind = Atlas::Strm_Read16Native(s_);
  // Only selection sets are recorded so far; another kind cannot be read.
  if (kind != kUndoObjectSelectionSet) throw Atlas::Strm_FormatErrorX();
  auto beforeId = std::int32_t(Atlas::Strm_Read32Native(s_));
  auto id = std::int32_t(Atlas::Strm_Read32Native(s_));
  Atlas::Strm_Read16Native(s_);  // parent kind, parent id, link id: none for a set
  Atlas::Strm_Read32Native(s_);
  Atlas::Strm_Read32Native(s_);
  SelectionSet* set = SelectionSet_Create(nullptr);
  try {
    Transfers().TransferSelectionSet(s_, set, 0);
  } catch (...) {
    SelectionSet_Free(set);
    throw;
  }
  SelectionSet* before = nullptr;
  for (SelectionSet* s = beforeId ? SelectionSet_ListHead() : nullptr; s && !before;
       s = static_cast<SelectionSet*>(s->next))
    if (s->id == beforeId) before = s;
  if (before) {
    SelectionSet_AddToList(before, set);
  } else {
    SelectionSet_PushFront(set);
  }
  set->id = id;
  Set({95, 17});
}

void Replay::SubObjectData() {
  std::uint16_t kind = Atlas::Strm_Read16Native(s_);
  if (kind != kUndoObjectSelectionSet) throw Atlas::Strm_FormatErrorX();
  auto position = std::int32_t(Atlas::Strm_Read32Native(s_));
  SelectionSet* set = position >= 1 ? SelectionSet_AtIndex(position) : nullptr;
  Transfers().TransferSelectionSet(s_, set, 0);
  if (set) Set({95, 17});
}

void Replay::ParentLink() {
  Element* e = ReadElementReference();
  Element* parent = ReadElementReference();
  std::uint32_t hierarchy = Atlas::Strm_Read32Native(s_);
  if (!e || !Element_IsFull(e)) return;
  Atlas::ObjectNodeSetParent(e, parent);
  Element_SetHierarchyFlags(e, hierarchy);
  SetKindFlags(e);
  Set({71, 72, 73, 74});
}

void Replay::ChannelCreation() {
  Element* e = ReadElementReference();
  auto id = std::int32_t(Atlas::Strm_Read32Native(s_));
  if (!FindChannel(e, id)) return;
  Channel_DeleteGroup(e, id);
  Channel_ResetRefCounts(Element_GetChannels(e));
  Set({9});
}

void Replay::WholeChannel() {
  Element* e = ReadElementReference();
  Atlas::Strm_Read16Native(s_);  // the value kind; the channel carries it too
  auto beforeId = std::int32_t(Atlas::Strm_Read32Native(s_));
  Channel* head = e ? Element_GetChannels(e) : nullptr;
  if (!e) {
    Transfers().TransferChannel(s_, nullptr, nullptr, 2);
    return;
  }
  Channel* channel = nullptr;
  Transfers().TransferChannel(s_, &channel, head, 0);
  if (!channel) return;
  channel->element = e;
  if (beforeId == 0) {
    // It was first: it goes back in front, not after the others.
    if (head) {
      channel->next = head;
      head->previous = channel;
    }
    head = channel;
  } else {
    head = ChannelList_Append(head, channel, Channel_FindById(head, beforeId));
  }
  Element_SetChannels(e, head);
  Channel_ResetRefCounts(head);
  Set({1, 2, 3, 4, 5, 6, 9, 12, 13, 14, 22, 73});
}

void Replay::CurrentValue() {
  std::int32_t id = 0;
  Element* e = ReadElementLink(&id);
  std::uint16_t width = Atlas::Strm_Read16Native(s_);
  Channel* channel = FindChannel(e, id);
  if (!channel || width == 0 || width != Undo_CurrentValueWidth(channel->valueKind)) {
    // Gone or changed: passed over by its width so the step stays in order.
    std::uint8_t scratch[24];
    for (std::uint32_t left = width; left > 0;) {
      std::uint32_t n = left < sizeof scratch ? left : std::uint32_t(sizeof scratch);
      s_.Read(scratch, n);
      left -= n;
    }
    return;
  }
  Touch(e);
  if (width == 8) {
    double v = Atlas::Strm_ReadDoubleNative(s_);
    Channel_StoreCurrent(channel, ValueTypeDouble, &v);
  } else if (width == 24) {
    double v[3];
    s_.Read(v, 24);
    Channel_StoreCurrent(channel, ValueTypeThree, v);
  } else {
    std::uint8_t v[4];
    s_.Read(v, 4);
    Channel_StoreCurrent(channel, ValueTypeColour, v);
  }
  SetKindFlags(e);
  Set({64, 71, 72, 73, 74, 75});
}

void Replay::ChannelFlags() {
  std::int32_t id = 0;
  Element* e = ReadElementLink(&id);
  std::uint32_t word = Atlas::Strm_Read32Native(s_);
  if (Channel* channel = FindChannel(e, id)) channel->flags = word;
  Set({73});
}

void Replay::ElementOrder() {
  Transfers().TransferElementOrder(s_, 0);
  Element_RenumberHierarchy();
  Element_PostChange(kChangeLayoutRebuild, nullptr, 0x4fffff0);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
  for (int pane : {1, 2, 3}) Element_PostChange(kChangeLayoutSelection, ChangeNumber(pane), 0x4fffff0);
}

void Replay::Finish() {
  auto on = [this](int f) { return flags_.test(std::size_t(f)); };
  auto post = [](std::int32_t code, std::intptr_t object, std::uint32_t mask) {
    Element_PostChange(code, object ? ChangeNumber(object) : nullptr, mask);
  };
  if (!Element_IsChangeSuppressed(kChangeCurrentTime)) post(kChangeCurrentTime, 0, 0xfffff);
  if (on(74)) {
    Element_RenumberHierarchy();
    post(kChangeRebuildMenu, 140, 0x7fffffff);
  }
  if (on(75)) {
    for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e))
      for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) Channel_RebuildCurve(c);
  }
  if (on(70)) post(kChangeRedrawViews, 0, 0x7fffff00);
  if (on(72))
    for (int view : {1, 2, 3}) post(kChangeRedrawViews, view, 0x7fffff00);
  if (on(71)) {
    post(kChangeCameraProjection, 4, 0x7ffff000);
    post(kChangeRedrawViews, 4, 0x7fffff00);
  }
  if (on(77)) post(kChangeCameraViewParameters, 4, 0x7ffff000);
  if (on(64)) post(kChangePathWindowSecond, 0, 0x7fffff00);
  if (on(73)) {
    post(kChangeLayoutRedrawPart, 0, 0x4fffff0);
    post(kChangeLayoutRebuild, 0, 0x4fffff0);
    post(kChangeLayoutRedraw31, 0, 0x4ffffff);
    post(kChangeLayout32, 0, 0x4ffffff);
    post(kChangeLayoutRows, 0, 0x4ffffff);
    post(kChangeHierarchy, 0, 0x3fffffff);
    post(kChangeTimingPalette, 0, 0x7ffff000);
    for (int pane : {1, 2, 3}) post(kChangeLayoutSelection, pane, 0x4fffff0);
  }
  bool anyDialog = false;
  for (int f = 0; f < 32; ++f) anyDialog = anyDialog || on(f);
  if (anyDialog) post(kChangeCreateEditor, 0, 0x7ffff0ff);
  if (on(19)) post(kChangeDialogPage, 418, 0x7ffff0ff);
  if (on(9)) post(kChangeDialogPage, 8100, 0x7ffff0ff);
  static constexpr int kDialogs[][2] = {{2, 400},  {3, 401},  {7, 417},  {4, 402},  {5, 406},  {6, 415},  {0, 403},
                                        {1, 404},  {18, 416}, {10, 408}, {20, 419}, {21, 420}, {11, 200}, {14, 409},
                                        {22, 425}, {15, 414}, {16, 413}, {13, 410}, {17, 412}, {12, 407}, {32, 402}};
  for (const auto& d : kDialogs)
    if (on(d[0])) post(kChangeRefreshDialog, d[1], 0x7ffff0ff);
  if (on(95)) post(kChangeRebuildMenu, 0, 0x7fffffff);
  if (on(23)) post(kChangeRefreshDialog, 431, 0x7ffff0ff);
  if (on(24)) post(kChangeRefreshDialog, 430, 0x7ffff0ff);
  post(kChangeSceneBounds, 0, 0x7ffff000);
}

}  // namespace

void Undo_Replay(Atlas::Strm_Stream& stream, std::int32_t length) {
  struct Scope {
    Scope() {
      ElementIdMap_Begin();
      Element_SetFlagBitAll(kScratchBit, true);
    }
    ~Scope() {
      Element_SetFlagBitAll(kScratchBit, false);
      ElementIdMap_End();
    }
  } scope;
  Replay replay(stream);
  Undo_WalkStep(stream, length, [&](std::uint16_t kind) { replay.Apply(kind); });
  replay.Finish();
}
