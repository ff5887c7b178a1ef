#pragma once
// What undo asks of the projection lock set (camera_lock_set.h): the
// entries to record for a record of kind 70, its body, and replaying one.
#include "base/service_slot.h"

namespace Atlas {
struct ObjectNode;
class Strm_Stream;
}  // namespace Atlas

class CLSetServices {
 public:
  virtual ~CLSetServices() = default;
  // Gathers the entries matching the keys (null matches anything), or keeps
  // those the set prepared itself; false when there is nothing to record.
  virtual bool CLSet_CollectForUndo(Atlas::ObjectNode* camera, Atlas::ObjectNode* group,
                                    Atlas::ObjectNode* map) = 0;
  virtual void CLSet_WriteUndoEntries(Atlas::Strm_Stream& s) = 0;
  virtual void CLSet_ReplayUndo(Atlas::Strm_Stream& s) = 0;
};
using CLSets = ServiceSlot<CLSetServices>;
