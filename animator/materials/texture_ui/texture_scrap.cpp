/*
 * Turns maps into one run of bytes for a drag and turns such bytes back into maps.
 * TextureScrapOfMaps fills a TextureScrap through AddMap, RunTextureScrapDrag hands it to a bundle
 * and runs the drag, and TextureScrapReader parses the bytes for whoever receives them. The count
 * grows after a form has been written, so zero means there is nothing to drag.
 */
#include "animator/materials/texture_ui/texture_scrap.h"

#include "animator/files/material_files.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/icon_cache.h"

TextureScrap::TextureScrap() { ChunkResetStack(); }

void TextureScrap::GetData(const void** bytes, std::uint32_t* length) const {
  if (bytes) *bytes = bytes_.Data();
  if (length) *length = bytes_.Size();
}

bool TextureScrap::AddMap(MapRecord& map, Channel* ownerChannels) {
  // Only roles 1 to 3 have a record form; any other would read back as its
  // channels without a map.
  if (map.role < 1 || map.role > 3) return false;
  WriteMapForm(bytes_, map, ownerChannels);
  ++count_;
  return true;
}

bool TextureScrapReader::Read(Atlas::ObjectNode** maps, Channel** channels) const {
  if (!bytes_ || !length_) return false;
  // Read only: the stream never writes into the drag's bytes.
  Atlas::Strm_MemoryStream s(const_cast<void*>(bytes_), length_);
  return ReadMaterialForms(nullptr, s, nullptr, maps, channels);
}

std::unique_ptr<TextureScrap> TextureScrapOfMaps(const std::vector<MapRecord*>& maps) {
  auto scrap = std::make_unique<TextureScrap>();
  try {
    // A map without an owner is written with null channels. Maps that AddMap refuses are passed
    // over: roles 2, 4 and 3 give a scrap of two maps.
    for (MapRecord* map : maps) scrap->AddMap(*map, map->owner ? Element_GetChannels(map->owner) : nullptr);
  } catch (...) {
    return nullptr;  // a map that cannot be written drags nothing
  }
  if (scrap->Count() == 0) return nullptr;
  return scrap;
}

void RunTextureScrapDrag(std::unique_ptr<TextureScrap> scrap, FWEvent* event, FWWindow* window) {
  constexpr std::int32_t kDragIcon = 753;
  FWDragBundle bundle;
  // release() gives up ownership here, so the scrap must not be used through this pointer
  // afterwards.
  bundle.AddScrap(scrap.release());
  const FWRect r(0, 0, 32, 32);
  ImageBuffer image(r, 32);
  {
    FWDrawContext dc(&image);
    dc.EraseRect(&r);
    if (ImageBuffer* icon = FindCachedIcon(kDragIcon)) dc.DrawImage(icon, r);
  }
  bundle.SetDragImage(&image);
  FWDoDragDrop(event, window, &bundle);
}
