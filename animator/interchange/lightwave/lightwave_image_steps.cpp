#include "animator/interchange/lightwave/lightwave_image_steps.h"

#include <string>
#include <vector>

#include "animator/files/map_record_rules.h"
#include "animator/interchange/lightwave/lightwave_scene_reader.h"
#include "animator/interchange/lightwave/scene_file_table.h"
#include "animator/materials/maps/map_imports.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_resolve.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/translators/translator_status.h"
#include "base/string_lists.h"

using Atlas::FS_Locator;
using Atlas::ObjectNode;

namespace {

constexpr std::int16_t kStatusList = 25107, kStatusItem = 3;
constexpr std::int16_t kPhaseList = 25109, kPhaseItem = 24, kUnitList = 25108, kUnitItem = 7;
// A map without image, projected as its kind's fifth mode.
constexpr std::int16_t kNoImageRole = 3, kPlacementProjection = 5;

std::string Text(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  return std::string(text.Data(), text.Length());
}

bool IsMap(const ObjectNode* node) { return node && Atlas::ObjectNodeKind(node) == kObjectTextureMap; }

bool HasMaps(const Element* e) {
  for (ObjectNode* n = Element_GetTextureMaps(e); n; n = Atlas::ObjectNodeNext(n))
    if (IsMap(n)) return true;
  return false;
}

bool BelowAnEffector(const Element* e) {
  for (const Element* p = Element_GetParent(e); p; p = Element_GetParent(p))
    if (Atlas::ObjectNodeKind(p) == kKindEffector) return true;
  return false;
}

// Where a map's files are looked for: the two searches of the finder below,
// each as a pair of completion folders (the path under the first, then
// under the second, then its file name alone under the second).
struct MapSearch {
  MapImportFolders sceneSide;   // the content folder, then beside the scene
  MapImportFolders imagesSide;  // the images the import copied
};

// A map's pending step completed with the import's merge cache in either
// search; a map without one counts as completed.
bool CompletePending(MapRecord& map, LightWaveImportState& state, const MapSearch& search) {
  if (!map.importAdjust) return true;
  if (MapImportCompleteWithMergeCache(&map, state.mapMerges, search.sceneSide)) return true;
  return !search.imagesSide.second.IsEmpty() &&
         MapImportCompleteWithMergeCache(&map, state.mapMerges, search.imagesSide);
}

void ResolveMapsOf(Element* element, LightWaveImportState& state, const MapSearch& search, const MapFileFinder& find) {
  ObjectNode* head = Element_GetTextureMaps(element);
  for (ObjectNode* node = head; node;) {
    ObjectNode* next = Atlas::ObjectNodeNext(node);
    if (IsMap(node)) {
      auto* map = static_cast<MapRecord*>(node);
      if (!CompletePending(*map, state, search) || !TextureMapResolve(*map, find)) {
        for (const std::string& name : MapRecordImportFileNames(*map)) state.missingImages.FindOrAdd(name);
        head = Atlas::ObjectNodeUnlink(head, map);
        MapRecordDeleteChannels(*map, false);
        MapRecordFree(map);
      }
    }
    node = next;
  }
  if (head != Element_GetTextureMaps(element)) Element_SetTextureMaps(element, head);
}

}  // namespace

void LightWaveCheckImages(LightWaveImportState& state, const FS_Locator& sceneFolder, const FS_Locator& contentFolder) {
  for (const SceneFileEntry& entry : state.images.Entries()) {
    FS_Locator found;
    if (!LocateReferencedEntry(entry, sceneFolder, contentFolder, found)) state.missingImages.FindOrAdd(entry.name);
  }
}

void LightWaveResolveTextureMaps(LightWaveImportState& state, const FS_Locator& sceneFolder,
                                 const FS_Locator& contentFolder, const FS_Locator& imagesFolder) {
  std::vector<Element*> owners;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
    if (const int kind = Atlas::ObjectNodeKind(e); kind == kKindGroup || kind == kKindEffector) owners.push_back(e);
  BabelLib::StatusScope status(Text(kStatusList, kStatusItem).c_str(), 0);
  BabelLib::PhaseScope phase(Text(kPhaseList, kPhaseItem).c_str(), Text(kUnitList, kUnitItem).c_str(), 0,
                             std::int32_t(owners.size()), 60);
  // A name from the scene's machine: beside the scene or in the content
  // folder, then among the images the import copied.
  const MapFileFinder find = [&](const std::string& name, FS_Locator& found) {
    const std::string text = SceneFile_LocatorText(name);
    return LocateReferencedFile(text, sceneFolder, contentFolder, found) ||
           (!imagesFolder.IsEmpty() && LocateReferencedFile(text, imagesFolder, FS_Locator(), found));
  };
  // Merged images go where the import keeps its own files.
  const FS_Locator& merge = imagesFolder.IsEmpty() ? sceneFolder : imagesFolder;
  const MapSearch search{{contentFolder, sceneFolder, merge}, {FS_Locator(), imagesFolder, merge}};
  std::int32_t step = 0;
  for (Element* e : owners) {
    ResolveMapsOf(e, state, search, find);
    phase.Set(++step);
  }
  const double origin[3] = {0, 0, 0};
  for (Element* e : owners) {
    if (Atlas::ObjectNodeKind(e) != kKindGroup || !HasMaps(e) || !BelowAnEffector(e)) continue;
    MapRecord* placement = MapRecordCreate(e, kNoImageRole, kPlacementProjection, 0, 0, origin);
    Element_SetTextureMaps(e, Atlas::ListInsertOrdered(Element_GetTextureMaps(e), placement, MapSortCompare));
  }
}
