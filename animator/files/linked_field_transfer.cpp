/*
 * Carries two kinds of scene reference through a stream, with the mode choosing whether a call
 * writes, reads or skips. The fields are passed by pointer, and the low-level transfers are shared
 * with the plain field code. A link is stored as a position in a list, so the list must be filled
 * before links are read.
 */
#include "animator/files/linked_field_transfer.h"

#include "animator/media/vid_file_locator.h"
#include "animator/plugin_host/plugin_instance_list.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"

using Atlas::Strm_Stream;

namespace {

constexpr std::uint16_t kPlugInInstanceKind = 9;

}  // namespace

// Skipping runs the same two transfers as reading but into locals, so the stream advances and the
// field stays as it was.
void TransferImageLocator(Strm_Stream& s, VideoImage::Vid_FileLocator* field, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m == kTransferWrite) {
    Atlas::FS_Locator locator = field->Locator();
    TransferLocator(s, &locator, mode);
    std::int32_t sequence = field->GetMode() == VideoImage::Vid_FileLocator::kSequence ? 1 : 0;
    TransferInt32(s, &sequence, mode);
    return;
  }
  Atlas::FS_Locator locator;
  std::int32_t sequence = 0;
  TransferLocator(s, &locator, mode);
  TransferInt32(s, &sequence, mode);
  if (m != kTransferRead) return;
  // An empty locator can still carry a kind, so the kind is set again after the clearing.
  if (locator.IsEmpty()) {
    field->Clear();
    field->SetKind(locator.Kind());
  } else {
    field->SetSource(locator, sequence == 1);
  }
}

void TransferElementLink(Strm_Stream& s, Atlas::ObjectNode** object, std::int32_t* companion, int mode) {
  switch (TransferModeOf(mode)) {
    case kTransferWrite: {
      const Atlas::ObjectNode* node = *object;
      // A null link is stored as kind 0 and position 0, and position 0 reads back as null.
      std::uint16_t kind = node ? Atlas::ObjectNodeKind(node) : 0;
      std::int32_t position = 0;
      if (node && kind == kPlugInInstanceKind) {
        if (PlugInInstanceListServices* list = PlugInInstanceList::Get())
          position = list->PlugInInstance_Position(node);
      } else if (node) {
        position = Element_IndexInGlobalList(static_cast<const Element*>(node));
      }
      Atlas::Strm_Write16Native(s, kind);
      Atlas::Strm_Write32Native(s, std::uint32_t(position));
      break;
    }
    case kTransferRead: {
      const std::uint16_t kind = Atlas::Strm_Read16Native(s);
      const std::int32_t position = std::int32_t(Atlas::Strm_Read32Native(s));
      Atlas::ObjectNode* found = nullptr;
      if (position > 0) {
        if (kind == kPlugInInstanceKind) {
          if (PlugInInstanceListServices* list = PlugInInstanceList::Get())
            found = list->PlugInInstance_AtPosition(position);
        } else {
          found = Element_NthInScene(position);
        }
      }
      *object = found;
      break;
    }
    case kTransferSkip:
      // Six bytes are the 16-bit kind and the 32-bit position; the companion is left to the
      // transfer below.
      Atlas::StreamSkip(s, 6);
      *object = nullptr;
      break;
    default:
      return;
  }
  TransferInt32(s, companion, mode);
}
