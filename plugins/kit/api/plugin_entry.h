#pragma once
// The steps an entry of a plug-in's own (one not built on the kit's shell)
// shares with every other: the checks of a selector's record before its
// handler runs, and sizing the instance's two blocks through the host.
#include <cstddef>
#include <cstdint>

#include "plugins/abi/plugin_records.h"

using PlugInEntryHandler = std::int32_t (*)(std::uint32_t size, void* record);
struct PlugInEntrySelector {
  std::uint32_t selector;
  std::uint32_t minimumSize;
  bool needsCallback;  // the record's header must carry the host callback
  PlugInEntryHandler handler;
};

// The handler of the selector in the table: 3 for no record, a record
// smaller than the selector's minimum or one without the callback it needs;
// `unlisted` for a selector the table does not hold.
std::int32_t PlugInDispatchSelector(const PlugInEntrySelector* table, std::size_t count, std::uint32_t selector,
                                    std::uint32_t size, void* record, std::int32_t unlisted);
template <std::size_t N>
std::int32_t PlugInDispatchSelector(const PlugInEntrySelector (&table)[N], std::uint32_t selector, std::uint32_t size,
                                    void* record, std::int32_t unlisted) {
  return PlugInDispatchSelector(table, N, selector, size, record, unlisted);
}

// 'CHEK': 0 when the table holds the selector the record asks about, else 3.
std::int32_t PlugInCheckSelector(const PlugInEntrySelector* table, std::size_t count, const void* record);
template <std::size_t N>
std::int32_t PlugInCheckSelector(const PlugInEntrySelector (&table)[N], const void* record) {
  return PlugInCheckSelector(table, N, record);
}

// Which of the instance's blocks the host gave anew, moved or resized: its
// contents are then the plug-in's to write.
struct PlugInBlocksChanged {
  bool data = false;
  bool second = false;
};
using PlugInHostCall = std::int32_t (*)(std::uint32_t code, std::uint32_t size, void* block);
// Asks the host ('ALOC', through callHost) for blocks of the two sizes when
// either is missing or of another size, and points the header at what it
// gave.  Answers 0, the host's refusal, or 1 when it answered without a
// block; the header is unchanged then.
std::int32_t PlugInSizeInstanceBlocks(PlugInCallHeader& header, std::int32_t dataSize, std::int32_t secondSize,
                                      PlugInHostCall callHost, PlugInBlocksChanged& changed);
