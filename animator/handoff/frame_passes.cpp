// The images of one frame by layout, their glow sequences, and the images of
// earlier passes (shadow, projector, cube and mirror maps).
#include <cmath>
#include <functional>

#include "animator/deformers/deform_render_services.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/control_commands.h"
#include "animator/handoff/frame_commands.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/group_records.h"
#include "animator/handoff/handoff_job.h"
#include "animator/handoff/job_state.h"
#include "animator/handoff/light_render_services.h"
#include "animator/handoff/mirror_view.h"
#include "animator/handoff/output_queries.h"
#include "animator/handoff/render_layer_output.h"
#include "animator/handoff/scene_tests.h"
#include "animator/handoff/temporary_names.h"
#include "animator/handoff/view_frame.h"
#include "animator/materials/map_render_services.h"
#include "animator/plugin_host/map_record_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/shell/glow_layers.h"
#include "animator/shell/group_render_services.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"

using namespace ControlCode;

namespace {

// n must lie in 0 to 31, the width of the unsigned word; Bit(5) is 0x20.
constexpr std::uint32_t Bit(int n) { return 1u << n; }

CameraRenderServices& Cameras() { return CameraRender::Require("camera settings"); }
LightRenderServices& Lights() { return LightRender::Require("light settings"); }

// One image file rendered in an earlier pass, deleted when its lifetime ends.
struct PrePassImage {
  Atlas::FS_Locator file;
  // The lifetime: true keeps the image until the deletion call for the job's images, false until
  // the per-frame one. DeleteImages compares it with its own argument.
  bool oncePerJob = false;
  // Null for light and stage shadows. When set, DeleteImages also clears the map's file reference
  // and job state, so the map does not go on naming a deleted image.
  Atlas::ObjectNode* map = nullptr;  // the map record pointed at the image
  const Element* light = nullptr;    // the light or stage whose shadow it is
};

struct PrePassState {
  std::vector<PrePassImage> shadows;
  std::vector<PrePassImage> cubes;
  std::vector<PrePassImage> mirrors;
  // Counters behind the temporary file names. They are raised before use, so the first image gets
  // 1, and they go back to 0 when the matching list is emptied.
  std::int32_t shadowNumber = 0;
  std::int32_t cubeNumber = 0;
  std::int32_t mirrorNumber = 0;
  // Decided by EvaluateFrame and read by WriteCommandSequence, so the scene must be evaluated for
  // a time before that time's images are written.
  bool glowOn = false;
  std::exception_ptr error;
};

PrePassState& PrePass() {
  // One state for the whole process, created on first use. The write and delete functions share
  // it, so the frames of two jobs must not be interleaved.
  static PrePassState state;
  return state;
}

const Atlas::FS_Locator& TempFolder(const RenderPasses& passes) { return passes.main.locators[kPassTempFolder]; }

void DeleteIfPresent(const Atlas::FS_Locator& file) {
  // Acts on the disk while the commands are being written, clearing a leftover file of the same
  // name. WriteControlDelete instead puts the deletion into the stream, after the commands that
  // use the file.
  if (Atlas::FS_FileExists(file)) Atlas::FS_DeleteFile(file);
}

// The pass with its command's output in slot 0.
RenderPass Into(const RenderPass& pass, const Atlas::FS_Locator& output) {
  // Works on a copy so that the caller's pass keeps its own output locator; the frame's other
  // images still need it.
  RenderPass copy = pass;
  copy.locators[kPassOutput] = output;
  return copy;
}

// What an image of the frame is and where it goes.
enum class ImageKind { kPlain, kQuarter, kTile, kFace };

struct ImageTarget {
  Atlas::FS_Locator file;
  Atlas::FourCC plainCode;  // without glow: 'MAIN' into the output, 'BTMP' into a temporary file
  Atlas::FourCC glowCode;   // the final glow step: 'GLOW' into the output, 'GLOT' into a temporary file
};

// The render command of one image of the frame, into `output` with `code`.
void WriteImageCommand(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, ImageKind kind,
                       std::int32_t number, Atlas::FourCC code, std::int32_t glowSource,
                       const Atlas::FS_Locator& output) {
  // The command holds pointers to this copy and to its spec, so the copy has to stay alive until
  // WriteCommand returns.
  const RenderPass pass = Into(passes.main, output);
  RenderCommand command;
  command.code = code;
  command.glowSource = glowSource;
  command.pass = &pass;
  command.camera = command.viewer = frame.camera;
  command.block.element = frame.camera;
  command.block.eye = frame.eye;
  command.block.number = number;
  command.block.spec = &pass.spec;
  // A glow layer's source image is told apart from an ordinary one by the code alone; the view and
  // the rest of the camera block are the same for both, so the two images line up.
  command.passKind = code == kGTmp ? kPassGlowSource : kPassImage;
  ViewFrame view;
  PrepareViewFrame(pass, &view);
  switch (kind) {
    case ImageKind::kPlain:
      command.block.view = CameraView::kMain;
      // Preview views 1 to 3 replace the camera's view by the job's fixed matrix and scale. Any
      // other preview number keeps the main camera view.
      if (const HandOffJobState& job = HandOffJob(); job.renderKind == kRenderViewPreview && job.previewView >= 1 &&
                                                     job.previewView <= 3) {
        command.block.view = CameraView::kFixed;
        command.block.fixedMatrix = job.previewMatrix;
        command.block.fixedFilm = job.previewScale;
      }
      command.imageLists = true;
      // Glow source images carry no layer block, and neither do previews. In a glow sequence the
      // base image therefore has the block and the 'GTMP' images after it do not.
      command.layerBlock = code != kGTmp && HandOffJob().renderKind != kRenderViewPreview;
      if (pass.spec.layoutMode == 0) AddLensOffset(frame.camera, pass.frameTime, &view);
      break;
    case ImageKind::kQuarter: command.block.view = CameraView::kQuarter; command.imageLists = true; break;
    case ImageKind::kTile: command.block.view = CameraView::kTile; command.imageLists = true; break;
    case ImageKind::kFace:
      command.block.view = CameraView::kFace;
      // A face is square: the prepared view is laid out again with its width as the side. A 640 by
      // 480 view gives faces of side 640.
      PrepareSquareViewFrame(pass, view.width, &view);
      break;
  }
  if (kind == ImageKind::kQuarter && frame.eye != 0) {
    // A stereo eye of a quarter is always parallel.
    CameraRenderServices& cameras = Cameras();
    const std::int32_t kind0 = cameras.CameraStereoConvergence(frame.camera);
    // This changes the camera's own setting for the length of one command, so the old value is put
    // back on the normal path and on the exception path. Without that, a cancelled or failed write
    // would leave the user's camera altered.
    cameras.CameraSetStereoConvergence(frame.camera, 2);
    try {
      WriteCommand(stream, command, view, frame);
    } catch (...) {
      cameras.CameraSetStereoConvergence(frame.camera, kind0);
      throw;
    }
    cameras.CameraSetStereoConvergence(frame.camera, kind0);
    // The command has been written inside the try block; falling through would write it a second
    // time.
    return;
  }
  WriteCommand(stream, command, view, frame);
}

// The image's render command, with the glow sequence around it when the
// frame glows.
void WriteCommandSequence(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame,
                          ImageKind kind, std::int32_t number, const ImageTarget& target) {
  // Without glow a single command renders straight into the target, and no temporary image is
  // involved.
  if (!PrePass().glowOn) {
    WriteImageCommand(stream, passes, frame, kind, number, target.plainCode, 0, target.file);
    return;
  }
  // With glow, a base image is rendered first, then one source image per enabled layer, each
  // combined with the result so far. Combining a layer waits until the next enabled layer is
  // found, because the last one must use the target's glow code and file. With layers 1 and 3
  // enabled: base into step 0, source 1, 'GLOT' of step 0 and source 1 into step 3, source 3,
  // final glow of step 3 and source 3 into the target.
  const Atlas::FS_Locator& folder = TempFolder(passes);
  Atlas::FS_Locator layerImage, accumulated;
  MakeTemporaryImageName(folder, 0, &layerImage, kNameGlowLayer);
  MakeTemporaryImageName(folder, 0, &accumulated, kNameGlowStep);
  DeleteIfPresent(layerImage);
  DeleteIfPresent(accumulated);
  // WriteImageCommand copies passes.main, so this pointer travels with the command: null for the
  // base image, the layer itself for its source image. Clearing it here also drops a value left by
  // a sequence that ended in an exception.
  passes.main.previousGlowLayer = nullptr;
  WriteImageCommand(stream, passes, frame, kind, number, kBTmp, 0, accumulated);
  const double time = passes.main.frameTime;
  for (auto* layer = GlowLayers_Head(); layer; layer = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(layer))) {
    if (!(layer->flags & kGlowLayerEnabled)) continue;
    const std::int32_t position = Atlas::ObjectNodePosition(layer);
    if (GlowLayer* previous = passes.main.previousGlowLayer) {
      Atlas::FS_Locator next;
      // The result gets a name of its own, since the command reads the accumulated image while it
      // writes the next one.
      MakeTemporaryImageName(folder, position, &next, kNameGlowStep);
      DeleteIfPresent(next);
      // Radius and intensity are those of the previous layer, whose source is in layerImage now;
      // the current layer's source has not been written yet.
      WriteControlGlow(stream, kGlot, accumulated, layerImage, next, float(GlowLayer_RadiusAt(previous, time)),
                       float(GlowLayer_IntensityAt(previous, time)));
      // The one layer image file is used again for the next source, so its deletion has to stand
      // in the stream before the next 'GTMP' command.
      WriteControlDelete(stream, layerImage);
      WriteControlDelete(stream, accumulated);
      accumulated = next;
    }
    // Must be set before the command below, which copies the pass.
    passes.main.previousGlowLayer = layer;
    WriteImageCommand(stream, passes, frame, kind, number, kGTmp, position, layerImage);
  }
  // The last enabled layer is still waiting to be combined. This step writes the real target, with
  // 'GLOW' or 'GLOT' as the target asks.
  if (GlowLayer* last = passes.main.previousGlowLayer) {
    WriteControlGlow(stream, target.glowCode, accumulated, layerImage, target.file,
                     float(GlowLayer_RadiusAt(last, time)), float(GlowLayer_IntensityAt(last, time)));
    WriteLayerOutput(stream, LayerBlockKind::kGlowEnd, passes.main.frameNumber);
    WriteControlDelete(stream, layerImage);
  }
  WriteControlDelete(stream, accumulated);
  passes.main.previousGlowLayer = nullptr;
}

// --- Earlier passes -----------------------------------------------------

struct ShadowCommand {
  CameraBlockRequest block;
  // The defaults suit lights and stages. A projector image changes the pass kind and keeps this
  // column.
  SceneColumn column = SceneColumn::kLight;
  std::int32_t passKind = kPassShadow;
  std::int32_t width = 1, height = 1;
};

void WriteTempCommand(Atlas::Strm_Stream& stream, const RenderPass& pass, const FrameRequest& frame,
                      const ShadowCommand& shadow, const Atlas::FS_Locator& image, const Element* viewer,
                      const Element* camera) {
  // The output slot is replaced in a copy, so the shared shadow pass can serve one image after
  // another.
  const RenderPass into = Into(pass, image);
  RenderCommand command;
  command.code = kTemp;
  command.pass = &into;
  command.block = shadow.block;
  command.column = shadow.column;
  command.passKind = shadow.passKind;
  command.viewer = viewer;
  command.camera = camera;
  ViewFrame view;
  // The size comes from the light, stage or projector and not from the pass's output size, so the
  // view is filled in by hand here.
  view.width = shadow.width;
  view.height = shadow.height;
  WriteCommand(stream, command, view, frame);
}

std::int32_t ShadowSide(const Element* element, std::int32_t id, double time) {
  // Both sides of a shadow image are asked for within 1 to 32766, the same upper limit the
  // projector images use.
  return ChannelInt(element, id, time, 1, 32766);
}

void WriteLightShadow(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, Element* light,
                      bool oncePerJob) {
  PrePassState& state = PrePass();
  Atlas::FS_Locator image;
  // The name kind differs by lifetime, while both lifetimes draw their numbers from the same
  // counter.
  MakeTemporaryImageName(TempFolder(passes), ++state.shadowNumber, &image,
                         oncePerJob ? kNameShadowPerJob : kNameShadowPerFrame);
  DeleteIfPresent(image);
  LightState(light).shadowImage = image;
  // The light is recorded with the file so that DeleteImages can clear the light's shadowImage
  // again.
  state.shadows.push_back({image, oncePerJob, nullptr, light});
  const double time = passes.shadow.frameTime;
  ShadowCommand shadow;
  shadow.block.view = CameraView::kLight;
  shadow.block.element = light;
  shadow.width = ShadowSide(light, 4010, time);
  shadow.height = ShadowSide(light, 4020, time);
  WriteTempCommand(stream, passes.shadow, frame, shadow, image, light, frame.camera);
}

void WriteStageShadows(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, Element* stage,
                       bool oncePerJob) {
  LightRenderServices& lights = Lights();
  PrePassState& state = PrePass();
  Atlas::FS_Locator base;
  // A stage takes one number from the counter however many lights it has; the images of its lights
  // are named from this base.
  MakeTemporaryImageName(TempFolder(passes), ++state.shadowNumber, &base,
                         oncePerJob ? kNameStageShadowPerJob : kNameStageShadowPerFrame);
  LightState(stage).shadowImage = base;
  // The shadow size is read from the linked light when there is one, otherwise from the stage
  // itself.
  const Element* linked = lights.LightingStageGetLinkedLight(stage, 5);
  const Element* sized = linked ? linked : stage;
  const double time = passes.shadow.frameTime;
  const std::int32_t count = lights.GetStageSettings(stage).lightCount;
  for (std::int32_t i = 1; i <= count; ++i) {
    Atlas::FS_Locator image;
    // Light i writes to the base name numbered i, counting from 1. The stage's own state keeps the
    // unnumbered base, and the numbered files are listed one by one for deletion. A stage with no
    // lights writes nothing.
    MakeNumberedName(base, i, &image);
    DeleteIfPresent(image);
    state.shadows.push_back({image, oncePerJob, nullptr, stage});
    ShadowCommand shadow;
    shadow.block.view = CameraView::kStageLight;
    shadow.block.element = stage;
    shadow.block.number = i;
    shadow.width = ShadowSide(sized, 4010, time);
    shadow.height = ShadowSide(sized, 4020, time);
    WriteTempCommand(stream, passes.shadow, frame, shadow, image, stage, frame.camera);
  }
}

void WriteProjectorImage(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame,
                         Element* camera, Atlas::ObjectNode* map) {
  PrePassState& state = PrePass();
  Atlas::FS_Locator image;
  MakeTemporaryImageName(TempFolder(passes), ++state.shadowNumber, &image, kNameShadowPerJob);
  DeleteIfPresent(image);
  MapState(map).image = image;
  // Projector images share the list and the counter of the shadows, but they are always of the
  // per-frame lifetime and belong to a map, not to a light.
  state.shadows.push_back({image, false, map});
  const ImageOutputSpec& spec = passes.main.spec;
  const std::int32_t longer = Cameras().ProjectorSize(camera, map);
  // The longer side is the projector's size if positive, otherwise the longer side of the output,
  // cut to 32766.
  const double side = std::min(32766, longer > 0 ? longer : std::max(spec.width, spec.height));
  ShadowCommand shadow;
  shadow.block.view = CameraView::kFixedFocal;
  shadow.block.element = camera;
  shadow.block.projector = map;
  shadow.passKind = kPassProjector;
  if (spec.width >= spec.height) {
    shadow.width = std::int32_t(side);
    // The shorter side follows the output's proportions. With a 1920 by 1080 output and a
    // projector size of 1024, the image is 1024 by 576. The outer max keeps a very flat image at
    // one pixel or more, and the inner one prevents a division by zero.
    shadow.height = std::max(1, std::int32_t(side * spec.height / std::max(1, spec.width)));
  } else {
    shadow.height = std::int32_t(side);
    shadow.width = std::max(1, std::int32_t(side * spec.width / std::max(1, spec.height)));
  }
  WriteTempCommand(stream, passes.shadow, frame, shadow, image, camera, frame.camera);
}

// 'DELT' of the images of one lifetime; their maps and lights forget them.
void DeleteImages(Atlas::Strm_Stream& stream, std::vector<PrePassImage>& images, bool oncePerJob) {
  // Images of the other lifetime go through unchanged and in order, so a per-frame deletion leaves
  // the job's images in place.
  std::vector<PrePassImage> kept;
  for (const PrePassImage& image : images) {
    if (image.oncePerJob != oncePerJob) {
      kept.push_back(image);
      continue;
    }
    WriteControlDelete(stream, image.file);
    if (image.map) {
      if (MapRecordServices* records = MapRecords::Get()) records->MapRecordClearFileRefs(image.map);
      MapJobState& state = MapState(image.map);
      // The file reference, image and reflection number were set together when the image was
      // written, so they are cleared together.
      state.image = Atlas::FS_Locator();
      state.reflectionNumber = 0;
    }
    // A stage stands in the list once per light, so this may clear the same state several times,
    // with no further effect.
    if (image.light) LightState(image.light).shadowImage = Atlas::FS_Locator();
  }
  images = std::move(kept);
}

// The view a mirror is seen in: the camera's, with the stereo eye and the
// blur offset, turned for a quarter or tile.
bool MirrorFor(const RenderPasses& passes, const FrameRequest& frame, const Element* group,
               const Atlas::ObjectNode* map, Atlas::Matrix4* mirror, double plane[3]) {
  Atlas::Matrix4 view;
  ElementViewMatrix(frame.camera, false, &view);
  return ComputeMirrorView(group, map, passes.mirror.frameTime, view, mirror, plane);
}

template <class Visit>
void ForGroupsWith(const RenderPass& pass, Atlas::ObjectNode* (GroupRenderServices::*find)(const Element*),
                   Visit visit) {
  // Without group services nothing is visited. Null elements, other kinds, groups that do not
  // render and groups for which `find` returns null are passed over. A map shared by two groups is
  // visited once for each.
  GroupRenderServices* groups = GroupRender::Get();
  if (!groups) return;
  for (Element* e : pass.elements)
    if (e && Atlas::ObjectNodeKind(e) == kKindGroup && groups->Group_Renders(e))
      if (Atlas::ObjectNode* map = (groups->*find)(e)) visit(e, map);
}

// The mirror maps of one image (kind and number of the image).
void WriteMirrorMaps(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, ImageKind kind,
                     std::int32_t number) {
  if (passes.main.mirrorMapValue <= 0) return;
  MapRenderServices& maps = MapRender::Require("map records");
  MapRecordServices& records = MapRecords::Require("map record queries");
  PrePassState& state = PrePass();
  ForGroupsWith(passes.mirror, &GroupRenderServices::Group_GetMirrorMap, [&](Element* group, Atlas::ObjectNode* map) {
    // Passed over only when both bits are set; a map with just one of them is still rendered.
    if ((maps.MapRecordFlags(map) & (Bit(0) | Bit(1))) == (Bit(0) | Bit(1))) return;
    // The number is taken before the view is known, so a mirror without a usable view still uses
    // one up: if the first map fails, the second is number 2.
    const std::int32_t n = ++state.mirrorNumber;
    Atlas::FS_Locator image;
    MakeTemporaryImageName(TempFolder(passes), n, &image, kNameMirror);
    Atlas::Matrix4 mirror;
    double plane[3];
    if (!MirrorFor(passes, frame, group, map, &mirror, plane)) {
      records.MapRecordClearFileRefs(map);
      // Sets the same two bits that the test above looks for, so the map is passed over for as
      // long as they stay set.
      maps.SetMapRecordFlags(map, maps.MapRecordFlags(map) | Bit(0) | Bit(1));
      return;
    }
    DeleteIfPresent(image);
    records.MapRecordSetFileRef(map, image);
    MapJobState& mapState = MapState(map);
    mapState.image = image;
    mapState.reflectionNumber = n;
    ViewFrame view;
    PrepareViewFrame(passes.mirror, &view);
    // The map's rectangle is made to match the size of the image about to be rendered, with its
    // origin at 0, 0.
    maps.SetMapRecordImageRect(map, FWRect(0, 0, view.width, view.height));
    if (kind == ImageKind::kPlain) maps.SetMapRecordFlags2(map, maps.MapRecordFlags2(map) | Bit(5));
    state.mirrors.push_back({image, false, map});
    const RenderPass into = Into(passes.mirror, image);
    RenderCommand command;
    command.code = kTemp;
    command.pass = &into;
    // A mirror is seen from the same quarter or tile as the image it will appear in. Faces and
    // plain images use the main view.
    command.block.view = kind == ImageKind::kQuarter ? CameraView::kQuarter
                         : kind == ImageKind::kTile  ? CameraView::kTile
                                                     : CameraView::kMain;
    command.block.element = frame.camera;
    command.block.eye = frame.eye;
    command.block.number = number;
    command.block.spec = &into.spec;
    // Points at the local matrix, which must outlive the WriteCommand call below.
    command.block.mirror = &mirror;
    for (int i = 0; i < 3; ++i) command.block.mirrorPlane[i] = plane[i];
    command.column = SceneColumn::kMirror;
    command.passKind = kPassMirror;
    command.camera = command.viewer = frame.camera;
    // The mirror does not see itself.
    HideMirrorGroup(group);
    try {
      WriteCommand(stream, command, view, frame);
    } catch (...) {
      ShowMirrorGroup(group);
      throw;
    }
    ShowMirrorGroup(group);
  });
}

void DeleteMirrorMaps(Atlas::Strm_Stream& stream) {
  // Mirror images are recorded with oncePerJob false, so this empties the whole list. The next
  // image can then number its mirrors from 1 again, behind these deletions in the stream.
  DeleteImages(stream, PrePass().mirrors, false);
  PrePass().mirrorNumber = 0;
}

void WriteImage(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, ImageKind kind,
                std::int32_t number, const ImageTarget& target) {
  // Mirrors depend on the view, so they are made anew for each quarter, tile, face or sub-frame.
  // They are deleted after the whole glow sequence, because its source images are rendered from
  // the same view and come later than the base image.
  WriteMirrorMaps(stream, passes, frame, kind, number);
  WriteCommandSequence(stream, passes, frame, kind, number, target);
  DeleteMirrorMaps(stream);
}

void SetFrame(RenderPasses& passes, const FrameRequest& frame, double time) {
  // The helpers read the time from the pass they work with, so the four passes must be moved
  // together; otherwise shadows or mirrors would belong to another moment than the image.
  for (RenderPass* p : {&passes.main, &passes.shadow, &passes.cube, &passes.mirror})
    SetPassFrame(p, frame.frameNumber, time, frame.duration);
}

// A motion-blurred image: its sub-frames into the blur image, then 'BLUR'
// (or 'BLUT' into the scene movie of quarters) and the blur image's deletion.
void WriteBlurSubFrames(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, ImageKind kind,
                        std::int32_t number, const Atlas::FS_Locator& destination, bool temporary) {
  const Atlas::FS_Locator& blurImage = passes.main.locators[kPassBlurImage];
  // With no sub-frame times the frame's own time serves as the single sub-frame.
  const std::vector<double> times = frame.subFrameTimes.empty() ? std::vector<double>{frame.time} : frame.subFrameTimes;
  CameraRenderServices& cameras = Cameras();
  for (std::size_t i = 0; i < times.size(); ++i) {
    SetFrame(passes, frame, times[i]);
    if (i > 0) EvaluateFrame(passes, times[i]);
    // Shadow, projector and cube images of the per-frame lifetime are made again for each
    // sub-frame, since lights and groups may have moved. Those made once per job are left alone.
    if (passes.main.shadowMapValue > 0) WriteShadowMaps(stream, passes, frame, false);
    if (passes.main.cubeMapValue > 0) WriteCubeMaps(stream, passes, frame, false);
    if (cameras.CameraBlurOn(frame.camera)) cameras.CameraSetSubFrame(frame.camera, std::int32_t(i));
    // The sub-frames share one blur image. It is a temporary file, so the codes are 'BTMP' without
    // glow and 'GLOT' for the last glow step, never 'MAIN' or 'GLOW'.
    WriteImage(stream, passes, frame, kind, number, {blurImage, kBTmp, kGlot});
    DeleteCubeMaps(stream, false);
    DeleteShadowMaps(stream, false);
    PollUserCancel();
  }
  // Comes after the last sub-frame and before the blur image's deletion. Here `temporary` picks
  // the code for a destination that is itself an intermediate file, as the movie of quarters is.
  WriteControlBlur(stream, temporary ? kBlut : kBlur, blurImage, destination, passes.main.spec.blurSubFrames);
  WriteControlDelete(stream, blurImage);
}

// The images of the frame by layout; `blurred` writes each as sub-frames.
void WriteLayout(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, bool blurred) {
  RenderPass& main = passes.main;
  const ImageOutputSpec& spec = main.spec;
  const Atlas::FS_Locator output = main.locators[kPassOutput];
  // The two ways use different arguments: sub-frames take the file and `temporary` and use codes
  // of their own, while a direct image takes its codes from the target and ignores `temporary`.
  auto image = [&](ImageKind kind, std::int32_t n, const ImageTarget& target, bool temporary) {
    if (blurred) WriteBlurSubFrames(stream, passes, frame, kind, n, target.file, temporary);
    else WriteImage(stream, passes, frame, kind, n, target);
  };
  if (spec.layoutMode == 1) {
    // Item 21 names the blur image too: the movie takes its extension, so
    // the two never share a file.
    Atlas::FS_Locator movie = main.locators[kPassTempFolder];
    FWStr<255> name, extension;
    name.SetFromStringList(kHandOffNames, kNameBlurImage);
    Atlas::FS_ExtensionForType(Atlas::MakeFourCC("MooV"), extension);
    name += '.';
    // Falls back to "mov" when no extension is known for the type, so the name never ends in a
    // bare dot.
    name += extension.IsEmpty() ? "mov" : extension.CString();
    movie.Append(name);
    movie.SetKind(Atlas::MakeFourCC("MooV"));
    main.locators[kPassPanoramaMovie] = movie;
    // The quarter's number goes into the camera block, so the view follows the number and not the
    // place in this list. The four share one movie, which is converted into the output below and
    // then deleted.
    for (std::int32_t quarter : {1, 3, 2, 4}) image(ImageKind::kQuarter, quarter, {movie, kBTmp, kGlot}, true);
    WriteControlQTVR(stream, movie, output);
    WriteControlDelete(stream, movie);
  } else if (spec.layoutMode == 2) {
    // Negative counts become 0, and the product is formed in 64 bits so that two large counts do
    // not overflow. 12 columns by 3 rows give tiles 1 to 36.
    const std::int64_t tiles = std::int64_t(std::max(0, spec.objectColumns)) * std::max(0, spec.objectRows);
    for (std::int32_t tile = 1; tile <= tiles; ++tile) {
      image(ImageKind::kTile, tile, {output, kMain, kGlow}, false);
      PollUserCancel();
    }
    // Written once, after the tiles, which all went into this same output file. With no tiles it
    // is still written.
    WriteControlQTOB(stream, output, spec);
  } else if (spec.formatCode == kOutputSixViews) {
    // The six faces go into the same output, told apart by the number in the camera block.
    for (std::int32_t face = 1; face <= 6; ++face) image(ImageKind::kFace, face, {output, kMain, kGlow}, false);
  } else {
    image(ImageKind::kPlain, 0, {output, kMain, kGlow}, false);
  }
}

bool Guarded(const std::function<void()>& write) {
  // Cleared first, so LastFrameError never reports the error of an earlier frame.
  PrePass().error = nullptr;
  try {
    write();
  } catch (const User_KeyCancelX&) {
    throw;
  } catch (...) {
    PrePass().error = std::current_exception();
    return true;
  }
  return false;
}

void FramePasses(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, bool blurred) {
  // Comes before the evaluation and the maps, which rely on the passes already standing at this
  // frame.
  SetFrame(passes, frame, frame.time);
  // The job's first frame arrives already evaluated, so its glow decision has been made as well.
  if (!frame.first) EvaluateFrame(passes, frame.time);
  if (blurred) {
    WriteLayout(stream, passes, frame, true);
    // The blurred path makes and deletes its shadow and cube images inside the sub-frames, so the
    // steps below are for unblurred frames.
    return;
  }
  // These images are made once and shared by all quarters, tiles or faces of the frame, unlike the
  // mirror maps, which belong to a single image.
  if (passes.main.shadowMapValue > 0) WriteShadowMaps(stream, passes, frame, false);
  if (passes.main.cubeMapValue > 0) WriteCubeMaps(stream, passes, frame, false);
  WriteLayout(stream, passes, frame, false);
  // Not tied to the tests above: with nothing of this lifetime in the lists, no deletion is
  // written.
  DeleteCubeMaps(stream, false);
  DeleteShadowMaps(stream, false);
}

}  // namespace

// Also resets the counters, the glow decision and the kept error. It writes no deletions and does
// not touch the state of maps and lights, so images still wanted gone must be deleted first.
void ClearPrePassState() { PrePass() = PrePassState{}; }

std::exception_ptr LastFrameError() { return PrePass().error; }

// Holds the answer of the latest EvaluateFrame call, and false before the first one.
bool FrameGlowOn() { return PrePass().glowOn; }

void EvaluateFrame(const RenderPasses& passes, double time) {
  const double blurTime = CurrentJobBlur().sampleTime;
  // The scene is put to the time first; the deformed groups are rebuilt and the group effects
  // tested after that, for the same time.
  if (SceneEvaluationServices* scene = SceneEvaluation::Get()) scene->Scene_EvaluateAt(time, blurTime, JobBlurOn());
  if (DeformRenderServices* deformers = DeformRender::Get())
    for (Element* e : passes.main.elements)
      if (e && Atlas::ObjectNodeKind(e) == kKindGroup && deformers->GroupIsDeformed(e))
        deformers->RebuildGroupGeometry(e, time, blurTime);
  // Decided anew at each evaluation, so the sub-frames of one blurred image may differ in whether
  // they glow.
  PrePass().glowOn = GlowRenderOn(&passes.main.spec) && SceneHasGroupEffects(time);
}

bool WriteFramePasses(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame) {
  return Guarded([&] { FramePasses(stream, passes, frame, false); });
}

bool WriteBlurredFramePasses(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame) {
  return Guarded([&] { FramePasses(stream, passes, frame, true); });
}

void WriteShadowMaps(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, bool oncePerJob) {
  // This flag governs the shadows of lights and stages. The projector images further down are made
  // whether it is set or not.
  if (passes.shadow.spec.outputFlags & Bit(kOutputDepthShadows)) {
    for (Element* light = Element_FirstOfKind(kKindLight); light; light = Element_NextOfKind(light)) {
      if (!Element_FlagBit29(light) || !Lights().LightUsesShadowMap(light)) continue;
      const Element* source = Lights().LightGetAttributeSource(light, 5);
      // The lifetime comes from the light's attribute source if it has one, otherwise from the
      // light itself. A light of the other lifetime is left for the call with the other argument,
      // so no light is rendered by both.
      if (Lights().GetLightSettings(source ? source : light).shadowMapOncePerJob != oncePerJob) continue;
      WriteLightShadow(stream, passes, frame, light, oncePerJob);
      PollUserCancel();
    }
    for (Element* stage = Element_FirstOfKind(kKindLightingStage); stage; stage = Element_NextOfKind(stage)) {
      if (!Element_FlagBit29(stage)) continue;
      const Element* linked = Lights().LightingStageShadowLight(stage);
      // A linked light decides both the use of a map and the lifetime; without one, the stage's
      // own settings do, and shadow kind 0 means a map.
      const bool usesMap = linked ? Lights().LightUsesShadowMap(linked) : Lights().LightingStageShadowKind(stage) == 0;
      const bool once = linked ? Lights().GetLightSettings(linked).shadowMapOncePerJob
                               : Lights().GetStageSettings(stage).shadowMapOncePerJob;
      if (usesMap && once == oncePerJob) WriteStageShadows(stream, passes, frame, stage, oncePerJob);
    }
  }
  // Projector images are made in the per-frame call only, which matches the lifetime they are
  // recorded with.
  if (oncePerJob) return;
  MapRecordServices* records = MapRecords::Get();
  for (Element* camera = Element_FirstOfKind(kKindCamera); camera; camera = Element_NextOfKind(camera)) {
    if (!records || !Element_FlagBit29(camera) || !Cameras().CameraHasRenderedMap(camera)) continue;
    for (auto* map = Element_GetTextureMaps(camera); map; map = Atlas::ObjectNodeNext(map))
      if (records->MapRecordStartedAt(map, frame.frameIndex) && records->MapRecordIsProjector(map))
        WriteProjectorImage(stream, passes, frame, camera, map);
  }
}

void WriteCubeMaps(Atlas::Strm_Stream& stream, RenderPasses& passes, const FrameRequest& frame, bool oncePerJob) {
  MapRenderServices& maps = MapRender::Require("map records");
  MapRecordServices& records = MapRecords::Require("map record queries");
  GroupRenderServices& groups = GroupRender::Require("group records");
  PrePassState& state = PrePass();
  ForGroupsWith(passes.cube, &GroupRenderServices::Group_GetCubeReflectionMap,
                [&](Element* group, Atlas::ObjectNode* map) {
                  // Bit 0 of the map's flags decides the lifetime, and a map of the other lifetime
                  // is left before it takes a number or loses its file reference.
                  const bool once = maps.MapRecordFlags(map) & Bit(0);
                  if (once != oncePerJob) return;
                  const std::int32_t n = ++state.cubeNumber;
                  Atlas::FS_Locator image;
                  MakeTemporaryImageName(TempFolder(passes), n, &image, once ? kNameCubePerJob : kNameCubePerFrame);
                  DeleteIfPresent(image);
                  records.MapRecordSetFileRef(map, image);
                  MapJobState& mapState = MapState(map);
                  mapState.image = image;
                  mapState.reflectionNumber = n;
                  maps.SetMapRecordFlags2(map, maps.MapRecordFlags2(map) | Bit(5));
                  state.cubes.push_back({image, once, map});
                  // The width of the map's rectangle gives the side of the square faces, at least
                  // 1 even for an empty rectangle.
                  const std::int32_t side = std::max<std::int32_t>(1, maps.MapRecordImageRect(map).Width());
                  double centre[3];
                  groups.RegionGetCenter(group, centre);
                  const RenderPass into = Into(passes.cube, image);
                  ViewFrame view;
                  PrepareSquareViewFrame(into, side, &view);
                  // Six commands go into one image with the same square view; only the face number
                  // changes between them.
                  for (std::int32_t face = 1; face <= 6; ++face) {
                    RenderCommand command;
                    command.code = kTemp;
                    command.pass = &into;
                    command.block.view = CameraView::kFace;
                    command.block.element = frame.camera;
                    command.block.number = face;
                    // The faces are seen from the middle of the reflecting group, not from the
                    // camera. The camera is still passed along for backgrounds and for the view
                    // the groups are judged by.
                    command.block.hasCentre = true;
                    for (int i = 0; i < 3; ++i) command.block.centre[i] = centre[i];
                    command.column = SceneColumn::kCubeFace;
                    command.passKind = kPassCubeFace;
                    command.camera = command.viewer = frame.camera;
                    WriteCommand(stream, command, view, frame);
                  }
                  PollUserCancel();
                });
}

void DeleteShadowMaps(Atlas::Strm_Stream& stream, bool oncePerJob) {
  DeleteImages(stream, PrePass().shadows, oncePerJob);
  // Numbering starts again only when no image is left, so a kept image's number is not handed out
  // twice. With one job image as number 1, a frame's single shadow is number 2 and the next
  // frame's is number 3.
  if (PrePass().shadows.empty()) PrePass().shadowNumber = 0;
}

void DeleteCubeMaps(Atlas::Strm_Stream& stream, bool oncePerJob) {
  DeleteImages(stream, PrePass().cubes, oncePerJob);
  // The same rule as for shadows: a cube image kept for the job holds the counter where it is.
  if (PrePass().cubes.empty()) PrePass().cubeNumber = 0;
}
