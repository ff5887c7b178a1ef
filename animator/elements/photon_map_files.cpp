#include "animator/elements/photon_map_files.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "animator/elements/light_fields.h"
#include "animator/elements/photon_light_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/photon_map_settings.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_actions.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_stream.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/application.h"
#include "framework/controls/control_support.h"
#include "framework/controls/popup.h"
#include "framework/file_dialogs.h"
#include "framework/view_manager.h"

using Atlas::FS_Locator;
using Atlas::MakeFourCC;

namespace {

constexpr std::int32_t kPhotonFileField = 64;
constexpr int kLocatePrompts = 25126, kLocatePrompt = 24;
// One stored photon as the renderer writes it: position, direction and
// normal words, power.
constexpr std::uint64_t kPhotonFileRecordSize = 24;

FWDynamicString Text(const std::string& s) { return FWDynamicString(s.c_str()); }

FS_Locator FolderOf(const FS_Locator& file) {
  FS_Locator folder = file;
  if (!folder.IsEmpty()) folder.RemoveLeaf();
  return folder;
}

void AddPhotonMapFilters(FD_OpenFileDialog& dialog) {
  const Atlas::FourCC phm = kPhotonMapFileType, any = MakeFourCC("****");
  dialog.AddFilter("Photon Map Files", &phm, 1);
  dialog.AddFilter("All Files", &any, 1);
}

}  // namespace

bool FolderOfLocatorExists(const FS_Locator& locator) {
  if (locator.Count() < 2) return false;
  return Atlas::FS_DirectoryExists(FolderOf(locator));
}

bool PhotonMapFile_CountVertexChunks(Atlas::Strm_Stream& s, PhotonMapFileInfo* info) {
  const std::uint64_t size = s.GetSize();
  for (;;) {
    const std::uint32_t length = Atlas::Strm_Read32(s);
    ++info->groups;
    if (length % 4 != 0) return false;
    info->items += length / 4;
    const std::uint64_t end = std::uint64_t(s.GetPosition()) + length;
    if (end == size) return true;
    if (end > size) return false;
    s.SetPosition(std::uint32_t(end));
    if (Atlas::Strm_Read32(s) != MakeFourCC("VERT")) return false;
  }
}

bool PhotonMapFile_CountGroups(Atlas::Strm_Stream& s, PhotonMapFileInfo* info) {
  const std::uint64_t size = s.GetSize();
  for (;;) {
    const std::uint32_t length = Atlas::Strm_Read32(s);
    const std::uint64_t end = std::uint64_t(s.GetPosition()) + length;
    // The group's own words and its point chunk's head lie inside it.
    if (end > size || length < 20) return false;
    ++info->groups;
    StreamSkip(s, 12);
    if (Atlas::Strm_Read32(s) != MakeFourCC("VERT")) return false;
    const std::uint32_t points = Atlas::Strm_Read32(s);
    if (points % 8 != 0 || std::uint64_t(points) > length - 20) return false;
    info->items += points / 8;
    if (end == size) return true;
    s.SetPosition(std::uint32_t(end));
    if (Atlas::Strm_Read32(s) != MakeFourCC("GRUP")) return false;
  }
}

int PhotonMapFile_Probe(const FS_Locator& file, PhotonLightRecord* record, PhotonMapFileInfo* info) {
  PhotonLightRecord scratchRecord;
  PhotonMapFileInfo scratchInfo;
  if (!record) record = &scratchRecord;
  if (!info) info = &scratchInfo;
  *info = PhotonMapFileInfo{};
  if (!FolderOfLocatorExists(file)) return kPhotonMapNoFolder;
  if (!Atlas::FS_FileExists(file)) return kPhotonMapNoFile;
  // A pipe or a device at the name would block the open or the reads.
  if (!Atlas::FS_IsRegularFile(file)) return kPhotonMapInvalid;
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    if (!record->Read(s)) return kPhotonMapInvalid;
    if (s.GetPosition() == s.GetSize()) {
      // The renderer's database bake of a scene with no group to bake.
      const std::uint32_t database = 1u << PhotonMapSettings::kBaking | 1u << PhotonMapSettings::kBakeToDatabase;
      if ((record->flags & database) != database) return kPhotonMapInvalid;
      info->bodyId = MakeFourCC("GRUP");
      return kPhotonMapValid;
    }
    info->bodyId = Atlas::Strm_Read32(s);
    switch (info->bodyId) {
      case MakeFourCC("PHOT"): {
        info->photons = Atlas::Strm_Read32(s);
        // The renderer refuses a count that the rest of the file cannot
        // hold: a cut file is no map of that many photons.
        const std::uint64_t left = s.GetSize() - std::uint64_t(s.GetPosition());
        return std::uint64_t(info->photons) * kPhotonFileRecordSize <= left ? kPhotonMapValid : kPhotonMapInvalid;
      }
      case MakeFourCC("VERT"): return PhotonMapFile_CountVertexChunks(s, info) ? kPhotonMapValid : kPhotonMapInvalid;
      case MakeFourCC("GRUP"): return PhotonMapFile_CountGroups(s, info) ? kPhotonMapValid : kPhotonMapInvalid;
      default: return kPhotonMapInvalid;
    }
  } catch (const std::exception&) {
    return kPhotonMapInvalid;
  }
}

std::string FormatThousands(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

int PhotonMapFile_Describe(const FS_Locator& file, FWString& out) {
  PhotonLightRecord record;
  PhotonMapFileInfo info;
  const int answer = PhotonMapFile_Probe(file, &record, &info);
  out = "";
  if (answer != kPhotonMapValid) return answer;
  char text[128];
  switch (info.bodyId) {
    case MakeFourCC("PHOT"):
      std::snprintf(text, sizeof text, "Photons %s", FormatThousands(info.photons).c_str());
      break;
    case MakeFourCC("VERT"):
      std::snprintf(text, sizeof text, "Vertices %s   Groups %ld", FormatThousands(info.items).c_str(),
                    long(info.groups));
      break;
    default:
      std::snprintf(text, sizeof text, "DataPoints %s   Groups %ld", FormatThousands(info.items).c_str(),
                    long(info.groups));
      break;
  }
  out = text;
  return answer;
}

FWDynamicString PhotonMapFile_StatusText(const FS_Locator& file) {
  FWDynamicString text;
  switch (PhotonMapFile_Describe(file, text)) {
    case kPhotonMapNoFolder: return FWDynamicString("Path not found");
    case kPhotonMapNoFile: return FWDynamicString("File not found");
    case kPhotonMapInvalid: return FWDynamicString("Invalid file");
    default: return text;
  }
}

bool DefaultPhotonMapPath(const FWString& name, FS_Locator* out) {
  const FS_Locator& project = Project_State().locator;
  if (project.IsEmpty()) return false;
  FS_Locator p = FolderOf(project);
  p.SetKind(project.Kind());
  p.Append(kPhotonMapsFolder);
  if (!Atlas::FS_DirectoryExists(p)) {
    try {
      Atlas::FS_MakeDirectories(p);
    } catch (const std::exception&) {
      return false;  // a file of the folder's name, a read-only project folder
    }
    p.Append(name);
    *out = p;
    return true;
  }
  p.Append(name);
  const std::string stem(name.Data(), name.Length());
  for (long n = 2; Atlas::FS_FileExists(p); ++n) {
    char leaf[300];
    std::snprintf(leaf, sizeof leaf, "%s(%ld).phm", stem.c_str(), n);
    p.RemoveLeaf();
    p.Append(leaf);
  }
  *out = p;
  return true;
}

bool LocatePhotonMapFile(FS_Locator* out, const FWString& name) {
  FWDynamicString prompt;
  GetIndStringToFWString(prompt, kLocatePrompts, kLocatePrompt);
  std::string title(prompt.Data(), prompt.Length());
  if (const std::size_t at = title.find("^0"); at != std::string::npos)
    title.replace(at, 2, std::string(name.Data(), name.Length()));
  FD_OpenFileDialog dialog;
  AddPhotonMapFilters(dialog);
  ChangeQueue_SuspendPush();
  bool chosen = false;
  try {
    chosen = dialog.Run(title.c_str(), *out);
  } catch (...) {
    ChangeQueue_SuspendPop();
    throw;
  }
  ChangeQueue_SuspendPop();
  return chosen;
}

// ---------------------------------------------------------------------------
// The dialog

DPhotonMapFileDialog::DPhotonMapFileDialog(Element* light) : light_(light) {
  if (LightElement* l = Light_Record(light)) {
    file_ = l->photonMapSettings.file;
    choice_ = l->photonMapSettings.TestFlag(PhotonMapSettings::kStopOnIncompatibleFile) ? 1 : 0;
  }
}

bool DPhotonMapFileDialog::Build() {
  try {
    if (!Create(nullptr, kPhotonMapFileDialogId)) return false;
    SetTitle(FWDynamicString("Photon Map File"), true);
    FWSetPopupValue(this, kChoice, choice_, nullptr);
    ShowPath();
    ShowFileInfo();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool DPhotonMapFileDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  switch (view ? view->GetItemId() : 0) {
    case kChoose: ChooseFile(false); return true;
    case kNew: ChooseFile(true); return true;
    case kDelete: DeleteFile(); return true;
    case kChoice: choice_ = FWGetPopupValue(this, kChoice); return true;
    default: return FWModalDialog::DoControl(control);
  }
}

bool DPhotonMapFileDialog::ProjectSavedFirst() {
  if (!Project_State().locator.IsEmpty()) return true;
  if (!FWAskDecision(FWDynamicString("A new photon-map file is kept beside the project. Save the project first?")))
    return false;
  if (FWApp* app = FWGetApp()) app->DoSaveAs();
  return !Project_State().locator.IsEmpty();
}

void DPhotonMapFileDialog::ReportError(const FWString& message) { FWShowError(message); }

bool DPhotonMapFileDialog::PickFile(bool newFile, const FS_Locator& proposal, FS_Locator* chosen) {
  const FS_Locator folder = FolderOf(proposal);
  if (newFile) {
    FD_SaveFileDialog dialog;
    dialog.SetDefaultLocation(folder);
    FWDynamicString stem;
    if (!proposal.IsEmpty()) proposal.GetStem(stem);
    dialog.SetDefaultName(std::string(stem.Data(), stem.Length()).c_str());
    return dialog.Run("Specify new photon map file", kPhotonMapFileType, *chosen);
  }
  FD_OpenFileDialog dialog;
  AddPhotonMapFilters(dialog);
  if (!folder.IsEmpty()) dialog.SetDefaultLocation(folder);
  return dialog.Run("Select photon map file", *chosen);
}

void DPhotonMapFileDialog::ChooseFile(bool newFile) {
  if (newFile && !ProjectSavedFirst()) return;
  FS_Locator p = file_;
  if (p.IsEmpty() || !FolderOfLocatorExists(p)) {
    p.Clear();
    if (!DefaultPhotonMapPath(Element_NameString(light_), &p) && !Project_State().locator.IsEmpty()) {
      FS_Locator folder = FolderOf(Project_State().locator);
      folder.Append(kPhotonMapsFolder);
      ReportError(Text("The folder " + folder.PathString() + " could not be made."));
    }
  }
  if (newFile) MakePhotonMapNameUnique(light_, &p);
  FS_Locator chosen;
  if (!PickFile(newFile, p, &chosen)) return;
  FWDynamicString other;
  if (CountLightsUsingPhotonMap(light_, chosen, &other) > 0) {
    char text[512];
    std::snprintf(text, sizeof text, "This file is already used by another light in same project (%.*s)\rPlease specify another name",
                  int(other.Length()), other.Data());
    ReportError(FWDynamicString(text));
    return;
  }
  replaced_.Clear();
  if (newFile) {
    // The file named over goes only when the dialog's choice is kept (OK):
    // Cancel leaves the light's file where it was.
    if (Atlas::FS_FileExists(chosen)) replaced_ = chosen;
  } else if (!ComparePhotonMapWithLight(light_, chosen)) {
    return;
  }
  chosen.SetKind(kPhotonMapFileType);
  file_ = chosen;
  ShowPath();
  ShowFileInfo();
  InvalidateRect(nullptr);
}

void DPhotonMapFileDialog::DeleteFile() {
  if (!file_.IsEmpty() && Atlas::FS_FileExists(file_)) {
    FWDynamicString leaf;
    file_.GetLeaf(leaf);
    std::string question = "Delete the file " + std::string(leaf.Data(), leaf.Length()) + " ?";
    if (!FWAskDecision(Text(question))) return;
    try {
      Atlas::FS_DeleteFile(file_);
    } catch (const std::exception&) {
      // The file is still there and the dialog keeps it.
      ReportError(Text("The file " + file_.PathString() + " could not be deleted."));
      return;
    }
  }
  file_.Clear();
  replaced_.Clear();
  ShowPath();
  ShowFileInfo();
}

void DPhotonMapFileDialog::ShowPath() {
  Dialog_SetControlActive(this, kDelete, !file_.IsEmpty());
  if (file_.IsEmpty()) {
    Dialog_SetControlText(this, kPath, FWDynamicString("N/A"), nullptr);
    return;
  }
  FWRect bounds, path;
  Dialog_GetControlBounds(this, kBounds, bounds);
  Dialog_GetControlBounds(this, kPath, path);
  const std::int32_t room = bounds.right - path.left - 4;
  std::vector<std::string> parts;
  for (std::uint32_t i = 0; i < file_.Count(); ++i) parts.emplace_back(file_.At(i).Data(), file_.At(i).Length());
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& c : v) {
      if (!s.empty() && s.back() != '/') s += '/';
      s += c;
    }
    return s;
  };
  std::string text = file_.PathString();
  if (parts.size() > 2 && FWControlTextWidth(Text(text)) > room) {
    parts[0] = "...";
    text = join(parts);
    while (FWControlTextWidth(Text(text)) > room && parts.size() > 2) {
      parts.erase(parts.begin() + 1);
      text = join(parts);
    }
  }
  Dialog_SetControlText(this, kPath, Text(text), nullptr);
}

void DPhotonMapFileDialog::ShowFileInfo() {
  Dialog_SetControlText(this, kStatus, PhotonMapFile_StatusText(file_), nullptr);
}

void DPhotonMapFileDialog::Commit() {
  LightElement* l = Light_Record(light_);
  if (!l) return;
  PhotonMapSettings& p = l->photonMapSettings;
  const std::int32_t mode = file_.IsEmpty() ? 0 : 2;
  UndoServices* undo = Undo::Get();
  bool opened = false;
  auto open = [&] {
    if (undo && !opened && !undo->Undo_IsRecording()) {
      undo->Undo_BeginStep();
      opened = true;
    }
  };
  if (p.GetFileMode() != mode || p.TestFlag(PhotonMapSettings::kStopOnIncompatibleFile) != (choice_ != 0)) {
    open();
    LightRecordField(l, kLightFieldPhotonMapFlags);
    p.SetFileMode(mode);
    p.SetFlag(PhotonMapSettings::kStopOnIncompatibleFile, choice_ != 0);
  }
  if (!file_.Equals(p.file) || file_.Kind() != p.file.Kind()) {
    open();
    if (undo) undo->Undo_RecordObjectField(l, kPhotonFileField);
    p.file = file_;
  }
  if (opened) undo->Undo_EndStep();
  // Gone already (deleted while the dialog showed it): nothing to report.
  if (!replaced_.IsEmpty() && replaced_.Equals(file_) && Atlas::FS_FileExists(replaced_)) {
    try {
      Atlas::FS_DeleteFile(replaced_);
    } catch (const std::exception&) {
      ReportError(Text("The file " + replaced_.PathString() + " could not be deleted."));
    }
  }
}

bool DPhotonMapFileDialog::GetHelpPath(FWPoint where, FWString& out) {
  if (file_.IsEmpty()) return false;
  FWRect path;
  Dialog_GetControlBounds(this, kPath, path);
  if (!path.Contains(where)) return false;
  out = Text(file_.PathString());
  return true;
}

void PhotonMapFixList::SetActionFrom(std::int32_t action, std::size_t first) {
  for (std::size_t i = first; i < entries.size(); ++i) entries[i].action = action;
}

void CollectMissingPhotonMapFolders(PhotonMapFixList& list) {
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) {
    const LightElement* l = Light_Record(e);
    if (!l || l->photonMapSettings.file.IsEmpty() || FolderOfLocatorExists(l->photonMapSettings.file)) continue;
    list.entries.push_back({e, 0, l->photonMapSettings.file, l->photonMapSettings.file});
  }
}

void ApplyPhotonMapFixes(const PhotonMapFixList& list) {
  for (const PhotonMapFix& fix : list.entries) {
    LightElement* l = Light_Record(fix.light);
    if (!l) continue;
    PhotonMapSettings& p = l->photonMapSettings;
    if (fix.action == 1) {
      p.file = fix.newFile;
    } else if (fix.action == 2 || (fix.action == 3 && !FolderOfLocatorExists(p.file))) {
      p.file = Atlas::FS_Locator();
      p.SetFlag(PhotonMapSettings::kFileMode2, false);
    }
  }
}

bool EditLightPhotonMapFile(Element* light) {
  if (!Light_Record(light)) return false;
  DPhotonMapFileDialog dialog(light);
  if (!dialog.Build()) return false;
  if (dialog.RunModal() == 0) return false;
  dialog.Commit();
  return true;
}
