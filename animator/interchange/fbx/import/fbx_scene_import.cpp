/*
 * Runs one import from a file name to finished elements and timing, with everything kept in a
 * single static state that the scene info dialog and the node pass also use. The order is fixed:
 * the kit starts, the scene is read, nodes are counted, the dialog sets options, surfaces become
 * polygons, meshes go through a model file back into the project, then nodes and timing follow.
 * Later steps rely on counts, options and the model groups left by earlier ones. DXF, 3DS and OBJ
 * files branch off before the kit reads anything.
 */
#include "animator/interchange/fbx/import/fbx_scene_import.h"

#include <algorithm>
#include <cctype>

#include "animator/files/object_file_import.h"
#include "animator/files/project_state.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/interchange/fbx/import/fbx_motion_sampling.h"
#include "animator/interchange/fbx/import/fbx_node_conversion.h"
#include "animator/interchange/fbx/import/fbx_scene_info_dialog.h"
#include "animator/interchange/fbx/import/fbx_surface_tessellation.h"
#include "animator/interchange/fbx/kit/fbx_kit_mesh.h"
#include "animator/channels/curves/project_time.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/project_time_ops.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/fbx/fm_fbx_importer.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_status.h"
#include "animator/translators/tw_translator.h"
#include "base/fourcc.h"
#include "base/string_lists.h"
#include "framework/file_dialog_services.h"

using Atlas::FS_Locator;
using Atlas::KFbxNode;

namespace {

constexpr std::int16_t kQuestionList = 25103, kMotionRangeQuestion = 11;
constexpr std::int16_t kTitleList = 25115, kModelFileTitle = 2;

std::string Text(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  return std::string(text.Data(), text.Length());
}

std::string LeafText(const FS_Locator& file) {
  const FWDynamicString& leaf = file.Leaf();
  return std::string(leaf.Data(), leaf.Length());
}

// The dot must come after the last slash, so "/a.b/ship" gives an empty string rather than
// "b/ship". The result is lower case, which lets callers compare with plain literals.
std::string Extension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string e = path.substr(dot + 1);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 have where char is signed.
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// Without a feedback service the text is dropped and the caller goes on, so an alert is never the
// only sign of a failure: the return value or the options carry it too.
void Alert(std::int16_t kind, const std::string& text) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kind, FWDynamicString(text.c_str()));
}

template <class F>
void Walk(KFbxNode* node, const F& f) {
  // A null node ends the walk, which lets FBXCountScene pass null when there is no scene.
  if (!node) return;
  f(*node);
  for (int i = 0; i < node->GetChildCount(); ++i) Walk(node->GetChild(i), f);
}

// The importer for one call, destroyed through the manager at its end.
struct ImporterScope {
  // Every return from FBXImportFile passes through here, so the importer and take names last
  // exactly as long as the dialog may need them. On the paths that make no importer there is
  // nothing to destroy, but the names are still cleared.
  FbxImportState& s;
  ~ImporterScope() {
    if (s.importer && s.manager) s.manager->DestroyImporter(s.importer);
    s.importer = nullptr;
    s.takeNames.clear();
  }
};

// Either option selects ConvertMesh. The plain conversion takes no smoothing arguments, so the
// smoothing angle options have no effect while both of these are off.
bool WantsFullConversion(const FbxImportOptions& o) { return o.deformations || o.fullConversion; }

void ConvertMeshNodes(FbxImportState& s, TW_Translator& translator, std::vector<BabelLib::Bab_Material>& materials) {
  s.runningGroup = 0;
  Walk(s.scene->GetRootNode(), [&](KFbxNode& node) {
    // Surfaces must already have been tessellated: a node that is still a NURBS or patch is passed
    // over here and adds nothing to the model.
    if (node.GetAttributeType() != kFbxMesh) return;
    BabelLib::Fm_FBXImporter module;
    translator.sourceFormatCode = module.GetFormatCode();
    const FbxImportOptions& o = s.options;
    if (WantsFullConversion(o))
      module.ConvertMesh(translator, node, 0, 0, o.useSmoothingAngle, o.smoothingAngle, o.fullConversion,
                         o.clockwise, s.runningGroup, materials, o.materials, o.deformations);
    else
      module.ConvertMeshPlain(translator, node, o.clockwise, s.runningGroup, materials, o.materials);
    // Reached for mesh nodes only, so cameras, nulls and the like do not use up a group number.
    ++s.runningGroup;
  });
}

// DXF, 3DS and OBJ files go to the program's own importers, their groups
// one model beside the project (beside the file in a project never saved).
bool ImportForeignModel(const FS_Locator& file) {
  FS_Locator folder = Project_State().locator.IsEmpty() ? file : Project_State().locator;
  folder.RemoveLeaf();
  FS_Locator target = folder;
  ImportOptions options;
  BabelLib::ImportOptionsInit(options);
  if (!BabelLib::ImportModelWithReport(file, target, true, options)) return false;
  return ImportObjectFile(kImportSilent, target, folder) != nullptr;
}

void CollectModelGroups(FbxImportState& s) {
  s.modelGroups.clear();
  // The test of importedModel keeps a null model from matching groups that have no model file; the
  // list is then simply empty.
  for (Element* g = Element_FirstOfKind(kKindGroup); s.importedModel && g; g = Element_NextOfKind(g))
    if (g->modelFile == s.importedModel) s.modelGroups.push_back(g);
}

}  // namespace

// fullConversion, useSmoothingAngle and smoothingAngle are not reset. The options live in the
// static state and FBXKitRelease leaves them alone, so those three carry over from one import to
// the next.
void FbxImportOptions::ResetForDialog() {
  cameras = lights = nulls = skeletons = opticalReferences = markers = opticalMarkers = true;
  geometry = nurbs = patches = true;
  deformations = false;
  clockwise = false;
  weights = true;
  materials = true;
  animation = true;
}

// Made on first use and shared by every import, so a second import must not start while one is
// running: it would replace the manager and scene under the first.
FbxImportState& FbxImport_State() {
  static FbxImportState state;
  return state;
}

bool FBXKitInit() {
  FbxImportState& s = FbxImport_State();
  s.manager = Atlas::KFbxSdkManager::Create();
  s.scene = s.manager ? s.manager->CreateScene() : nullptr;
  return s.manager && s.scene;
}

// The plain pointers are cleared before the manager is reset, so none is left pointing at
// something the manager took with it. Calling this after a failed or partial start is fine, since
// it only clears and resets.
void FBXKitRelease() {
  FbxImportState& s = FbxImport_State();
  s.scene = nullptr;
  s.importer = nullptr;
  s.importedModel = nullptr;
  s.modelGroups.clear();
  s.manager.reset();
}

bool FBXFileExtensionCheck(const FS_Locator& file) {
  const std::string e = Extension(file.PathString());
  return e == "fbx" || e == "dxf" || e == "3ds" || e == "obj" || e == "dae";
}

// Every other extension, "dae" and none at all included, comes out as the native format. That is
// why FBXImportFile has to test for "dae" by itself.
int FBXFileFormatForPath(const std::string& path) {
  const std::string e = Extension(path);
  if (e == "obj") return Atlas::KFbxImporter::kObj;
  if (e == "3ds") return Atlas::KFbxImporter::k3ds;
  if (e == "dxf") return Atlas::KFbxImporter::kDxf;
  return Atlas::KFbxImporter::kNative;
}

// Cuts at the first dot, unlike Extension, which looks for the last. A leaf without a dot is kept
// whole, so "ship" also gives "ship.fac".
std::string FBXModelFileName(const FS_Locator& fbxFile) {
  const std::string leaf = LeafText(fbxFile);
  return leaf.substr(0, leaf.find('.')) + ".fac";
}

void FBXCountScene(FbxImportState& s) {
  s.counts.fill(0);
  Walk(s.scene ? s.scene->GetRootNode() : nullptr, [&](KFbxNode& node) {
    const int type = node.GetAttributeType();
    // The range test guards the array index; a node whose type lies outside the table is left
    // uncounted.
    if (type >= 0 && type < kFbxAttributeTypes) ++s.counts[static_cast<std::size_t>(type)];
  });
}

// FBXCountScene must have run on the untouched scene, because the progress total comes from its
// counts. Each mesh, NURBS and patch node advances the progress once, even when its option is off,
// so the total is reached.
void FBXTessellateScene(FbxImportState& s) {
  const FbxImportOptions& o = s.options;
  BabelLib::PhaseScope phase("Tesselating Geometry...", "Object", 0,
                             s.Count(kFbxMesh) + s.Count(kFbxNurbs) + s.Count(kFbxPatch), 1);
  Atlas::KFbxGeometryConverter* converter = s.manager->CreateGeometryConverter();
  converter->SetSurfaceTessellator(FBXTessellateSurface);
  Walk(s.scene->GetRootNode(), [&](KFbxNode& node) {
    const int type = node.GetAttributeType();
    if (type != kFbxMesh && type != kFbxNurbs && type != kFbxPatch) return;
    if (type == kFbxMesh && o.geometry) {
      const Atlas::KFbxMesh* mesh = node.GetMesh();
      bool large = false;
      // Stops at the first polygon with more than four corners. Sizes 4, 4, 5 set the flag at the
      // third and the whole node is triangulated; a mesh of only triangles and quads keeps its
      // polygons.
      for (int p = 0; mesh && p < mesh->GetPolygonCount() && !large; ++p) large = mesh->GetPolygonSize(p) > 4;
      if (large) converter->TriangulateInPlace(node);
    } else if ((type == kFbxNurbs && o.nurbs) || (type == kFbxPatch && o.patches)) {
      // A surface that makes no polygon stays as it is, and no group.
      converter->TriangulateInPlace(node);
    }
    BabelLib::StatusAdvanceProgress();
  });
  s.manager->DestroyGeometryConverter(converter);
}

bool FBXBuildModelFile(FbxImportState& s, const FS_Locator& fbxFile) {
  FileDialogServices* dialogs = FileDialogs::Get();
  std::string path;
  if (!dialogs || !dialogs->RunSaveDialog(Text(kTitleList, kModelFileTitle), FBXModelFileName(fbxFile),
                                          {{"Object Files", {Atlas::MakeFourCC("FACT")}}}, path) ||
      path.empty()) {
    // With no name chosen the import goes on without geometry. The options are switched off to
    // match, and importedModel stays null.
    s.options.geometry = s.options.nurbs = s.options.patches = false;
    return true;
  }
  FS_Locator target(path.c_str());
  target.SetKind(Atlas::MakeFourCC("FACT"));
  TW_Translator translator;
  translator.BeginImport();
  std::vector<BabelLib::Bab_Material> materials;
  try {
    ConvertMeshNodes(s, translator, materials);
  } catch (const BabelLib::Bab_FormatErrorX& e) {
    // A polygon naming what its mesh lacks: no model, the other nodes still come.
    Alert(kAlertStop, "Unable to convert the meshes of \"" + LeafText(fbxFile) + "\": " + e.Text());
    s.options.geometry = s.options.nurbs = s.options.patches = false;
    return true;
  }
  translator.EndImport();
  if (!BabelLib::WriteObjectFile(translator, target)) {
    Alert(kAlertStop, "Unable to write the object file \"" + target.PathString() + "\".");
    return false;
  }
  // An empty locator means the project has no file, and it is passed on empty instead of having a
  // leaf removed.
  FS_Locator folder = Project_State().locator;
  if (!folder.IsEmpty()) folder.RemoveLeaf();
  // The meshes enter the project by loading the file just written, so the write has to succeed
  // first. The groups are then found by the model pointer this call returns.
  s.importedModel = ImportObjectFile(kImportSilent, target, folder);
  CollectModelGroups(s);
  return true;
}

void FBXApplyTakeTimeRange(FbxImportState& s) {
  const Atlas::KFbxTakeInfo* take = s.scene ? s.scene->GetTakeInfo(s.scene->GetCurrentTakeName()) : nullptr;
  const FbxTakeSpan span = s.scene ? FBXCurrentTakeSpan(*s.scene) : FbxTakeSpan{};
  // The length is made positive whichever way the span runs, so a take that stops before it starts
  // is not mistaken for an empty one.
  const Atlas::KTime length = span.stop < span.start ? span.start - span.stop : span.stop - span.start;
  const std::int64_t frames =
      std::min(length.Frames(s.scene ? s.scene->GetTimeMode() : 0, s.scene ? s.scene->GetFrameRate() : 30),
               s.maxSampledFrames);
  if (!take || length.ticks <= 0 || frames <= 0 || span.frame.ticks <= 0) {
    Time_ResetDefaults();
  } else {
    ProjectTime& p = gProjectTime;
    // The rate follows from the length of one frame. For a span of 0 to 2 s with frames of 1/24 s,
    // the rate is 24, the end time is 2 - 1/24, about 1.958 s, where the last frame begins, and
    // the tolerance is 1/48 s, half a frame.
    const double rate = span.frame.ticks > 0 ? static_cast<double>(Atlas::kFbxTicksPerSecond) / span.frame.ticks : 30;
    p.startTime = span.start.Seconds();
    p.endTime = (span.stop - span.frame).Seconds();
    p.frameCount = static_cast<std::int32_t>(frames);
    p.rangeLast = p.frameCount;
    p.framesPerSecond = rate;
    p.timeTolerance = 1 / (2 * rate);
    Time_RestoreFrameRatePreset(Time_PresetForRate(rate, p.fields != 0));
  }
  Element_PostChange(40, nullptr, 0x7fffff00);
  Element_PostChange(30, nullptr, 0x4ffffff);
  Element_PostChange(19, nullptr, 0x4fffff0);
  Element_PostChange(50, nullptr, 0x7ffff000);
  // The range may just have changed under the current time, so the time is clamped first and its
  // frame synced from the result.
  Time_ClampCurrent();
  Time_SyncCurrentFrame();
}

bool FBXImportFile(const FS_Locator& file, bool merge, bool motionOnly) {
  FbxImportState& s = FbxImport_State();
  if (!s.manager || !s.scene) return false;
  ImporterScope scope{s};
  BabelLib::StatusScope status("Reading FBX File...", 0);
  const std::string path = file.PathString();
  const int format = FBXFileFormatForPath(path);
  // Has to come before the format test, which would let "dae" through as native.
  if (Extension(path) == "dae") {
    Alert(kAlertStop, "\"" + LeafText(file) + "\" is a Collada file, which the FBX import does not read.");
    return false;
  }
  // These formats skip the dialog, so neither its options nor merge and motionOnly have any
  // bearing on them.
  if (format != Atlas::KFbxImporter::kNative) return ImportForeignModel(file);
  {
    BabelLib::PhaseScope phase("Reading FBX File...", "Percent", 0, 100, 1);
    s.importer = s.manager->CreateImporter();
    s.importer->SetFileFormat(format);
    if (!s.importer->Initialize(path.c_str())) {
      Alert(kAlertStop, "Unable to initialize importer.");
      return false;
    }
    s.takeCount = s.importer->GetTakeCount();
    // The reader decrypts nothing, so no file asks for a password: every
    // failure is the file's.
    if (!s.importer->Import(*s.scene)) {
      Alert(kAlertStop, "Unable to read the FBX file \"" + LeafText(file) + "\": " + s.importer->GetLastErrorString());
      return false;
    }
  }
  s.options.ResetForDialog();
  s.merge = merge;
  s.motionOnly = motionOnly;
  s.importedModel = nullptr;
  s.modelGroups.clear();
  // The dialog shows these counts, and the tessellation and the model test below use them.
  FBXCountScene(s);
  s.takeNames.clear();
  for (const std::string& name : s.scene->GetTakeNames())
    if (name != "Default") s.takeNames.push_back(name);
  // A cancel changes nothing: no world, light or timing of its own.
  if (!FBXRunSceneInfoDialog(s)) return false;
  if (!merge) FBXImportWorldSettings(s);
  if (!motionOnly) {
    FBXTessellateScene(s);
    const FbxImportOptions& o = s.options;
    // The counts date from before tessellation, so each kind is still tested against its own
    // option. When nothing wanted is present, the user is not asked for a model file.
    if ((s.Count(kFbxMesh) > 0 && o.geometry) || (s.Count(kFbxNurbs) > 0 && o.nurbs) ||
        (s.Count(kFbxPatch) > 0 && o.patches))
      if (!FBXBuildModelFile(s, file)) return false;
  }
  // Runs after the model is loaded, when modelGroups is filled.
  FBXProcessNodes(s);
  // A merge keeps the project's timing. A motion import changes it only if the user agrees, and
  // leaves it alone when there is no feedback service to ask.
  if (!merge) {
    if (!motionOnly) {
      FBXApplyTakeTimeRange(s);
    } else if (UserFeedbackServices* feedback = UserFeedback::Get()) {
      if (feedback->AskYesNo(FWDynamicString(Text(kQuestionList, kMotionRangeQuestion).c_str())))
        FBXApplyTakeTimeRange(s);
    }
  }
  return true;
}

bool FbxSceneImport(const FS_Locator& file, bool merge, bool motionOnly) {
  const bool started = FBXKitInit();
  const bool imported = started && FBXImportFile(file, merge, motionOnly);
  // Runs even when the start failed, since the manager may exist without a scene.
  FBXKitRelease();
  return imported;
}
