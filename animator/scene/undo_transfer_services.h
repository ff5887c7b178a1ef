#pragma once
// The field transfers that undo records are built from.  They belong to the
// project file code, which is built on the scene: it installs them at
// start-up.  Without them, records that need them are not written.
#include <cstdint>

#include "base/service_slot.h"

struct Channel;
struct CurveBlock;
struct CurveKey;
struct Element;
struct SelectionSet;
namespace Atlas {
struct ObjectNode;
class Strm_Stream;
}  // namespace Atlas

class UndoTransferServices {
 public:
  virtual ~UndoTransferServices() = default;
  // An element as kind and position in the global list, then a channel id.
  virtual void TransferElementLink(Atlas::Strm_Stream& s, Atlas::ObjectNode** object, std::int32_t* companion,
                                   int mode) = 0;
  // Read with *channel null, a new channel is made; parents are found in list.
  virtual void TransferChannel(Atlas::Strm_Stream& s, Channel** channel, Channel* list, int mode) = 0;
  // One key of a component curve (null: the curve itself), as element
  // place, curve id and key id.
  virtual void TransferKeyRef(Atlas::Strm_Stream& s, std::int16_t* kind, Element** element, std::int32_t* channelId,
                              CurveKey** key, int mode) = 0;
  // A curve's current key position, key count and keys (read: appended).
  virtual void TransferKeyList(Atlas::Strm_Stream& s, CurveBlock* curve, int mode) = 0;
  // One key of a curve of the type; a null key in skip mode passes one over.
  virtual void TransferKey(Atlas::Strm_Stream& s, CurveKey* key, int type, int mode) = 0;
  // A component curve's constant, key values and time range, by element
  // place and curve id; onto a curve with the same number of keys.
  virtual void TransferCurveValues(Atlas::Strm_Stream& s, std::int16_t* kind, Element** element,
                                   std::int32_t* channelId, int mode) = 0;
  // The project's time settings; the order of the global element list
  // (read: the list is put in that order).
  virtual void TransferTimeSettings(Atlas::Strm_Stream& s, int mode) = 0;
  virtual void TransferElementOrder(Atlas::Strm_Stream& s, int mode) = 0;
  // A selection set as a sized block (read with none: passed over).
  virtual void TransferSelectionSet(Atlas::Strm_Stream& s, SelectionSet* set, int mode) = 0;
  // A curve's frame table (read: a new table replaces none).
  virtual void TransferFrameTable(Atlas::Strm_Stream& s, CurveBlock* curve, int mode) = 0;
  // A whole element of the kind with its attached objects (read: into a
  // fresh element of the kind; with none, the record is passed over when
  // the kind frames it).
  virtual void TransferElement(Atlas::Strm_Stream& s, std::uint16_t kind, Element* element, int mode) = 0;
  // An element's deformer data; a group's skin record; an effector's skin
  // bindings.
  virtual void TransferDeformerData(Atlas::Strm_Stream& s, Element* element, int mode) = 0;
  virtual void TransferSkin(Atlas::Strm_Stream& s, Element* group, int mode) = 0;
  virtual void TransferSkinBindings(Atlas::Strm_Stream& s, Element* effector, int mode) = 0;
  // Objects that hang off elements (display mesh 7, texture map 12,
  // deformation 18, morph record 19, morph target 20, constraint 23, group
  // map entry 24): made fresh for an owner, carried whole, and freed (one
  // unlinked node).
  virtual Atlas::ObjectNode* NewSubObject(std::uint16_t kind, Element* owner) = 0;
  virtual void TransferSubObject(Atlas::Strm_Stream& s, std::uint16_t kind, Atlas::ObjectNode* object,
                                 Element* owner, int mode) = 0;
  virtual void FreeSubObject(std::uint16_t kind, Atlas::ObjectNode* object) = 0;
  // Fields of kind 1 records carried by a transfer of their own (written
  // from `data` where the caller gives the old record; read with no object,
  // passed over).
  virtual bool HasOwnFieldTransfer(std::uint16_t kind, std::int32_t field) = 0;
  virtual void TransferField(Atlas::Strm_Stream& s, std::uint16_t kind, Atlas::ObjectNode* object, Element* owner,
                             std::int32_t field, const void* data, int mode) = 0;
  // The key-offset dialog's settings; the Shockwave 3D export settings.
  virtual void TransferOffsetKeySettings(Atlas::Strm_Stream& s, int mode) = 0;
  virtual void TransferShockwaveSettings(Atlas::Strm_Stream& s, int mode) = 0;
  // The radiosity export settings (read: the output closed first, the
  // per-object data refreshed after).
  virtual void TransferRadiositySettings(Atlas::Strm_Stream& s, int mode) = 0;
};

using UndoTransfers = ServiceSlot<UndoTransferServices>;
