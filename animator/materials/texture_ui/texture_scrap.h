#pragma once
// Texture maps dragged between the texture lists, the material dialog and
// the texture dialog ('TEX%'): one FORM 'MAPP' per map, in the order the
// maps were added, each the map's record with its channel folder as a
// material file holds it.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/files/strm_memory_stream.h"
#include "framework/drag_drop.h"

struct Channel;
struct FWEvent;
struct MapRecord;
class FWWindow;
namespace Atlas {
struct ObjectNode;
}

class TextureScrap final : public FWDragScrap {
 public:
  static constexpr Atlas::FourCC kType = Atlas::MakeFourCC("TEX%");

  TextureScrap();
  Atlas::FourCC GetType() const override { return kType; }
  void GetData(const void** bytes, std::uint32_t* length) const override;

  // Appends the map with the channel folder that `ownerChannels` holds for
  // it (none when absent); false, nothing added, for a map of a role that
  // keeps no record (4).  Stream errors pass on.
  bool AddMap(MapRecord& map, Channel* ownerChannels);
  std::int32_t Count() const { return count_; }

 private:
  Atlas::Strm_MemoryStream bytes_;
  std::int32_t count_ = 0;
};

// The maps of a scrap's bytes, which come from outside the list reading
// them: every FORM 'MAPP' gives one map, appended to *maps, its channels
// appended to *channels; other chunks are skipped.  False when the bytes
// are damaged; the maps read before stay in the list.
class TextureScrapReader {
 public:
  TextureScrapReader(const void* bytes, std::uint32_t length) : bytes_(bytes), length_(length) {}
  bool Read(Atlas::ObjectNode** maps, Channel** channels) const;

 private:
  const void* bytes_;
  std::uint32_t length_;
};

// The maps for a drag out of a list, each with its owner's channels; null
// when there is none or one cannot be written (nothing is dragged then).
std::unique_ptr<TextureScrap> TextureScrapOfMaps(const std::vector<MapRecord*>& maps);
// Runs the drag of the scrap from the window under the 32 by 32 picture of
// icon 753, to its end.
void RunTextureScrapDrag(std::unique_ptr<TextureScrap> scrap, FWEvent* event, FWWindow* window);
