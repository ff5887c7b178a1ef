#pragma once
// Materials dragged as file locations: the palette drags a library's
// material file ('MAT%') onto the material and group dialogs, the material
// dialog drags the material it shows onto the palette ('MAS%') to store it.
// The item's bytes, big-endian: 1, the location's kind, its component count,
// then each component as a length and its bytes.
#include <cstdint>
#include <memory>

#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"
#include "framework/drag_drop.h"

inline constexpr Atlas::FourCC kMaterialDragType = Atlas::MakeFourCC("MAT%");
inline constexpr Atlas::FourCC kMaterialStoreDragType = Atlas::MakeFourCC("MAS%");

class MaterialScrap final : public FWDragScrap {
 public:
  MaterialScrap();
  Atlas::FourCC GetType() const override { return type_; }
  void GetData(const void** bytes, std::uint32_t* length) const override;

  // Appends the location; the second form also makes the item one to store.
  void SetLocation(const Atlas::FS_Locator& location);
  void SetLibraryLocation(const Atlas::FS_Locator& location);

 private:
  std::uint32_t leading_ = 1;
  Atlas::FourCC type_ = kMaterialDragType;
  Atlas::Strm_MemoryStream bytes_;
};

// What a drop target reads back from an item's bytes.
class MaterialDropData {
 public:
  // False, holding no location, for bytes too short for what they claim.
  bool Read(const void* bytes, std::uint32_t size);
  // The held location (components and kind); none clears `out`.
  void GetLocation(Atlas::FS_Locator& out) const;
  void Free() { location_.reset(); }
  std::uint32_t Leading() const { return leading_; }

 private:
  std::uint32_t leading_ = 0;
  std::unique_ptr<Atlas::FS_Locator> location_;
};
