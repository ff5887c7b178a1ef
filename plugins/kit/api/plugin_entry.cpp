#include "plugins/kit/api/plugin_entry.h"

std::int32_t PlugInDispatchSelector(const PlugInEntrySelector* table, std::size_t count, std::uint32_t selector,
                                    std::uint32_t size, void* record, std::int32_t unlisted) {
  for (std::size_t i = 0; i < count; ++i) {
    const PlugInEntrySelector& e = table[i];
    if (e.selector != selector) continue;
    if (!record || size < e.minimumSize) return kPlugInBadRecordErr;
    if (e.needsCallback && !static_cast<const PlugInCallHeader*>(record)->callback) return kPlugInBadRecordErr;
    return e.handler(size, record);
  }
  return unlisted;
}

std::int32_t PlugInCheckSelector(const PlugInEntrySelector* table, std::size_t count, const void* record) {
  const std::uint32_t asked = static_cast<const PlugInCheckRecord*>(record)->selector;
  for (std::size_t i = 0; i < count; ++i)
    if (table[i].selector == asked) return 0;
  return kPlugInBadRecordErr;
}

std::int32_t PlugInSizeInstanceBlocks(PlugInCallHeader& h, std::int32_t dataSize, std::int32_t secondSize,
                                      PlugInHostCall callHost, PlugInBlocksChanged& changed) {
  changed = {};
  if (h.data && h.dataSize == dataSize && h.secondData && h.secondSize == secondSize) return 0;
  HostAllocBlock b{};
  b.data = h.data;
  b.dataSize = dataSize;
  b.secondData = h.secondData;
  b.secondSize = secondSize;
  if (const std::int32_t e = callHost(kHost_ALOC, sizeof b, &b)) return e;
  if (!b.data || !b.secondData) return kPlugInMemoryErr;
  changed.data = b.data != h.data || h.dataSize != dataSize;
  changed.second = b.secondData != h.secondData || h.secondSize != secondSize;
  h.data = b.data;
  h.dataSize = b.dataSize;
  h.secondData = b.secondData;
  h.secondSize = b.secondSize;
  return 0;
}
