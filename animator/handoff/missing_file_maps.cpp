// The image files of texture maps: every element's maps, the groups' map
// entries, a model file's groups after an import and a material file's
// maps.  A map kept in a new place takes the new image's bounds and frame
// count, and its crop stays inside the image.

#include <algorithm>

#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/group_revert.h"
#include "animator/handoff/missing_file_passes.h"
#include "animator/handoff/missing_files.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/media/vid_file_info.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/hierarchy.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/search_paths.h"
#include "base/files/fs_folders.h"
#include "base/fourcc.h"
#include "base/files/fs_actions.h"

using Atlas::ObjectNode;

namespace {

// The mark the map lists put on maps (option bit 2): a model's re-check
// passes marked maps over unless it checks them all.
constexpr std::uint32_t kMapCheckMark = 1u << 2;
// The dialog's chooser of image and shader files.
constexpr std::int32_t kMapDialogMode = 4;
constexpr std::int16_t kNotAMapFileAlert = 201;
const std::uint32_t kShaderLibraryKind = Atlas::MakeFourCC("TWPS");

MapRecord* AsMap(ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectTextureMap ? static_cast<MapRecord*>(node) : nullptr;
}

bool IsShaderMap(const MapRecord& map) { return map.projection == kProjectionShaderMap; }


// A map takes a picture the program reads or a shader library; anything
// else is asked for again.
// A picture, or the shader library of a shader map.
bool IsMapFile(const Atlas::FS_Locator& file) { return MissingFile_IsPicture(file) || IsClassicShaderPlugIn(file); }

// The folders and prompt of the map's kind: shader maps in the shader
// folders and the program's own, maps of role 2 in theirs, the rest in the
// texture folders.
void PrepareFor(MissingFileCheck& check, const MapRecord& map, const Atlas::FS_Locator& project) {
  if (IsShaderMap(map)) {
    check.UseFolders(kSearchShaders, project);
    Atlas::FS_Locator shaders;
    Atlas::FS_ResolveFolder(kFolderShaders, shaders);
    if (!shaders.IsEmpty()) check.Folders().IndexOf(shaders);
    check.SetPrompt({3, 0, kMapDialogMode});
  } else if (map.role == 2) {
    check.UseFolders(kSearchReflectionMaps, project);
    check.SetPrompt({2, 0, kMapDialogMode});
  } else {
    check.UseFolders(kSearchTextureMaps, project);
    check.SetPrompt({1, 0, kMapDialogMode});
  }
}

void ClipCrop(MapRecord& map, const FWRect& bounds) {
  FWRect& crop = map.cropRect;
  crop.left = std::max(crop.left, bounds.left);
  crop.top = std::max(crop.top, bounds.top);
  crop.right = std::min(crop.right, bounds.right);
  crop.bottom = std::min(crop.bottom, bounds.bottom);
}

// The map's image (first) or second file moves to `file`: a picture gives
// the map its bounds and frames, a shader library becomes one of kind
// 'TWPS' with the bounds of no picture.
void TakeFile(MapRecord& map, VideoImage::Vid_FileLocator& source, Atlas::FS_Locator file, bool first) {
  FWRect bounds{0, 0, 128, 128};
  std::int32_t frames = 1;
  if (MissingFile_IsPicture(file)) {
    source.SetSource(file, source.IsSequence());
    VideoImage::Vid_GetFileInfo(source, &bounds, nullptr, nullptr, nullptr, &frames, nullptr);
  } else {
    file.SetKind(kShaderLibraryKind);
    source.SetSource(file, false);
  }
  if (!first) return;
  map.imageRect = bounds;
  map.sequence.words[2] = frames;
  ClipCrop(map, bounds);
}

// False when the map is to be removed.
bool ResolveMapFile(MissingFileCheck& check, MapRecord& map, bool first) {
  VideoImage::Vid_FileLocator& source = first ? map.imageFile : map.alphaFile;
  if (source.Locator().IsEmpty()) return true;
  Atlas::FS_Locator file = source.Locator();
  if (check.Resolve(file, source.IsSequence()) == MissingFileCheck::kRemove) return false;
  if (!file.Equals(source.Locator())) TakeFile(map, source, file, first);
  return true;
}

bool ResolveMap(MissingFileCheck& check, MapRecord& map, const Atlas::FS_Locator& project) {
  PrepareFor(check, map, project);
  check.SetAccepted(IsMapFile, kNotAMapFileAlert);
  return ResolveMapFile(check, map, true) && ResolveMapFile(check, map, false);
}

bool HasFiles(const MapRecord& map) {
  return MapRecordHasImageFiles(map) && !const_cast<MapRecord&>(map).imageFile.Locator().IsEmpty();
}

std::int32_t FileCount(const MapRecord& map) {
  if (!HasFiles(map)) return 0;
  return map.alphaFile.Locator().IsEmpty() ? 1 : 2;
}

// A removed map leaves the camera's background or the light's picture
// first, then the list.
void RemoveMap(Element* owner, ObjectNode*& head, MapRecord* map) {
  if (CameraElement* camera = owner ? Camera_Record(owner) : nullptr)
    if (camera->pictureSource == map) camera->pictureSource = nullptr;
  LightForgetPictureMap(owner, map);
  head = MissingFile_Unlink(head, map);
  MapRecordFree(map);
}

// Checks the maps of a list; a removed map leaves it.  False once skip all
// ends the pass.
bool CheckMapList(MissingFileCheck& check, Element* owner, ObjectNode*& head, const Atlas::FS_Locator& project,
                  bool allMaps) {
  for (ObjectNode* node = head; node;) {
    if (check.SkipAll()) return false;
    ObjectNode* next = node->next;
    MapRecord* map = AsMap(node);
    if (map && HasFiles(*map) && (allMaps || !(map->options & kMapCheckMark)) &&
        !ResolveMap(check, *map, project))
      RemoveMap(owner, head, map);
    node = next;
  }
  return true;
}

bool CheckElementMaps(MissingFileCheck& check, Element* element, const Atlas::FS_Locator& project, bool allMaps) {
  ObjectNode* head = Element_GetTextureMaps(element);
  const bool going = CheckMapList(check, element, head, project, allMaps);
  if (head != Element_GetTextureMaps(element)) Element_SetTextureMaps(element, head);
  return going;
}

// Runs a smaller check on the caches of the running project check, or on
// its own.
template <class Pass>
bool RunMapCheck(Pass pass) {
  try {
    if (MissingFileCheck* active = MissingFiles_ActiveCheck()) {
      MissingFileCheck::PassScope keep(*active);
      pass(*active);
    } else {
      MissingFileCheck check;
      check.BeginPass(kSearchTextureMaps, Atlas::FS_Locator(), {1, 0, kMapDialogMode});
      pass(check);
    }
    return true;
  } catch (...) {
    return false;
  }
}

std::vector<GroupElement*> Groups() {
  std::vector<GroupElement*> groups;
  for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e))
    if (Element_IsFull(e)) groups.push_back(static_cast<GroupElement*>(e));
  return groups;
}

}  // namespace

bool MissingFile_IsPicture(const Atlas::FS_Locator& file) {
  // Reading a named pipe or a device would wait on it, perhaps for ever.
  if (!Atlas::FS_IsRegularFile(file)) return false;
  return VideoImage::Vid_GetLocatorInfo(file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void CheckSceneMapFiles(MissingFileCheck& check, const Atlas::FS_Locator& project) {
  check.BeginPass(kSearchTextureMaps, project, {1, 0, kMapDialogMode});
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (!CheckElementMaps(check, e, project, true)) return;
}

void CheckGroupMapEntryFiles(MissingFileCheck& check, const Atlas::FS_Locator& project) {
  check.BeginPass(kSearchTextureMaps, project, {1, 0, kMapDialogMode});
  for (GroupElement* group : Groups()) {
    for (ObjectNode* node = group->strengthMaps; node;) {
      if (check.SkipAll()) return;
      ObjectNode* next = node->next;
      auto* entry = static_cast<GroupMapEntry*>(node);
      // The map is the entry's: without it the entry has nothing to give.
      if (entry->map && HasFiles(*entry->map) && !ResolveMap(check, *entry->map, project)) {
        group->strengthMaps = MissingFile_Unlink(group->strengthMaps, entry);
        MapRecordFree(entry->map);
        delete entry;
      }
      node = next;
    }
  }
}

std::int32_t CountMapFiles() {
  std::int32_t n = 0;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    for (ObjectNode* node = Element_GetTextureMaps(e); node; node = node->next)
      if (const MapRecord* map = AsMap(node)) n += FileCount(*map);
  for (GroupElement* group : Groups())
    for (ObjectNode* node = group->strengthMaps; node; node = node->next)
      if (const MapRecord* map = static_cast<GroupMapEntry*>(node)->map) n += FileCount(*map);
  return n;
}

bool CheckModelFileMaps(Element* model, const Atlas::FS_Locator& project, bool allMaps) {
  return RunMapCheck([&](MissingFileCheck& check) {
    ElementStack stack;
    for (Element* group = ModelFile_FirstGroup(model, stack); group; group = TreeWalk_Next(stack))
      if (!CheckElementMaps(check, group, project, allMaps)) return;
  });
}

void MissingFileMaps_Install() {
  struct RevertMaps final : RevertMapFileServices {
    bool ModelFile_FindMapFiles(Element* model, const Atlas::FS_Locator& project) override {
      return CheckModelFileMaps(model, project, true);
    }
  };
  static RevertMaps maps;
  RevertMapFiles::Install(&maps);
}

bool ResolveMapImages(ObjectNode*& maps, const Atlas::FS_Locator& material) {
  return RunMapCheck([&](MissingFileCheck& check) { CheckMapList(check, nullptr, maps, material, true); });
}
