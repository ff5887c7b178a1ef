/*
 * Loads a parsed preset into the scene: its background, foreground and environment maps, its
 * lights and its GI settings. LoadIBLPreset resolves the images, runs the dialog and then calls
 * ApplyLoadOptions, which removes the old environment maps and prefers the binary ".twl" companion
 * over the preset's text. A companion is read whole into CompanionContent before the scene is
 * touched, so a damaged one can be dropped in favour of the text. Entries the companion supplied
 * have their map or light pointer set, which makes the later text pass skip them. Changes share
 * one undo step, opened at need and closed by ApplyLoadOptions.
 */
#include "animator/materials/ibl/ibl_preset_load.h"

#include <algorithm>
#include <string>
#include <memory>
#include <stdexcept>
#include <utility>

#include "animator/channels/layout_channel_services.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/chunk_body.h"
#include "animator/files/light_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/picture_descriptor_chunks.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_gi_settings.h"
#include "animator/materials/ibl/ibl_lights.h"
#include "animator/materials/ibl/ibl_preset_folders.h"
#include "animator/materials/ibl/ibl_preset_services.h"
#include "animator/materials/map_list_services.h"
#include "animator/materials/maps/map_record_channel_ids.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/map_record.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/views_services.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_file_stream.h"
#include "base/object_list.h"
#include "base/string_lists.h"

namespace {

constexpr Atlas::FourCC kTown = Atlas::MakeFourCC("town");
constexpr Atlas::FourCC kCompanionForm = Atlas::MakeFourCC("TWBL");
constexpr Atlas::FourCC kMapForm = Atlas::MakeFourCC("rflc");
constexpr Atlas::FourCC kLightForm = Atlas::MakeFourCC("lite");
constexpr Atlas::FourCC kGIForm = Atlas::MakeFourCC("TWGI");
constexpr std::int32_t kMapsFolderChannel = 1000000;
constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kShaderOnlyFromShaderFolders = 248;
constexpr std::int16_t kImagesWithoutCamera = 249;

// Borrowed, not owned. While it is null, camera maps have no owner: ReadCompanionContent passes
// them over and CreateMaps counts them for a note.
Element* g_environmentCamera = nullptr;

// Called just ahead of a change and does nothing while a step is recording, so many calls end up
// in one step.
void OpenUndoStep() {
  if (UndoServices* undo = Undo::Get(); undo && !undo->Undo_IsRecording()) undo->Undo_BeginStep();
}

// A true answer also means the undo service exists, which ApplyLoadOptions relies on when it ends
// the step.
bool UndoStepOpen() {
  UndoServices* undo = Undo::Get();
  return undo && undo->Undo_IsRecording();
}

void RecordCreation(Atlas::ObjectNode* object) {
  if (UndoServices* undo = Undo::Get(); undo && undo->Undo_IsRecording()) undo->Undo_RecordCreation(object);
}

Element* ViewElement() {
  ViewsServices* views = Views::Get();
  return views ? views->GetViewElement() : nullptr;
}

// Copies the list into a vector, so a caller can remove maps from the owner while it walks the
// result. A null owner gives an empty vector.
std::vector<MapRecord*> MapsOf(Element* owner) {
  std::vector<MapRecord*> maps;
  for (Atlas::ObjectNode* n = owner ? Element_GetTextureMaps(owner) : nullptr; n; n = Atlas::ObjectNodeNext(n))
    maps.push_back(static_cast<MapRecord*>(n));
  return maps;
}

Element* OwnerOfKind(std::int32_t kind) {
  if (kind == kKindCamera) return EnvironmentDialogCamera();
  if (kind == kKindWorld) return Element_FirstOfKind(kKindWorld);
  return nullptr;
}

void ShowNote(std::int16_t item, const char* parameter = nullptr) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text;
  GetIndStringToFWString(text, kAlerts, item);
  if (parameter) text.SubstituteParam(FWDynamicString(parameter), 0);
  feedback->ShowAlert(kAlertNote, text);
}

// What a companion holds for the chosen entries, read into records of
// their own before any of it reaches the scene.
struct CompanionContent {
  struct Map {
    IBLMapEntry* entry;
    Element* owner;
    std::int32_t ownerKind;
    MapRecord* map;  // owned until applied
  };
  struct Light {
    IBLLightEntry* entry;
    Element* light;  // owned until applied
  };
  std::vector<Map> maps;
  std::vector<Light> lights;
  bool hasGI = false;
  std::uint32_t giPosition = 0, giSize = 0;

  // Releases what was not handed over. ApplyCompanionContent swaps null into an item before the
  // scene takes it, so a read that throws halfway gives back its records and an applied one is not
  // released a second time.
  ~CompanionContent() {
    for (Map& m : maps) MapRecordFree(m.map);
    for (Light& l : lights) Element_Delete(l.light);
  }
  bool Takes(const IBLMapEntry* entry) const {
    return std::any_of(maps.begin(), maps.end(), [&](const Map& m) { return m.entry == entry; });
  }
  bool Takes(const IBLLightEntry* entry) const {
    return std::any_of(lights.begin(), lights.end(), [&](const Light& l) { return l.entry == entry; });
  }
};

[[noreturn]] void Damaged() { throw std::runtime_error("damaged companion"); }

// References to other elements are only resolved by a project read; a
// preset's light keeps its own settings without them.
void ClearLightReferences(Element* light) {
  LightElement* l = Light_Record(light);
  if (!l) return;
  l->masterLight = nullptr;
  l->glowSmoke = nullptr;
  l->fogSmoke = nullptr;
  l->geometryElement = nullptr;
  l->portSet = nullptr;
  l->objectList = {};
  // Its picture map is one of its own maps, read with it.
  l->pictureMap = PictureDescriptorNode(l->textureMaps, StoredNumberOf(l->pictureMap));
}

void ReadCompanionContent(Atlas::Strm_Stream& s, IBLLoadOptions& options, CompanionContent& content) {
  const std::uint32_t fileSize = s.GetSize();
  // The header takes 12 bytes: the form id, the size and the form type. The size counts the type
  // and the chunks but not the first 8 bytes, so a 100-byte file may state at most 92, since 92 -
  // 4 equals 100 - 12. Testing size < 4 first keeps the unsigned subtraction from wrapping.
  if (fileSize < 12) Damaged();
  if (Atlas::Strm_Read32(s) != kChunkForm) Damaged();
  const std::uint32_t size = Atlas::Strm_Read32(s);
  if (Atlas::Strm_Read32(s) != kCompanionForm || size < 4 || size - 4 > fileSize - 12) Damaged();
  std::int32_t mapCount = 0, lightCount = 0, ownerKind = 0;
  Element* owner = nullptr;
  WalkChunks(s, size - 4, [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
    if (c.id == kTown) {
      if (c.size != 4) Damaged();
      ownerKind = std::int32_t(Atlas::Strm_Read32(body));
      // Names the owner for the map that follows. It stays null for an unknown kind or an owner
      // the scene lacks, and that map is then skipped without calling the companion damaged.
      owner = OwnerOfKind(ownerKind);
    } else if (c.IsForm(kGIForm)) {
      content.hasGI = true;
      // Only the place and size are kept; the stream must stay open until ApplyCompanionContent
      // seeks back here. If there are several such groups, the last one counts.
      content.giPosition = body.GetPosition();
      content.giSize = c.size;
      // Read when the rest is applied: its chunks are checked now, as the
      // rest is, so that a damaged group leaves the whole companion unused.
      WalkChunks(body, c.size, [](const ProjectChunk&, Atlas::Strm_Stream&) {});
    } else if (c.IsForm(kLightForm)) {
      // The count moves even when lights are not loaded or the light is not wanted, because a
      // group is matched by its position. If the user takes only light 3, groups 1 and 2 must
      // still be counted.
      IBLLightEntry* entry = options.loadLights ? FindLightEntryByID(options, ++lightCount) : (++lightCount, nullptr);
      if (!entry || entry->light || content.Takes(entry)) return;
      FWDynamicString name;
      name = LightDisplayName(*entry->section).c_str();
      Element* light = Element_CreateNamed(kKindLight, name);
      if (!light) Damaged();
      // Stored before its settings are read, so that an exception from the read still finds the
      // light in content and deletes it.
      content.lights.push_back({entry, light});
      ReadLightElement(body, light, c.size, kProjectFileVersion);
      ClearLightReferences(light);
    } else if (c.IsForm(kMapForm)) {
      // Matched by position like the lights: the second map group belongs to the section whose
      // TW_ID is 2, whatever order the sections have in the text.
      IBLMapEntry* entry = options.loadMaps ? FindMapEntryById(options, ++mapCount) : (++mapCount, nullptr);
      if (!owner || !entry || content.Takes(entry)) return;
      MapRecord* map = ReadMapRecord(body, c.size, 2, owner, kMapRecordVersion);
      if (!map) Damaged();
      // Stored before the checks below, so that Damaged does not leak the map.
      content.maps.push_back({entry, owner, ownerKind, map});
      // The saver writes each section's own map: one of another kind, or on
      // the other owner, is a damaged companion.
      const std::int32_t kind = ImageSectionIndex(entry->section->Name());
      if (MapTypeIndex(map->mapType) != kind || OwnerOfKind(kind <= kIBLForeground ? kKindCamera : kKindWorld) != owner)
        Damaged();
      // Once a map is taken the owner is forgotten, so another map is not taken until a new "town"
      // chunk names its owner.
      owner = nullptr;
    }
  });
}

void ApplyCompanionContent(CFileIBL& preset, Atlas::Strm_Stream& s, IBLLoadOptions& options,
                           CompanionContent& content) {
  // The old lights go before the new ones are added below. By now the whole companion has been
  // read, so a damaged file has not cost the scene its lights.
  if (options.loadLights) RemoveIBLLights(options);
  std::vector<MapRecord*> cameraMaps;
  for (CompanionContent::Map& m : content.maps) {
    // Ownership leaves content here; from AppendTextureMap on, the map belongs to its owner's
    // list.
    MapRecord* map = std::exchange(m.map, nullptr);
    // A read record lacks the parts its later removal records for undo.
    MapRecordPrepareForUndo(*map);
    OpenUndoStep();
    AppendTextureMap(m.owner, map);
    RecordCreation(map);
    if (m.ownerKind == kKindCamera) cameraMaps.push_back(map);
    // The channel ids that came with the record are cleared before new channels are created for it
    // in this scene.
    MapRecordClearChannelIds(*map);
    MapRecordClearProjectionChannelIds(*map);
    MapRecordCreateChannels(*map, false);
    // Marks the entry as done, so CreateMaps, which runs after the companion, does not add the
    // same image again.
    m.entry->map = map;
    preset.ApplyImageSection(*m.entry);
  }
  for (CompanionContent::Light& l : content.lights) {
    Element* light = std::exchange(l.light, nullptr);
    OpenUndoStep();
    Element_AddToScene(light);
    RecordCreation(light);
    l.entry->light = light;
    if (MakeIBLLight(*l.entry, &options.lightsParent)) options.lightsChanged = true;
  }
  if (content.hasGI) {
    // The maps and lights are in the scene by now: a channel that still
    // fails to read takes the text's values, and the companion stays used.
    try {
      // The walk has moved the stream past this group, so it goes back to the position noted while
      // reading.
      s.SetPosition(content.giPosition);
      ReadGIChannels(s, options.giEntries, content.giSize);
    } catch (const std::exception&) {
      ApplyGIEntries(options.giEntries);
    }
  }
  PickViewBackgroundMap(cameraMaps);
  FinishIBLLights(options);
}

// The sky light follows a preset's environment image only when the user
// took that image.
bool ChoseEnvironmentImage(const IBLLoadOptions& options) {
  if (!options.loadMaps) return false;
  return std::any_of(options.mapEntries.begin(), options.mapEntries.end(), [](const IBLMapEntry& e) {
    return e.section && ImageSectionIndex(e.section->Name()) == kIBLEnvironment;
  });
}

}  // namespace

Element* EnvironmentDialogCamera() { return g_environmentCamera; }
void SetEnvironmentDialogCamera(Element* camera) { g_environmentCamera = camera; }

bool CFileIBL::PrepareMapEntries(std::vector<IBLMapEntry>& entries) {
  std::vector<Atlas::FS_Locator> folders(1);
  FolderLocation(folders.front());
  entries.clear();
  for (std::int32_t kind = 0; kind < kIBLImageKindCount; ++kind) {
    std::vector<std::int32_t> indexes;
    FindSectionsByPrefix(ImageKindSectionName(kind), indexes);
    // A prefix search can also return sections that belong to another kind. Comparing the index
    // lists a section under its own kind alone, and the entries come out grouped by kind.
    for (std::int32_t i : indexes)
      if (ImageSectionIndex(Sections()[std::size_t(i)].Name()) == kind) entries.emplace_back(&Sections()[std::size_t(i)]);
  }
  std::int32_t mode = 1;
  bool shaderRefused = false;
  for (IBLMapEntry& entry : entries) {
    // Answer 3 keeps this entry without an image and stops further questions; 5 drops it and the
    // later ones that are not found. Dropped entries get a null section and are erased after the
    // loop, since erasing here would upset the iteration. Answer 0 abandons the whole load.
    switch (ResolvePresetImage(folders, entry, mode, &shaderRefused)) {
      case 0: return false;
      case 3: mode = 3; break;
      case 4: entry.section = nullptr; break;
      case 5: entry.section = nullptr, mode = 5; break;
      default: break;
    }
  }
  std::erase_if(entries, [](const IBLMapEntry& e) { return e.section == nullptr; });
  if (shaderRefused) ShowNote(kShaderOnlyFromShaderFolders);
  return true;
}

void RemoveEnvironmentMaps(Element* owner) {
  if (!owner) return;
  const std::vector<MapRecord*> maps = MapsOf(owner);
  // Walks a copy of the list from the back, because Element_RemoveFromScene changes the list
  // itself. Maps that are not environment maps stay.
  for (auto it = maps.rbegin(); it != maps.rend(); ++it) {
    if (!MapRecordIsEnvironmentMap(**it)) continue;
    OpenUndoStep();
    // Before the map's own record, so that undo finds the map again by it.
    const CameraElement* camera = Camera_Record(owner);
    if (camera && camera->pictureSource == *it) Camera_RecordPictureSource(owner);
    Element_RemoveFromScene(*it, true);
  }
}

void CFileIBL::CreateMaps(std::vector<IBLMapEntry>& entries) {
  Element* camera = EnvironmentDialogCamera();
  Element* world = Element_FirstOfKind(kKindWorld);
  MapListServices* lists = MapLists::Get();
  std::vector<MapRecord*> cameraMaps;
  std::int32_t withoutCamera = 0;
  for (IBLMapEntry& entry : entries) {
    // An entry with a map was already served by the companion. After a failed companion read,
    // entries without one are built here from their image files.
    if (!entry.section || entry.map) continue;
    const std::int32_t kind = ImageSectionIndex(entry.section->Name());
    if (kind < 0) continue;
    Element* owner = kind <= kIBLForeground ? camera : world;
    // A background or foreground without the dialog's camera has no owner:
    // it is left out, and the user told how many were.
    if (!owner && kind <= kIBLForeground) ++withoutCamera;
    // A missing world or map list service skips the entry without a note; only images that lack a
    // camera are counted.
    if (!owner || !lists) continue;
    OpenUndoStep();
    entry.map = lists->MapRecordAddFromFile(entry.imageFile, owner, 2, ImageKindMapType(kind),
                                            MapCodeToProjection(entry.MapCode()));
    if (!entry.map) continue;
    entry.map->mapFlags |= 1u << 15;
    if (owner == camera) {
      entry.map->multiplyLevel = 18;
      cameraMaps.push_back(entry.map);
    }
    ApplyImageSection(entry);
  }
  PickViewBackgroundMap(cameraMaps);
  if (withoutCamera > 0) ShowNote(kImagesWithoutCamera, std::to_string(withoutCamera).c_str());
}

void PickViewBackgroundMap(const std::vector<MapRecord*>& maps) {
  MapRecord* pick = nullptr;
  for (MapRecord* map : maps) {
    // A type 21 map beats type 22, and within one type the last wins: 22, 21, 22 picks the 21,
    // while 22, 22 picks the second.
    if (map->mapType == 21) pick = map;
    else if (map->mapType == 22 && (!pick || pick->mapType == 22)) pick = map;
  }
  // The picture source changes only if the picked map's owner is the element being viewed;
  // otherwise the camera keeps its own.
  if (!pick || !pick->owner || pick->owner != ViewElement()) return;
  if (CameraElement* camera = Camera_Record(pick->owner)) {
    // Recorded before the assignment, so that undo holds the old source.
    Camera_RecordPictureSource(camera);
    camera->pictureSource = pick;
    Element_PostChange(kChangeCameraDisplayMode, ChangeNumber(1), 0x7FFFFF00);
  }
}

IBLMapEntry* FindMapEntryById(IBLLoadOptions& options, std::int32_t n) {
  for (IBLMapEntry& entry : options.mapEntries) {
    const CINIEntry* id = entry.section ? entry.section->FindEntry("TW_ID") : nullptr;
    // The first entry with the number decides. If it already has a map the answer is null, and a
    // later entry with the same number is not looked at.
    if (id && id->HasValue() && id->Integer() == n) return entry.map ? nullptr : &entry;
  }
  return nullptr;
}

bool CheckIBLCompanion(Atlas::Strm_Stream& s, IBLLoadOptions& options) {
  try {
    // A trial read: the records are built and then released with content when the block ends, and
    // nothing is added to the scene. Any exception counts as a damaged companion.
    CompanionContent content;
    ReadCompanionContent(s, options, content);
    return true;
  } catch (...) {
    return false;
  }
}

bool CFileIBL::ReadCompanion(const Atlas::FS_Locator& folder, IBLLoadOptions& options) {
  Atlas::FS_Locator presetFile;
  GetLocation(presetFile);
  if (presetFile.IsEmpty()) return false;
  // The ".ibl" file's stem with ".twl", in the same folder.
  FWDynamicString stem;
  presetFile.GetStem(stem);
  Atlas::FS_Locator file = folder;
  file.SetKind(0);
  file.Append((std::string(stem.Data(), stem.Length()) + ".twl").c_str());
  if (!Atlas::FS_IsRegularFile(file)) return false;
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    CompanionContent content;
    ReadCompanionContent(s, options, content);
    // Reached only when the whole companion was read, because ReadCompanionContent throws on
    // damage. Up to this call, a false answer leaves the scene as it was.
    ApplyCompanionContent(*this, s, options, content);
    return true;
  } catch (...) {
    return false;
  }
}

bool CFileIBL::ApplyLoadOptions(IBLLoadOptions& options) {
  Element* camera = EnvironmentDialogCamera();
  Element* world = Element_FirstOfKind(kKindWorld);
  if (options.loadMaps) {
    // The old maps go before either source adds new ones, or the new maps would be removed with
    // them. Both calls accept a null owner.
    RemoveEnvironmentMaps(camera);
    RemoveEnvironmentMaps(world);
  }
  Atlas::FS_Locator folder;
  FolderLocation(folder);
  if (!ReadCompanion(folder, options)) {
    if (options.loadMaps) CreateMaps(options.mapEntries);
    ApplyIBLLights(options);
    // Chosen GI entries win. Without them, the GI follows the environment image if that image was
    // taken, and otherwise stays untouched.
    if (!options.giEntries.empty()) ApplyGIEntries(options.giEntries);
    else if (ChoseEnvironmentImage(options)) ApplyEnvironmentGI();
  } else {
    // Sections the companion has no group for (added by hand, or beyond
    // its count) come from the text.
    if (options.loadMaps) CreateMaps(options.mapEntries);
    if (options.loadLights)
      for (IBLLightEntry& entry : options.lightEntries)
        if (!entry.light && MakeIBLLight(entry, &options.lightsParent)) options.lightsChanged = true;
    FinishIBLLights(options);
  }
  // No open step means nothing was changed, so the refreshes are skipped. The step ends before the
  // channel order and the dialogs are updated.
  if (UndoStepOpen()) {
    Undo::Get()->Undo_EndStep();
    if (options.loadMaps) {
      LayoutChannelServices* layout = LayoutChannels::Get();
      for (Element* owner : {camera, world}) {
        if (!owner) continue;
        MapRecordListOrderChannels(static_cast<MapRecord*>(Element_GetTextureMaps(owner)));
        if (layout) layout->Layout_UpdateElementChannel(owner, kMapsFolderChannel);
      }
      if (EnvironmentMapRefreshServices* refresh = EnvironmentMapRefresh::Get()) refresh->RefreshEnvironmentDialogMaps();
    }
    if (!options.giEntries.empty()) Element_PostChange(kChangeRefreshDialog, ChangeNumber(425), 0x7FFFF0FF);
  }
  return true;
}

bool LoadIBLPreset(CFileIBL& preset, ImageBuffer* icon) {
  IBLLoadOptions options;
  // Missing images are asked about before the dialog opens, so it lists only entries that were
  // kept. A cancel here or in the dialog returns before ApplyLoadOptions, and the scene's maps and
  // lights are not replaced.
  if (!preset.PrepareMapEntries(options.mapEntries)) return false;
  IBLLoadDialogServices* dialogs = IBLLoadDialogs::Get();
  if (!dialogs || !dialogs->RunLoadDialog(preset, options, icon)) return false;
  return preset.ApplyLoadOptions(options);
}
