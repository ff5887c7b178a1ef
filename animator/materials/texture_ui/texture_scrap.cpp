#include "animator/materials/texture_ui/texture_scrap.h"

#include "animator/files/material_files.h"
#include "base/files/chunk_io.h"

TextureScrap::TextureScrap() { ChunkResetStack(); }

void TextureScrap::GetData(const void** bytes, std::uint32_t* length) const {
  if (bytes) *bytes = bytes_.Data();
  if (length) *length = bytes_.Size();
}

void TextureScrap::AddMap(MapRecord& map, Channel* ownerChannels) {
  WriteMapForm(bytes_, map, ownerChannels);
  ++count_;
}

bool TextureScrapReader::Read(Atlas::ObjectNode** maps, Channel** channels) const {
  if (!bytes_ || !length_) return false;
  // Read only: the stream never writes into the drag's bytes.
  Atlas::Strm_MemoryStream s(const_cast<void*>(bytes_), length_);
  return ReadMaterialForms(nullptr, s, nullptr, maps, channels);
}
