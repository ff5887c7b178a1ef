/*
 * Writes a file location into a drag item's byte stream and reads it back on the drop side. The
 * leading word goes in while the scrap is constructed, so a location set later always follows it,
 * which is the order Read takes them in.
 */
#include "animator/materials/material_drag_data.h"

#include "base/env_exception.h"

MaterialScrap::MaterialScrap() { Atlas::Strm_Write32(bytes_, leading_); }

void MaterialScrap::GetData(const void** bytes, std::uint32_t* length) const {
  if (bytes) *bytes = bytes_.Data();
  if (length) *length = bytes_.Size();
}

void MaterialScrap::SetLocation(const Atlas::FS_Locator& location) { Atlas::FS_WriteLocator(bytes_, location); }

void MaterialScrap::SetLibraryLocation(const Atlas::FS_Locator& location) {
  type_ = kMaterialStoreDragType;
  SetLocation(location);
}

bool MaterialDropData::Read(const void* bytes, std::uint32_t size) {
  Free();
  leading_ = 0;
  if (!bytes) return false;
  // The reader only reads; the stream never writes into the caller's block.
  Atlas::Strm_MemoryStream s(const_cast<void*>(bytes), size);
  try {
    leading_ = Atlas::Strm_Read32(s);
    // Filled apart and moved in only once complete, so a throw part way leaves no location held.
    auto location = std::make_unique<Atlas::FS_Locator>();
    Atlas::FS_ReadLocator(s, *location);
    location_ = std::move(location);
    return true;
  } catch (const Atlas::Env_ExceptionX&) {
    return false;
  }
}

void MaterialDropData::GetLocation(Atlas::FS_Locator& out) const {
  if (!location_) {
    out.Clear();
    return;
  }
  out = *location_;
}
