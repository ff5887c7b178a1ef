#include "animator/materials/texture_ui/texture_scrap.h"

#include "animator/files/material_files.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"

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
