/*
 * Completes texture maps that an import left with a pending step, once the folders that may hold
 * their files are known. MapImportComplete picks the part for the step's kind, drops the step if
 * that part succeeds, and then turns any velocity into an offset key. The completion slot walks an
 * element's map list and does this for each texture map in it. While a MapImportSharedRun lives,
 * gSharedMerges points the slot at one merge cache for all elements; without it each map starts
 * with empty caches.
 */
#include "animator/materials/maps/map_imports.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/display/drawing/region.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/object_map_completion.h"
#include "animator/materials/maps/map_import_lightwave.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/shader_values.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_registry.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_region.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_stored_path.h"
#include "base/fourcc.h"
#include "base/object_list.h"

using VideoImage::Vid_FileLocator;

namespace {

constexpr std::uint32_t kMapFlagAlpha = 1u << 5;

// Id 0 stands for no channel, and a map without an owner has nowhere to look; both give null.
Channel* MapChannelOf(const MapRecord& map, std::int32_t id) {
  return id && map.owner ? Channel_FindById(Element_GetChannels(map.owner), id) : nullptr;
}

// When the info cannot be read the outputs keep what the caller put in them, so callers set 1 by 1
// beforehand. A size read is raised to at least 1, as it is later divided by.
void ReadInfo(Vid_FileLocator& file, std::int32_t* height, std::int32_t* width, std::int16_t* alphaDepth) {
  FWPoint size;
  std::int16_t alpha = 0;
  if (VideoImage::Vid_GetFileInfo(file, nullptr, &size, nullptr, &alpha, nullptr, nullptr)) {
    *height = std::max<std::int32_t>(size.v, 1);
    *width = std::max<std::int32_t>(size.h, 1);
    if (alphaDepth) *alphaDepth = alpha;
  }
}

// A file the image engines can read to its end: a pipe or a device named by
// a stored path would hold the import on its open or its read.
bool IsImageFile(const Vid_FileLocator& file) { return Atlas::FS_IsRegularFile(file.Locator()); }

// The file found where the locator says or, failing that, in the folders
// and then under the project path.
bool Locate(Vid_FileLocator& file, const MapImportFolders& folders) {
  // A file already in its place is taken as it is, so the folders cannot override it.
  if (IsImageFile(file)) return true;
  const Atlas::FS_Locator& path = file.Locator();
  if (path.IsEmpty()) return false;
  // A stored absolute path is looked for by its components below the folders.
  Atlas::FS_Locator relative;
  // Only a leading "/" component is dropped: "/", "Pictures", "wood.tif" become "Pictures",
  // "wood.tif".
  for (std::uint32_t i = 0; i < path.Count(); ++i)
    if (const FWDynamicString& c = path.At(i); !(i == 0 && std::string(c.Data(), c.Length()) == "/"))
      relative.Append(c);
  relative.SetKind(path.Kind());
  // Then under the project path preference, the whole path only.
  MapImportPathServices* paths = MapImportPaths::Get();
  // Without path services the project folder is simply empty.
  const Atlas::FS_Locator project = paths ? paths->ProjectPathPreference() : Atlas::FS_Locator();
  Atlas::FS_Locator found;
  // The folders swapped look for the file name alone under the first folder
  // too: an object file's images beside it, whatever folders they came from.
  if (!Atlas::FS_FindFileInFolders(relative, folders.first, folders.second, found) &&
      !Atlas::FS_FindFileInFolders(relative, folders.second, folders.first, found) &&
      !Atlas::FS_FindFileInFolders(relative, project, Atlas::FS_Locator(), found))
    return false;
  // The kind is read from path before SetSource, since path is bound to the file's own locator.
  // The file changes only here, so a failed search leaves it as it was.
  found.SetKind(path.Kind());
  file.SetSource(found, file.IsSequence());
  return true;
}

// Owner measures for the LightWave-style conversion.
void OwnerMeasures(const MapRecord& map, double centre[3], double extents[3], double* radius) {
  // These defaults stand for a map without an owner, for owners of other kinds and for a group
  // whose region is empty (a negative box kind). A material has no measured region: its extents
  // are 200, with centre and radius left at 0.
  for (int k = 0; k < 3; ++k) centre[k] = 0, extents[k] = 1;
  *radius = 0;
  const Element* owner = map.owner;
  if (!owner) return;
  const int kind = Atlas::ObjectNodeKind(owner);
  if (kind == kKindGroup) {
    RegionBox box;
    GroupMapRegion(owner, map.mapFlags, &box);
    if (box.kind < 0) return;
    RegionGetCenter(box, centre);
    *radius = RegionGetRadius(box);
    RegionGetExtentVector(box, extents);
  } else if (kind == kKindMaterial) {
    for (int k = 0; k < 3; ++k) extents[k] = 200;
  }
}

}  // namespace

// The fractions come in the order top, left, right, bottom. With 0.25, 0.5, 0.75, 1 on an image
// 480 high and 640 wide, the crop is top 120, left 320, right 480, bottom 480.
FWRect MapImportCropOf(const float fractions[4], std::int32_t height, std::int32_t width) {
  // A damaged file gives fractions outside the image or edges crossed.
  float f[4];
  // The finite test is needed because clamp would let a NaN through.
  for (int i = 0; i < 4; ++i) f[i] = std::isfinite(fractions[i]) ? std::clamp(fractions[i], 0.0f, 1.0f) : 0.0f;
  // Crossed edges are put in order, so the rectangle never has a negative width or height.
  const float top = std::min(f[0], f[3]), bottom = std::max(f[0], f[3]);
  const float left = std::min(f[1], f[2]), right = std::max(f[1], f[2]);
  FWRect r;
  r.top = std::int16_t(std::trunc(double(height) * top));
  r.left = std::int16_t(std::trunc(double(width) * left));
  r.right = std::int16_t(std::trunc(double(width) * right));
  r.bottom = std::int16_t(std::trunc(double(height) * bottom));
  return r;
}

// Turns whole sizes into sizes per pixel: 320, 240, 64 on a 640 by 480 image become 0.5, 0.5, 0.1.
// Each call divides again, so it must run once per import, which dropping the completed step
// ensures.
void MapImportScaleByImage(MapRecord& map, std::int32_t height, std::int32_t width) {
  double* s = map.params.doubles;
  s[0] /= std::max(width, 1);
  s[1] /= std::max(height, 1);
  s[2] /= std::max(std::max(width, height), 1);
}

// Keys to be added go in after this call, and fields that the channels carry are set before it.
void MapRecordRebuildChannels(MapRecord& map) {
  // The channels are made with the map's current values.
  MapRecordDeleteChannels(map, false);
  MapRecordCreateChannels(map, false);
}

// Works on copies of both file locators and writes them back only at the end, so a false return
// leaves the map unchanged. An alpha image that is missing or cannot be merged does not fail the
// import.
bool MapImportFindImage(MapRecord& map, std::int32_t* height, std::int32_t* width, ImageMergeCache& merges,
                        const MapImportFolders& folders, std::int16_t* alphaDepth) {
  *height = *width = 1;
  if (alphaDepth) *alphaDepth = 0;
  if (map.projection < 0 || map.projection > 9 || map.projection == 6) return false;
  Vid_FileLocator image = map.imageFile;
  Vid_FileLocator alpha = map.alphaFile;
  // Remembers whether the image was at its stored place. If it was, the alpha image is expected at
  // its own stored place too; only when the image had to be searched for is the alpha searched for
  // as well.
  const bool wasThere = IsImageFile(image);
  if (!Locate(image, folders)) return false;
  // Identified after Locate, as the kind must be that of the file actually found.
  image.SetKind(VideoImage::Vid_IdentifySource(image));
  ReadInfo(image, height, width, alphaDepth);
  if (alpha.GetMode() != Vid_FileLocator::kEmpty) {
    const bool found = wasThere ? IsImageFile(alpha) : Locate(alpha, folders);
    if (found) {
      alpha.SetKind(VideoImage::Vid_IdentifySource(alpha));
      Vid_FileLocator merged;
      try {
        if (MergeAlphaIntoImage(merges, image, alpha, folders.merge, merged)) {
          image = merged;
          // Read again because the merged file now carries the alpha, and MapImportApplyImageSize
          // decides on its flag by this depth.
          ReadInfo(image, height, width, alphaDepth);
        }
      } catch (...) {
        // The image is used without its alpha.
      }
    }
    alpha.Clear();
  }
  map.imageFile = image;
  map.alphaFile = alpha;
  return true;
}

bool MapImportApplyImageSize(MapRecord& map, ImageMergeCache& merges, const MapImportFolders& folders) {
  const auto* step = dynamic_cast<const MapImportImageSize*>(map.importAdjust.get());
  if (!step) return false;
  float fractions[4];
  std::copy(step->fractions, step->fractions + 4, fractions);
  std::int32_t height = 1, width = 1;
  std::int16_t alphaDepth = 0;
  // On false the step stays pending and the rectangles, sizes and channels are as before.
  if (!MapImportFindImage(map, &height, &width, merges, folders, &alphaDepth)) return false;
  map.imageRect = FWRect(0, 0, width, height);
  map.cropRect = MapImportCropOf(fractions, height, width);
  // Asking for alpha is not enough: the flag needs a file that has an alpha depth.
  if (map.channelUse == 3 && alphaDepth != 0) map.mapFlags |= kMapFlagAlpha;
  // Only projections 1 and 4 hold sizes per image pixel. The scaling precedes the rebuild so that
  // the channels start with the final sizes.
  if (map.projection == 1 || map.projection == 4) MapImportScaleByImage(map, height, width);
  MapRecordRebuildChannels(map);
  return true;
}

// Looks for the shader's file name in the shader folder, whatever folder was stored with it. False
// comes only from a failed load of the values; an empty name or a file not found there counts as
// completed and leaves the stored locator.
bool MapImportApplyShader(MapRecord& map) {
  bool result = true;
  if (!map.imageFile.Locator().IsEmpty()) {
    Atlas::FS_Locator candidate;
    Atlas::FS_ResolveFolder(kMapShaderFolderId, candidate);
    FWDynamicString leaf;
    map.imageFile.Locator().GetLeaf(leaf);
    if (!candidate.IsEmpty()) {
      candidate.Append(leaf);
      candidate.SetKind(map.imageFile.Kind());
      if (Atlas::FS_IsRegularFile(candidate)) {
        map.imageFile.SetSource(candidate, false);
        result = MapRecordLoadShaderValues(map);
      }
    }
  }
  map.alphaFile.Clear();
  return result;
}

bool MapImportApplyImage(MapRecord& map, const MapImportFolders& folders) {
  // Put back when the bounds cannot be read, so that a later try starts from the stored path and
  // not from the located file.
  const Vid_FileLocator stored = map.imageFile;
  try {
    // Kept for their signs, since MapRecordFit overwrites the sizes.
    double before[3];
    std::copy(map.params.doubles, map.params.doubles + 3, before);
    // The image's bounds, as the object reader takes them, of the image
    // where the map names it or where the folders hold it.
    Vid_FileLocator image = map.imageFile;
    if (Locate(image, folders)) map.imageFile = image;
    if (!MapImportReadImageBounds(map)) {
      map.imageFile = stored;
      return false;
    }
    MapRecordFit(map);
    if (map.projection == 1) {
      // The fit gives sizes as magnitudes; a mirrored map stays mirrored.
      for (int i = 0; i < 3; ++i) {
        double& size = map.params.doubles[i];
        // A negative product means the fit lost the mirroring: -2 before and 3 now give -6, so the
        // size becomes -3. Equal signs or a zero need no change.
        if (size * before[i] >= 0) continue;
        size = -size;
        // The channel already exists here and would keep the unmirrored size, so it is set along
        // with the field.
        if (Channel* c = MapChannelOf(map, map.projectionChannels[i])) {
          double v = size;
          Channel_SetValue(c, ValueTypeDouble, &v, 4);
        }
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

void MapImportKeyVelocity(MapRecord& map) {
  if (map.velocity[0] == 0 && map.velocity[1] == 0 && map.velocity[2] == 0) return;
  const double frames = Time_FrameCount();
  const double end = gProjectTime.endTime;
  double at[3];
  // The position reached after all the project's frames: offset 2 with velocity 0.5 over 100
  // frames gives 52.
  for (int k = 0; k < 3; ++k) at[k] = map.offset[k] + frames * map.velocity[k];
  // The offset is either one three-value channel or a channel per axis, and the key goes into the
  // form the map has.
  if (Channel* c = MapChannelOf(map, map.placementChannels[MapChannels::kOffset])) {
    Channel_InsertKey(c, end, ValueTypeThree, at);
  } else if (MapChannelOf(map, map.placementChannels[MapChannels::kOffsetX])) {
    for (int k = 0; k < 3; ++k)
      if (Channel* axis = MapChannelOf(map, map.placementChannels[MapChannels::kOffsetX + k]))
        Channel_InsertKey(axis, end, ValueTypeDouble, &at[k]);
  }
  // Cleared whether or not a channel took the key, so a second call returns at once and adds
  // nothing.
  for (double& v : map.velocity) v = 0;
}

// True when nothing is left to do, which includes a null map and a map without a step. False keeps
// the step for another attempt.
bool MapImportComplete(MapRecord* map, LightWavePathCache& paths, ImageMergeCache& merges,
                       const MapImportFolders& folders) {
  if (!map) return true;
  bool completed = true;
  if (const MapImport* step = map->importAdjust.get()) {
    switch (step->kind) {
      case MapImport::kImageSize: completed = MapImportApplyImageSize(*map, merges, folders); break;
      case MapImport::kShader: completed = MapImportApplyShader(*map); break;
      case MapImport::kLightWave: {
        double centre[3], extents[3], radius = 0;
        OwnerMeasures(*map, centre, extents, &radius);
        completed = MapImportApplyLightWave(*map, paths, merges, folders, centre, extents, radius);
        break;
      }
      case MapImport::kImageApply: completed = MapImportApplyImage(*map, folders); break;
      // A kind not listed has no work to do here, so it counts as completed and is dropped.
      default: break;
    }
    // The parts read the step through a pointer into importAdjust, so it is released only after
    // they have returned.
    if (completed) map->importAdjust.reset();
  }
  // Runs for maps without a step and for failed ones too.
  MapImportKeyVelocity(*map);
  return completed;
}

bool MapImportCompleteForObject(MapRecord* map, const MapImportFolders& folders) {
  LightWavePathCache paths;
  ImageMergeCache merges;
  return MapImportComplete(map, paths, merges, folders);
}

// Merge entries hold full file locators and can serve many maps. A path entry does not record the
// folders it was found under, so that cache starts empty for each map.
bool MapImportCompleteWithMergeCache(MapRecord* map, ImageMergeCache& merges, const MapImportFolders& folders) {
  LightWavePathCache paths;
  return MapImportComplete(map, paths, merges, folders);
}

namespace {

// The merge cache of the scene import under way, if any.
ImageMergeCache* gSharedMerges = nullptr;

class ObjectMapCompletionSlot : public ObjectMapCompletionServices {
 public:
  void CompleteElementMaps(Element* element, const Atlas::FS_Locator& first, const Atlas::FS_Locator& second,
                           const Atlas::FS_Locator& merge, bool removeFailures) override {
    const MapImportFolders folders{first, second, merge};
    Atlas::ObjectNode* head = Element_GetTextureMaps(element);
    // Compared at the end, so the element's list is set again only if its first map was removed.
    const Atlas::ObjectNode* const before = head;
    for (Atlas::ObjectNode* node = head; node;) {
      // Taken before the map is handled, because a failed map may be unlinked and freed below.
      Atlas::ObjectNode* next = Atlas::ObjectNodeNext(node);
      if (Atlas::ObjectNodeKind(node) == kObjectTextureMap) {
        auto* map = static_cast<MapRecord*>(node);
        const bool completed = gSharedMerges ? MapImportCompleteWithMergeCache(map, *gSharedMerges, folders)
                                             : MapImportCompleteForObject(map, folders);
        // During a shared run failed maps stay in the list with their steps pending, even if
        // removal was asked for.
        if (!completed && removeFailures && !gSharedMerges) {
          // Unlinked first so that the list never holds a freed map; the channels go while the
          // record still exists.
          head = Atlas::ObjectNodeUnlink(head, map);
          MapRecordDeleteChannels(*map, false);
          MapRecordFree(map);
        }
      }
      node = next;
    }
    if (head != before) Element_SetTextureMaps(element, head);
  }
};

}  // namespace

void MapImports_Install() {
  // Static, so the installed pointer stays valid after this function returns.
  static ObjectMapCompletionSlot completion;
  ObjectMapCompletion::Install(&completion);
}

// The earlier pointer is saved before being replaced and put back by the destructor, so runs may
// be nested if they end in reverse order. The cache is only pointed at and must outlive the run.
MapImportSharedRun::MapImportSharedRun(ImageMergeCache& merges) : previous_(gSharedMerges) { gSharedMerges = &merges; }

MapImportSharedRun::~MapImportSharedRun() { gSharedMerges = previous_; }
