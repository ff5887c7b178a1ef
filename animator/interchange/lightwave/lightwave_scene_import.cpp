/*
 * Brings a LightWave scene file into the open project in two stages that share one
 * LightWaveImportState. The read comes first: it parses the text and fills the state with items,
 * file names and settings; if it fails, its changes to the project are taken back. Then the
 * folders for converted files are made, and a fixed run of steps turns the state into models,
 * images, hierarchy, lights and bones; a step that stops there leaves in the scene what is already
 * in it. Names that could not be found gather in the state and come out as a text report beside
 * the target.
 */
#include "animator/interchange/lightwave/lightwave_scene_import.h"

#include <cstdio>
#include <map>

#include "animator/channels/channel_prefs.h"
#include "animator/files/object_file_import.h"
#include "animator/interchange/lightwave/lightwave_camera_images.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "animator/interchange/lightwave/lightwave_lights.h"
#include "animator/interchange/lightwave/lightwave_model_steps.h"
#include "animator/interchange/lightwave/lightwave_read_changes.h"
#include "animator/interchange/lightwave/lightwave_scene_reader.h"
#include "animator/interchange/lightwave/lightwave_image_steps.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/shell/prefs_record.h"
#include "animator/translators/translator_status.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/string_lists.h"
#include "base/token_file.h"
#include "framework/file_dialog_services.h"

using Atlas::FS_Locator;

namespace {

constexpr std::int16_t kStatusList = 25107, kUnitList = 25108, kPhaseList = 25109;
constexpr std::int16_t kFolderList = 30001;
constexpr std::int16_t kObjectsFolderItem = 9, kImagesFolderItem = 10, kImportFolderItem = 16,
                       kNumberedFolderItem = 17;
constexpr std::int16_t kHandoffNames = 30000, kReportNameItem = 40;
constexpr std::int16_t kQuestionList = 25103, kLongFolderItem = 21, kTitleList = 25115, kLongFolderTitle = 28;
constexpr std::size_t kFolderNameMax = 29;

std::string Text(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  return std::string(text.Data(), text.Length());
}

// The search goes on after the inserted text, so a value that holds its own key, such as a file
// named "a^0", is not expanded again without end. A "^1" in the text is simply removed when no
// second value is given.
std::string Substitute(std::string text, const std::string& p0, const std::string& p1 = {}) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"^0", p0}, {"^1", p1}})
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, 2, value);
  return text;
}

std::string LeafText(const FS_Locator& file) {
  const FWDynamicString& leaf = file.Leaf();
  return std::string(leaf.Data(), leaf.Length());
}

std::string StemText(const FS_Locator& file) {
  FWDynamicString stem;
  file.GetStem(stem);
  return std::string(stem.Data(), stem.Length());
}

FS_Locator FolderOf(const FS_Locator& file) {
  FS_Locator folder = file;
  folder.RemoveLeaf();
  return folder;
}

void ShowMessage(const LightWaveImportException& e) {
  FWDynamicString message;
  e.GetMessage(message);
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertNote, message);
}

bool ReadScene(const FS_Locator& scene, LightWaveImportState& state) {
  Atlas::Strm_FileStream stream(scene, Atlas::kStrmRead);
  const std::uint32_t size = stream.GetSize();
  TokenFile tokens(stream);
  auto filter = std::make_unique<LightWaveFilter>();
  // Taken before the move: the token file owns the filter from then on, and the reader must ask
  // this same object about blank lines and line ends.
  const LightWaveFilter& f = *filter;
  tokens.SetInputFilter(std::move(filter));
  BabelLib::StatusScope status(Text(kStatusList, 10).c_str(), 0);
  BabelLib::PhaseScope phase(Substitute(Text(kPhaseList, 33), LeafText(scene)).c_str(), Text(kUnitList, 1).c_str(), 0,
                             std::int32_t(size), 60);
  BusyCursorScope cursor;
  LightWaveSceneReader reader(tokens, f, state, size);
  try {
    // A cancel comes back as false with no message; the errors caught below are shown first and
    // then give the same false.
    return reader.Read();
  } catch (const LightWaveImportException& e) {
    ShowMessage(e);
  } catch (const TokenException& e) {
    // "LWSC" or the version: the probe let the file through, so it is a
    // damaged scene rather than another kind of file.
    ShowMessage(LightWaveImportException(kLWNotAScene, e.line));
  }
  return false;
}

void WriteReport(const FS_Locator& scene, const FS_Locator& target, const LightWaveImportState& state) {
  FS_Locator file = FolderOf(target);
  file.Append(LightWaveReportName().c_str());
  file.SetKind(Atlas::MakeFourCC("TEXT"));
  std::string text = Substitute(Text(kLightWaveMessageList, kLWReportTitle), LeafText(scene)) + "\r\n";
  // An empty table leaves out its heading as well.
  auto list = [&](const SceneFileTable& table, std::int16_t title) {
    if (table.Empty()) return;
    text += "\r\n\r\n" + Text(kLightWaveMessageList, title) + "\r\n\r\n";
    for (const SceneFileEntry& e : table.Entries()) text += "#\t" + e.name + "\r\n";
  };
  list(state.missingObjects, kLWReportObjects);
  list(state.missingImages, kLWReportImages);
  list(state.missingProjectionImages, kLWReportProjectionImages);
  if (!state.hierarchyNotes.empty()) {
    text += "\r\n\r\n" + Text(kLightWaveMessageList, kLWReportHierarchy) + "\r\n\r\n";
    for (const std::string& name : state.hierarchyNotes) text += "#\t" + name + "\r\n";
  }
  Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
  save.Stream().Write(text.data(), std::uint32_t(text.size()));
  save.Commit();
}

bool RunSteps(LightWaveImportState& state, const FS_Locator& sceneFolder, const FS_Locator& objectsFolder,
              const FS_Locator& imagesFolder) {
  // The content folder the user chose among the preferences.
  const FS_Locator content = Prefs_Record().sceneImport.contentFolder;
  // A false from converting or loading ends the import here. The image checks return nothing, so a
  // missing image never stops it and shows up only in the report.
  if (!LightWaveConvertObjects(state, sceneFolder, content, objectsFolder)) return false;
  LightWaveCheckImages(state, sceneFolder, content);
  if (!LightWaveLoadObjects(state, sceneFolder)) return false;
  LightWaveCheckProjectionImages(state, sceneFolder, content);
  LightWaveResolveTextureMaps(state, sceneFolder, content, imagesFolder);
  LightWavePlaceCameraImages(state, sceneFolder, content);
  LightWaveLinkItems(state);
  // Needs the loaded models: these are the settings the read could only set aside for each
  // effector.
  LightWaveApplyImportAux(state);
  LightWaveFinishElements(state);
  LightWaveNumberDefaultLights(state);
  // Until this step the bones, and until the next one the ambient light, are outside the scene and
  // belong to the state, which deletes them if the import stops earlier.
  LightWaveBuildBones(state);
  LightWaveAddAmbientLight(state);
  Element_RenumberHierarchy();
  return true;
}

void PostChanges() {
  Element_PostChange36(nullptr);
  Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
  Element_PostChange(kChangeCameraViewParameters, ChangeNumber(4), 0x7ffff000);
  Element_PostChange(kChangeCameraProjection, ChangeNumber(4), 0x7ffff000);
  Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
  Element_PostChange(kChangeProject, nullptr, 0x7fffffff);
  Element_PostChange(kChangeAnimationAppeared, nullptr, 0x7fffffff);
}

// The scene's channels come open to editing, whatever new channels take
// by the preference; the preference is given back on every exit.
class NewChannelsUnlocked {
 public:
  NewChannelsUnlocked() : saved_(AnimationPrefs().newChannelsUnlocked) { AnimationPrefs().newChannelsUnlocked = 1; }
  ~NewChannelsUnlocked() { AnimationPrefs().newChannelsUnlocked = saved_; }
  NewChannelsUnlocked(const NewChannelsUnlocked&) = delete;
  NewChannelsUnlocked& operator=(const NewChannelsUnlocked&) = delete;

 private:
  std::int32_t saved_;
};

}  // namespace

bool LightWaveSceneProbe(const FS_Locator& file) {
  // Reading a pipe or a device would wait for a writer that never comes.
  if (!Atlas::FS_IsRegularFile(file)) return false;
  try {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    TokenFile tokens(stream);
    FWStr<255> word;
    // Only the first word is compared. A file with "LWSC" and version 0 passes here and is turned
    // down later by the reader, with a message.
    return tokens.ReadWord(word) && word == "LWSC";
  } catch (...) {
    return false;
  }
}

std::string LightWaveReportName() { return Text(kHandoffNames, kReportNameItem); }

FS_Locator LightWaveMakeImportFolder(const FS_Locator& target) {
  const FS_Locator base = FolderOf(target);
  std::string stem = StemText(target);
  std::string name = Substitute(Text(kFolderList, kImportFolderItem), stem);
  // Counted in bytes: a name of 29 passes, one of 30 brings up the dialog, which offers its first
  // 29 bytes.
  if (name.size() > kFolderNameMax) {
    // Too long for the folder names object files keep: the user names it,
    // or, cancelling, the files go beside the project.
    if (UserFeedbackServices* feedback = UserFeedback::Get())
      feedback->ShowAlert(kAlertNote, FWDynamicString(Text(kQuestionList, kLongFolderItem).c_str()));
    FileDialogServices* dialogs = FileDialogs::Get();
    std::string path;
    if (!dialogs || !dialogs->RunSaveDialog(Text(kTitleList, kLongFolderTitle), name.substr(0, kFolderNameMax), {}, path))
      return base;
    // Only the last component of the chosen path counts; the folder is still made beside the
    // target. The stem follows it, so that numbered names are built on the user's name too.
    name = LeafText(FS_Locator(path.c_str()));
    stem = name;
  }
  FS_Locator folder = base;
  folder.Append(name.c_str());
  if (Atlas::FS_DirectoryExists(folder) || Atlas::FS_FileExists(folder)) {
    // The empty locator marks that no folder was made yet, and both the loop and the return below
    // test it. With "castle" taken, "castle_001" is tried first, then "castle_002", up to 999,
    // which is as many digits as the buffer holds beside its terminator.
    folder = FS_Locator();
    for (int n = 1; n <= 999 && folder.IsEmpty(); ++n) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%03d", n);
      FS_Locator numbered = base;
      numbered.Append(Substitute(Text(kFolderList, kNumberedFolderItem), stem, digits).c_str());
      // A folder that exists belongs to an earlier import: never shared.
      if (Atlas::FS_DirectoryExists(numbered) || Atlas::FS_FileExists(numbered)) continue;
      // A number whose folder cannot be made is passed over like a taken one.
      try {
        Atlas::FS_MakeDirectories(numbered);
        folder = numbered;
      } catch (...) {
      }
    }
    return folder.IsEmpty() ? base : folder;
  }
  try {
    Atlas::FS_MakeDirectories(folder);
  } catch (...) {
    return base;
  }
  return folder;
}

bool LightWaveSceneImport(const FS_Locator& scene, const FS_Locator& project) {
  if (!Atlas::FS_IsRegularFile(scene)) return false;
  // A project never saved has no folder: the converted files and the report
  // then go beside the scene.
  const FS_Locator target = project.IsEmpty() ? scene : project;
  // Must be a named object: a temporary would give the preference back at the end of this
  // statement, before the read makes any channel.
  const NewChannelsUnlocked unlocked;
  LightWaveImportState state;
  state.importMorphs = Prefs_Record().sceneImport.flag != 0;
  const FS_Locator sceneFolder = FolderOf(scene);
  // Has to be constructed before the world is added and the read starts, as it is handed nothing
  // and can note the project only as it stands at that moment.
  LightWaveReadChanges changes;
  if (!Element_FirstOfKind(kKindWorld))
    if (Element* world = Element_Create(kKindWorld)) Element_AddToScene(world);
  bool ok = ReadScene(scene, state);
  if (!ok) changes.TakeBack(state);
  if (ok) {
    FS_Locator objects, images;
    try {
      const FS_Locator folder = LightWaveMakeImportFolder(target);
      objects = images = folder;
      objects.Append(Text(kFolderList, kObjectsFolderItem).c_str());
      images.Append(Text(kFolderList, kImagesFolderItem).c_str());
      // LightWaveMakeImportFolder falls back to the target's folder instead of raising, so a place
      // that cannot be written to first raises here.
      Atlas::FS_MakeDirectories(objects);
      Atlas::FS_MakeDirectories(images);
    } catch (...) {
      // A folder that cannot be written takes no file: nothing of the scene stays.
      changes.TakeBack(state);
      throw;
    }
    // From here on a failure is no longer taken back; ok only carries it to the caller.
    ok = RunSteps(state, sceneFolder, objects, images);
  }
  // Repeated for the paths that never reach the end of RunSteps: a read taken back, or a step that
  // stopped.
  Element_RenumberHierarchy();
  // Does not look at ok: names collected before a step stopped are still reported.
  if (!state.missingObjects.Empty() || !state.missingImages.Empty() || !state.missingProjectionImages.Empty() ||
      !state.hierarchyNotes.empty()) {
    std::int16_t message = kLWFilesMissing;
    try {
      WriteReport(scene, target, state);
    } catch (...) {
      // The user still learns that something is missing, and that the list is not there.
      message = kLWReportNotWritten;
    }
    FWDynamicString warning;
    GetIndStringToFWString(warning, kLightWaveMessageList, message);
    if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertCaution, warning);
  }
  // Posted for a failed import as well, since elements may have been added or taken out again by
  // then.
  PostChanges();
  return ok;
}
