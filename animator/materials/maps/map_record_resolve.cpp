#include "animator/materials/maps/map_record_resolve.h"

#include <utility>

#include "base/files/fs_actions.h"

using VideoImage::Vid_FileLocator;

namespace {

std::string BlockText(const Atlas::ByteBlock& block) {
  return block.IsEmpty() ? std::string()
                         : std::string(reinterpret_cast<const char*>(block.Bytes()), std::size_t(block.Length()));
}

// The map's files: its two locators, or the two names of a LightWave-style
// step, which stand for them until the step is taken.
struct MapFiles {
  Vid_FileLocator* locators[2] = {};
  Atlas::ByteBlock* names[2] = {};
};

MapFiles FilesOf(MapRecord& map) {
  MapFiles files;
  if (auto* step = dynamic_cast<MapImportLightWave*>(map.importAdjust.get())) {
    files.names[0] = &step->imageName;
    files.names[1] = &step->alphaName;
  } else {
    // A shader map keeps its shader library where an image map keeps its image.
    files.locators[0] = &map.imageFile;
    files.locators[1] = &map.alphaFile;
  }
  return files;
}

std::string NameOf(const MapFiles& files, int i) {
  if (files.names[i]) return BlockText(*files.names[i]);
  const Atlas::FS_Locator& locator = files.locators[i]->Locator();
  return locator.IsEmpty() ? std::string() : locator.PathString();
}

}  // namespace

std::vector<std::string> MapRecordImportFileNames(const MapRecord& map) {
  const MapFiles files = FilesOf(const_cast<MapRecord&>(map));
  std::vector<std::string> names;
  for (int i = 0; i < 2; ++i)
    if (std::string name = NameOf(files, i); !name.empty()) names.push_back(std::move(name));
  return names;
}

bool TextureMapResolve(MapRecord& map, const MapFileFinder& find) {
  const MapFiles files = FilesOf(map);
  Atlas::FS_Locator found[2];
  bool moved[2] = {};
  for (int i = 0; i < 2; ++i) {
    const std::string name = NameOf(files, i);
    if (name.empty()) continue;
    // A pipe or a device of the name is no image: reading it would wait on it.
    if (files.locators[i] && Atlas::FS_IsRegularFile(files.locators[i]->Locator())) continue;
    if (!find || !find(name, found[i])) return false;
    moved[i] = true;
  }
  // Only once every file is found, so a map found in part keeps its names.
  for (int i = 0; i < 2; ++i) {
    if (!moved[i]) continue;
    if (files.names[i]) {
      const std::string path = found[i].PathString();
      *files.names[i] = Atlas::ByteBlock(path.data(), std::int32_t(path.size()));
    } else {
      files.locators[i]->SetSource(found[i], files.locators[i]->IsSequence());
      // A new image has its own frame count, taken when next asked.
      if (i == 0) map.sequence.words[2] = 0;
    }
  }
  return true;
}
