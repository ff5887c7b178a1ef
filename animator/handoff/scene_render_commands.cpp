/*
 * Carries out the render, radiosity and snapshot commands: each finds the program, writes its job
 * or scene file and starts the program only when that file was written. RenderSceneCommand lets
 * the user pick the output file first, which stores name and folder in the default output
 * settings. Those defaults are shared state: PreviewFormatScope changes them for the length of a
 * snapshot and then restores the format. Most early returns are silent, because the step that
 * failed has a message of its own or the user declined.
 */
#include "animator/handoff/scene_render_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/sibling_programs.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/handoff/effect_settings.h"
#include "animator/handoff/handoff_job.h"
#include "animator/files/radiosity_settings.h"
#include "animator/handoff/network_render_settings.h"
#include "animator/handoff/radiosity_scene_services.h"
#include "animator/handoff/render_driver.h"
#include "animator/handoff/temporary_names.h"
#include "animator/media/image_output_spec.h"
#include "animator/rigging/render_settings_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/views_services.h"
#include "animator/shell/app_services.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/snapshot_services.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "framework/file_dialog_services.h"

namespace {

constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kQuestions = 25103;
constexpr std::int16_t kQuestionReplaceRadiosityScene = 30;
constexpr std::int16_t kSaveTitles = 25115;

FWDynamicString ListText(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  text.SetFromStringList(list, item);
  return text;
}

// Returns the current view's element only when it is a camera; otherwise, also without a views
// service, it shows a note and returns null, so callers just stop.
Element* ViewCamera() {
  ViewsServices* views = Views::Get();
  Element* e = views ? views->GetViewElement() : nullptr;
  if (e && Atlas::ObjectNodeKind(e) == kKindCamera) return e;
  ShowAlertFromList(kAlertNote, kAlerts, 3);
  return nullptr;
}

bool SingleFrame() { return Time_OutputRange().count == 1; }

// The file type proposed for the output format (0: none).
std::uint32_t ProposedType(std::int16_t format, bool single) {
  // Still formats get a type only for a single frame, since a sequence has no one file to name;
  // movies and the default image format get theirs in both cases.
  switch (format) {
    case kOutputMovie: return Atlas::MakeFourCC("MooV");
    case kOutputPict: return single ? Atlas::MakeFourCC("PICT") : 0;
    case kOutputDepth:
    case kOutputDepth2: return 0;
    case kOutputSixViews: return single ? Atlas::MakeFourCC("TWDI") : 0;
    case kOutputEffect1: return single ? Atlas::MakeFourCC("VMFX") : 0;
    case kOutputEffect2: return single ? Atlas::MakeFourCC("VDFX") : 0;
    case kOutputPng: return single ? Atlas::MakeFourCC("PNGf") : 0;
    case kOutputTarga: return single ? Atlas::MakeFourCC("TPIC") : 0;
    default: return Atlas::MakeFourCC("TWDI");
  }
}

// Drops a three-letter extension, then appends the type's registered one.
void SetNameExtensionForType(FWString& name, std::uint32_t type) {
  const std::uint32_t length = name.Length();
  // Exactly three letters are dropped: "shot.tif" becomes "shot", while "shot.tiff" stays whole.
  // This happens for type 0 too, which therefore only strips.
  if (length >= 4 && name.Data()[length - 4] == '.') name.Set(name.Data(), length - 4);
  if (!type) return;
  FWStr<31> extension;
  Atlas::FS_ExtensionForType(type, extension);
  if (extension.Length() == 0) return;
  name += '.';
  name += extension;
}

bool WriteLocalJob(Element* camera, const Atlas::FS_Locator& jobFolder, std::vector<Atlas::FS_Locator>* inputs) {
  Atlas::FS_Locator control = jobFolder;
  FWDynamicString name = ListText(kHandOffNames, kNameControlFile);
  control.Append(name);
  control.SetKind(Atlas::MakeFourCC("TWDC"));
  return RenderToRenderer(camera, control, kRenderLocal, FWStr<1>(), inputs);
}

void Start(const Atlas::FS_Locator& program) {
  // An exception ends here as an alert with its text in place of the parameter, so the commands
  // need no handler of their own; the job file stays written.
  try {
    StartRenderer(program);
  } catch (const std::exception& e) {
    FWDynamicString text = ListText(kAlerts, 44);
    text.SubstituteParam(FWDynamicString(e.what()), 0);
    ShowAlert(kAlertStop, text);
  }
}

}  // namespace

bool Render_CheckOutputFormat(const ImageOutputSpec& spec) {
  // Strips matter only for a single frame; a sequence passes whatever its strip count. The formats
  // named below are refused when the frame is split, and the rest are accepted.
  if (!SingleFrame() || spec.stripCount <= 1) return true;
  const char* format = nullptr;
  switch (spec.formatCode) {
    case kOutputPict: format = "PICT"; break;
    case kOutputEffect2: format = "SarnetFX"; break;
    case kOutputPng: format = "PNG"; break;
    case kOutputTarga: format = "TGA"; break;
    default: return true;
  }
  FWDynamicString text = ListText(kAlerts, 218);
  text.SubstituteParam(FWDynamicString(format), 0);
  ShowAlert(kAlertNote, text);
  return false;
}

bool Render_ChooseOutputFile(Element*, const Atlas::FS_Locator& project) {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  ImageOutputSpec spec;
  GetDefaultImageOutputSpec(&spec);
  const bool single = SingleFrame();
  FWDynamicString name;
  // The last output name is proposed first, then the project's name, else an empty one.
  if (spec.name.Length() > 0) name = spec.name;
  else if (!project.IsEmpty()) name = project.Leaf();
  const std::uint32_t proposed = ProposedType(spec.formatCode, single);
  SetNameExtensionForType(name, proposed);
  std::vector<FWFileFilter> filters;
  if (proposed) filters.push_back({"Output", {proposed}});
  filters.push_back({"All Files", {Atlas::MakeFourCC("****")}});
  std::string path;
  if (!dialogs->RunSaveDialog(ListText(kSaveTitles, single ? 12 : 13).CString(), name.CString(), filters, path))
    return false;
  Atlas::FS_Locator chosen(path.c_str());
  if (chosen.IsEmpty()) return false;
  FWDynamicString leaf = chosen.Leaf();
  std::uint32_t type = proposed;
  // A typed extension with a registered type overrides the proposed type. An unknown one, as in
  // "shot.v02", keeps the proposed type, and SetNameExtensionForType then replaces "v02" like an
  // old extension.
  const char* dot = std::strrchr(leaf.CString(), '.');
  if (dot && dot[1]) {
    const std::uint32_t byName = Atlas::FS_TypeForExtension(dot + 1);
    if (byName) type = byName;
  }
  SetNameExtensionForType(leaf, type);
  // Added after the stripping above, so "a.twz" with no type registered for it ends as "a.twz"
  // again and not with the suffix twice.
  if (spec.formatCode == kOutputDepth || spec.formatCode == kOutputDepth2) leaf += ".twz";
  // For the effect formats the file kind is fixed, whatever extension was typed.
  if (spec.formatCode == kOutputEffect1) type = Atlas::MakeFourCC("VMFX");
  if (spec.formatCode == kOutputEffect2) type = Atlas::MakeFourCC("VDFX");
  spec.name = leaf;
  Atlas::FS_Locator folder = chosen;
  folder.RemoveLeaf();
  // The folder locator carries the type of the output file as its kind, not a folder kind.
  folder.SetKind(type);
  spec.outputFolder = folder;
  // The first change to the stored settings; a cancelled dialog or empty path has returned before
  // it.
  SetDefaultImageOutputSpec(spec);
  // Effect output is also located through the effect settings, so they must receive the full path
  // of the same file.
  if (spec.formatCode == kOutputEffect1 || spec.formatCode == kOutputEffect2) {
    Atlas::FS_Locator file = folder;
    file.Append(leaf);
    file.SetKind(type);
    EffectSettingsSetLocation(file);
  }
  return true;
}

void RenderSceneCommand(const Atlas::FS_Locator* alternative) {
  Atlas::FS_Locator renderer;
  // The suite's renderer must be found even when an alternative is given, because the comparison
  // below needs it.
  if (!FindSiblingProgram(kSiblingRenderer, renderer)) return;
  Atlas::FS_Locator program = renderer;
  bool otherProgram = false;
  bool farm = NetworkRendering().on;
  if (alternative) {
    otherProgram = !alternative->Equals(renderer);
    program = *alternative;
    // A program chosen by the caller means a local job, even with the farm switch on.
    farm = false;
  }
  Element* camera = ViewCamera();
  if (!camera) return;
  // The job goes where the program that runs it looks for it: the renderer
  // folder of the suite's renderer, else the other program's folder.
  Atlas::FS_Locator jobFolder;
  if (otherProgram) {
    jobFolder = program;
    jobFolder.RemoveLeaf();
  } else {
    jobFolder = RendererControlFile();
    if (jobFolder.IsEmpty()) return;
    jobFolder.RemoveLeaf();
  }
  const Atlas::FS_Locator project = Project_State().locator;

  if (farm) {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    // The format is checked before the dialog opens, so the user is not asked for a file that
    // cannot be rendered. The farm job takes no control file, and no program is started here.
    if (Render_CheckOutputFormat(spec) && Render_ChooseOutputFile(camera, project))
      RenderToRenderer(camera, Atlas::FS_Locator(), kRenderFarm, NetworkRendering().jobName);
    return;
  }
  if (!ConfirmControlFileReplace(jobFolder) || !Render_ChooseOutputFile(camera, project)) return;
  if (otherProgram) {
    std::vector<Atlas::FS_Locator> inputs;
    // The other program reads from its own folder, so the job's input files are collected while
    // writing and copied there before the start; a failure in either step stops it.
    if (WriteLocalJob(camera, jobFolder, &inputs) && CopyJobFiles(inputs, jobFolder)) Start(program);
    return;
  }
  // Reached when the alternative is the suite's renderer itself: the job goes to the usual folder,
  // but without the offer to save the project.
  if (alternative) {
    if (WriteLocalJob(camera, jobFolder, nullptr)) Start(program);
    return;
  }
  // The renderer reads the saved project's files: a modified project is
  // offered for saving first, and without a project nothing is rendered.
  if (!SaveProjectIfNeeded(false)) return;
  if (WriteLocalJob(camera, jobFolder, nullptr)) Start(program);
}

void RenderSceneMenuCommand() { RenderSceneCommand(nullptr); }

void RadiosityRenderCommand(const Atlas::FS_Locator* alternative) {
  Atlas::FS_Locator program;
  if (!FindSiblingProgram(kSiblingRadiosity, program)) return;
  // The alternative replaces only the program to start; the scene file stays in the programs
  // folder.
  if (alternative) program = *alternative;
  Atlas::FS_Locator scene;
  Atlas::FS_ResolveFolder(kFolderPrograms, scene);
  if (scene.IsEmpty()) return;
  scene.Append(ListText(kHandOffNames, kNameRadiosityScene));
  scene.SetKind(Atlas::MakeFourCC("TWDR"));
  if (Atlas::FS_FileExists(scene)) {
    FWDynamicString question = ListText(kQuestions, kQuestionReplaceRadiosityScene);
    question.SubstituteParam(FWDynamicString(scene.Leaf().CString()), 0);
    UserFeedbackServices* feedback = UserFeedback::Get();
    // Without a feedback service the question cannot be asked, which counts as a no, and the
    // existing scene is kept.
    if (!feedback || !feedback->AskYesNo(question)) return;
  }
  RadiositySceneServices* exporter = RadiosityScene::Get();
  RadiositySettings copy;
  // The exporter works with a copy, which is stored as the current settings only after the scene
  // was written.
  GetRadiositySettingsCopy(copy);
  if (!exporter || !exporter->RadiosityWriteScene(copy, scene)) return;
  SetRadiositySettings(copy);
  Start(program);
}

void RadiosityRenderMenuCommand() { RadiosityRenderCommand(nullptr); }

PreviewFormatScope::PreviewFormatScope(Element*) {
  RenderSettingsServices* settings = RenderSettings::Get();
  // Read before the effects are switched off below, so the destructor can restore the earlier
  // state.
  effectsOn_ = settings && settings->EffectSettingsEnabled();
  ImageOutputSpec spec;
  // A camera takes its output format from the default settings.
  GetDefaultImageOutputSpec(&spec);
  // Only the two effect formats need replacing by the plain image format for a preview.
  if (spec.formatCode != kOutputEffect1 && spec.formatCode != kOutputEffect2) return;
  format_ = spec.formatCode;
  if (settings) settings->EffectSettingsSetEnabled(false);
  spec.formatCode = kOutputImage;
  SetDefaultImageOutputSpec(spec);
  // Set last, so the destructor restores only after the format was really switched.
  active_ = true;
}

PreviewFormatScope::~PreviewFormatScope() {
  if (!active_) return;
  if (RenderSettingsServices* settings = RenderSettings::Get()) settings->EffectSettingsSetEnabled(effectsOn_);
  ImageOutputSpec spec;
  // The defaults are read afresh and only the format is put back, so other changes made to them
  // during the preview survive.
  GetDefaultImageOutputSpec(&spec);
  spec.formatCode = format_;
  SetDefaultImageOutputSpec(spec);
}

void RenderSnapshot(std::int32_t windowKind, std::int32_t snapshotKind, const FWRect* region) {
  Atlas::FS_Locator program;
  if (!FindSiblingProgram(kSiblingRenderer, program)) return;
  Element* camera = ViewCamera();
  if (!camera) return;
  const Atlas::FS_Locator control = RendererControlFile();
  if (control.IsEmpty()) return;
  // Must stay alive while RenderPreview runs, since that call is to see the plain image format.
  PreviewFormatScope scope(camera);
  PreviewRequest request;
  // Kinds 0 to 5 map to 1 to 6; 1 and any value outside that range take the default, 2.
  switch (snapshotKind) {
    case 0: request.kind = 1; break;
    case 2: request.kind = 3; break;
    case 3: request.kind = 4; break;
    case 4: request.kind = 5; break;
    case 5: request.kind = 6; break;
    default: request.kind = 2; break;
  }
  request.view = windowKind;
  if (region) {
    request.hasRect = true;
    request.rect = *region;
  }
  if (!RenderPreview(camera, control, request)) return;
  Start(program);
  ImageOutputSpec spec;
  // Still inside the scope, so for the two effect formats the snapshots window is given the plain
  // image format and not the stored one.
  GetDefaultImageOutputSpec(&spec);
  if (SnapshotServices* snapshots = Snapshots::Get()) snapshots->ShowSnapshotsWindow(spec.formatCode, windowKind, program);
}
