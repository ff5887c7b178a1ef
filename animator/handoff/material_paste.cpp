/*
 * Keeps one decoded clipboard payload for each kind of paste, so that a single read can serve many
 * elements. Each reader is built for the order SelectionPaste_Read, any number of
 * SelectionPaste_Apply, then SelectionPaste_Done, which frees the payload. The payload's result
 * gates the later calls: after a failed read, applying changes nothing. The readers are
 * function-local statics, so everything that pastes through the installed services shares their
 * state.
 */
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

// The list head goes by reference because maps that are dropped get unlinked and freed, so it can
// come back changed or null.
bool Resolve(ObjectNode*& maps, const Atlas::FS_Locator& file) { return ResolveMapImages(maps, file); }

// What a read left: the maps and the channels of the surface and the maps.
// A read that fails frees what it had read.
struct Payload {
  ~Payload() { Free(); }
  void Free() {
    maps = MapRecordListFree(maps);
    ChannelList_Free(channels);
    channels = nullptr;
    result = MaterialReadResult::kFailed;
  }
  // Frees the previous payload before looking at the data, so an empty clipboard leaves nothing
  // old to apply. The callback fills maps and channels directly, hence the second Free after a
  // failure. Any result other than kFailed counts as success, also one that lost maps.
  template <class Read>
  bool Take(const ClipboardSnapshot& data, Read read) {
    Free();
    if (!data.length || !data.bytes) return false;
    result = read(data.bytes.get(), data.length);
    if (result != MaterialReadResult::kFailed) return true;
    Free();
    return false;
  }
  ObjectNode* maps = nullptr;
  Channel* channels = nullptr;
  MaterialReadResult result = MaterialReadResult::kFailed;
};

class MaterialReader final : public MaterialPasteServices {
 public:
  bool SelectionPaste_Read(const ClipboardSnapshot& data) override {
    maps_ = MaterialMapsPaste::kReplace;
    return read_.Take(data, [&](const std::uint8_t* bytes, std::uint32_t size) {
      return MaterialFromBytes(bytes, size, record_, &read_.channels, &read_.maps, Resolve);
    });
  }

  bool MaterialPaste_CarriesMaps() override { return read_.result == MaterialReadResult::kRead && read_.maps; }
  // Holds for the current payload only: the next SelectionPaste_Read sets the choice back to
  // kReplace, so the call belongs between read and apply.
  void MaterialPaste_TakeMaps(MaterialMapsPaste how) override { maps_ = how; }

  void SelectionPaste_Apply(Element* element, std::int32_t) override {
    if (!Surface_IsOwner(element) || read_.result == MaterialReadResult::kFailed) return;
    Surface_WriteRecord(record_, element, nullptr, kWriteWithUndo);
    CopySurfaceChannels(read_.channels, element, kCopyCurves);
    // Maps whose images were not found were dropped from the payload: the
    // element keeps its own then.
    if (read_.result != MaterialReadResult::kRead || maps_ == MaterialMapsPaste::kLeaveOut) return;
    // Replacing removes the element's own maps even when the payload brings none.
    if (maps_ == MaterialMapsPaste::kReplace) MapRecordListRemoveUnlocked(element);
    ApplyMapListToElement(element, read_.maps, read_.channels, 0, 0, 0);
  }

  void SelectionPaste_Done() override { read_.Free(); }

 private:
  MaterialRecord record_{};
  Payload read_;
  MaterialMapsPaste maps_ = MaterialMapsPaste::kReplace;
};

class MapsReader final : public TextureMapPasteServices {
 public:
  bool SelectionPaste_Read(const ClipboardSnapshot& data) override {
    return read_.Take(data, [&](const std::uint8_t* bytes, std::uint32_t size) {
      return MapsFromBytes(bytes, size, &read_.maps, &read_.channels, Resolve);
    });
  }

  void SelectionPaste_Apply(Element* element, std::int32_t slotGroup) override {
    if (!element || read_.result != MaterialReadResult::kRead || !read_.maps) return;
    // Only the two world groups pass their number on as the map type: slot group 18 gives type 18,
    // while slot group 3 gives 0.
    const std::int16_t type =
        slotGroup == kWorldMapGroup || slotGroup == kWorldIlluminationMapGroup ? std::int16_t(slotGroup) : 0;
    ApplyMapListToElement(element, read_.maps, read_.channels, type, 0, 0);
  }

  // Lends the lists without giving them up: read_ still owns both, so the pointers hold only until
  // SelectionPaste_Done or the next read, and the caller must not free them.
  bool TextureMapPaste_ReadMaps(ObjectNode*& maps, Channel*& channels) override {
    if (read_.result != MaterialReadResult::kRead || !read_.maps) return false;
    maps = read_.maps;
    channels = read_.channels;
    return true;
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
