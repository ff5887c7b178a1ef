// The missing-file passes over morph targets, the cameras' rotoscope layers
// and backgrounds, the lighting stages' images and the lights' photon maps.
#include <vector>

#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/elements/records/photon_map_settings.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/handoff/missing_file_passes.h"
#include "animator/handoff/missing_files.h"
#include "animator/scene/map_record.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/search_paths.h"
#include "base/files/fs_actions.h"
#include "base/string_lists.h"

using Atlas::ObjectNode;

namespace {

// A morph target whose file moved reads its vertex lists again.
constexpr std::uint32_t kMorphReload = 1u << 30;
constexpr std::int32_t kModelDialogMode = 1;
constexpr std::int32_t kImageDialogMode = 2;
constexpr std::int32_t kPhotonDialogMode = 8;
constexpr std::int16_t kPhotonFolderName = 18;  // of list 30001
constexpr std::int16_t kPhotonFolderAlert = 200;
constexpr std::int16_t kNotAPictureAlert = 201;

// Every morph record with a file, with the deformation whose list holds it.
struct MorphFile {
  MorphSet* deformation;
  MorphRecord* morph;
};

// Collects the records before the pass starts, because removing one unlinks it from the very list
// walked here. The deformation travels with each record since freeing it needs the list's head.
std::vector<MorphFile> MorphFiles() {
  std::vector<MorphFile> files;
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e))
    for (ObjectNode* d = Element_GetDeformations(e); d; d = d->next) {
      if (Atlas::ObjectNodeKind(d) != kObjectMorphSet) continue;
      auto* deformation = static_cast<MorphSet*>(d);
      for (ObjectNode* m = deformation->records; m; m = m->next)
        if (Atlas::ObjectNodeKind(m) == kObjectMorphRecord && !static_cast<MorphRecord*>(m)->file.IsEmpty())
          files.push_back({deformation, static_cast<MorphRecord*>(m)});
    }
  return files;
}

// Unlinking comes first and may change the list's head, so the head is stored back. It also clears
// the record's own links, so the list free that follows is handed this one record without its
// former neighbours.
void FreeMorph(MorphSet& deformation, MorphRecord* morph) {
  deformation.records = MissingFile_Unlink(deformation.records, morph);
  if (DeformersServices* deformers = Deformers::Get()) deformers->DeformationList_Free(morph);
  else delete morph;  // nobody to free its targets with it: at least the record goes
}

template <class Record, class Get>
std::vector<Record*> RecordsOfKind(std::int32_t kind, Get get) {
  std::vector<Record*> records;
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e))
    if (Record* r = get(e)) records.push_back(r);
  return records;
}

std::vector<CameraElement*> Cameras() {
  return RecordsOfKind<CameraElement>(kKindCamera, [](Element* e) { return Camera_Record(e); });
}

std::vector<StageElement*> StagesWithImages() {
  return RecordsOfKind<StageElement>(kKindLightingStage, [](Element* e) {
    return LightingStageHasImage(e) ? LightingStage_Record(e) : nullptr;
  });
}

// Lights whose photon map is a file of their own.
std::vector<LightElement*> PhotonFileLights() {
  return RecordsOfKind<LightElement>(kKindLight, [](Element* e) {
    LightElement* light = Light_Record(e);
    return light && light->photonMapSettings.GetFileMode() == 1 && !light->photonMapSettings.file.IsEmpty()
               ? light
               : nullptr;
  });
}

// Null for a source that is not a texture map and for a map without an image file, so neither is
// asked about nor counted.
MapRecord* Background(CameraElement& camera) {
  ObjectNode* source = camera.pictureSource;
  if (!source || Atlas::ObjectNodeKind(source) != kObjectTextureMap) return nullptr;
  auto* map = static_cast<MapRecord*>(source);
  return map->imageFile.Locator().IsEmpty() ? nullptr : map;
}

// The source takes the file, keeping its sequence flag; false when the
// reference is to go.
bool ResolveImage(MissingFileCheck& check, VideoImage::Vid_FileLocator& source) {
  // Works on a copy: Resolve may write a new place into it, and the comparison then tells whether
  // the file moved. On a removal the source stays as it was, and the caller takes the reference
  // out.
  Atlas::FS_Locator file = source.Locator();
  if (check.Resolve(file, source.IsSequence()) == MissingFileCheck::kRemove) return false;
  if (!file.Equals(source.Locator())) source.SetSource(file, source.IsSequence());
  return true;
}

// The folder "Photon Maps" in the render output's folder, made when
// missing; empty when it cannot be.
Atlas::FS_Locator PreparePhotonFolder() {
  // Failures end in an empty locator: no output folder set, an exception while making the folder,
  // or a folder that still is not there afterwards. The caller need only test IsEmpty.
  ImageOutputSpec spec;
  GetDefaultImageOutputSpec(&spec);
  if (spec.outputFolder.IsEmpty()) return {};
  FWDynamicString name;
  GetIndStringToFWString(name, kFolderNameList, kPhotonFolderName);
  Atlas::FS_Locator folder = spec.outputFolder;
  folder.SetKind(0);
  folder.Append(name);
  try {
    if (!Atlas::FS_DirectoryExists(folder)) Atlas::FS_MakeDirectories(folder);
  } catch (...) {
    return {};
  }
  return Atlas::FS_DirectoryExists(folder) ? folder : Atlas::FS_Locator();
}

}  // namespace

void CheckMorphTargetFiles(MissingFileCheck& check, const Atlas::FS_Locator& project) {
  check.BeginPass(kSearchObjects, project, {9, 0, kModelDialogMode});
  for (auto [deformation, morph] : MorphFiles()) {
    if (check.SkipAll()) return;
    Atlas::FS_Locator file = morph->file;
    if (check.Resolve(file) == MissingFileCheck::kRemove) {
      FreeMorph(*deformation, morph);
    } else if (!file.Equals(morph->file)) {
      morph->file = file;
      morph->flags |= std::int32_t(kMorphReload);
    }
  }
}

void CheckCameraImageFiles(MissingFileCheck& check, const Atlas::FS_Locator& project) {
  check.BeginPass(kSearchTextureMaps, project, {5, 0, kImageDialogMode});
  check.SetAccepted(MissingFile_IsPicture, kNotAPictureAlert);
  for (CameraElement* camera : Cameras()) {
    // Set again for each camera, because the background check below switches to another prompt.
    check.SetPrompt({5, 0, kImageDialogMode});
    for (RotoscopeLayer* layer = camera->rotoscopeLayers; layer;) {
      if (check.SkipAll()) return;
      // Taken before the check, since unlinking clears the layer's next link and the layer is then
      // freed.
      RotoscopeLayer* next = layer->Next();
      if (!layer->source.Locator().IsEmpty() && !ResolveImage(check, layer->source)) {
        camera->rotoscopeLayers = static_cast<RotoscopeLayer*>(MissingFile_Unlink(camera->rotoscopeLayers, layer));
        RotoscopeLayerFree(layer);
      }
      layer = next;
    }
    if (check.SkipAll()) return;
    check.SetPrompt({6, 0, kImageDialogMode});
    // Removing a background only clears the camera's pointer to it; the map record is not freed
    // here, as it may still stand in an element's map list.
    if (MapRecord* map = Background(*camera))
      if (!ResolveImage(check, map->imageFile)) camera->pictureSource = nullptr;
  }
}

void CheckLightingStageImages(MissingFileCheck& check, const Atlas::FS_Locator& project) {
  check.BeginPass(kSearchTextureMaps, project, {5, 0, kImageDialogMode});
  check.SetAccepted(MissingFile_IsPicture, kNotAPictureAlert);
  for (StageElement* stage : StagesWithImages()) {
    if (check.SkipAll()) return;
    // A copy, so the stage keeps its old image until LightingStageLoadImage is given the new one.
    // A removal instead resets all the image options to their defaults and marks the texture as
    // not loaded.
    VideoImage::Vid_FileLocator source = stage->mapp.image;
    if (!ResolveImage(check, source)) {
      stage->mapp = ImageOptions();
      stage->textureLoaded = 0;
    } else if (!(source == stage->mapp.image)) {
      LightingStageLoadImage(stage, source);
    }
  }
}

// Tests the folder and not the file: a light whose photon-map folder exists is passed over even
// when the file itself is missing. Otherwise three ways are tried in turn: the file found by name,
// a new place in the output's photon-map folder, and last a Resolve that accepts no file.
void CheckPhotonMapFiles(MissingFileCheck& check, const Atlas::FS_Locator& project) {
  check.BeginPass(kSearchPhotonMaps, project, {13, 0, kPhotonDialogMode});
  Atlas::FS_Locator photonFolder;
  bool prepared = false;
  for (LightElement* light : PhotonFileLights()) {
    if (check.SkipAll()) return;
    Atlas::FS_Locator& file = light->photonMapSettings.file;
    Atlas::FS_Locator folder = file;
    folder.RemoveLeaf();
    folder.SetKind(0);
    if (Atlas::FS_DirectoryExists(folder)) continue;
    Atlas::FS_Locator found = file;
    ResolvedNames none;
    const FWDynamicString name = MissingFile_SearchName(file);
    // Found by name in the photon-map folders, it is used as the others are.
    if (FindMissingFile(found, none, check.Folders()) == kMissingFound) {
      // Lifts the refuse-everything test that an earlier light may have set at the end of this
      // loop; with it still in place the found file would not be accepted.
      check.SetAccepted(nullptr, 0);
      check.Resolve(file);
      continue;
    }
    // The flag, not an empty locator, records the attempt, so a folder that cannot be made is
    // tried once per pass and not again for each light.
    if (!prepared) {
      photonFolder = PreparePhotonFolder();
      prepared = true;
    }
    if (!photonFolder.IsEmpty() && name.Length() > 0) {
      // A map not found is made anew in the output's photon-map folder,
      // under its own name only.
      Atlas::FS_Locator moved = photonFolder;
      // Only the path changes; no file is made here. A file `lamp` from a lost folder becomes
      // `lamp` in the photon-map folder, with its kind carried over.
      moved.Append(name);
      moved.SetKind(file.Kind());
      file = moved;
      // Resolve is not called on this path, so the change has to be reported here.
      check.NoteChange();
      continue;
    }
    // Without a folder to make it in, only skip, remove or cancel end it.
    check.SetAccepted([](const Atlas::FS_Locator&) { return false; }, kPhotonFolderAlert);
    // With an empty locator the light drops out of PhotonFileLights from then on, while its file
    // mode stays as it was.
    if (check.Resolve(file) == MissingFileCheck::kRemove) light->photonMapSettings.file = Atlas::FS_Locator();
  }
}

// Shares its collector with the pass, so the count equals the references that a pass run to its
// end goes through.
std::int32_t CountMorphTargetFiles() { return std::int32_t(MorphFiles().size()); }

// Applies the same tests as CheckCameraImageFiles: three layers, one of them without a file, and a
// background with an image count as 3.
std::int32_t CountCameraImageFiles() {
  std::int32_t n = 0;
  for (CameraElement* camera : Cameras()) {
    for (RotoscopeLayer* layer = camera->rotoscopeLayers; layer; layer = layer->Next())
      if (!layer->source.Locator().IsEmpty()) ++n;
    if (Background(*camera)) ++n;
  }
  return n;
}

std::int32_t CountLightingStageImages() { return std::int32_t(StagesWithImages().size()); }

std::int32_t CountPhotonMapFiles() { return std::int32_t(PhotonFileLights().size()); }
