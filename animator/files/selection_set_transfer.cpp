#include "animator/files/selection_set_transfer.h"

#include "animator/files/fields/field_transfer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

namespace {

void TransferSetBody(Atlas::Strm_Stream& s, SelectionSet* set, int mode);

}  // namespace

void TransferSelectionSet(Atlas::Strm_Stream& s, SelectionSet* set, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m != kTransferRead && m != kTransferWrite && m != kTransferSkip) return;
  const int depth = SizedBlockDepth();
  try {
    TransferSetBody(s, set, mode);
  } catch (...) {
    if (m == kTransferWrite) SizedBlockResetStack(depth);  // the record is abandoned
    throw;
  }
}

namespace {

void TransferSetBody(Atlas::Strm_Stream& s, SelectionSet* set, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  std::int32_t length = BeginSizedBlock(s, mode);
  const std::uint32_t start = s.GetPosition();
  if (m == kTransferSkip) return;
  if (m == kTransferRead && !set) {
    SkipSizedBlock(s, length);
    return;
  }
  TransferPString(s, set->name, mode);
  TransferInt32(s, &set->flags, mode);
  TransferInt32(s, &set->sortRule, mode);
  if (m == kTransferWrite) {
    std::int32_t count = std::int32_t(set->entries.size());
    TransferInt32(s, &count, mode);
    for (SelectionSetEntry& e : set->entries) {
      std::int32_t id = e.element ? e.element->id : 0;
      TransferInt32(s, &e.flags, mode);
      TransferInt32(s, &id, mode);
    }
    EndSizedBlock(s, mode);
    return;
  }
  std::int32_t count = 0;
  TransferInt32(s, &count, mode);
  if (count < 0 || std::uint64_t(count) * 8 > s.GetSize() - s.GetPosition()) throw Atlas::FS_EndOfDataX();
  set->entries.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t flags = 0, id = 0;
    TransferInt32(s, &flags, mode);
    TransferInt32(s, &id, mode);
    if (Element* e = id ? Element_FindByIdFast(id) : nullptr)
      SelectionSet_AppendEntry(set, e, Atlas::ObjectNodeKind(e), flags);
  }
  // The block says where the record ends: a longer one keeps fields this
  // program does not know, a shorter one is damage.
  const std::uint32_t used = s.GetPosition() - start;
  if (length < 0 || used > std::uint32_t(length)) throw Atlas::FS_EndOfDataX();
  SkipSizedBlock(s, length - std::int32_t(used));
}

}  // namespace
