/*
 * Owns the drawing engine of a 3-D window and draws its frames. Setup builds the engine, default
 * light, draw context and image layers; until an engine is in place, the drawing calls draw
 * nothing. Complete, step and wireframe frames run alike: OpenFrame prepares list, camera and
 * lights, the grid and the groups follow, and CloseFrame adds icons, manipulator, flares and
 * overlay. The preview and the blurred frame have endings of their own. The flag upToDate_ keeps a
 * finished picture from being drawn again, while resumeElement_ and resumeCursor_ let
 * DrawStepStored go on where it stopped.
 */
#include "animator/views/shade_rec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/deformers/deform_dialog_services.h"
#include "animator/display/drawing/draw_interrupt.h"
#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/drawing/view_grid.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/grid_display_services.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/frame_values.h"
#include "animator/handoff/sub_frame_times.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/shell/light_display_services.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_light_record.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/camera_jitter_services.h"
#include "animator/views/display_settings.h"
#include "animator/views/front_layer_proc.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_element.h"
#include "animator/views/view_engines.h"
#include "animator/views/view_pass_filter.h"
#include "animator/views/view_pass_settings.h"
#include "animator/views/view_preview.h"
#include "animator/views/view_set.h"
#include "base/string_lists.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

// One counter serves all windows: each WShadeRec remembers the number at which it last loaded its
// lights and reloads when the two differ, so a single raise reaches every engine at its next
// opened frame.
std::int32_t gLightGeneration = 0;

// View-options bits: 1 lights (and lens flares), 2 groups, 30 lens flares
// in the playback preview.
constexpr std::int32_t kShowLights = 1 << 1;
constexpr std::int32_t kShowGroups = 1 << 2;
constexpr std::int32_t kPreviewFlares = 1 << 30;

// Clears whole rows, padding included. The row size is widened to size_t before the product, so a
// large image does not overflow an int. An image without pixels is passed over.
void ZeroFill(ImageBuffer* image) {
  if (image && image->GetPixels()) std::memset(image->GetPixels(), 0, std::size_t(image->GetRowBytes()) * image->GetRect().Height());
}

Engine3D::Fmat44 ToFmat(const Atlas::Matrix4& m) {
  Engine3D::Fmat44 f;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) f(r, c) = float(m.m[r][c]);
  return f;
}

// The view background: the project's display colour.
Engine3D::Fcolor BackgroundColour() {
  const FWColor c = GetViewColor(5);
  Engine3D::Fcolor f;
  f.SetRGBBytes(c.red, c.green, c.blue);
  return f;
}

}  // namespace

std::int32_t LightGeneration() { return gLightGeneration; }
void RaiseLightGeneration() { ++gLightGeneration; }

// Finds the overlap in port coordinates, then shifts it into the image's. With port
// (10,20,110,100), frame (30,40,200,60) and image (0,0,100,80), the clip is (30,40,110,60) and the
// area (20,20,100,40); pixels then points at row 20, column 20, and the frame becomes (0,0,80,20).
// An image without pixels, or a frame outside the port, gives the default target.
FlareTarget FlareTargetFor(ImageBuffer& flares, const FWRect& portRect, const FWRect& imageFrame) {
  FlareTarget t;
  // A frame kept from a larger window reaches outside the image: the plug-in
  // writes only where the frame, the port and the image overlap.
  FWRect clip;
  if (!imageFrame.Intersect(portRect, &clip) || !flares.GetPixels()) return t;
  const FWRect& image = flares.GetRect();
  const FWRect inImage(clip.left - portRect.left + image.left, clip.top - portRect.top + image.top,
                       clip.right - portRect.left + image.left, clip.bottom - portRect.top + image.top);
  if (!inImage.Intersect(image, &t.area)) return t;
  t.rowBytes = flares.GetRowBytes();
  t.pixels = flares.GetPixels() + (t.area.top - image.top) * t.rowBytes + (t.area.left - image.left) * t.bytesPerPixel;
  t.frame = FWRect(0, 0, t.area.Width(), t.area.Height());
  return t;
}

// Makes only the port; the engine waits for Setup. The interrupt is not owned here and must live
// as long as it is set.
WShadeRec::WShadeRec(FWWindow* window, DisplayDrawInterrupt* interrupt)
    : interrupt_(interrupt), port_(std::make_unique<Engine3D::TriD_WindowPort>(window)) {}

WShadeRec::~WShadeRec() { Release(); }

// Runs at the start of Setup, on its failures and from the destructor. The engine leaves the live
// list before anything is freed, and is deleted last because the draw context and the default
// light may still refer to it.
void WShadeRec::Release() {
  LiveEngines_Remove(engine_);
  foregroundMask_.reset();
  foregroundImage_.reset();
  backgroundImage_.reset();
  lensFlares_.reset();
  drawContext_.reset();
  // The light leaves the engine as it goes; the engine after it.
  defaultLight_.reset();
  delete engine_;
  engine_ = nullptr;
}

bool WShadeRec::SetupWithOverlay(std::int32_t engineKind, const FWRect& rect, bool withBackground,
                                 FrontLayerProc* overlay) {
  // Stays in place over later calls of Setup, which does not touch it.
  overlayProc_ = overlay;
  return Setup(engineKind, rect, withBackground, false);
}

// Releases the old engine first, so every failure leaves the record without one and the drawing
// calls return early. False means an empty rectangle, no engine for the kind, or an exception,
// which is caught here.
bool WShadeRec::Setup(std::int32_t engineKind, const FWRect& rect, bool withBackground, bool withForeground) {
  Release();
  lightGeneration_ = 0;
  if (rect.IsEmpty()) return false;
  try {
    port_->SetFrame(rect);
    auto makeBuffer = [&rect](int depth) {
      auto image = std::make_unique<ImageBuffer>(rect, depth);
      // A buffer without pixels becomes an exception, so that the handler below releases whatever
      // was already built.
      if (!image->GetPixels()) throw std::bad_alloc();
      ZeroFill(image.get());
      return image;
    };
    if (withForeground) foregroundMask_ = makeBuffer(8), foregroundImage_ = makeBuffer(32);
    if (withBackground) backgroundImage_ = makeBuffer(32);
    engine_ = MakeEngineForView(engineKind, port_.get());
    if (!engine_) {
      Release();
      return false;
    }
    // The default light is only made here; ReloadLights is what gives it to the engine.
    defaultLight_ = std::make_unique<Engine3D::TriD_LightRecord>();
    defaultLight_->type = 0;
    defaultLight_->SetColour(1, 1, 1, 1);
    drawContext_ = std::make_unique<GeometryDrawer>(engine_);
    drawContext_->interrupt = interrupt_;
    LiveEngines_Add(engine_, false);
    ApplyBackingStoreSetting();
    engine_->SetClearColor(BackgroundColour());
    engine_->ClearAll();
    return true;
  } catch (...) {
    Release();
    return false;
  }
}

void WShadeRec::ApplyBackingStoreSetting() {
  if (engine_) engine_->SetBackingStore(GetDisplaySettings().backingStore);
}

// With a backing store it is enough to mark the picture stale, and the resume position is not
// touched here. Without one the work goes to Invalidate.
bool WShadeRec::Refresh() {
  if (engine_ && engine_->HasBackingStore()) {
    upToDate_ = false;
    return true;
  }
  return Invalidate();
}

bool WShadeRec::IsUpToDate(const ViewSet&, const RotoscopePlate*) const {
  // The rotoscope plate's own flag joins in with the camera window's plate.
  return upToDate_;
}

// The incoming engine may know neither the lights nor the image layers, so both are sent again:
// the lights at once, the enabled images through their flags at the next UploadImageLayers. The
// old engine is returned, not deleted.
Engine3D::TriD_Engine* WShadeRec::SwapEngine(Engine3D::TriD_Engine* engine) {
  Engine3D::TriD_Engine* old = SetEngine(engine);
  ReloadLights();
  if (foregroundEnabled_) foregroundChanged_ = true;
  if (backgroundEnabled_) backgroundChanged_ = true;
  return old;
}

Engine3D::TriD_Engine* WShadeRec::SetEngine(Engine3D::TriD_Engine* engine) {
  Engine3D::TriD_Engine* old = engine_;
  engine_ = engine;
  // The draw context keeps its own engine pointer and would otherwise go on drawing into the old
  // one.
  if (drawContext_) drawContext_->engine = engine;
  return old;
}

void WShadeRec::SetInterrupt(DisplayDrawInterrupt* interrupt) {
  interrupt_ = interrupt;
  if (drawContext_) drawContext_->interrupt = interrupt;
}

bool WShadeRec::SetBackgroundEnabled(bool on) {
  const bool changed = backgroundEnabled_ != on;
  backgroundEnabled_ = on;
  return changed;
}

bool WShadeRec::SetForegroundEnabled(bool on) {
  const bool changed = foregroundEnabled_ != on;
  foregroundEnabled_ = on;
  return changed;
}

// The buffer is kept between calls but cleared on each. A failed allocation returns null and
// stores nothing, so the next call tries again.
ImageBuffer* WShadeRec::EnsureLensFlares() {
  if (!lensFlares_) {
    auto image = std::make_unique<ImageBuffer>(port_->GetBounds(), 32);
    if (!image->GetPixels()) return nullptr;
    lensFlares_ = std::move(image);
  }
  ZeroFill(lensFlares_.get());
  return lensFlares_.get();
}

// Starts from an empty light list so that no light is registered twice. The addresses given to the
// engine here are the ones by which SetLight, SetStageLights and SetDefaultLight later switch the
// lights.
void WShadeRec::ReloadLights() {
  if (!engine_) return;
  engine_->RemoveAllLights();
  if (defaultLight_) engine_->AddLight(defaultLight_.get());
  // A light's record detaches itself from its engines when the light goes,
  // so the engine never keeps a freed one.
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
    if (LightElement* light = Light_Record(e)) engine_->AddLight(&light->engineLight);
  for (Element* e = Element_FirstOfKind(kKindLightingStage); e; e = Element_NextOfKind(e))
    if (StageElement* stage = LightingStage_Record(e)) engine_->AddLight(&stage->viewLight);
}

// An image is sent only while its layer is both on and changed: a change made while the layer is
// off keeps its flag and goes up once it is on. The on or off state itself is sent every time. The
// foreground needs its mask as well as its image.
void WShadeRec::UploadImageLayers() {
  if (!engine_) return;
  if (foregroundImage_ && foregroundMask_) {
    if (foregroundEnabled_ && foregroundChanged_) {
      Engine3D::TriD_ImageRecord r;
      r.SetFromImage(0, foregroundImage_.get());
      r.matte = foregroundMask_.get();
      engine_->SetForegroundImage(r);
      foregroundChanged_ = false;
    }
    engine_->SetForegroundImageEnabled(foregroundEnabled_);
  }
  if (backgroundImage_) {
    if (backgroundEnabled_ && backgroundChanged_) {
      Engine3D::TriD_ImageRecord r;
      r.SetFromImage(0, backgroundImage_.get());
      engine_->SetBackgroundImage(r);
      backgroundChanged_ = false;
    }
    engine_->SetBackgroundImageEnabled(backgroundEnabled_);
  }
}

void WShadeRec::SetCameraForView(const ViewSet& viewSet, const RegionBox& bounds) {
  if (engine_) viewSet.Current().SetEngineCameraForRegion(engine_, bounds);
}

void WShadeRec::SetModelMatrix(const Element* element) {
  if (!engine_) return;
  Atlas::Matrix4 m;
  if (element) Element_GetWorldMatrix(element, &m);
  engine_->SetModelMatrix(ToFmat(m), 0);
}

// Null leaves the default-constructed matrix, which DrawGrid uses because the grid belongs to no
// element. Meshes take this call; the boxes take the plain one.
void WShadeRec::SetModelMatrixWithNormals(const Element* element) {
  if (!engine_) return;
  Atlas::Matrix4 m;
  if (element) Element_GetWorldMatrix(element, &m);
  engine_->SetModelMatrixAuto(ToFmat(m));
}

// list and sorted belong to the caller: list may be redirected to the hierarchy order or to
// sorted, so sorted must live as long as the frame uses list. All lights are off on return, and
// ChooseLights or LightsToDefault turns on what is needed.
void WShadeRec::OpenFrame(const ViewSet& viewSet, const RotoscopePlate* rotoscope, const Atlas::ValueStack*& list,
                          Atlas::ValueStack& sorted, std::int32_t windowKind, std::int32_t options, Pass pass) {
  if (list->IsEmpty()) list = &ElementStack_HierarchyOrder();
  if (pass != Pass::kWireframe && pass != Pass::kPreview) {
    PrepareTextures(viewSet, rotoscope, *list);
    PrepareGeometry(viewSet, rotoscope, *list);
  }
  // Transparent groups blend back to front.  The complete redraw sorts with
  // the camera of this frame, the steps and the preview with the last one.
  const bool sort = GetDisplaySettings().transparencyDisplay && pass != Pass::kWireframe;
  const auto sortList = [&] {
    // Sorts a copy, because the list may be the scene's own hierarchy order.
    sorted = *list;
    SortByDistance(sorted);
    list = &sorted;
  };
  if (sort && pass != Pass::kComplete) sortList();
  RegionBox bounds;
  SceneBoundsFor(viewSet, *list, windowKind, options, pass == Pass::kPreview, &bounds);
  SetCameraForView(viewSet, bounds);
  if (sort && pass == Pass::kComplete) sortList();
  if (lightGeneration_ != LightGeneration()) {
    ReloadLights();
    lightGeneration_ = LightGeneration();
  }
  UploadImageLayers();
  engine_->SetClearColor(BackgroundColour());
  engine_->SetAllLightsEnabled(false);
  engine_->BeginSceneClear();
}

// Returns true when there is no grid to draw, since false stands for a stopped drawing and would
// hold back the groups and icons. Material stays off; StartScenePass turns it on for the groups.
bool WShadeRec::DrawGrid(const ViewSet& viewSet) {
  if (!engine_ || !drawContext_) return true;
  engine_->SetMaterialEnabled(false);
  GridDisplayServices* display = GridDisplay::Get();
  if (!display) return true;
  const GridDisplaySettings settings = display->GetGridDisplaySettings();
  if (!settings.shown) return true;
  const ViewRecord view = viewSet.Current();
  ViewGrid grid;
  ViewGridSetup(&grid, view, settings.scale, settings.majorScale, settings.offset, settings.lines, settings.extent);
  ViewGridSetColors(&grid, settings.colours[0], settings.colours[1], settings.colours[2]);
  SetModelMatrixWithNormals(nullptr);
  return drawContext_->DrawGrid(&grid, view);
}

namespace {

// The primitives take the draw context by the scene's opaque name.
DrawContext* ForPrimitives(GeometryDrawer* drawer) { return reinterpret_cast<DrawContext*>(drawer); }

}  // namespace

// Draws the deform dialog's gizmo first, then the icons in list order. The first drawing that
// reports a stop ends the pass with false; no position is kept, so the next call begins with the
// gizmo again.
bool WShadeRec::DrawIcons(const ViewSet& viewSet, const Atlas::ValueStack& drawList, std::int32_t windowKind,
                          std::int32_t options) {
  if (!engine_) return true;
  engine_->SetMaterialEnabled(false);
  engine_->SetCullMode(2);
  ViewRecord view = viewSet.Current();
  DeformDialogServices* dialog = DeformDialog::Get();
  if (Element* deformed = dialog ? dialog->DeformDialog_ShownElement() : nullptr;
      deformed && Element_IsVisible(deformed)) {
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(deformed, &world);
    if (!dialog->DeformDialog_DrawGizmo(&view, drawContext_.get(), world)) return false;
  }
  for (std::int32_t i = 0; i <= IntStack_TopIndex(drawList); ++i) {
    Element* element = IntStack_At(drawList, i);
    if (!ElementPassesPreviewFilter(element) || !ElementIconDrawn(element, windowKind, options)) continue;
    if (!element->primitive->DrawWithPaths(&view, ForPrimitives(drawContext_.get()), GetDrawMotionPaths()))
      return false;
    if (element->kind == kKindLight && !DrawLightGeometry(view, element)) return false;
  }
  return true;
}

// A light without a shape or a record returns true, so that it does not end the icon pass.
bool WShadeRec::DrawLightGeometry(ViewRecord& view, Element* light) {
  LightDisplayServices* displays = LightDisplays::Get();
  IconShape* shape = displays ? displays->Light_GeometryShape(light) : nullptr;
  const LightElement* l = Light_Record(light);
  if (!shape || !l) return true;
  const Engine3D::Fcolor& c = l->engineLight.colour;
  // Values are clamped before scaling: 1.7 gives 255, and 0.5 rounds to 128. The array starts with
  // alpha, which is fully opaque.
  const auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  const std::uint8_t argb[4] = {255, byte(c.r), byte(c.g), byte(c.b)};
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(light, &world);
  return shape->Draw(&view, ForPrimitives(drawContext_.get()), world, argb);
}

bool WShadeRec::DrawRenderableIcons(const ViewSet& viewSet, const Atlas::ValueStack& drawList,
                                    std::int32_t windowKind, std::int32_t options) {
  if (!engine_) return true;
  engine_->SetMaterialEnabled(false);
  engine_->SetCullMode(2);
  ViewRecord view = viewSet.Current();
  // Bit 31 is the sign bit, so the options are taken as unsigned before the shift. It chooses
  // between icons with their motion paths and plain icons.
  const bool withPaths = (static_cast<std::uint32_t>(options) >> 31) != 0;
  for (std::int32_t i = 0; i <= IntStack_TopIndex(drawList); ++i) {
    Element* element = IntStack_At(drawList, i);
    if (!ElementIsRenderable(element) || !ElementPassesPreviewFilter(element) ||
        !ElementIconDrawn(element, windowKind, options))
      continue;
    bool done;
    if (withPaths) {
      done = element->primitive->DrawWithPaths(&view, ForPrimitives(drawContext_.get()), GetDrawMotionPaths());
    } else {
      Atlas::Matrix4 world;
      Element_GetWorldMatrix(element, &world);
      done = element->primitive->Draw(&view, ForPrimitives(drawContext_.get()), world, Element_IsSelected(element));
    }
    if (done && element->kind == kKindLight) done = DrawLightGeometry(view, element);
    if (!done) return false;
  }
  return true;
}

void WShadeRec::LightsToDefault() {
  engine_->SetAllLightsEnabled(false);
  if (defaultLight_) engine_->SetLightEnabled(defaultLight_.get(), true);
}

void WShadeRec::DrawOverlay() {
  if (!overlayProc_) return;
  std::unique_ptr<FWDrawContext> pen(engine_->NewDrawContext(port_.get()));
  overlayProc_->Draw(pen.get(), port_->GetBounds());
}

void WShadeRec::RestartInterrupt() {
  if (drawContext_ && drawContext_->interrupt) drawContext_->interrupt->Restart();
}

// Draws what lies over the groups, each part only if the one before it finished. A false drawIcons
// says that the frame was already stopped: icons, manipulator and flares are then left out and
// false is returned, but the overlay is drawn all the same.
bool WShadeRec::CloseFrame(const ViewSet& viewSet, const Atlas::ValueStack& list, std::int32_t windowKind,
                           std::int32_t options, bool drawIcons, bool drawFlares, bool restart, bool step) {
  LightsToDefault();
  bool result = drawIcons;
  // BeginStep and EndStep have to come in pairs, so the flag is settled before either is called.
  step = step && result && drawContext_;
  if (step) drawContext_->BeginStep();
  if (result) {
    engine_->ClearDepthStippled();
    if (restart) RestartInterrupt();
    result = DrawIcons(viewSet, list, windowKind, options);
  }
  if (result) {
    engine_->ClearDepthStippled();
    if (restart) RestartInterrupt();
    result = DrawManipulator(viewSet, windowKind, options);
  }
  // A primitive may go on after its drawing was stopped (a shape that
  // ignores the stop): the step still counts as unfinished.
  if (step) result = drawContext_->EndStep() && result;
  if (result && drawFlares && (options & kShowLights)) DrawLensFlaresNow(viewSet, list, windowKind);
  DrawOverlay();
  return result;
}

namespace {

// An empty list stands for the whole scene: OpenFrame and DrawStepStored replace it with the
// hierarchy order. It is static because callers receive a reference.
const Atlas::ValueStack& DefaultDrawList() {
  static const Atlas::ValueStack empty;
  return empty;
}

}  // namespace

bool WShadeRec::DrawComplete(const ViewSet& viewSet, const RotoscopePlate* rotoscope, std::int32_t windowKind,
                             std::int32_t options) {
  return DrawComplete(viewSet, rotoscope, DefaultDrawList(), windowKind, options);
}

// Draws the groups from the first one, without resuming. False means a stopped drawing, but also a
// picture that was already up to date or a missing engine; only a finished picture sets upToDate_.
bool WShadeRec::DrawComplete(const ViewSet& viewSet, const RotoscopePlate* rotoscope,
                             const Atlas::ValueStack& drawList, std::int32_t windowKind, std::int32_t options) {
  if (upToDate_ || !engine_) return false;
  engine_->MakeCurrent();
  const Atlas::ValueStack* list = &drawList;
  Atlas::ValueStack sorted;
  OpenFrame(viewSet, rotoscope, list, sorted, windowKind, options, Pass::kComplete);
  bool result = DrawGrid(viewSet);
  if (result && (options & kShowGroups)) result = DrawLightPasses(viewSet, *list, windowKind, false);
  result = CloseFrame(viewSet, *list, windowKind, options, result, true, false);
  engine_->EndSceneRead(true);
  upToDate_ = result;
  // Clears a stop left by DrawStepStored even when the groups are hidden and DrawScenePass, which
  // also clears it, did not run.
  if (result) resumeElement_ = resumeCursor_ = 0;
  return result;
}

// Unlike DrawComplete it sorts before the camera is set, runs icons and manipulator between
// BeginStep and EndStep, and leaves upToDate_ false even when everything was drawn.
bool WShadeRec::DrawStep(const ViewSet& viewSet, const RotoscopePlate* rotoscope, const Atlas::ValueStack& drawList,
                         std::int32_t windowKind, std::int32_t options) {
  if (upToDate_ || !engine_) return false;
  engine_->MakeCurrent();
  const Atlas::ValueStack* list = &drawList;
  Atlas::ValueStack sorted;
  OpenFrame(viewSet, rotoscope, list, sorted, windowKind, options, Pass::kStep);
  bool result = DrawGrid(viewSet);
  if (result && (options & kShowGroups)) result = DrawLightPasses(viewSet, *list, windowKind, false);
  result = CloseFrame(viewSet, *list, windowKind, options, result, true, false, true);
  engine_->EndScene();
  upToDate_ = false;
  return result;
}

void WShadeRec::DrawWireframe(const ViewSet& viewSet, const RotoscopePlate* rotoscope,
                              const Atlas::ValueStack& drawList, std::int32_t windowKind, std::int32_t options) {
  // A picture that is up to date is not redrawn, but its flag is cleared, so that the next full
  // draw is not refused.
  if (upToDate_ || !engine_) {
    upToDate_ = false;
    return;
  }
  engine_->MakeCurrent();
  const Atlas::ValueStack* list = &drawList;
  Atlas::ValueStack sorted;
  OpenFrame(viewSet, rotoscope, list, sorted, windowKind, options, Pass::kWireframe);
  bool result = DrawGrid(viewSet);
  // The boxes are unlit: the quick picture needs no light passes.
  if (result && (options & kShowGroups)) DrawWireGroups(viewSet, *list);
  CloseFrame(viewSet, *list, windowKind, options, result, false, false);
  engine_->EndScene();
  upToDate_ = false;
}

// Uses the caller's shading mode and does not ask upToDate_. The outcome of the renderable pass is
// not looked at, so whether the icons are drawn depends on the grid alone.
bool WShadeRec::DrawPreviewFrame(const ViewSet& viewSet, const RotoscopePlate* rotoscope,
                                 const Atlas::ValueStack& drawList, std::int32_t windowKind, std::int32_t options,
                                 std::int32_t shadeMode, std::int32_t frame, double time) {
  if (!engine_) return false;
  engine_->MakeCurrent();
  const Atlas::ValueStack* list = &drawList;
  Atlas::ValueStack sorted;
  OpenFrame(viewSet, rotoscope, list, sorted, windowKind, options, Pass::kPreview);
  bool result = DrawGrid(viewSet);
  if (result && (options & kShowGroups)) {
    engine_->BeginLightPasses();
    do {
      ChooseLights(viewSet, shadeMode, viewSet.GetMode(), nullptr, nullptr);
      DrawRenderablePass(viewSet, *list, windowKind, frame, options, shadeMode);
    } while (!engine_->NextLightPass());
    engine_->SetFogEnabled(false);
  }
  LightsToDefault();
  if (result) {
    engine_->ClearDepthStippled();
    result = DrawRenderableIcons(viewSet, *list, windowKind, options);
  }
  if (result && (options & kPreviewFlares)) DrawLensFlares(viewSet, *list, windowKind, frame, time);
  DrawOverlay();
  engine_->EndScene();
  upToDate_ = false;
  return result;
}

namespace {

constexpr std::uint32_t kBlurTimeSampling = 1u << 0;
constexpr std::uint32_t kBlurDepthOfField = 1u << 1;
constexpr std::uint32_t kBlurReframe = 1u << 2;
constexpr int kNoAccumulationAlert = 50;
constexpr std::int32_t kMaxBlurPasses = 1000;

// The shutter of the view's blur: the camera's own (channel 2050, degrees)
// while its switch is on, else that of its output settings.
double BlurShutter(Element* viewElement, const ImageOutputSpec& spec) {
  // Gives the shutter as a fraction of a frame: a channel value of 180 degrees becomes 0.5.
  // DrawMotionBlurFrame multiplies it by the frame duration.
  if (viewElement && viewElement->kind == kKindCamera) {
    CameraRenderServices* cameras = CameraRender::Get();
    if (cameras && cameras->CameraOwnShutter(viewElement))
      return ChannelDouble(viewElement, 2050, gProjectTime.currentTime) / 360;
  }
  return spec.shutter;
}

// What a motion-blurred frame changes for its passes, put back on every way
// out: the blur sample, the scene at the current time, accumulation off.
class BlurFrameScope {
 public:
  // Copies the job's blur timing before the first pass changes it.
  explicit BlurFrameScope(Engine3D::TriD_Engine* engine) : engine_(engine), timing_(CurrentJobBlur()) {}
  ~BlurFrameScope() {
    if (jitter_) jitter_->Camera_FreeJitterSlots(camera_);
    CurrentJobBlur() = timing_;
    // A frame without time sampling never moved the scene, so nothing needs evaluating again.
    if (evaluated_) {
      if (SceneEvaluationServices* scene = SceneEvaluation::Get()) scene->Scene_RestoreCurrentTime();
      Element_PostChange(kEvaluateSceneCode);
    }
    engine_->SetAccumulationEnabled(false, false);
  }
  BlurFrameScope(const BlurFrameScope&) = delete;
  BlurFrameScope& operator=(const BlurFrameScope&) = delete;
  void Evaluated() { evaluated_ = true; }
  // The camera's jitter slots, freed on every way out.
  void Jittering(CameraJitterServices* jitter, Element* camera) { jitter_ = jitter, camera_ = camera; }

 private:
  static constexpr std::int32_t kEvaluateSceneCode = 36;
  Engine3D::TriD_Engine* engine_;
  JobBlurTiming timing_;
  bool evaluated_ = false;
  CameraJitterServices* jitter_ = nullptr;
  Element* camera_ = nullptr;
};

}  // namespace

// Builds one picture from n passes, each drawn at its own time or lens position and added with
// equal weight. Lights, image layers, textures and the sorted order are settled once before the
// loop; bounds and camera are set again in each pass. False means no engine or no accumulation;
// otherwise the result is true, whatever the passes reported.
bool WShadeRec::DrawMotionBlurFrame(ViewSet& viewSet, const RotoscopePlate* rotoscope,
                                    const Atlas::ValueStack& drawList, std::int32_t windowKind,
                                    std::int32_t options, std::int32_t passes, std::uint32_t flags,
                                    bool presentEachPass) {
  if (!engine_) return false;
  engine_->MakeCurrent();
  engine_->SetAccumulationEnabled(true, presentEachPass);
  // Accumulation is asked for and then read back, as the engine may not provide it. The scope
  // object does not exist yet, so this way out switches it off by hand.
  if (!engine_->IsAccumulationEnabled()) {
    engine_->SetAccumulationEnabled(false, false);
    if (UserFeedbackServices* user = UserFeedback::Get()) {
      FWDynamicString text;
      GetIndStringToFWString(text, 25102, kNoAccumulationAlert);
      user->ShowAlert(kAlertStop, text);
    }
    return false;
  }
  BlurFrameScope scope(engine_);
  // The count comes from preferences and project files: a damaged one must
  // not allocate or draw without end.
  const std::int32_t n = std::clamp(passes, 1, kMaxBlurPasses);
  const bool timeSampling = (flags & kBlurTimeSampling) != 0;

  const Atlas::ValueStack* list = drawList.IsEmpty() ? &ElementStack_HierarchyOrder() : &drawList;
  Element* viewElement = GetViewElement();
  ImageOutputSpec spec;
  if (CameraLightServices* cameras = CameraLights::Get(); cameras && viewElement && viewElement->kind == kKindCamera)
    cameras->CameraGetImageOutputSpec(viewElement, &spec);
  else
    GetDefaultImageOutputSpec(&spec);
  const double now = gProjectTime.currentTime;
  // Without time sampling all entries are the current time, and it is the lens jitter that can
  // make the passes differ.
  const std::vector<double> times =
      timeSampling ? SubFrameSampleTimes(now, BlurShutter(viewElement, spec) * Time_FrameDuration(), n)
                   : std::vector<double>(std::size_t(n), now);

  if (lightGeneration_ != LightGeneration()) {
    ReloadLights();
    lightGeneration_ = LightGeneration();
  }
  UploadImageLayers();
  Atlas::ValueStack sorted;
  if (GetDisplaySettings().transparencyDisplay) {
    sorted = *list;
    SortByDistance(sorted);
    list = &sorted;
  }
  PrepareTextures(viewSet, rotoscope, *list);

  const bool cameraWindow = windowKind == 4;
  CameraJitterServices* jitter = CameraJitter::Get();
  const bool depthOfField = cameraWindow && (flags & kBlurDepthOfField) && jitter && viewElement &&
                            viewElement->kind == kKindCamera && jitter->Camera_DepthOfFieldOn(viewElement);
  if (depthOfField) {
    jitter->Camera_MakeJitterSlots(viewElement, n);
    scope.Jittering(jitter, viewElement);
  }
  Atlas::Matrix4 placement;
  // Taken once before the loop: each pass jitters a copy of this placement, so the offsets do not
  // add up from pass to pass.
  viewSet.GetInverseMatrix(&placement);
  TWWindowView* window = cameraWindow ? FindTWWindowViewByKind(4) : nullptr;
  // Refitting works on the window, so it is done only when that window owns the view set being
  // drawn.
  const bool reframe = cameraWindow && (flags & kBlurReframe) && window && &window->GetViewSet() == &viewSet;

  engine_->SetClearColor(BackgroundColour());
  engine_->SetAllLightsEnabled(false);
  engine_->BeginSceneClear();
  engine_->ClearAccumBuffer();
  SceneEvaluationServices* scene = SceneEvaluation::Get();
  for (std::int32_t i = 0; i < n; ++i) {
    if (timeSampling) {
      const double t = times[std::size_t(i)];
      // The sample is set before the scene is evaluated and the geometry prepared after it, so
      // that meshes, bounds and camera all belong to the same instant.
      SetBlurSample(t, false);
      if (scene) scene->Scene_EvaluateAt(t, now, false), scope.Evaluated();
      PrepareGeometry(viewSet, rotoscope, *list);
    }
    // The lens and image size may move with the sampled time.
    if (reframe) window->FitCameraImage();
    if (viewElement)
      viewSet.SetViewScale(float(GetViewElementChannel2060()), float(GetViewElementChannel2070()));
    if (depthOfField) {
      Atlas::Matrix4 jittered = placement;
      jitter->Camera_JitterPlacement(viewElement, i, &jittered);
      viewSet.SetCameraPlacement(jittered);
    } else if (reframe) {
      viewSet.SetCameraPlacement(placement);
    }
    RegionBox bounds;
    SceneBoundsFor(viewSet, *list, windowKind, options, false, &bounds);
    SetCameraForView(viewSet, bounds);
    Invalidate();
    // The frame is cleared for each pass while the sum is kept in the accumulation buffer;
    // otherwise a pass would still contain the picture of the one before.
    engine_->ClearAll();
    if (DrawGrid(viewSet) && (options & kShowGroups)) {
      engine_->SetAllLightsEnabled(false);
      DrawLightPasses(viewSet, *list, windowKind, false);
    }
    // The weights add up to 1: with 8 passes each counts 0.125.
    engine_->AccumulateFrame(1.0f / float(n));
  }
  engine_->ReturnAccumulation();
  // Drawn once over the averaged picture, so the overlay itself is not blurred.
  DrawOverlay();
  engine_->EndScene();

  View_WaitForPress();
  // The window shows its own placement again, not the last pass's.
  if (depthOfField) viewSet.SetCameraPlacement(placement);
  upToDate_ = false;
  return true;
}

bool WShadeRec::DrawStepStored(const ViewSet& viewSet, const RotoscopePlate* rotoscope, std::int32_t windowKind,
                               std::int32_t options) {
  return DrawStepStored(viewSet, rotoscope, DefaultDrawList(), windowKind, options);
}

// The result runs opposite to DrawComplete's: true means that work remains. False comes for a
// finished picture, but also when the interrupt is already raised or there is no engine.
// resumeElement_ 1 with cursor 0 marks a fresh picture, both at 0 a finished scene pass, and other
// values a place to go on from.
bool WShadeRec::DrawStepStored(const ViewSet& viewSet, const RotoscopePlate* rotoscope,
                               const Atlas::ValueStack& drawList, std::int32_t windowKind, std::int32_t options) {
  if (upToDate_ || !engine_) return false;
  if (interrupt_ && interrupt_->ShouldInterrupt()) return false;
  const bool fresh = resumeElement_ == 1 && resumeCursor_ == 0;
  engine_->MakeCurrent();
  const Atlas::ValueStack* list = &drawList;
  Atlas::ValueStack sorted;
  if (fresh) {
    OpenFrame(viewSet, rotoscope, list, sorted, windowKind, options, Pass::kStored);
  } else {
    if (list->IsEmpty()) list = &ElementStack_HierarchyOrder();
    // A resumed step keeps the camera of the fresh one, so sorting again
    // gives the order the resume point counts in.
    if (GetDisplaySettings().transparencyDisplay) {
      sorted = *list;
      SortByDistance(sorted);
      list = &sorted;
    }
    // Textures, geometry, camera and image layers stay as the fresh step left them; only the
    // lights are cleared for a new choice.
    engine_->SetAllLightsEnabled(false);
    engine_->BeginSceneClear();
  }
  const bool stored = engine_->HasBackingStore();
  // A resumed step starts from the stored picture instead of drawing the
  // grid again.
  if (stored && !fresh) engine_->RestoreBackingStore();
  const bool gridDone = fresh ? DrawGrid(viewSet) : true;
  // An interrupted grid keeps the step fresh, so the next one draws it again
  // instead of restoring a picture with half a grid; the scene pass resumes
  // where the last step stopped.
  if (gridDone) {
    // When the scene pass is done and only icons are outstanding, resumeElement_ is 0 and the
    // groups are not drawn again.
    if ((options & kShowGroups) && resumeElement_ > 0)
      DrawLightPasses(viewSet, *list, windowKind, true);
    else if (!(options & kShowGroups))
      resumeElement_ = resumeCursor_ = 0;
  }
  // Saved after the groups but before the icons, so the stored picture holds just the scene so
  // far. CloseFrame can then draw the icons anew over it in each step without leaving old ones
  // behind.
  if (stored) engine_->SaveBackingStore();
  // Read after the light passes, which move both members. The flares wait for it, so they are not
  // laid over a half-drawn scene.
  const bool scenePassDone = resumeElement_ == 0 && resumeCursor_ == 0;
  const bool iconsDone = CloseFrame(viewSet, *list, windowKind, options, gridDone, gridDone && scenePassDone, true);
  engine_->EndSceneRead(true);
  upToDate_ = gridDone && scenePassDone && iconsDone;
  return !upToDate_;
}
