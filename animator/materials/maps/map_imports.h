#pragma once
// Completing the maps a file reader could not finish: a crop given as
// fractions of an image whose size only the file tells, a shader to be
// found again, a whole image to take, LightWave-style settings to convert;
// and the velocity older files give moving maps, which becomes position
// keys.  The importers run the completion over every map once the file is
// in and decide what becomes of maps whose completion fails.
#include <cstdint>

#include "animator/materials/maps/map_import_caches.h"
#include "animator/scene/map_record.h"
#include "base/files/fs_locator.h"

// The named folder of shader libraries.
constexpr std::int32_t kMapShaderFolderId = 1001;

// The folders a completion looks in for missing images (the first, then
// the second) and the one merged images are written to.
struct MapImportFolders {
  Atlas::FS_Locator first;
  Atlas::FS_Locator second;
  Atlas::FS_Locator merge;
};

// True when the map had no pending step or its step completed (the step is
// then deleted); false leaves the step in place.  A stored velocity becomes
// position keys either way.  A null map gives true.
bool MapImportComplete(MapRecord* map, LightWavePathCache& paths, ImageMergeCache& merges,
                       const MapImportFolders& folders);
// With caches of its own, dropped afterwards.
bool MapImportCompleteForObject(MapRecord* map, const MapImportFolders& folders);
// With a path cache of its own and the caller's merge cache, which a scene
// import keeps for all its maps.
bool MapImportCompleteWithMergeCache(MapRecord* map, ImageMergeCache& merges, const MapImportFolders& folders);

// The completions of the crop fractions, the shader and the whole image
// (the object reader's MapImportReadImageBounds, then the fit to the
// owner).  A step of another kind than the completion's fails it.
bool MapImportApplyImageSize(MapRecord& map, ImageMergeCache& merges, const MapImportFolders& folders);
bool MapImportApplyShader(MapRecord& map);
// The image is looked for as the crop's is; false, the map unchanged, when
// it is nowhere or cannot be read.
bool MapImportApplyImage(MapRecord& map, const MapImportFolders& folders);

// The map's image found (where the map names it, else in the folders, else
// under the project path), its size (height, width; 1 by 1 until known) and
// alpha depth read, and a separate alpha image merged into it.  False, the
// map unchanged, when the image is nowhere; projection 6 and projections
// outside 0 to 9 are never looked for.
bool MapImportFindImage(MapRecord& map, std::int32_t* height, std::int32_t* width, ImageMergeCache& merges,
                        const MapImportFolders& folders, std::int16_t* alphaDepth);

// The crop in pixels of fractions (top, left, right, bottom) of an image:
// each fraction kept to 0..1 and the edges ordered, truncated toward zero.
FWRect MapImportCropOf(const float fractions[4], std::int32_t height, std::int32_t width);

// Flat and cubic maps: sizes per pixel of the image (the depth by the larger side).
void MapImportScaleByImage(MapRecord& map, std::int32_t height, std::int32_t width);

// The map's channels made again from its current values, without undo.
void MapRecordRebuildChannels(MapRecord& map);

// The project path preference the image search falls back on; the shell
// installs it.  None installed: no fallback.
class MapImportPathServices {
 public:
  virtual ~MapImportPathServices() = default;
  virtual Atlas::FS_Locator ProjectPathPreference() = 0;
};
using MapImportPaths = ServiceSlot<MapImportPathServices>;

// Position keys from a stored velocity (see MapImportComplete).
void MapImportKeyVelocity(MapRecord& map);

// Installs the completion the object import runs over its groups' maps.
void MapImports_Install();

// While one lives, the object import completes its groups' maps with the
// given merge cache (an image and alpha pair is merged once for every model
// a scene import loads) and keeps the maps that fail: the scene import
// notes their missing images for its report and removes them itself.
class MapImportSharedRun {
 public:
  explicit MapImportSharedRun(ImageMergeCache& merges);
  ~MapImportSharedRun();
  MapImportSharedRun(const MapImportSharedRun&) = delete;
  MapImportSharedRun& operator=(const MapImportSharedRun&) = delete;

 private:
  ImageMergeCache* previous_;
};
