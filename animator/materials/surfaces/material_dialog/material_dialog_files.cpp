/*
 * Carries materials between the material dialog and files, drops, pastes and drag files. Reading
 * puts a file's values into the dialog's working record, applies them to the shown element and
 * copies the maps in as new records. Writing takes the surface from the working record but the
 * maps and curves from the element. Changes to the element are wrapped in undo steps, and the
 * dialog's lists and statistics are refreshed after them. Drag files have a life of their own:
 * WriteDragFile makes one, MaterialDragFileDone marks it finished, and the next drag deletes it.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/display/drawing/region.h"
#include "animator/display/evaluation/element_evaluation.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/handoff/missing_files.h"
#include "animator/palettes/materials_palette.h"
#include "animator/files/map_record_rules.h"
#include "animator/files/material_files.h"
#include "animator/materials/map_list_services.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/material_drag_data.h"
#include "animator/materials/surfaces/material_dialog/material_dialog.h"
#include "animator/materials/surfaces/material_dialog/material_dialog_drops.h"
#include "animator/materials/surfaces/material_dialog/rollback_step.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/app_services.h"
#include "animator/shell/app_setup.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/object_list.h"
#include "base/string_lists.h"
#include "framework/controls/material_box.h"
#include "framework/drag_drop.h"
#include "framework/file_dialogs.h"

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kNotReadable = 44, kMapsLeftOut = 243, kSaveFailed = 244;
constexpr std::int16_t kNameList = 30000, kDefaultFileName = 35;
constexpr std::int16_t kTitleList = 25115, kSaveTitle = 26;
constexpr std::uint32_t kMaterialFileType = Atlas::MakeFourCC("AMML");
constexpr std::int32_t kSurfaceFolder = 2000, kMapFolder = 1000000;
constexpr std::uint32_t kRedrawMask = 0x7fffff00;
// A source map with this bit, value 128, is passed over when AddPastedMaps copies a list.
constexpr std::uint32_t kKeepMark = 1u << 7;
constexpr const char* kDragFilePrefix = "Dragged material ";

MapRecord* Map(Atlas::ObjectNode* n) { return static_cast<MapRecord*>(n); }

void UpdateMapRow(Element* e) {
  if (LayoutChannelServices* layout = LayoutChannels::Get()) layout->Layout_UpdateElementChannel(e, kMapFolder);
}

// The insert may put the map in front of the old head, so the returned head has to be stored back
// on the element.
void InsertOrdered(Element* e, MapRecord* map) {
  Atlas::ObjectNode* head = Element_GetTextureMaps(e);
  Element_SetTextureMaps(e, Atlas::ListInsertOrdered(head, map, MapSortCompare));
}

FWDynamicString ListText(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  return text;
}

void Note(std::int16_t item) { ShowAlertFromList(kAlertNote, kAlertList, item); }

// An alert of the list naming a file, and the failure's reason when there is one.
void FileAlert(std::int16_t item, const Atlas::FS_Locator& file, const std::string& reason = {}) {
  FWDynamicString text = ListText(kAlertList, item);
  // Parameter 0 is the path and parameter 1 the reason. The reason is substituted even when empty,
  // so that its placeholder does not show in the alert.
  text.SubstituteParam(FWDynamicString(file.PathString().c_str()), 0);
  text.SubstituteParam(FWDynamicString(reason.c_str()), 1);
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertStop, text);
}

Channel* FolderOf(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

// Drag files of earlier sessions, which never learnt that their drags
// ended: gone once older than any drag still running.
void RemoveStaleDragFiles(const std::string& folder) {
  constexpr auto kStale = std::chrono::minutes(10);
  std::error_code ec;
  const auto cutoff = std::filesystem::file_time_type::clock::now() - kStale;
  // Collected first and deleted after the walk, because the standard leaves open what a directory
  // iterator shows once entries vanish under it.
  std::vector<std::filesystem::path> stale;
  // With the error code a missing or unreadable folder ends the loop instead of throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string leaf = it->path().filename().string();
    // Both the prefix and the extension must match, so other files in the temporary folder are
    // left alone. WriteDragFile has to keep producing names of this form.
    if (leaf.rfind(kDragFilePrefix, 0) != 0 || it->path().extension() != ".mtr") continue;
    // A separate error code: a failure on one file must not reach `ec`, which would end the walk
    // for the files after it.
    std::error_code timeError;
    const auto written = std::filesystem::last_write_time(it->path(), timeError);
    if (!timeError && written < cutoff && it->is_regular_file(timeError)) stale.push_back(it->path());
  }
  for (const std::filesystem::path& file : stale) std::filesystem::remove(file, ec);
}

// Drag files whose drags have ended; the next drag removes them.
std::vector<std::string>& FinishedDragFiles() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

// Gives the centre of the bounds for a group or effector. Other kinds, and a null element, get the
// origin.
void MaterialPlacementCentre(Element* e, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (e && (e->kind == kKindGroup || e->kind == kKindEffector)) {
    RegionBox box;
    Group_GetBoundsRecord(e, &box);
    RegionGetCenter(box, out);
  }
}

// Returns the first map in list order with role 2 and the given projection, or null when the
// element has none.
MapRecord* MaterialReflectionMap(Element* e, std::int16_t projection) {
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = n->next)
    if (Map(n)->role == 2 && Map(n)->projection == projection) return Map(n);
  return nullptr;
}

// Builds a role 2 map around the element's placement centre, puts it in the sorted list, gives it
// channels and records its creation for undo. The channel order is then set from a freshly read
// list head, since the insert may have changed it. A throw from any of these calls comes back as
// null.
MapRecord* AddReflectionMap(Element* e, std::int16_t projection) {
  MapRecord* map = nullptr;
  try {
    double centre[3];
    MaterialPlacementCentre(e, centre);
    map = MapRecordCreate(e, 2, projection, 0, 0, centre);
    InsertOrdered(e, map);
    MapRecordCreateChannels(*map, false);
    if (UndoServices* undo = Undo::Get()) undo->Undo_RecordCreation(map);
    MapRecordFit(*map);
    MapRecordListOrderChannels(Map(Element_GetTextureMaps(e)));
    UpdateMapRow(e);
  } catch (...) {
    return nullptr;
  }
  return map;
}

// The dialog argument is not used; the element is the one the dialog shows. Only roles 1 and 2 are
// taken, and they pass 1 and 3 as the last argument. Null also covers a missing map list service
// and a throw.
MapRecord* AddMapFromFile(DFWDialogMaterial*, std::int16_t role, std::int16_t mapType) {
  MapListServices* lists = MapLists::Get();
  Element* e = MaterialDialogElement();
  if (!lists || !e || (role != 1 && role != 2)) return nullptr;
  try {
    return Map(lists->MapRecordAddFromChosenFile(e, role, mapType, role == 1 ? 1 : 3));
  } catch (...) {
    return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Drops

bool MaterialLibraryDrop::CanAccept(FWDragBundle* bundle) { return bundle && bundle->HasScrap(kMaterialDragType); }

bool MaterialLibraryDrop::Drop(FWDragBundle* bundle, FWView* box) {
  // CanAccept is asked again because the scrap found below is dereferenced without a check of its
  // own. A box that is hidden takes no drop.
  if (!CanAccept(bundle) || !box || !box->IsVisible() || !box->IsShown()) return false;
  const void* bytes = nullptr;
  std::uint32_t length = 0;
  bundle->FindScrap(kMaterialDragType)->GetData(&bytes, &length);
  MaterialDropData data;
  if (!data.Read(bytes, length)) return false;
  Atlas::FS_Locator file;
  data.GetLocation(file);
  ApplyMaterialFile(file, owner_, nullptr);
  // True means the drop was taken, not that the file could be read: ApplyMaterialFile shows its
  // own alert for an unreadable one.
  return true;
}

// ---------------------------------------------------------------------------
// Pasted maps and materials

void AddPastedMaps(std::int32_t mode, DFWDialogMaterial* dialog, Element* e, Atlas::ObjectNode* maps,
                   Channel* channels) {
  if (!e) return;
  // Done before `hadMaps` is read, so a replacing paste that empties the list counts as a paste
  // onto an element without maps.
  if (mode == 2 || mode == 3) MapRecordListRemoveUnlocked(e);
  const bool hadMaps = Element_GetTextureMaps(e) != nullptr;
  std::vector<MapRecord*> pasted;
  for (Atlas::ObjectNode* n = maps; n; n = n->next) pasted.push_back(Map(n));
  // Sources A, B, C are appended in that order to an empty list, but go through the ordered insert
  // as C, B, A when the element already has maps.
  if (hadMaps) std::reverse(pasted.begin(), pasted.end());
  SceneUndoStep step;
  for (MapRecord* source : pasted) {
    if (source->mapFlags & kKeepMark) continue;
    // With maps already present, an element keeps one reflection map each of projections 4 and 5.
    // The lookup reads the live list, so it also stops a second one coming from the same paste.
    if (hadMaps && source->role == 2 && (source->projection == 4 || source->projection == 5) &&
        MaterialReflectionMap(e, source->projection))
      continue;
    // Each source is copied into a new record owned by the element. The source list stays as it
    // was and remains the caller's to free.
    MapRecord* map = MapRecordCreateDefault(e);
    MapRecordCopy(source, map, nullptr, false);
    if (hadMaps) InsertOrdered(e, map);
    else Element_SetTextureMaps(e, Atlas::ListAppend(Element_GetTextureMaps(e), map));
    MapRecordCreateChannels(*map, false);
    if (UndoServices* undo = step.Service()) undo->Undo_RecordCreation(map);
    // Curves come last because they are copied onto the channels made just above.
    MapRecordCopyChannelCurves(*source, *map, channels);
  }
  if (dialog) dialog->FillAllSlotLists();
  UpdateMapRow(e);
}

void PasteMaterialIntoDialog(const MaterialRecord& record, Channel* channels, Atlas::ObjectNode* maps,
                             std::int32_t mode) {
  DFWDialogMaterial* d = MaterialDialog();
  Element* e = MaterialDialogElement();
  if (!d || !e) return;
  // The working record is replaced before anything is stored, as the surface is applied from it
  // below. The step opened next spans maps, surface and curves, so one undo takes back the whole
  // paste.
  d->Working() = record;
  SceneUndoStep step;
  // A null list leaves the element's own maps in place, even in the modes that otherwise remove
  // them first.
  if (maps) AddPastedMaps(mode, d, e, maps, channels);
  Surface_ApplyRecordWithUndo(e, d->Working(), nullptr, 2);
  // The record holds the values at one time; the curves come from the channels.
  if (channels) CopySurfaceChannels(channels, e, 2);
  d->UpdateControls();
  d->UpdateStatistics(nullptr);
}

bool PasteMapsIntoMaterialDialogSlot(Atlas::ObjectNode* maps, Channel* channels) {
  DFWDialogMaterial* d = MaterialDialog();
  Element* e = MaterialDialogElement();
  if (!d || !e) return false;
  // Null when the selected item is no map slot. Type and role then go down as 0, and the maps keep
  // their own.
  const MaterialMapSlot* slot = MaterialSlotByUserItem(d->SelectedSlot());
  bool pasted = true;
  {
    // The scope closes the step before the lists are refilled, so they show the element as it is
    // after the paste or the rollback.
    RollBackStep step;
    try {
      ApplyMapListToElement(e, maps, channels, slot ? slot->mapType : 0, slot ? slot->role : 0, 0);
    } catch (...) {
      // No map of a paste that failed halfway stays.
      step.RollBack();
      pasted = false;
    }
  }
  // With a slot selected the maps land in its list alone. Otherwise they may belong to different
  // slots, so the whole set is refilled.
  if (slot) d->FillSlotList(slot->list);
  else d->FillAllSlotLists();
  d->UpdateStatistics(nullptr);
  return pasted;
}

// ---------------------------------------------------------------------------
// Material files

void ApplyMaterialFile(const Atlas::FS_Locator& file, DFWDialogMaterial* d, FWDrawContext* context) {
  // The usual way in, which resolves map images with ResolveMapImages. The overload below lets a
  // caller supply another resolver.
  ApplyMaterialFile(file, d, context, [](Atlas::ObjectNode*& read, const Atlas::FS_Locator& from) {
    return ResolveMapImages(read, from);
  });
}

void ApplyMaterialFile(const Atlas::FS_Locator& file, DFWDialogMaterial* d, FWDrawContext* context,
                       const MaterialMapImageResolver& resolve) {
  Element* e = MaterialDialogElement();
  if (!d || !e) return;
  // The reader writes straight into the working record, so the present values are kept to be put
  // back if the read fails.
  d->Saved() = d->Working();
  // These start null because the frees at the end also run after a failed read, which may have
  // filled none or some of them.
  Channel* surfaceChannels = nullptr;
  Channel* mapChannels = nullptr;
  Atlas::ObjectNode* maps = nullptr;
  MaterialReadResult result = MaterialReadResult::kFailed;
  try {
    result = ReadMaterialFile(&d->Working(), file, &surfaceChannels, &maps, &mapChannels, resolve);
  } catch (...) {
    result = MaterialReadResult::kFailed;
  }
  if (result == MaterialReadResult::kFailed) {
    d->Working() = d->Saved();
    FileAlert(kNotReadable, file);
  } else {
    {
      // Surface, curves and maps share this step, and it is closed before the note about left-out
      // maps appears.
      SceneUndoStep step;
      Surface_ApplyRecordWithUndo(e, d->Working(), nullptr, 2);
      if (surfaceChannels) CopySurfaceChannels(surfaceChannels, e, 2);
      // Without the file's maps the element keeps its own.
      if (result == MaterialReadResult::kRead) AddPastedMaps(3, d, e, maps, mapChannels);
    }
    if (result == MaterialReadResult::kSurfaceOnly) Note(kMapsLeftOut);
    d->UpdateControls();
  }
  // The element holds copies by now, so what the reader handed over is released here on success
  // and failure alike.
  ChannelList_Free(surfaceChannels);
  ChannelList_Free(mapChannels);
  MapRecordListFree(maps);
  d->UpdateStatistics(context);
  if (FWMaterialBox* box = d->MaterialBox()) box->Invalidate();
  EvaluateElementsAtCurrentFrame(e);
  Element_PostChange(1, nullptr, kRedrawMask);
}

void ApplyMaterialFileToDialogElement(const Atlas::FS_Locator& file) {
  ApplyMaterialFile(file, MaterialDialog(), nullptr);
}

// Without a dialog or an element this returns false and leaves `error` untouched. Otherwise
// `error` is set only when the write fails. The swatch is passed as null when there is no material
// box.
bool WriteMaterialFileFromDialog(DFWDialogMaterial* d, const Atlas::FS_Locator& file, std::string* error) {
  Element* e = MaterialDialogElement();
  if (!d || !e) return false;
  MaterialWriteReport report;
  FWMaterialBox* box = d->MaterialBox();
  const bool written = WriteMaterialFile(d->Working(), file, FolderOf(e, kSurfaceFolder), Element_GetTextureMaps(e),
                                         FolderOf(e, kMapFolder), box ? box->GetSwatchImage() : nullptr, &report);
  if (!written && error) *error = report.error;
  return written;
}

namespace {

void ReportSaveFailure(const Atlas::FS_Locator& file, const std::string& error) { FileAlert(kSaveFailed, file, error); }

std::string DefaultFileName() {
  std::string name = ListText(kNameList, kDefaultFileName).CString();
  // Cuts from the last dot: "a.b.mtr" becomes "a.b". A name without a dot is kept whole, because
  // `rfind` then gives npos.
  return name.substr(0, name.rfind('.'));
}

}  // namespace

void SaveMaterialFile(DFWDialogMaterial* d) {
  if (!d || !MaterialDialogElement()) return;
  Atlas::FS_Locator folder, file;
  Atlas::FS_ResolveFolder(kFolderMaterials, folder);
  FD_SaveFileDialog dialog;
  dialog.SetDefaultLocation(folder);
  dialog.SetDefaultName(DefaultFileName().c_str());
  // Cancelling the file dialog ends the command without an alert.
  if (!dialog.Run(ListText(kTitleList, kSaveTitle).CString(), kMaterialFileType, file)) return;
  SaveMaterialFileTo(d, file);
}

bool SaveMaterialFileTo(DFWDialogMaterial* d, const Atlas::FS_Locator& file) {
  std::string error;
  if (!WriteMaterialFileFromDialog(d, file, &error)) {
    ReportSaveFailure(file, error);
    return false;
  }
  // Reached only after a successful write, so a failed save leaves the palettes as they are.
  PaletteMaterialsInvalidateAll();
  return true;
}

bool WriteDragFile(DFWDialogMaterial* d, Atlas::FS_Locator& out) {
  Atlas::FS_Locator folder;
  Atlas::FS_ResolveFolder(kFolderProgramTemp, folder);
  if (folder.IsEmpty()) return false;
  std::error_code ec;
  // A file that cannot be deleted is ignored and still dropped from the list. Its name matches the
  // stale check, so a later drag can remove it by age.
  for (const std::string& old : FinishedDragFiles()) std::filesystem::remove(old, ec);
  FinishedDragFiles().clear();
  RemoveStaleDragFiles(folder.PathString());
  // A name of its own: a drop target may still be reading an earlier one.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  static std::uint32_t serial = 0;
  // The serial tells apart two drags with the same clock value: stamp 500 could give "Dragged
  // material 500-1.mtr" and then "Dragged material 500-2.mtr".
  const std::string name = kDragFilePrefix + std::to_string(stamp) + "-" + std::to_string(++serial) + ".mtr";
  out = folder;
  out.Append(name.c_str());
  // A drop target names its copy by the type's extension.
  out.SetKind(kMaterialFileType);
  std::string error;
  if (!WriteMaterialFileFromDialog(d, out, &error)) {
    ReportSaveFailure(out, error);
    return false;
  }
  return true;
}

// Only notes the path. The file stays on disk until the next WriteDragFile.
void MaterialDragFileDone(const Atlas::FS_Locator& file) { FinishedDragFiles().push_back(file.PathString()); }
