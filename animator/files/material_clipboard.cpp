/*
 * Moves materials, maps and rotoscope layers through the program clipboard. Copying builds the
 * byte image first and puts it on the clipboard only when that worked; pasting takes a snapshot of
 * one data kind and parses it into the caller's record and lists.
 */
#include "animator/files/material_clipboard.h"

#include <optional>

#include "framework/program_clipboard.h"

namespace {

// The size is passed on as 32 bits.
bool Put(Atlas::FourCC type, const std::optional<MaterialBytes>& bytes) {
  if (!bytes) return false;
  PutClipboardData(type, bytes->data(), std::uint32_t(bytes->size()));
  return true;
}

}  // namespace

bool MaterialCopyToClipboard(const MaterialRecord& record, Channel* channels, Atlas::ObjectNode* maps,
                             std::int32_t* mapsLeftOut) {
  return Put(kMaterialClipType, MaterialToBytes(record, channels, maps, mapsLeftOut));
}

bool MapsCopyToClipboard(Atlas::ObjectNode* maps, Channel* channels, std::int32_t* mapsLeftOut) {
  return Put(kMapsClipType, MapsToBytes(maps, channels, mapsLeftOut));
}

MaterialReadResult MaterialPasteFromClipboard(MaterialRecord& record, Channel** channels, Atlas::ObjectNode** maps,
                                              const MaterialMapImageResolver& resolve) {
  // The snapshot is held in a local so that its bytes last until parsing has ended.
  const ClipboardSnapshot data = ClipboardData(kMaterialClipType);
  if (!data.length) return MaterialReadResult::kFailed;
  return MaterialFromBytes(data.bytes.get(), data.length, record, channels, maps, resolve);
}

MaterialReadResult MapsPasteFromClipboard(Atlas::ObjectNode** maps, Channel** channels,
                                          const MaterialMapImageResolver& resolve) {
  const ClipboardSnapshot data = ClipboardData(kMapsClipType);
  if (!data.length) return MaterialReadResult::kFailed;
  return MapsFromBytes(data.bytes.get(), data.length, maps, channels, resolve);
}

bool RotoPasteFromClipboard(RotoscopeLayer** layers, Channel** channels) {
  const ClipboardSnapshot data = ClipboardData(kRotoscopeClipType);
  // The length is tested first, so with no data the layer and channel lists are left as they were.
  return data.length && RotoFromBytes(data.bytes.get(), data.length, layers, channels);
}
