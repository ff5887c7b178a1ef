/*
 * Turns a camera's output settings into render files on disk: one control file for a local render
 * or a preview, job files for the farm. RenderToRenderer and RenderPreview build a RenderDriver
 * and call Run, which waits for a radiosity read-back, prepares the job, writes it and cleans up
 * whether or not that worked. Settings, elements and passes travel in job_. The job state, file
 * table, frame index, current record pool and blur timing are shared outside the class, so Prepare
 * has to fill them before Write, and one render must finish before the next begins.
 */
#include "animator/handoff/render_driver.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <unistd.h>

#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/project_render_services.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/control_file_writer.h"
#include "animator/handoff/farm_job_files.h"
#include "animator/handoff/file_table_builder.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/group_records.h"
#include "animator/handoff/handoff_job.h"
#include "animator/handoff/job_state.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/option_words.h"
#include "animator/handoff/output_folders.h"
#include "animator/handoff/output_queries.h"
#include "animator/handoff/preview_view_services.h"
#include "animator/handoff/radiosity_import_services.h"
#include "animator/handoff/record_pool.h"
#include "animator/handoff/render_layer_state.h"
#include "animator/handoff/scene_tests.h"
#include "animator/handoff/temporary_names.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/shell/output_kinds.h"
#include "animator/shell/render_preferences.h"
#include "animator/shell/snapshot_services.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/program_launching.h"
#include "base/fw_report.h"
#include "base/ticks.h"

namespace {

constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kQuestions = 25103;
constexpr std::int16_t kStatusLines = 25107;
constexpr std::int16_t kProgressTexts = 25108;
constexpr std::int16_t kProgressTitles = 25109;
constexpr std::int32_t kFolderSnapshots = 1003;
constexpr std::int32_t kFolderProgramData = 1005;
constexpr std::uint32_t kRadiosityWaitTicks = 1800;

// A render stopped by the user: no message follows.
struct RenderStopped {};

FWStr<255> Text(std::int16_t list, std::int16_t item) {
  FWStr<255> text;
  text.SetFromStringList(list, item);
  return text;
}

// May be null: callers test it and fall back to ReportFailure or go without the message.
// WaitForRadiosityImport uses Require instead, because it cannot go on without an answer.
UserFeedbackServices* Feedback() { return UserFeedback::Get(); }

// Waits for a radiosity read-back under way, as the user chooses, then finds
// the solution file the job's solved groups are read from.
void WaitForRadiosityImport() {
  RadiosityImportServices* import = RadiosityImport::Get();
  if (!import) return;
  bool preferOutput = false;
  if (import->RadiosityReaderBusy()) {
    UserFeedbackServices& feedback = UserFeedback::Require("alerts");
    // The first answer waits for the reader, the second stops the render, and kAnswerCancel goes
    // on without waiting, with preferOutput set for the search below.
    switch (feedback.AskThreeWay(Text(kQuestions, 31))) {
      case kAnswerFirst:
        for (bool waiting = true; waiting;) {
          // Each round starts a new span of 1800 ticks. The loop does not just wait: it calls
          // RadiosityReadStep itself to move the reading on, and when the span is over with the
          // reader still busy, the user decides whether to start another.
          const std::uint32_t start = FWTickCount();
          while (import->RadiosityReaderBusy() && FWTickCount() - start < kRadiosityWaitTicks)
            import->RadiosityReadStep();
          waiting = import->RadiosityReaderBusy();
          if (waiting && !feedback.AskYesNo(Text(kQuestions, 32))) throw RenderStopped{};
        }
        break;
      case kAnswerSecond: throw RenderStopped{};
      case kAnswerCancel:
        import->RadiosityRefreshSolutionId();
        preferOutput = true;
        break;
    }
  }
  import->RadiosityLocateResult(preferOutput);
}

Atlas::FS_Locator RegisteredFolder(std::int32_t id) {
  Atlas::FS_Locator folder;
  Atlas::FS_ResolveFolder(id, folder);
  // Throws instead of returning an empty folder, so callers can append names without a test; Run
  // turns the exception into a failure.
  if (folder.IsEmpty()) throw Atlas::FS_DirectoryNotFoundX();
  folder.SetKind(0);
  return folder;
}

Atlas::FS_Locator InFolder(const Atlas::FS_Locator& folder, const FWString& name, std::uint32_t kind) {
  Atlas::FS_Locator file = folder;
  file.Append(name);
  file.SetKind(kind);
  return file;
}

// The pool's body carries the process id: two programs of one user rendering
// at once would otherwise write and delete one shared file.
Atlas::FS_Locator PoolBodyFile(const Atlas::FS_Locator& temp) {
  const FWStr<255> name = Text(kHandOffNames, kNamePoolBody);
  std::string leaf(name.Data(), name.Length());
  // The id goes before the last dot, which keeps the extension: with process 412, "pool.dat" would
  // become "pool 412.dat". A name without a dot gets it at the end.
  const std::size_t dot = leaf.rfind('.');
  leaf.insert(dot == std::string::npos ? leaf.size() : dot, " " + std::to_string(::getpid()));
  Atlas::FS_Locator file = temp;
  file.Append(leaf.c_str());
  file.SetKind(Atlas::MakeFourCC("TWDC"));
  return file;
}

bool PreviewInSnapshots() {
  RenderPreferenceServices* prefs = RenderPreferenceSource::Get();
  // The preference bit turns snapshots off, so a clear bit or no preference service at all means
  // the snapshot folder.
  return !(prefs && (prefs->GetRenderPreferences().preferenceBits & (1u << 2)));
}

// The centre of `inner` mapped from `from` into `to`.
void MapRect(const FWRect& rect, const FWRect& from, const FWRect& to, FWRect* out) {
  const auto x = [&](int v) {
    // Scales the distance from the left edge: 150 in 100..300 mapped to 0..800 gives 50 * 800 /
    // 200 = 200. A source without width gives the target's left edge, which avoids a division by
    // zero.
    return from.Width() ? int(std::floor(to.left + double(v - from.left) * to.Width() / from.Width())) : to.left;
  };
  const auto y = [&](int v) {
    return from.Height() ? int(std::floor(to.top + double(v - from.top) * to.Height() / from.Height())) : to.top;
  };
  out->Set(x(rect.left), y(rect.top), x(rect.right), y(rect.bottom));
}

void ShiftTo(ImageOutputSpec& spec, const FWRect& image, const FWRect& target) {
  // The shift runs from the target's centre to the image's: an image 0..640 and a target 100..300
  // give 320 - 200 = 120. It is positive when the target lies left of or above the centre. The
  // floor takes halves downward for negative shifts as well.
  spec.shiftX = std::int32_t(std::floor((image.left + image.right) / 2.0 - (target.left + target.right) / 2.0));
  spec.shiftY = std::int32_t(std::floor((image.top + image.bottom) / 2.0 - (target.top + target.bottom) / 2.0));
}

void ShiftToRegion(ImageOutputSpec& spec) {
  // kOutputRegion is a bit number, so it is shifted into a mask. Without a region the shift
  // already in the spec is kept.
  if (!(spec.outputFlags & (1u << kOutputRegion))) return;
  const FWRect image(0, 0, spec.width, spec.height);
  FWRect region;
  RegionToPixels(spec, image, &region);
  ShiftTo(spec, image, region);
}

void ApplySizeReduction(ImageOutputSpec& spec) {
  static constexpr double kFactors[] = {1, 0.75, 0.66, 0.5, 0.33, 0.25};
  // Index 0 is full size, and it and values outside the table leave the spec alone. Index 4 makes
  // 640 x 480 into 211 x 158, fractions dropped, and neither side falls below 1.
  if (spec.sizeReduction < 1 || spec.sizeReduction > 5) return;
  const double f = kFactors[spec.sizeReduction];
  spec.width = std::max(1, std::int32_t(spec.width * f));
  spec.height = std::max(1, std::int32_t(spec.height * f));
}

void SetSize(ImageOutputSpec& spec, const FWRect& r) {
  spec.width = std::max(1, r.Width());
  spec.height = std::max(1, r.Height());
  // An old shift belongs to the old size, so a caller that needs one calls ShiftTo afterwards.
  spec.shiftX = spec.shiftY = 0;
}

// The error shown for a render that failed; the user's cancel shows nothing.
void ReportFailure(const char* reason) { FWReportFailure(reason, "write the render job"); }

class RenderDriver {
 public:
  RenderDriver(Element* camera, std::int32_t renderKind, const PreviewRequest& preview)
      : camera_(camera), preview_(preview) {
    // Building a driver wipes the state shared by the whole hand-off, so a caller that adds values
    // of its own has to do so after this and before Run.
    HandOffJob() = HandOffJobState{};
    HandOffJob().renderKind = renderKind;
  }

  bool Run(const Atlas::FS_Locator& controlFile, const FWString& jobName);
  // Optional, and to be set before Run; it is filled when the job was written and left alone when
  // it failed.
  std::vector<Atlas::FS_Locator>* inputFiles = nullptr;

 private:
  void Prepare(const FWString& jobName);
  void BuildPasses();
  void Write(const Atlas::FS_Locator& controlFile);
  void CleanUp();
  bool Preview() const { return HandOffJob().renderKind == kRenderViewPreview; }

  Element* camera_;
  PreviewRequest preview_;
  ControlJob job_;
  std::unique_ptr<RecordPool> pool_;
  // Stays null for a preview.
  std::unique_ptr<RenderLayerState> layers_;
  Atlas::FS_Locator outputFolder_;
  // Remembers for CleanUp that the camera was given sub-frame records; it is still false if
  // Prepare fails before that.
  bool multiPass_ = false;
};

bool RenderDriver::Run(const Atlas::FS_Locator& controlFile, const FWString& jobName) {
  bool ok = false;
  // No exception leaves this block. A stop and the user's cancel end it silently, the rest are
  // reported, and each of them makes Run return false.
  try {
    WaitForRadiosityImport();
    Prepare(jobName);
    Write(controlFile);
    // Has to be copied here, since CleanUp resets the file table.
    if (inputFiles) *inputFiles = ControlFileNames().InputFiles();
    ok = true;
  } catch (const RenderStopped&) {
  } catch (const User_KeyCancelX&) {
  } catch (const Atlas::FS_FileNotOpenX&) {
    FWStr<255> text = Text(kAlerts, 105);
    // The message names the folder of the control file and not the file itself.
    Atlas::FS_Locator folder = controlFile;
    folder.RemoveLeaf();
    text.SubstituteParam(FWDynamicString(folder.PathString(true).c_str()), 0);
    if (UserFeedbackServices* feedback = Feedback()) feedback->ShowAlert(kAlertCaution, text);
    else ReportFailure(Atlas::FS_FileNotOpenX().Reason());
  } catch (const Atlas::FS_Exception& e) {
    ReportFailure(e.Reason());
  } catch (const std::exception& e) {
    ReportFailure(e.what());
  } catch (...) {
    ReportFailure("an unexpected error occurred");
  }
  // Runs after a failure too, even one early in Prepare, so it must cope with a pool or layer
  // state that was not made yet.
  CleanUp();
  return ok;
}

void RenderDriver::Prepare(const FWString& jobName) {
  ImageOutputSpec& settings = job_.settings;
  if (CameraLightServices* cameras = CameraLights::Get()) cameras->CameraGetImageOutputSpec(camera_, &settings);
  else GetDefaultImageOutputSpec(&settings);
  const std::int32_t kind = HandOffJob().renderKind;
  // The kind comes first: for a panorama preview it divides the width by 4, and the size rules
  // then work from the reduced width.
  AdjustOutputKind(settings, kind);
  AdjustRenderSize(settings, kind, preview_);

  ElementStack stack;
  const bool listed = ElementStack_FillModelFiles(stack, nullptr);
  job_.elements.clear();
  // The top index is the last valid position and not a count, hence the <=. When the listing
  // failed, the loop does not run and the render stops below.
  for (std::int32_t i = 0; listed && i <= IntStack_TopIndex(stack); ++i) job_.elements.push_back(IntStack_At(stack, i));
  if (!listed) {
    if (UserFeedbackServices* feedback = Feedback()) feedback->ShowAlert(kAlertCaution, Text(kAlerts, 37));
    else ReportFailure("the scene's elements could not be listed");
    // The user has just been told, and RenderStopped keeps Run from adding a second message.
    throw RenderStopped{};
  }
  const Atlas::FS_Locator temp = RegisteredFolder(kFolderHandOffTemp);
  const Atlas::FS_Locator body = PoolBodyFile(temp);

  outputFolder_ = settings.outputFolder;
  // A preview does not write to the settings' own output folder.
  if (Preview()) outputFolder_ = RegisteredFolder(PreviewInSnapshots() ? kFolderSnapshots : kFolderProgramData);
  HandOffJobState& state = HandOffJob();
  state.jobFolder = outputFolder_;
  state.tempFolder = state.tempFolderCopy = temp;
  if (ProjectRenderServices* project = ProjectRender::Get()) {
    job_.projectFile = project->ProjectFile();
    state.projectFolder = job_.projectFile;
    if (!state.projectFolder.IsEmpty()) state.projectFolder.RemoveLeaf();
  }
  state.renderFlags = settings.renderOption3;
  job_.camera = camera_;
  job_.tempFolder = temp;
  job_.jobName = std::string(jobName.Data(), jobName.Length());
  if (kind == kRenderFarm) Jf_CheckJobName(job_.jobName);
  BuildPasses();

  // The tables of the render: entry 0 is the project file.
  ControlFileNames().FileTableReset();
  pool_ = std::make_unique<RecordPool>(body);
  SetCurrentRecordPool(pool_.get());
  const OutputRange range = Preview() ? Time_CurrentOutputFrame() : Time_OutputRange();
  CameraRenderServices* cameras = CameraRender::Get();
  const std::int32_t mode = camera_ && cameras && cameras->CameraStereoOn(camera_) ? cameras->CameraStereoOutput(camera_) : 0;
  const bool twoJobs = mode == 3 || ((mode == 4 || mode == 5) && gProjectTime.fields);
  // Room for the usual jobs; a huge range grows the index as it is written.
  const std::int64_t entries = std::int64_t(range.count) * (twoJobs ? 2 : 1);
  // Counted in 64 bits so that doubling cannot overflow: 40000 frames with two jobs make 80000
  // entries, cut to 65536 for the first allocation.
  FrameIndex_Reset(std::int32_t(std::clamp<std::int64_t>(entries, 0, 1 << 16)));
  ControlFileNames().FileTableAdd(job_.projectFile, kUsageProject);

  multiPass_ = MultiPassBlurOn(settings);
  // Multi-pass blur hands over its sub-frame count with a shutter of 1.0 and no third timing
  // value; otherwise the count is 0 and the settings' own shutter and timing are used.
  SetJobBlurTiming(settings.outputFlags2 & 0xFFFF, settings.blurSamples, multiPass_ ? settings.blurSubFrames : 0,
                   settings.blurTiming1, multiPass_ ? 1.0 : settings.shutter, multiPass_ ? 0 : settings.blurTiming3);
  if (multiPass_ && camera_ && cameras) cameras->CameraAllocSubFrameRecords(camera_, settings.blurSubFrames);
  // Layer blocks belong to renders; a preview never writes them.
  if (!Preview()) layers_ = std::make_unique<RenderLayerState>(ProjectLayerSets(), outputFolder_);
}

void RenderDriver::BuildPasses() {
  ImageOutputSpec& settings = job_.settings;
  const bool quality = settings.qualityLevel > 3;
  // Two ways lead to 1: the settings ask for depth shadows at a sufficient quality and the scene
  // needs the maps, or the scene has projector cameras, whatever the settings say.
  std::int16_t shadowValue = 0;
  if ((settings.outputFlags & (1u << kOutputDepthShadows)) && settings.qualityLevel >= 4 && settings.mapQuality >= 2 &&
      settings.mapQuality <= 4 && SceneNeedsShadowMaps())
    shadowValue = 1;
  else if (SceneHasProjectorCameras())
    shadowValue = 1;
  // The flag, a map quality other than 0 and a quality level of 4 or more must all hold. Otherwise
  // both reflection values stay 0 and the scene is not searched for reflecting groups.
  const bool reflections = (settings.outputFlags & (1u << kOutputReflectionMaps)) && settings.mapQuality != 0 && quality;
  const std::int16_t cubeValue = reflections && SceneHasCubeReflectionGroups() ? 1 : 0;
  const std::int16_t mirrorValue = reflections && SceneHasMirrorGroups() ? (gProjectTime.fields ? 3 : 1) : 0;

  Atlas::FS_Locator folder1, folder2;
  ChooseOutputFolder1(&folder1);
  ChooseOutputFolder2(&folder2);
  const Atlas::FS_Locator& temp = job_.tempFolder;
  const Atlas::FS_Locator blur = InFolder(temp, Text(kHandOffNames, kNameBlurImage), Atlas::MakeFourCC("TWDI"));

  // Output name: the preview's snapshot, else the settings' name.
  FWStr<255> name(settings.name);
  if (Preview()) {
    name = "";
    SnapshotServices* snapshots = Snapshots::Get();
    if (snapshots) snapshots->SnapshotOfRender(name, camera_);
    FWStr<31> extension;
    if (OutputExtension(settings.formatCode, extension)) {
      name += '.';
      name += extension;
    }
    // Registered after the extension is added, so that the snapshot list gets the same name as the
    // output file.
    if (snapshots) snapshots->SnapshotAddRendered(name);
  }
  const Atlas::FS_Locator output = InFolder(outputFolder_, name, FileTypeForFormat(settings.formatCode));
  job_.baseName = name;

  RenderPasses& p = job_.passes;
  const struct {
    RenderPass* pass;
    int kind;
    std::int16_t shadow, cube, mirror;
  } passes[] = {{&p.main, kPassRecordMain, shadowValue, cubeValue, mirrorValue},
                {&p.shadow, kPassRecordShadow, 0, 0, 0},
                {&p.cube, kPassRecordReflection, 0, 0, 0},
                {&p.mirror, kPassRecordReflection, 0, 0, 0}};
  for (const auto& entry : passes) {
    ImageOutputSpec spec = settings;
    // Word 3 comes first because composing it takes the spec by pointer and may change it, and the
    // other words have to see that. The spec is a fresh copy for each pass, so such a change does
    // not reach the next one.
    const std::uint32_t word3 = ComposeOptionWord3(entry.kind, &spec, camera_);
    InitPass(entry.pass, spec, ComposeOptionWord1(entry.kind, spec), ComposeOptionWord2(entry.kind, spec), word3,
             ComposeMapSwitches(spec), job_.elements, entry.shadow, entry.cube, entry.mirror);
    SetPassFolders(entry.pass, &output, &temp, &folder1, &temp, &temp, &folder2, &blur);
  }
  if (settings.outputFlags & (1u << kOutputRegion)) {
    FWRect region;
    RegionToPixels(settings, FWRect(0, 0, settings.width, settings.height), &region);
    // The main and mirror passes take the region's size, while the settings keep the full image
    // size. The shadow and cube passes are left without an override.
    SetPassSizeOverride(&p.main, region.Width(), region.Height());
    SetPassSizeOverride(&p.mirror, region.Width(), region.Height());
  }
}

void RenderDriver::Write(const Atlas::FS_Locator& controlFile) {
  BusyCursorScope cursor;
  // Every image that cannot serve is named at once, before any file is written.
  CheckGroupReflectionImages(job_.passes.main.elements, job_.passes.main.mapSwitches);
  UserFeedbackServices* feedback = Feedback();
  const OutputRange range = Preview() ? Time_CurrentOutputFrame() : Time_OutputRange();
  // A single frame on the farm can be divided into strips: 1 frame with a strip count of 4 goes to
  // WriteFarmStripJobs and the progress total is 4. With a count of 1, or with more frames, the
  // jobs go by frame.
  const bool strips =
      HandOffJob().renderKind == kRenderFarm && range.count <= 1 && job_.settings.stripCount >= 2;
  if (feedback) {
    feedback->StatusStackPush(Text(kStatusLines, 11));
    feedback->User_PushProgressPhase(Text(kProgressTitles, 28), Text(kProgressTexts, 4), 0,
                                     strips ? job_.settings.stripCount : range.count, 60);
  }
  // Takes the progress phase and the status line down in the reverse of the order they were
  // pushed, also when a writer throws or the user cancels; plain calls at the end would be skipped
  // then.
  struct PopFeedback {
    UserFeedbackServices* f;
    ~PopFeedback() {
      if (f) {
        f->User_PopProgressPhase();
        f->User_PopStatus();
      }
    }
  } pop{feedback};
  if (HandOffJob().renderKind == kRenderFarm) {
    if (strips) WriteFarmStripJobs(job_);
    else WriteFarmFrameJobs(job_);
  } else {
    WriteControlFile(job_, controlFile);
  }
}

void RenderDriver::CleanUp() {
  // A count of 0 undoes the sub-frame allocation made in Prepare.
  if (CameraRenderServices* cameras = CameraRender::Get(); cameras && camera_ && multiPass_)
    cameras->CameraAllocSubFrameRecords(camera_, 0);
  layers_.reset();
  ClearJobState();
  FrameIndex_Clear();
  ControlFileNames().FileTableReset();
  // The current pool is a plain pointer to the object pool_ owns, so it is cleared before that
  // object is destroyed.
  SetCurrentRecordPool(nullptr);
  pool_.reset();  // takes its body file with it
  CurrentJobBlur() = JobBlurTiming{};
  if (Preview()) {
    if (SceneEvaluationServices* scene = SceneEvaluation::Get()) scene->Scene_RestoreCurrentTime();
    Element_PostChange(9, nullptr, 0x7FFFF000);
  } else {
    Element_PostChange36(nullptr);
  }
}

}  // namespace

Atlas::FS_Locator RendererControlFile() {
  Atlas::FS_Locator folder;
  Atlas::FS_RendererFolder(folder);
  // An empty result means there is no renderer folder; callers have to test for it before using
  // the locator.
  if (folder.IsEmpty()) return folder;
  return InFolder(folder, Text(kHandOffNames, kNameControlFile), Atlas::MakeFourCC("TWDC"));
}

void AdjustOutputKind(ImageOutputSpec& spec, std::int32_t renderKind) {
  if (spec.formatCode == kOutputMovie && renderKind == kRenderFarm && spec.layoutMode == 0)
    spec.formatCode = kOutputFarmMovie;
  if (spec.formatCode == kOutputPict || spec.formatCode == kOutputPng || spec.formatCode == kOutputTarga) {
    // These three formats get by with one blur sub-frame, whatever the camera's settings say.
    spec.blurSubFrames = 1;
    spec.outputFlags2 &= ~(1u << 2);
  }
  if (renderKind == kRenderViewPreview) {
    // Has to come before the next line, which resets the layout mode this test reads. A panorama
    // 4096 wide is previewed at 1024.
    if (spec.layoutMode == 1) spec.width /= 4;
    if (spec.layoutMode == 1 || spec.layoutMode == 2) spec.layoutMode = 0;
  }
}

void AdjustRenderSize(ImageOutputSpec& spec, std::int32_t renderKind, const PreviewRequest& preview) {
  if (renderKind != kRenderViewPreview) {
    // The size is reduced before the shift is worked out, because the region is turned into pixels
    // of the current width and height.
    ApplySizeReduction(spec);
    ShiftToRegion(spec);
    return;
  }
  PreviewViewServices* views = PreviewViews::Get();
  FWRect view, frame;
  const bool windowView = preview.view >= 1 && preview.view <= 3;
  // Without a view to measure, the preview keeps the size from the settings.
  if (!views || !views->ViewContentRect(windowView ? preview.view : 4, &view)) return;
  if (windowView) {
    SetSize(spec, preview.kind == 2 && preview.hasRect ? preview.rect : view);
    return;
  }
  const bool hasFrame = views->CameraFrameRect(&frame);
  const FWRect image(0, 0, spec.width, spec.height);
  // A camera window snapshot's area is dragged inside the frame, in the
  // window's coordinates as the frame is: only what lies in it counts.
  switch (preview.kind) {
    case 1:
      if (hasFrame) SetSize(spec, frame);
      break;
    case 2: ApplySizeReduction(spec); break;
    case 3: ShiftToRegion(spec); break;
    case 4:
      if (!hasFrame) break;
      SetSize(spec, frame);
      // ShiftTo comes after SetSize, which would set the shift back to 0. An area wholly outside
      // the frame leaves the image centred.
      if (FWRect area; preview.hasRect && preview.rect.Intersect(frame, &area)) ShiftTo(spec, frame, area);
      break;
    case 5:
    case 6:
      // The full image size is kept and just the shift changes, so the area is first scaled from
      // the frame to the image. With a frame 0..400, an image 0..1600 and an area 100..200, the
      // area becomes 400..800 and the shift 800 - 600 = 200.
      spec.shiftX = spec.shiftY = 0;
      if (FWRect area; preview.hasRect && hasFrame && preview.rect.Intersect(frame, &area)) {
        FWRect inImage;
        MapRect(area, frame, image, &inImage);
        ShiftTo(spec, image, inImage);
      }
      break;
    default: break;
  }
}

bool RenderToRenderer(Element* camera, const Atlas::FS_Locator& controlFile, std::int32_t renderKind,
                      const FWString& jobName, std::vector<Atlas::FS_Locator>* inputFiles) {
  // A kind other than the farm is taken as a local render, so this entry cannot start a preview
  // with an empty request.
  RenderDriver driver(camera, renderKind == kRenderFarm ? kRenderFarm : kRenderLocal, PreviewRequest{});
  driver.inputFiles = inputFiles;
  return driver.Run(controlFile, jobName);
}

bool RenderPreview(Element* camera, const Atlas::FS_Locator& controlFile, const PreviewRequest& preview) {
  RenderDriver driver(camera, kRenderViewPreview, preview);
  HandOffJobState& state = HandOffJob();
  // Set after the driver is built, since its constructor clears this state, and before Run, which
  // uses it. The defaults for matrix and scale stand for a view outside 1 to 3 or when there is no
  // view service.
  state.previewView = preview.view;
  state.previewMatrix = Atlas::Matrix4{};
  state.previewScale = 1;
  if (PreviewViewServices* views = PreviewViews::Get(); views && preview.view >= 1 && preview.view <= 3) {
    Atlas::Matrix4 m;
    if (views->ViewMatrix(preview.view, &m)) {
      for (int i = 0; i < 4; ++i) m.m[i][1] = -m.m[i][1];
      state.previewMatrix = m;
    }
    state.previewScale = views->ViewScale(preview.view, preview.hasRect ? preview.rect : FWRect());
  }
  // Emptied before Run, because BuildPasses adds the new snapshot to the list.
  if (SnapshotServices* snapshots = Snapshots::Get()) snapshots->SnapshotListClear();
  return driver.Run(controlFile, FWStr<1>());
}

bool ConfirmControlFileReplace(const Atlas::FS_Locator& jobFolder) {
  const Atlas::FS_Locator file = InFolder(jobFolder, Text(kHandOffNames, kNameControlFile), Atlas::MakeFourCC("TWDC"));
  if (!Atlas::FS_FileExists(file)) return true;
  FWStr<255> question = Text(kQuestions, 9);
  question.SubstituteParam(FWDynamicString(file.Leaf().CString()), 0);
  UserFeedbackServices* feedback = Feedback();
  // Without a way to ask, the answer counts as no, so an existing control file is not replaced
  // unasked.
  return feedback && feedback->AskYesNo(question);
}

bool CopyJobFiles(const std::vector<Atlas::FS_Locator>& files, const Atlas::FS_Locator& folder) {
  try {
    for (const Atlas::FS_Locator& file : files) {
      // A listed file that does not exist is passed over and does not make the copy fail.
      if (!Atlas::FS_FileExists(file)) continue;
      Atlas::FS_Locator target = folder;
      target.Append(file.Leaf());
      // A file already in the folder would otherwise be copied onto itself.
      if (target.Equals(file)) continue;
      Atlas::FS_CopyFile(file, target);
    }
    return true;
  } catch (const std::exception& e) {
    ReportFailure(e.what());
    // Copying stops at the first error, and files copied before it stay in the folder.
    return false;
  }
}

void StartRenderer(const Atlas::FS_Locator& program) { Atlas::LaunchApplication(program); }
