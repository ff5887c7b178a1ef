#include "animator/files/collect_files.h"

#include <strings.h>

#include <string>
#include <utility>
#include <vector>

#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/elements/records/photon_map_settings.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/files/radiosity_settings.h"
#include "animator/files/render_settings_chunks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/sound_element_record.h"
#include "base/error_messages.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_temp_names.h"
#include "base/fourcc.h"
#include "base/string_lists.h"
#include "base/substitute_params.h"

namespace {

using Atlas::FS_Locator;

constexpr int kFolderNames = 30001;
// Questions, reports and progress texts of the collection.
constexpr int kCollectTexts = 25532;
enum : std::int16_t {
  kAskReplaceFile = 1,
  kAskReplaceSequence = 2,
  kReportCopyFailed = 3,
  kAskReplaceFolderFile = 4,
  kStatusCollecting = 5,
  kProgressTitle = 6,
  kProgressUnit = 7,
  kReportFolderFailed = 8,
  kReasonNameTaken = 9,
  kReportFolderOnProjectFile = 10,
};
constexpr int kAlertList = 25102;
constexpr std::int16_t kAlertPlugInLeftOut = 89, kAlertPlugInsLeftOut = 90;
const std::uint32_t kProjectKind = Atlas::MakeFourCC("AMSU");
const std::uint32_t kObjectFileKind = Atlas::MakeFourCC("FACT");

bool SameLocatorIgnoringCase(const FS_Locator& a, const FS_Locator& b) {
  FWDynamicString pa, pb;
  a.GetPathText(pa);
  b.GetPathText(pb);
  return ::strcasecmp(pa.CString(), pb.CString()) == 0;
}

// Names that differ only in case are one file unless both are there as
// two; one file reached by two paths of the same leaf (a linked folder)
// would be copied onto itself.
bool SameCollectedFile(const FS_Locator& a, const FS_Locator& b) {
  if (a.Leaf().Compare(b.Leaf()) && Atlas::FS_SameExistingFile(a, b)) return true;
  if (!SameLocatorIgnoringCase(a, b)) return false;
  return a.Equals(b) || !Atlas::FS_FileExists(a) || !Atlas::FS_FileExists(b) || Atlas::FS_SameExistingFile(a, b);
}

FWDynamicString Text(std::int16_t entry, const FWString* first = nullptr, const FWString* second = nullptr) {
  FWDynamicString text;
  text.SetFromStringList(kCollectTexts, entry);
  if (first && second) FWSubstituteParams(text, {first, second});
  else if (first) FWSubstituteParams(text, {first});
  return text;
}

FWDynamicString Reason(int code) {
  FWDynamicString reason;
  if (!Atlas::ErrorMessageForCode(reason, std::int16_t(code))) reason = FWDynamicString("error");
  return reason;
}

// A failure is reported with the file's name and the reason; true when the
// user goes on with the next file.
bool ReportFailure(const FS_Locator& file, int code) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return false;
  FWDynamicString name(file.Leaf());
  const FWDynamicString reason = Reason(code);
  return feedback->AskYesNo(Text(kReportCopyFailed, &name, &reason));
}

ThreeWayAnswer Ask(std::int16_t entry, const FWString& name) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  return feedback ? feedback->AskThreeWay(Text(entry, &name)) : kAnswerCancel;
}

// The copy is written beside the target under a name of its own and takes
// the target's place only when whole, so a failure leaves no partial file
// and an old target intact; a new target is never written through whatever
// stands at its path (a link), nor replaces it.
int CopyInto(const FS_Locator& source, const FS_Locator& target) {
  // A pipe would block the copy for good and a device would never end it:
  // only plain files are copied.
  if (Atlas::FS_FileExists(source) && !Atlas::FS_IsRegularFile(source)) return Atlas::kFS_NotAFile;
  const bool replacing = Atlas::FS_FileExists(target);
  FS_Locator part = target;
  part.RemoveLeaf();
  try {
    Atlas::FS_UniqueTempLocator(part, part);
  } catch (const Atlas::FS_DirectoryNotFoundX&) {
    return Atlas::kFS_DirectoryNotFound;
  } catch (...) {
    return Atlas::kFS_IOError;
  }
  int code = Atlas::FS_CopyFilePAC(source, part);
  if (code == Atlas::kFS_NoError)
    code = replacing ? Atlas::FS_ReplaceFilePAC(part, target) : Atlas::FS_MoveFilePAC(part, target);
  if (code != Atlas::kFS_NoError) Atlas::FS_DeleteFilePAC(part);
  return code;
}

// The files this collection wrote, each with its source: a second file of
// the same name for the same folder must not replace the first.
using WrittenFiles = std::vector<std::pair<FS_Locator, FS_Locator>>;

const FS_Locator* WrittenFrom(const WrittenFiles& written, const FS_Locator& target) {
  for (const auto& [copy, source] : written)
    if (copy.Equals(target)) return &source;
  return nullptr;
}

enum class Copied { kDone, kStop };

// One file into the folder under its own leaf name.
Copied CopyOne(const FS_Locator& source, const FS_Locator& folder, WrittenFiles& written) {
  FS_Locator target = folder;
  target.Append(source.Leaf());
  target.SetKind(source.Kind());
  // A file already where it would go (collecting into its own folder) is
  // never copied onto itself.
  if (Atlas::FS_SameExistingFile(source, target)) return Copied::kDone;
  if (const FS_Locator* first = WrittenFrom(written, target)) {
    if (Atlas::FS_SameExistingFile(*first, source)) return Copied::kDone;
    UserFeedbackServices* feedback = UserFeedback::Get();
    FWDynamicString name(source.Leaf()), reason;
    reason.SetFromStringList(kCollectTexts, kReasonNameTaken);
    return feedback && feedback->AskYesNo(Text(kReportCopyFailed, &name, &reason)) ? Copied::kDone : Copied::kStop;
  }
  if (Atlas::FS_FileExists(target)) {
    switch (Ask(kAskReplaceFile, FWDynamicString(source.Leaf()))) {
      case kAnswerFirst: break;
      case kAnswerSecond: return Copied::kDone;
      default: return Copied::kStop;
    }
  }
  const int code = CopyInto(source, target);
  if (code == Atlas::kFS_NoError) written.emplace_back(target, source);
  if (code == Atlas::kFS_NoError || ReportFailure(source, code)) return Copied::kDone;
  return Copied::kStop;
}

// The frames of a sequence into a folder of its own inside the target
// folder; a folder already there is replaced, skipped or ends everything.
Copied CopySequence(const FS_Locator& source, const FS_Locator& folder) {
  VideoImage::Vid_FileLocator sequence(source, true);
  sequence.ScanSequence();
  FWDynamicString name;
  sequence.GetFolderName(name);
  FS_Locator into = folder;
  into.Append(name);
  if (Atlas::FS_DirectoryExists(into)) {
    switch (Ask(kAskReplaceSequence, name)) {
      case kAnswerFirst: break;
      case kAnswerSecond: return Copied::kDone;
      default: return Copied::kStop;
    }
  }
  try {
    Atlas::FS_MakeDirectories(into);
  } catch (...) {
    return ReportFailure(into, Atlas::kFS_IOError) ? Copied::kDone : Copied::kStop;
  }
  for (std::int32_t n = 0, count = sequence.FrameCount(); n < count; ++n) {
    FS_Locator frame;
    sequence.FrameLocator(n, frame);
    if (!Atlas::FS_FileExists(frame)) continue;
    FS_Locator target = into;
    target.Append(frame.Leaf());
    if (Atlas::FS_SameExistingFile(frame, target)) continue;
    const int code = CopyInto(frame, target);
    if (code != Atlas::kFS_NoError && !ReportFailure(frame, code)) return Copied::kStop;
  }
  return Copied::kDone;
}

// The resource file of a plug-in or shader: beside it, same base name,
// ".rsc".
FS_Locator ResourceFileOf(const FS_Locator& file) {
  FS_Locator rsc = file;
  std::string leaf = file.Leaf().CString();
  const std::size_t dot = leaf.rfind('.');
  leaf = (dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot)) + ".rsc";
  rsc.RemoveLeaf();
  rsc.Append(leaf.c_str());
  return rsc;
}

void AddMapFiles(FileCollectList& list, const MapRecord& map) {
  const bool shader = map.projection == kProjectionShaderMap;
  const bool reflection = map.role == 2;
  const bool spherical = map.projection >= 21 && map.projection <= 23;
  const FS_Locator& image = map.imageFile.Locator();
  if (!image.IsEmpty()) {
    FileCollectEntry e{image, 0, map.imageFile.IsSequence(), kCollectTextures};
    if (shader) e.subFolder = kCollectShaders, e.resourceFlags = 2, e.sequence = false;
    else if (reflection && !spherical) e.subFolder = kCollectReflections;
    list.Add(e);
  }
  const FS_Locator& second = map.alphaFile.Locator();
  if (!second.IsEmpty())
    list.Add({second, 0, map.alphaFile.IsSequence(), reflection ? kCollectReflections : kCollectTextures});
}

void AddMapList(FileCollectList& list, Atlas::ObjectNode* head) {
  for (Atlas::ObjectNode* n = head; n; n = n->next)
    if (Atlas::ObjectNodeKind(n) == kObjectTextureMap) AddMapFiles(list, *static_cast<MapRecord*>(n));
}

}  // namespace

bool FileCollectList::Add(const FileCollectEntry& entry) {
  if (entry.locator.IsEmpty()) return false;
  for (const FileCollectEntry& e : entries_)
    if (e.subFolder == entry.subFolder && SameCollectedFile(e.locator, entry.locator)) return false;
  entries_.push_back(entry);
  return true;
}

void CollectDefaultFolderName(const FWString& projectLeaf, FWString& out) {
  const std::string leaf = projectLeaf.CString();
  if (leaf.size() >= 5 && ::strcasecmp(leaf.c_str() + leaf.size() - 4, ".prj") == 0)
    out = FWDynamicString(leaf.substr(0, leaf.size() - 4).c_str());
  else
    out = projectLeaf;
}

std::int16_t CollectSubFolderName(std::int32_t code) {
  switch (code) {
    case 1: return 9;
    case 2: return 10;
    case 3: return 11;
    case 4: return 12;
    case 5: return 13;
    case 6: return 14;
    case 7: return 18;
    default: return 15;
  }
}

void GatherProjectFiles(FileCollectList& list) {
  for (Element* e = Element_FirstOfKind(kKindModelFile); e; e = Element_NextOfKind(e)) {
    if (!ModelFile_HasFileSpec(e)) continue;
    FS_Locator file;
    ModelFile_GetFileSpec(e, &file);
    file.SetKind(kObjectFileKind);
    list.Add({file, 0, false, kCollectModels});
  }
  // A light's geometry object file when its geometry is on, and its photon
  // map of its own when that is there.
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) {
    const LightElement* light = Light_Record(e);
    if (!light) continue;
    if (light->flags[kLightGeometryOn] && light->geometryKind == 1 && !light->geometryFile.IsEmpty()) {
      FS_Locator file = light->geometryFile;
      file.SetKind(kObjectFileKind);
      list.Add({file, 0, false, kCollectModels});
    }
    if (light->photonMapSettings.GetFileMode() == 1 && Atlas::FS_FileExists(light->photonMapSettings.file))
      list.Add({light->photonMapSettings.file, 0, false, kCollectLightFiles});
  }
  // The radiosity solution, an object file, when it is there.
  if (const FS_Locator& solution = GetRadiositySettings().resultFile;
      !solution.IsEmpty() && Atlas::FS_FileExists(solution)) {
    FS_Locator file = solution;
    file.SetKind(kObjectFileKind);
    list.Add({file, 0, false, kCollectModels});
  }
  for (Element* e = Element_FirstAnimated(); e; e = Element_NextAnimated(e))
    for (Atlas::ObjectNode* d = Element_GetDeformations(e); d; d = d->next) {
      if (Atlas::ObjectNodeKind(d) != kObjectMorphSet) continue;
      for (Atlas::ObjectNode* m = static_cast<MorphSet*>(d)->records; m; m = m->next) {
        if (Atlas::ObjectNodeKind(m) != kObjectMorphRecord) continue;
        FS_Locator file = static_cast<MorphRecord*>(m)->file;
        file.SetKind(kObjectFileKind);
        list.Add({file, 0, false, kCollectModels});
      }
    }
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) AddMapList(list, Element_GetTextureMaps(e));
  // The render layer sets' shader libraries, with their resource files.
  if (RenderSettingsOwnerServices* render = RenderSettingsOwner::Get())
    for (const FS_Locator& shader : render->LayerShaderFiles()) list.Add({shader, 2, false, kCollectShaders});
  // A plug-in that says it is not to be handed on stays behind, and the
  // user is told.
  std::int32_t leftOut = 0;
  for (PlugInInstance* p = PlugInFirstInstance(); p; p = PlugInNextInstance(p)) {
    if (p->location.IsEmpty()) continue;
    if (PlugInInfoFlags(p) >> 31 & 1u) ++leftOut;
    else list.Add({p->location, 1, false, kCollectPlugIns});
  }
  if (leftOut > 0)
    if (UserFeedbackServices* feedback = UserFeedback::Get()) {
      FWDynamicString text;
      text.SetFromStringList(kAlertList, leftOut == 1 ? kAlertPlugInLeftOut : kAlertPlugInsLeftOut);
      feedback->ShowAlert(kAlertNote, text);
    }
  for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e)) {
    CameraElement* camera = Camera_Record(e);
    if (!camera) continue;
    for (RotoscopeLayer* layer = camera->rotoscopeLayers; layer; layer = layer->Next())
      list.Add({layer->source.Locator(), 0, layer->source.IsSequence(), kCollectTextures});
    if (Atlas::ObjectNode* source = camera->pictureSource; source && Atlas::ObjectNodeKind(source) == kObjectTextureMap) {
      const auto* map = static_cast<MapRecord*>(source);
      list.Add({map->imageFile.Locator(), 0, map->imageFile.IsSequence(), kCollectTextures});
    }
  }
  for (Element* e = Element_FirstOfKind(kKindLightingStage); e; e = Element_NextOfKind(e))
    if (LightingStageHasImage(e))
      if (const StageElement* stage = LightingStage_Record(e))
        list.Add({stage->mapp.image.Locator(), 0, stage->mapp.image.IsSequence(), kCollectTextures});
  for (Element* e = Element_FirstOfKind(kKindSound); e; e = Element_NextOfKind(e))
    list.Add({static_cast<SoundElement*>(e)->file, 0, false, kCollectSounds});
}

bool CopyCollectedFiles(const FileCollectList& list, CollectOptions& options) {
  if (list.Entries().empty()) return true;
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (feedback) {
    feedback->StatusStackPush(Text(kStatusCollecting));
    feedback->User_PushProgressPhase(Text(kProgressTitle), Text(kProgressUnit), 0,
                                     std::int32_t(list.Entries().size()), 30);
  }
  BusyCursorScope cursor(60, 7000);
  FS_Locator made[8];
  WrittenFiles written;
  bool ok = true;
  std::int32_t done = 0;
  for (const FileCollectEntry& entry : list.Entries()) {
    if (feedback) feedback->User_SetProgress(++done);
    cursor.Animate();
    const std::int32_t code = entry.subFolder;
    const bool ownFolder = code >= 1 && code <= 7;
    if (ownFolder && made[code].IsEmpty() && (options.subFolders >> code & 1u)) {
      FS_Locator sub = options.destination;
      FWDynamicString name;
      name.SetFromStringList(kFolderNames, CollectSubFolderName(code));
      sub.Append(name);
      try {
        Atlas::FS_MakeDirectories(sub);
      } catch (...) {
        if (!ReportFailure(sub, Atlas::kFS_IOError)) {
          ok = false;
          break;
        }
        continue;
      }
      made[code] = sub;
    }
    const FS_Locator& folder = ownFolder && !made[code].IsEmpty() ? made[code] : options.destination;
    Copied result = Copied::kDone;
    if (entry.sequence) {
      result = CopySequence(entry.locator, folder);
    } else {
      if (entry.resourceFlags != 0) {
        const FS_Locator rsc = ResourceFileOf(entry.locator);
        if (!rsc.Equals(entry.locator) && Atlas::FS_FileExists(rsc)) result = CopyOne(rsc, folder, written);
      }
      if (result == Copied::kDone) result = CopyOne(entry.locator, folder, written);
    }
    if (result == Copied::kStop) {
      ok = false;
      break;
    }
  }
  if (feedback) {
    feedback->User_PopProgressPhase();
    feedback->User_PopStatus();
  }
  return ok;
}

bool SaveCollectedProject(const FS_Locator& destinationFolder) {
  const ProjectState& state = Project_State();
  FS_Locator target = destinationFolder;
  target.Append(state.locator.Leaf());
  target.SetKind(kProjectKind);
  // Collected into its own folder the project is already there: its file
  // stays as it is.
  if (Atlas::FS_SameExistingFile(state.locator, target)) return true;
  return WriteProjectFile(target, FWStr<1>("")) == ProjectWriteResult::kWritten;
}

namespace {

// Whether the file is the project's own or one the project uses.
bool IsProjectFile(const FS_Locator& file, const FileCollectList& list) {
  if (Atlas::FS_SameExistingFile(file, Project_State().locator)) return true;
  for (const FileCollectEntry& e : list.Entries())
    if (Atlas::FS_SameExistingFile(file, e.locator) ||
        (e.resourceFlags != 0 && Atlas::FS_SameExistingFile(file, ResourceFileOf(e.locator))))
      return true;
  return false;
}

}  // namespace

bool CollectProjectFilesInto(CollectOptions& options) {
  const FS_Locator& destination = options.destination;
  if (destination.IsEmpty()) return false;
  FileCollectList list;
  GatherProjectFiles(list);
  if (Atlas::FS_FileExists(destination)) {
    // Replaced by the folder, the file would be lost before it is copied.
    if (IsProjectFile(destination, list)) {
      if (UserFeedbackServices* feedback = UserFeedback::Get()) {
        FWDynamicString name(destination.Leaf());
        feedback->ShowAlert(kAlertStop, Text(kReportFolderOnProjectFile, &name));
      }
      return false;
    }
    if (Ask(kAskReplaceFolderFile, FWDynamicString(destination.Leaf())) != kAnswerFirst) return false;
    if (const int code = Atlas::FS_DeleteFilePAC(destination); code != Atlas::kFS_NoError) {
      ReportFailure(destination, code);
      return false;
    }
  }
  try {
    Atlas::FS_MakeDirectories(destination);
  } catch (...) {
    if (UserFeedbackServices* feedback = UserFeedback::Get()) {
      FWDynamicString name(destination.Leaf());
      feedback->ShowAlert(kAlertStop, Text(kReportFolderFailed, &name));
    }
    return false;
  }
  if (!CopyCollectedFiles(list, options)) return false;
  return SaveCollectedProject(destination);
}
