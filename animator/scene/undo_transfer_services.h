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
};

using UndoTransfers = ServiceSlot<UndoTransferServices>;
