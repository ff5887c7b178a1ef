#include "animator/files/setting_transfers.h"

#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/field_transfer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

void TransferTimeSettings(Atlas::Strm_Stream& s, ProjectTime* time, int mode) {
  ProjectTime scratch;
  ProjectTime* t = time ? time : &scratch;
  for (std::int32_t* f : {&t->currentFrame, &t->rangeFirst, &t->rangeLast, &t->frameCount, &t->frameStep})
    TransferInt32(s, f, mode);
  for (double* f : {&t->startTime, &t->endTime, &t->framesPerSecond, &t->timecodeRate, &t->currentTime,
                    &t->timeTolerance})
    TransferDouble(s, f, mode);
  TransferBool(s, &t->reverse, mode);
  TransferInt32(s, &t->currentKeyNumber, mode);
  TransferBool(s, &t->fields, mode);
  TransferBool(s, &t->timecodeFlag, mode);
  for (std::int16_t* f : {&t->timeDisplay, &t->rangeMode, &t->stepMode}) TransferUInt16(s, f, mode);
}

void TransferElementOrder(Atlas::Strm_Stream& s, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m == kTransferWrite) {
    std::int32_t count = Element_CountAll();
    TransferInt32(s, &count, mode);
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
      std::int32_t kind = Atlas::ObjectNodeKind(e);
      std::int32_t place = Element_IndexInKind(e);
      TransferInt32(s, &kind, mode);
      TransferInt32(s, &place, mode);
    }
    return;
  }
  if (m != kTransferRead && m != kTransferSkip) return;
  std::int32_t count = 0;
  TransferInt32(s, &count, kTransferRead);
  // Eight bytes a pair: a count past the data is damage, not an allocation.
  if (count < 0 || std::uint64_t(count) * 8 > s.GetSize() - s.GetPosition()) throw Atlas::FS_EndOfDataX();
  std::vector<Element*> order;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t kind = 0, place = 0;
    TransferInt32(s, &kind, kTransferRead);
    TransferInt32(s, &place, kTransferRead);
    if (m != kTransferRead) continue;
    // All pairs are resolved before the list moves.
    if (Element* e = place > 0 ? Element_NthOfKind(kind, place) : nullptr) order.push_back(e);
  }
  if (m == kTransferRead) ElementList_Reorder(order);
}
