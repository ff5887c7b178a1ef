#include "animator/handoff/material_paste.h"

#include "animator/channels/channel.h"
#include "animator/files/material_clipboard.h"
#include "animator/handoff/missing_files.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/files/surface_record.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/element_access.h"

using Atlas::ObjectNode;

namespace {

// The map slot groups of a world: its environment maps and those of the
// global-illumination dialog take the group's map type.
constexpr std::int32_t kWorldMapGroup = 11;
constexpr std::int32_t kWorldIlluminationMapGroup = 18;
// The undo-then-store write of the surface record.
constexpr std::int32_t kWriteWithUndo = 2;
constexpr std::int32_t kCopyCurves = 2;

bool Resolve(ObjectNode*& maps, const Atlas::FS_Locator& file) { return ResolveMapImages(maps, file); }

// What a read left: the maps and the channels of the surface and the maps.
class Payload {
 public:
  ~Payload() { Free(); }
  void Free() {
    maps_ = MapRecordListFree(maps_);
    ChannelList_Free(channels_);
    channels_ = nullptr;
    result_ = MaterialReadResult::kFailed;
  }
  ObjectNode* maps_ = nullptr;
  Channel* channels_ = nullptr;
  MaterialReadResult result_ = MaterialReadResult::kFailed;
};

class MaterialReader final : public MaterialPasteServices {
 public:
  bool SelectionPaste_Read(const ClipboardSnapshot& data) override {
    read_.Free();
    if (!data.length || !data.bytes) return false;
    read_.result_ =
        MaterialFromBytes(data.bytes.get(), data.length, record_, &read_.channels_, &read_.maps_, Resolve);
    if (read_.result_ != MaterialReadResult::kFailed) return true;
    read_.Free();
    return false;
  }

  void SelectionPaste_Apply(Element* element, std::int32_t) override {
    if (!Surface_IsOwner(element) || read_.result_ == MaterialReadResult::kFailed) return;
    Surface_WriteRecord(record_, element, kWriteWithUndo);
    CopySurfaceChannels(read_.channels_, element, kCopyCurves);
    // Maps whose images were not found were dropped from the payload: the
    // element keeps its own then.
    if (read_.result_ != MaterialReadResult::kRead) return;
    MapRecordListRemoveUnlocked(element);
    ApplyMapListToElement(element, read_.maps_, read_.channels_, 0, 0, 0);
  }

  void SelectionPaste_Done() override { read_.Free(); }

 private:
  MaterialRecord record_{};
  Payload read_;
};

class MapsReader final : public TextureMapPasteServices {
 public:
  bool SelectionPaste_Read(const ClipboardSnapshot& data) override {
    read_.Free();
    if (!data.length || !data.bytes) return false;
    read_.result_ = MapsFromBytes(data.bytes.get(), data.length, &read_.maps_, &read_.channels_, Resolve);
    if (read_.result_ != MaterialReadResult::kFailed) return true;
    read_.Free();
    return false;
  }

  void SelectionPaste_Apply(Element* element, std::int32_t slotGroup) override {
    if (!element || read_.result_ != MaterialReadResult::kRead || !read_.maps_) return;
    const std::int16_t type =
        slotGroup == kWorldMapGroup || slotGroup == kWorldIlluminationMapGroup ? std::int16_t(slotGroup) : 0;
    ApplyMapListToElement(element, read_.maps_, read_.channels_, type, 0, 0);
  }

  void SelectionPaste_Done() override { read_.Free(); }

 private:
  Payload read_;
};

}  // namespace

MaterialPasteServices& MaterialClipboardPaste() {
  static MaterialReader reader;
  return reader;
}

TextureMapPasteServices& MapClipboardPaste() {
  static MapsReader reader;
  return reader;
}

void MaterialClipboardPaste_Install() {
  MaterialPaste::Install(&MaterialClipboardPaste());
  TextureMapPaste::Install(&MapClipboardPaste());
}

void MaterialClipboardPaste_Uninstall() {
  MaterialPaste::Install(nullptr);
  TextureMapPaste::Install(nullptr);
}
